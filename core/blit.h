// Pictures drawn by our own loops, several times cheaper than the library's: a picture of the screen's
// format faded onto black (and at full alpha copied row by row), and keyed pictures (the sprites). Used
// only where a self-check has shown that this SDL library draws exactly the same pixels; otherwise the
// library draws as before.
#pragma once

#include <SDL.h>
#include <cstdint>

// One way of drawing `src` with surface alpha `alpha` (asked for with `flag`, as SDL_SetAlpha takes it)
// onto `dst` at (x, 0). The self-check's subject: the library's own blit, or a test's stand-in.
using FADE_BLIT = void (*)(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x);

// The library's blit, the alpha set as the game sets it (surface_set_alpha).
void fade_library_blit(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x);

// Draws pictures covering every channel value with `blit` at every alpha over black (a few ten
// thousand pixels) and compares them with ours: the blend below 255, a copy at 255. Its verdict for `flag` (with or
// without SDL_RLEACCEL) decides from then on whether fade_applies; returns it.
bool fade_check(FADE_BLIT blit, uint32_t flag);

// Checks the library (faded and keyed pictures) once the display is open, so that no frame of play pays
// for it.
void fade_init();

// Whether fade_blit draws `src` onto `dst` exactly as the library would with a surface alpha asked for
// with `flag`: an unkeyed picture of the screen's format onto a plain software surface of the
// same format, with the library checked (at the first call if not yet).
bool fade_applies(const SDL_Surface *src, uint32_t flag, const SDL_Surface *dst);

// Draws the whole of `src` at (x, y), clipped by dst's clip rectangle, as SDL_BlitSurface does with
// surface alpha `alpha`: below 255 where that part of `dst` is black, at 255 over anything (a copy).
// Only where fade_applies.
void fade_blit(SDL_Surface *src, uint8_t alpha, SDL_Surface *dst, int x, int y);

// SDL_FillRect of dst black, then `src` with surface alpha `alpha` (set with surface_set_alpha and `flag`)
// drawn at (x, y): the same pixels and the same picture state, by our loop wherever it applies.
void draw_faded(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x, int y);

// Keyed pictures (the sprites) at full alpha: the key's pixels left as they are, the others copied, from
// a copy of the picture's pixels kept when it was loaded (classic SDL frees a picture's own pixels once it
// has RLE-encoded them). Below alpha 8 the library's blend draws nothing, and so do we. Other faded ones
// the library draws.

// One way of drawing the keyed picture `src` whole onto `dst` at (x, 0): the library's own blit, or a
// test's stand-in.
using KEYED_BLIT = void (*)(SDL_Surface *src, SDL_Surface *dst, int x);

// The library's SDL_BlitSurface.
void keyed_library_blit(SDL_Surface *src, SDL_Surface *dst, int x);

// Draws a kept, keyed, RLE-encoded picture of every channel value, key pixels alone and in runs among them,
// with `blit` over backgrounds that change from pixel to pixel, once straight and once after the picture
// was drawn with an alpha and set back to full, and compares with ours; and that the library draws
// nothing below alpha 8. The verdict decides from then on
// whether keyed_applies; returns it.
bool keyed_check(KEYED_BLIT blit);

// Keeps a copy of a picture's pixels for keyed_blit (the image cache, for every picture it loads), and
// drops it (before the picture is freed or changed).
void keyed_keep(SDL_Surface *s);
void keyed_forget(SDL_Surface *s);

// Whether keyed_blit draws `src` with `alpha` (as surface_set_alpha has just set it) onto `dst` as the
// library would: a picture of the screen's format keyed on 0, below alpha 8 or kept and at full alpha,
// onto a plain software surface of that format, with the library checked (at the first call if not yet).
bool keyed_applies(const SDL_Surface *src, uint8_t alpha, const SDL_Surface *dst);

// Draws the part `srcrect` of the keyed `src` with `alpha` at (x, y), clipped as SDL_BlitSurface clips.
// Only where keyed_applies.
void keyed_blit(SDL_Surface *src, const SDL_Rect &srcrect, uint8_t alpha, SDL_Surface *dst, int x, int y);
