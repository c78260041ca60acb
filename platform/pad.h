// Our stand-in for the console's event source and virtual pad: the keyboard and desktop pads become the
// console's joystick events, a mapping file adds its own, and a quit is never lost.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The next event for the game, as SDL_PollEvent. With the virtual pad on, keyboard events
// arrive as the console's joystick events; so do a known desktop pad's (see plat_pad_select).
// Alt+Enter and F11 switch between full screen and window and never reach the game.
int plat_poll_event(SDL_Event *event);

// While an attract demo plays the game's events come from the demo; this takes the player's own
// (through the session's recording or playback, as plat_poll_event does otherwise).
int plat_poll_event_live(SDL_Event *event);

// Adds the text of a mapping file of keys and pads (platform/controls.h). Returns what it could not
// read, a line each. Needs SDL's video for the key names.
std::vector<std::string> plat_controls_add(const std::string &text);
// Back to the built-in keyboard and pads, nothing held (for tests).
void plat_controls_reset();
// Joystick 0's name picks its layout: a known desktop pad or one of the mapping file is turned
// into the console's buttons; any other (the console's own) keeps its numbering. Null: none.
void plat_pad_select(const char *name);

// Joystick 0, opened for the life of the program: its name picks its layout (plat_pad_select).
// False when it cannot be opened.
struct PAD_JOYSTICK {
    int axes;
    int buttons;
    int balls;
};
bool plat_joystick_open(PAD_JOYSTICK *found);
int plat_joystick_count();
const char *plat_joystick_name(int index);

// Asked when the window loses focus; true presses and releases SELECT (the game pauses).
void plat_set_focus_listener(bool (*pause_wanted)());

// Watching a recording: the keys the player presses (SDL key symbols) go to `key`; they never reach
// the game, which plays what was recorded.
void plat_set_viewer_listener(void (*key)(int sym));
// Takes the player's live events while no frame of the recording runs (a paused viewer): keys to the
// listener; false once the window was closed.
bool plat_viewer_poll();

// Notes the quit event before SDL's queue can drop it (installed when the display opens).
void plat_watch_quit();
