// Index of places and types: sprites entered, by the group bit of their type, in the cells of a grid
// that their boxes touch, so that a collision test in a large crowd looks only at the sprites near it
// that its mask may select. Used only from a number of sprites on; below it a walk of the list is cheaper.
#pragma once

#include <vector>

struct SPRITE;

// Every sprite (s itself and sprites that cannot collide included) whose box may overlap s's and whose
// type may share a bit with the mask, each once and in no particular order; null while the index is
// off: then the caller walks the list.
[[nodiscard]] const std::vector<SPRITE *> *spatial_near(const SPRITE *s, int mask);

// Kept by the sprite list: s has just been linked, or is being unlinked.
void spatial_listed(SPRITE *s);
void spatial_unlisted(SPRITE *s);

// The number of sprites from which the index is used (and below three quarters of which it is
// dropped): below it the walk costs less than keeping the index.
inline constexpr int SPATIAL_FROM = 256;
void spatial_use_from(int sprites);
