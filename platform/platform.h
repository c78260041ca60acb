// Our stand-in for the console: clock, event source, virtual pad, display and flip pacing.
// This layer is the only place that knows the game is not running on the handheld.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Milliseconds since start; SDL_GetTicks unless a test installed its own clock.
uint32_t plat_ticks();
// A test's clock; null gives the clock back to SDL. With a clock installed nothing ever sleeps.
void plat_set_clock(uint32_t (*clock)());

// The next event for the game, as SDL_PollEvent. With the virtual pad on, keyboard events
// arrive as the console's joystick events; so do a known desktop pad's (see plat_pad_select).
// Alt+Enter and F11 switch between full screen and window and never reach the game.
int plat_poll_event(SDL_Event *event);

// Adds a mapping file of keys and pads (platform/controls.h); a missing file changes nothing.
// Returns what it could not read, a line each. Needs SDL's video for the key names.
std::vector<std::string> plat_controls_load(const char *path);
// Back to the built-in keyboard and pads, nothing held (for tests).
void plat_controls_reset();
// Joystick 0's name picks its layout: a known desktop pad or one of the mapping file is turned
// into the console's buttons; any other (the console's own) keeps its numbering. Null: none.
void plat_pad_select(const char *name);

// Asked when the window loses focus; true presses and releases SELECT (the game pauses).
void plat_set_focus_listener(bool (*pause_wanted)());
// Told after the player switched between full screen and window.
void plat_set_display_listener(void (*changed)());

// True when there is no screen to show the game on, so that SDL would draw it as text in the
// terminal: no X or Wayland display, no framebuffer, or (once SDL's video is up) a text driver.
// A video driver the user named in SDL_VIDEODRIVER is always taken as it is.
bool plat_display_missing();

// Opens the display and returns the 320x240 surface the game draws on.
SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags);

// Full screen (1) or an enlarged window (0) on a desktop. Set before the display opens it picks the
// first mode (without it the build's choice holds); afterwards it switches at once. Where the game
// has the whole display (the console, the dummy driver) nothing changes.
void plat_set_fullscreen(int on);
int plat_fullscreen();

// Shows the game's surface (enlarged where the display is larger) and keeps 60 Hz pacing.
int plat_flip(SDL_Surface *surface);

// Watching a recording: the keys the player presses (SDL key symbols) go to `key`; they never reach
// the game, which plays what was recorded.
void plat_set_viewer_listener(void (*key)(int sym));
// Takes the player's live events while no frame of the recording runs (a paused viewer): keys to the
// listener; false once the window was closed.
bool plat_viewer_poll();
// Only every n-th flip reaches the display (the viewer's faster speeds); 1 shows every frame.
void plat_set_present_every(int n);
// Shows the game's surface again as the last flip did, with the overlay as it is now.
void plat_present_again(SDL_Surface *surface);

// Holds or lets go of the sound (a paused viewer, frames run unseen).
void plat_audio_pause(bool paused);
// Ends SDL and runs this program again with `args` (args[0] the program); returns only on failure.
void plat_restart(const std::vector<std::string> &args);

// Copies a 16-bit surface onto a 16-bit display enlarged `factor` times, nearest pixel, its top
// left corner at (x, y) of the display; used by plat_flip on desktops. Both surfaces must fit.
void plat_scale_copy(SDL_Surface *src, SDL_Surface *dst, int factor, int x, int y);
