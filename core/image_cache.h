// The image cache: every picture file is loaded, shared and released through it.
#pragma once

#include <SDL.h>
#include <cstdint>

struct BMP_CACHE {
    char name[256];
    int32_t refcount;
    SDL_Surface *surface;
    BMP_CACHE *next;
};

extern BMP_CACHE *bmp_cache;
// Picture files read since the program started: after start-up no frame should add to it.
extern uint32_t bmp_files_read;

SDL_Surface *loadbmp(const char *file);
// As loadbmp, but a picture that cannot be read or converted gives null and no message: what start-up only
// prepares fails, if at all, where the game first uses it.
SDL_Surface *loadbmp_if_readable(const char *file);
void unloadbmp_by_surface(SDL_Surface *surface);
void unloadbmp_by_name(const char *file);
void bmp_collect();
void bmp_preload();
