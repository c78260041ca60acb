// The sound device through SDL_mixer: 22050 Hz, 16-bit stereo, short buffers.
#include "platform/audio.h"

#include <SDL.h>

bool plat_audio_open(int channels)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return false;
    if (Mix_OpenAudio(22050, AUDIO_S16, 2, 256) < 0)
        return false;
    plat_audio_is_open();
    Mix_AllocateChannels(channels);
    return true;
}

bool plat_audio_is_open()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

void plat_audio_volume(int v)
{
    Mix_Volume(-1, v);
    Mix_VolumeMusic(v);
}

AUDIO_EFFECT *plat_effect_load(const char *path)
{
    return Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
}

void plat_effect_free(AUDIO_EFFECT *effect)
{
    Mix_FreeChunk(effect);
}

void plat_effect_play(int channel, AUDIO_EFFECT *effect)
{
    Mix_PlayChannel(channel, effect, 0);
}

void plat_effect_volume(AUDIO_EFFECT *effect, int v)
{
    Mix_VolumeChunk(effect, v);
}

AUDIO_TRACK *plat_track_load(const char *path)
{
    return Mix_LoadMUS(path);
}

void plat_track_free(AUDIO_TRACK *track)
{
    Mix_FreeMusic(track);
}

bool plat_track_play(AUDIO_TRACK *track)
{
    return Mix_PlayMusic(track, -1) == 0;
}

bool plat_track_playing()
{
    return Mix_PlayingMusic() != 0;
}

void plat_track_halt()
{
    Mix_HaltMusic();
}
