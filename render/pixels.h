// Surface operations: single pixels of any depth, the scaling blit and the checkerboard copy.
#pragma once

#include <SDL.h>
#include <cstdint>

uint32_t get_pixel(SDL_Surface *s, int x, int y);
void put_pixel(SDL_Surface *s, int x, int y, uint32_t value);
void blit_scaled(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect);
void blit_calpha(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect);
