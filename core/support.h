// Support services: logging, safe allocation, the image cache and pixel-level surface operations.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "qorv_config.h"

enum : int {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARN = 2,
    LOG_FATAL = 3,
};

// LOG_FATAL prints and ends the program with status 1.
void logmsg(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Logs where the next warning or fatal message comes from; needs the caller's file and line.
#define CHECKPOINT() logmsg(LOG_DEBUG, "Checkpoint file:%s line:%d function:%s", __FILE__, __LINE__, __func__)

// Never returns null.
[[nodiscard]] void *safe_malloc(int size);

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
