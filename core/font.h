// Bitmap fonts: six glyph strips rendered into text surfaces.
#pragma once

#include <SDL.h>
#include <array>
#include <cstdint>

enum : int {
    FONT_01 = 0,
    FONT_02 = 1,
    FONT_04 = 2,
    FONT_05 = 3,
    FONT_06 = 4,
    FONT_07 = 5,
    FONT_COUNT = 6
};

struct FONT {
    char filename[256];
    SDL_Surface *surface;
    int32_t w;
    int32_t h;
    char charset[256];
};

extern std::array<FONT, FONT_COUNT> fonts;

void font_init();
// A new surface the caller owns; black is its transparent colour.
SDL_Surface *font_render(const char *text, int font);
void font_print(const char *text, int font, int x, int y);
