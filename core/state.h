// Game states and the display surface every screen draws on.
#pragma once

#include <SDL.h>
#include <cstdint>

enum : int32_t {
    ST_SPLASH = 0,
    ST_TITLE = 1,
    ST_MENU = 2,
    ST_PLAYING = 4,
    ST_GAMEOVER = 5,
    ST_HISCORE_SHOW = 6,
    ST_HISCORE_ENTRY = 7,
    ST_QUIT = 8,
};

extern int32_t state_main;
extern int32_t state_sub;
extern int32_t state_init;
// The three as a program starts with them.
void state_reset();

// The 320x240x16 surface every screen draws on.
extern SDL_Surface *screen;

inline constexpr int SCREEN_W = 320;
inline constexpr int SCREEN_H = 240;

// A negative argument leaves that value as it is.
void set_state(int main, int sub, int init);
