// Collision maps: one-bit-per-pixel frame masks shared per image and frame count, and the
// pixel-exact collision tests.
#pragma once

#include <SDL.h>
#include <cstdint>

struct SPRITE;

struct COLMAP_CACHE {
    SDL_Surface *img;  // key, by pointer
    int32_t frames;    // second part of the key
    int32_t refcount;
    // One bitmap per frame: pixel (px, py) is bit py * fw + px, rows packed without alignment,
    // bit k in byte k / 8 at bit k % 8 from the least significant.
    uint8_t **maps;
    COLMAP_CACHE *next;
};

// Entries of cached images are never freed; one whose count fell to 0 is found again by the next sprite.
extern COLMAP_CACHE *colmaps;
// Sets of masks built since the program started (each one reads every pixel of its picture).
extern uint32_t colmap_builds;

struct COLLIDE_ORIGIN {
    int16_t x;
    int16_t y;
};

// Top-left corner of the box overlap sprite_collide found last; read by sprite_collide_pixels.
extern COLLIDE_ORIGIN collide_origin;

COLMAP_CACHE *sprite_get_colmap(SDL_Surface *img, int frames);
void sprite_remove_colmap(COLMAP_CACHE *c);
// Rendered texts are freed by their owners and their addresses come back for new texts: once no
// sprite uses the masks of such a surface they are dropped, so they neither pile up nor get
// handed to a different surface that happens to reuse the address.
void colmap_forget_unused(COLMAP_CACHE *c);

// A picture the cache frees takes its masks with it: a later picture at the same address must not
// find them.
void colmap_forget_picture(const SDL_Surface *img);
// Makes every picture the game cuts into sprites ready at start-up as its first sprite would (read,
// keyed, its collision masks built) and draws it once, so that the library encodes it for drawing
// now; no frame of play then reads a file, builds masks or encodes a picture. Reads the other
// pictures of play and the screens that the image cache's preload leaves out. Needs the display.
void sprite_pictures_preload();

// The first sprite in list order of the mask that touches s pixel-exactly, or null.
[[nodiscard]] SPRITE *sprite_collide(SPRITE *s, int mask);
[[nodiscard]] int sprite_collide_pixels(SPRITE *a, SPRITE *b);
