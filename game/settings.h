// The player's settings kept between runs: difficulty, FX volume, SHOW FPS, the master volume and
// the full screen, in "settings.txt" beside the high-score table.
#pragma once

#include <cstdint>
#include <string>

#include "core/preferences.h"

// What a settings file holds; a value is kept only once the player has set it, so a file written
// after one change brings back that change and leaves everything else as a first start has it.
struct SETTINGS {
    uint32_t known = 0;
    int32_t difficulty = 0;
    int32_t fx_volume = 2;
    int32_t show_fps = 0;
    int32_t volume = 64;
    int32_t fullscreen = 0;
    // Written by the player only: the window's enlargement.
    int32_t scale = 0;
    // Written by the player only: the attract demo on the idle title.
    int32_t attract = 0;
};

// The file's text: one "name value" line per known setting. Reading gives false for a damaged text
// (a bad line or a value out of range); names it does not know are left alone.
std::string settings_text(const SETTINGS &s);
bool settings_parse(const std::string &text, SETTINGS &into);

// Reads the file (a missing or damaged one gives the defaults) and from then on saves every change
// (settings_changed).
// Runs before game_init, which opens the display as the settings say.
void settings_load();
// True once settings_load ran: the program reads the player's files (the settings, the mapping
// file); sessions that never call it start as built whatever lies in their data directory.
bool settings_active();
// Gives the game the settings read, once sound is up; a first start changes nothing.
void settings_apply();
// Once a frame, after it has been shown; `in_play` when play ran in it or runs in the next. Changed settings
// are written in the first frame after play paused or ended, and otherwise a second after the last change,
// but never in a frame of play: writing and syncing a file can take a memory card tens of milliseconds.
void settings_frame(bool in_play);
// Writes changed settings now: at quit.
void settings_flush();
