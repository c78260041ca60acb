// Our stand-in for the console's display: the 320x240 screen, enlarged on a desktop, in a window or the
// full screen. This layer is the only place that knows the game is not running on the handheld.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Told after the player switched between full screen and window.
void plat_set_display_listener(void (*changed)());
// Alt+Enter and F11: switches between full screen and window where the display is enlarged.
void plat_display_toggle();
// Some X servers take the focus away and give it back at once when the display switches: true for a
// moment after a switch, so that such a loss of focus does not pause the game.
bool plat_display_just_switched();

// True when there is no screen to show the game on, so that SDL would draw it as text in the
// terminal: no X or Wayland display, no framebuffer, or (once SDL's video is up) a text driver.
// A video driver the user named in SDL_VIDEODRIVER is always taken as it is.
bool plat_display_missing();

// The title of the window on a desktop; set before the display opens.
void plat_set_title(const char *title);

// Opens the display and returns the 320x240 surface the game draws on.
SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags);

// Full screen (1) or an enlarged window (0) on a desktop. Set before the display opens it picks the
// first mode (without it the build's choice holds); afterwards it switches at once. Where the game
// has the whole display (the console, the dummy driver) nothing changes.
void plat_set_fullscreen(int on);
int plat_fullscreen();

// Where a width x height screen goes on a display of display_w x display_h: enlarged the largest
// whole number of times that fits, centred, the rest left black (640x480: twice, filling it; 1280x720:
// three times with 160 columns each side; 720x720: twice with 120 rows above and below; 480x320: once).
// A scale of 0 when the screen does not fit even once.
struct PLAT_FIT {
    int scale;
    int x;
    int y;
};
PLAT_FIT plat_fit(int display_w, int display_h, int width, int height);

// Writes the surface as a BMP file; nothing when the file cannot be made.
void plat_save_bmp(SDL_Surface *surface, const char *file);

// Shows the game's surface (enlarged where the display is larger) and keeps 60 Hz pacing.
int plat_flip(SDL_Surface *surface);

// The window's enlargement (whole times the game; 0: the largest that fits the desktop, as without it),
// for the next time the display opens a window. More than fits is held to what fits.
void plat_set_window_scale(int factor);
// The enlargement a window of width x height gets on a desktop of desk_w x desk_h.
int plat_window_scale(int width, int height, int desk_w, int desk_h);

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
