// Our stand-in for the console's sound: the mixer's channels for effects and one track of music.
#pragma once

#include <SDL_mixer.h>

// An effect and a track as the mixer holds them.
using AUDIO_EFFECT = Mix_Chunk;
using AUDIO_TRACK = Mix_Music;

// Starts the audio device with `channels` effect channels; false when there is none.
bool plat_audio_open(int channels);
// Has MikMod mix the music with its standard mixer instead of the high-quality one SDL_mixer chose;
// called on an open device before any track is loaded. False where the music player is not a MikMod
// this program can reach. The console build does it as the device opens.
bool plat_music_standard_mixer();
// Whether the device is open: what was loaded before it closed belongs to a mixer that is gone.
bool plat_audio_is_open();
// The master volume (0 to 128) of every channel and of the music.
void plat_audio_volume(int v);

// A WAV file; null when it cannot be read.
AUDIO_EFFECT *plat_effect_load(const char *path);
void plat_effect_free(AUDIO_EFFECT *effect);
// Plays the effect once on its own channel, cutting off what that channel played.
void plat_effect_play(int channel, AUDIO_EFFECT *effect);
void plat_effect_volume(AUDIO_EFFECT *effect, int v);

// A music file (S3M, MOD, XM or Ogg Vorbis); null when it cannot be read. A module is read whole before
// the player parses it: the player reads a module a byte at a time, from a file every byte through the
// C library's stream functions (on amd64 most of the loading). An Ogg track is streamed from its file.
AUDIO_TRACK *plat_track_load(const char *path);
void plat_track_free(AUDIO_TRACK *track);
// Plays the track in a loop in place of the one playing; false (and the old one goes on) when it
// cannot start, a null track too.
bool plat_track_play(AUDIO_TRACK *track);
bool plat_track_playing();
void plat_track_halt();
