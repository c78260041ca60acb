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
// Puts a picture the game made itself (read from no file) into the cache under `file` of the data
// directory, with `refcount` references, found from now on before any older picture of that name.
// The cache owns it from here, as a loaded one.
void bmp_put(const char *file, SDL_Surface *surface, int32_t refcount);
void bmp_preload();
// Told of every picture bmp_collect frees, before its surface goes (the collision masks made of it).
void bmp_set_free_listener(void (*freed)(const SDL_Surface *surface));
