// The game's drawing: every pixel of the screen is drawn here, by our own loops, onto RGB565 surfaces (the
// screen and the pictures of picture.h). A surface's colour key, alpha and clip rectangle live in its
// SDL_Surface fields, set as SDL 1.2's own calls set them, and a blit draws exactly what classic SDL 1.2's
// software blitter draws for those fields: the key's pixels left out, a surface alpha of 255 drawn as none,
// below it d + (s - d) * (alpha >> 3) / 32 per channel rounded down (the library's 5-bit blend, of unkeyed
// pictures and of keyed ones asked for with SDL_RLEACCEL), or, for a keyed picture asked for without it,
// d + ((s - d) * alpha + 255) / 256 on the channels widened to 8 bits.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>

// As SDL_SetColorKey and SDL_SetAlpha leave a surface's flags, key and alpha (SDL_RLEACCEL asked for
// shows as SDL_RLEACCELOK, one flag for both). Always 0.
int render_set_colorkey(SDL_Surface *s, uint32_t flag, uint32_t key);
int render_set_alpha(SDL_Surface *s, uint32_t flag, uint8_t value);

// As SDL_SetClipRect: the rectangle cut to the surface, or the whole surface for null.
void render_set_clip(SDL_Surface *s, const SDL_Rect *rect);

// As SDL_BlitSurface: the part `srcrect` of `src` (all of it for null) at dstrect's x and y (0, 0 for
// null), clipped by dst's clip rectangle; dstrect is left holding the part drawn. Surfaces of other
// pixel formats than RGB565 are not drawn. Always 0.
int render_blit(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect);

// As SDL_FillRect: `rect` (the clip rectangle for null) cut to the clip rectangle, which rect is left
// holding. Always 0.
int render_fill(SDL_Surface *dst, SDL_Rect *rect, uint32_t color);

// What render_blit draws of the whole of `src` at (x, y) where the destination is black: an unkeyed
// picture's blend then needs no read of the destination.
void render_over_black(SDL_Surface *src, SDL_Surface *dst, int x, int y);

// dst filled black, then `src` at (x, y) with its alpha set to `alpha` (render_set_alpha with `flag`):
// black only where the picture does not land.
void render_faded(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x, int y);

// `bytes` bytes from `from` to `to`, which do not overlap: as memcpy, and on the console's ARM9 by bursts of
// eight words where both are word-aligned (a store that misses the cache costs half as much in a burst).
void render_copy(void *to, const void *from, size_t bytes);
