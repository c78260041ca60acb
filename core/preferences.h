// The settings the player changes that the program keeps between runs: which there are, and the one
// call by which the menus and the volume buttons say that one changed. The settings file listens.
#pragma once

#include <cstdint>

enum : uint32_t {
    SETTING_DIFFICULTY = 1,
    SETTING_FX_VOLUME = 2,
    SETTING_SHOW_FPS = 4,
    SETTING_VOLUME = 8,
    SETTING_FULLSCREEN = 16,
    // Written by the player alone, never by the game.
    SETTING_SCALE = 32,
    SETTING_ATTRACT = 64,
};

// The player changed `what` (SETTING_* bits): whoever keeps the settings writes them (off the frames of
// play, atomically).
void settings_changed(uint32_t what);
// Who is told of every change from now on; nobody is told before (the tests' sessions keep no file).
void settings_listen(void (*changed)(uint32_t what));
