// Sound effects and music: seven effects on their own channels and one looping track.
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/data_dir.h"

int32_t sound_enabled = 0;
int32_t volume = 64;
int32_t fx_volume = 2;
uint32_t music_files_loaded = 0;

namespace {

constexpr std::array<const char *, SND_COUNT> effect_files = {
    "shot.wav", "hit.wav", "foedst.wav", "bossdst.wav", "shipdst.wav", "bonus.wav", "extend.wav",
};

// Tried in this order; the first file that loads is played.
constexpr std::array<const char *, 4> music_extensions = {".s3m", ".mod", ".xm", ".ogg"};

std::array<Mix_Chunk *, SND_COUNT> effects{};

// The tracks the game starts, loaded with the effects: reading and parsing a module costs more than
// several frames, and a stage starts its track in the middle of play.
constexpr std::array<const char *, 6> game_tracks = {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"};

// Loaded tracks that have never played, by name. A module that has played keeps what its channels
// were left with and would not start as it did the first time, so every start takes a fresh copy
// and music_reload reads the next one while no game is played.
std::map<std::string, Mix_Music *, std::less<>> fresh;
// Names of game tracks whose fresh copy has been taken, in the order they were.
std::vector<std::string> taken;

// The track most recently asked for (null when the last name had no file).
Mix_Music *music = nullptr;
// The track last started; kept apart so a failed load does not lose the one still playing.
Mix_Music *music_started = nullptr;

std::string sound_path(const char *file)
{
    return std::string(data_dir) + "/sounds/" + file;
}

// The first of the four formats that loads.
Mix_Music *track_load(const char *name)
{
    for (const char *ext : music_extensions) {
        const std::string path = sound_path(name) + ext;
        if (Mix_Music *loaded = Mix_LoadMUS(path.c_str())) {
            music_files_loaded++;
            return loaded;
        }
    }
    return nullptr;
}

// Tracks of a mixer that has been closed since belong to a player that is gone: they are only dropped.
void tracks_drop()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0)
        for (const auto &[name, track] : fresh)
            Mix_FreeMusic(track);
    fresh.clear();
    taken.clear();
}

}  // namespace

void sound_init()
{
    // Sound started again (a new session in the same program, perhaps of another data directory)
    // loads its tracks afresh.
    tracks_drop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return;
    if (Mix_OpenAudio(22050, AUDIO_S16, 2, 256) < 0)
        return;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(16);
    sound_enabled = 1;
    for (int id = 0; id < SND_COUNT; id++) {
        const std::string path = sound_path(effect_files[id]);
        // Sound started again (a new session in the same program) loads the effects afresh.
        if (effects[id] != nullptr)
            Mix_FreeChunk(effects[id]);
        effects[id] = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (effects[id] == nullptr) {
            sound_enabled = 0;
            break;
        }
    }
    volume = 64;
    Mix_Volume(-1, 64);
    // The music plays at the same start volume, so the first press of volume up makes it louder.
    Mix_VolumeMusic(volume);
    if (sound_enabled)
        for (const char *name : game_tracks)
            if (Mix_Music *track = track_load(name))
                fresh.emplace(name, track);
}

void sound_play(int id)
{
    if (sound_enabled)
        Mix_PlayChannel(id, effects[id], 0);
}

void music_play(const char *name)
{
    if (!sound_enabled)
        return;
    Mix_Music *loaded = nullptr;
    if (const auto it = fresh.find(name); it != fresh.end()) {
        loaded = it->second;
        fresh.erase(it);
        taken.emplace_back(name);
    } else {
        loaded = track_load(name);
    }
    music = loaded;
    // A null track fails here before the playing one is touched, so that one goes on.
    if (Mix_PlayMusic(music, -1) == 0) {
        if (music_started != nullptr && music_started != music)
            Mix_FreeMusic(music_started);
        music_started = music;
    } else if (music != nullptr) {
        // Loaded but not started: nothing would free it later.
        Mix_FreeMusic(music);
        music = nullptr;
    }
}

void music_reload()
{
    if (!sound_enabled || taken.empty())
        return;
    const std::string name = taken.front();
    taken.erase(taken.begin());
    // A file gone since start-up is no longer kept.
    if (Mix_Music *track = track_load(name.c_str()))
        fresh.emplace(name, track);
}

void music_stop()
{
    if (sound_enabled && Mix_PlayingMusic())
        Mix_HaltMusic();
}

void volume_up()
{
    if (sound_enabled && volume <= 127)
        sound_set_volume(volume + 16);
}

void volume_down()
{
    if (sound_enabled && volume > 0)
        sound_set_volume(volume - 16);
}

void sound_set_volume(int v)
{
    if (!sound_enabled)
        return;
    volume = v;
    Mix_Volume(-1, volume);
    Mix_VolumeMusic(volume);
}

void sound_set_fx_volume(int v)
{
    for (Mix_Chunk *chunk : effects)
        if (chunk != nullptr)
            Mix_VolumeChunk(chunk, v);
}
