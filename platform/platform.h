// Our stand-in for the console: clock, event source, virtual pad, display and flip pacing.
// This layer is the only place that knows the game is not running on the handheld.
#pragma once

#include <SDL.h>
#include <cstdint>

// Milliseconds since start; SDL_GetTicks unless a test installed its own clock.
uint32_t plat_ticks();
// A test's clock; null gives the clock back to SDL. With a clock installed nothing ever sleeps.
void plat_set_clock(uint32_t (*clock)());

// The next event for the game, as SDL_PollEvent. With the virtual pad on, keyboard events
// arrive as the console's joystick events.
int plat_poll_event(SDL_Event *event);

// Opens the display and returns the 320x240 surface the game draws on.
SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags);

// Shows the game's surface (enlarged where the display is larger) and keeps 60 Hz pacing.
int plat_flip(SDL_Surface *surface);

// Copies a 16-bit surface onto a 16-bit display enlarged `factor` times, nearest pixel, its top
// left corner at (x, y) of the display; used by plat_flip on desktops. Both surfaces must fit.
void plat_scale_copy(SDL_Surface *src, SDL_Surface *dst, int factor, int x, int y);
