// Sound effects and music, played through the platform's mixer (platform/audio).
#pragma once

#include <cstdint>

enum : int {
    SND_SHOT = 0,
    SND_HIT,
    SND_FOEDST,
    SND_BOSSDST,
    SND_SHIPDST,
    SND_BONUS,
    SND_EXTEND,
    SND_COUNT
};

extern int32_t sound_enabled;
extern int32_t volume;
extern int32_t fx_volume;
// The three as a program starts with them (sound off; for tests, with the mixer closed).
void sound_reset();
// Music files loaded since the program started: the game's own tracks are all loaded by sound_init.
extern uint32_t music_files_loaded;

void sound_init();
void sound_play(int id);
void music_play(const char *name);
// Reads a fresh copy of one game track that has been started (at most one a call), so that its next
// start loads nothing; called while no game is played.
void music_reload();
void music_stop();
void volume_up();
void volume_down();
// The master volume as the volume buttons leave it (0 to 128), for settings kept from an earlier run.
void sound_set_volume(int v);
void sound_set_fx_volume(int v);
