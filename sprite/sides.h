// What the two sides of the fight know of each other: the ship's sprite, which enemies aim at and
// steer for, and the header of every enemy's record, which the player's shots read and damage; and
// the angle units both compute in.
#pragma once

#include <cstdint>

struct SPRITE;

// The ship sprite; its data is the PLAYER record (player/player.h).
extern SPRITE *player;

// The header of every enemy's private record; player shots read and damage it.
struct ENEMY {
    int32_t score;
    int32_t health;
};

inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;

// The whole degrees of a heading, truncated, for a picture of it where the pictures change every `step`
// degrees. A float heading meant to be a step lies a hair to either side of it (20 degrees in radians and
// back is 19.99999...): within that noise of a step the step counts, so such a heading shows its own
// picture and not the one beside it.
[[nodiscard]] int32_t picture_degrees(double degrees, int32_t step);
// The same for a heading in radians, plus 360.
[[nodiscard]] int32_t heading_degrees(float angle, int32_t step);
