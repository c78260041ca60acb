// Surface operations: single pixels of any depth, the scaling blit, the checkerboard copy, and the
// colour-key and alpha calls the game makes.
#pragma once

#include <SDL.h>
#include <cstdint>

// SDL_SetColorKey and SDL_SetAlpha, left out when they would set what is set already. Classic SDL leaves
// such a call out itself; the SDL 2 based compatibility library rebuilds the surface's blit data on every
// call, which costs more than the blit that follows. A full alpha on a picture of the screen's format
// becomes no alpha where the library draws both alike (it blends pixel by pixel otherwise).
int surface_set_colorkey(SDL_Surface *s, uint32_t flag, uint32_t key);
// Finds out, once the display is open, how the library draws full alphas (a few blits at start-up
// instead of in the first frame that draws with alpha).
void surface_calls_init();
int surface_set_alpha(SDL_Surface *s, uint32_t flag, uint8_t value);

uint32_t get_pixel(SDL_Surface *s, int x, int y);
void put_pixel(SDL_Surface *s, int x, int y, uint32_t value);
void blit_scaled(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect);
void blit_calpha(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect);
