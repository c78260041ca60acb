// Faded pictures over black: a picture of the screen's format blended with a surface alpha onto
// black by our own loop, several times cheaper than the library's. Used only where a self-check has
// shown that this SDL library draws exactly the same pixels; otherwise the library draws as before.
#pragma once

#include <SDL.h>
#include <cstdint>

// One way of drawing `src` with surface alpha `alpha` (asked for with `flag`, as SDL_SetAlpha takes it)
// onto `dst` at (x, 0). The self-check's subject: the library's own blit, or a test's stand-in.
using FADE_BLIT = void (*)(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x);

// The library's SDL_SetAlpha and SDL_BlitSurface.
void fade_library_blit(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x);

// Draws pictures covering every channel value with `blit` at every alpha below 255 over black (a few
// hundred thousand pixels) and compares them with ours. Its verdict for `flag` (with or without
// SDL_RLEACCEL) decides from then on whether fade_applies; returns it.
bool fade_check(FADE_BLIT blit, uint32_t flag);

// Checks the library once the display is open, so that no frame of play pays for it.
void fade_init();

// Whether fade_over_black draws `src` onto `dst` exactly as the library would with surface alpha
// `alpha` asked for with `flag`: an unkeyed picture of the screen's format below full alpha onto a
// plain software surface of the same format, with the library checked (at the first call if not yet).
bool fade_applies(const SDL_Surface *src, uint32_t flag, uint8_t alpha, const SDL_Surface *dst);

// Draws the whole of `src` at (x, y), clipped by dst's clip rectangle, as SDL_BlitSurface does with
// surface alpha `alpha`, where that part of `dst` is black. Only where fade_applies.
void fade_over_black(SDL_Surface *src, uint8_t alpha, SDL_Surface *dst, int x, int y);

// SDL_FillRect of dst black, then `src` with surface alpha `alpha` (set with surface_set_alpha and `flag`)
// drawn at (x, y): the same pixels and the same picture state, by our loop wherever it applies.
void draw_faded(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x, int y);
