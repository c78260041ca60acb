// Game states, the display surface and the main loop.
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

// Start-up: returns with everything ready or ends the program through LOG_FATAL.
void game_init();

// One turn of the main loop (poll, state work, overlay, flip, pacing).
// Returns false once the state is ST_QUIT.
bool main_loop_frame();

// The program's life after start-up: music, the loop, the table saved, exit (0 unless a
// recording being played goes wrong).
[[noreturn]] void game_run();
