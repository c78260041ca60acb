// The sound device through SDL_mixer: 22050 Hz, 16-bit stereo, short buffers.
#include "platform/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "qorv_config.h"

#if __has_include(<mikmod.h>)
#include <mikmod.h>
#endif

bool plat_audio_open(int channels)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return false;
    if (Mix_OpenAudio(22050, AUDIO_S16, 2, 256) < 0)
        return false;
    plat_audio_is_open();
    if (qorv_config::standard_mixer)
        plat_music_standard_mixer();
    Mix_AllocateChannels(channels);
    return true;
}

namespace {

// SDL_mixer may have MikMod as a library of its own or within itself: its symbols are found either way.
template <typename T>
T *mikmod_symbol(const char *name)
{
    void *mikmod = dlopen("libmikmod.so.3", RTLD_LAZY | RTLD_NOLOAD);
    void *found = dlsym(mikmod != nullptr ? mikmod : RTLD_DEFAULT, name);
    // SDL_mixer keeps the library loaded.
    if (mikmod != nullptr)
        dlclose(mikmod);
    return reinterpret_cast<T *>(found);
}

}  // namespace

bool plat_music_standard_mixer()
{
    // MikMod's md_mode bit of its high-quality mixer; interpolation and surround stay as SDL_mixer set them
    // (the standard mixer with them sounds nearer the high-quality one, for a tenth more of its cost).
    constexpr uint16_t hq_mixer = 0x0010;
    auto *mode = mikmod_symbol<uint16_t>("md_mode");
    auto *reset = mikmod_symbol<int(const char *)>("MikMod_Reset");
    auto *set_voices = mikmod_symbol<int(int, int)>("MikMod_SetNumVoices");
    bool done = false;
    if (mode != nullptr && reset != nullptr && set_voices != nullptr) {
        SDL_LockAudio();
        *mode = static_cast<uint16_t>(*mode & ~hq_mixer);
        // MikMod picks its mixer when its driver starts: started again, it takes the new mode.
        done = reset("") == 0;
        // The new mixer has no voices until they are set up: a track still playing (sound started
        // again in the same program) would be mixed on none.
        if (done)
            set_voices(-1, -1);
        SDL_UnlockAudio();
    }
    return done;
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

namespace {

// The module player shares its state between loading a track and mixing the one that plays: a load
// (on any thread) holds the sound device, so the mixing waits for it instead of running beside it.
struct AUDIO_HELD {
    AUDIO_HELD() { SDL_LockAudio(); }
    ~AUDIO_HELD() { SDL_UnlockAudio(); }
    AUDIO_HELD(const AUDIO_HELD &) = delete;
    AUDIO_HELD &operator=(const AUDIO_HELD &) = delete;
};

#if __has_include(<mikmod.h>)
// MikMod, SDL_mixer's module player, as far as loading a module while another one plays needs it.
struct MIKMOD {
    MDRIVER **driver = nullptr;
    ULONG (*real_volume)(SBYTE) = nullptr;
    int (*set_voices)(int, int) = nullptr;
};

MIKMOD mikmod_find()
{
#ifdef __EMSCRIPTEN__
    // The page's SDL_mixer has MikMod linked in.
    return {&md_driver, Voice_RealVolume, MikMod_SetNumVoices};
#else
    return {mikmod_symbol<MDRIVER *>("md_driver"), mikmod_symbol<ULONG(SBYTE)>("Voice_RealVolume"),
            mikmod_symbol<int(int, int)>("MikMod_SetNumVoices")};
#endif
}

int voices_kept()
{
    return 0;
}
int output_kept()
{
    return 0;
}
void output_left() {}
void voice_left(UBYTE) {}
ULONG voice_counted(UBYTE)
{
    return 1;
}

// The number of voices MikMod mixes (which it does not show): every voice below it answers.
int mikmod_voices(const MIKMOD &mikmod)
{
    MDRIVER *driver = *mikmod.driver;
    const auto real_volume = driver->VoiceRealVolume;
    driver->VoiceRealVolume = voice_counted;
    int n = 0;
    while (n < 127 && mikmod.real_volume(static_cast<SBYTE>(n)) != 0)
        n++;
    driver->VoiceRealVolume = real_volume;
    return n;
}
#endif

// MikMod's loader sets its voices up for the new module even while another one plays: the playing
// module's voices start again empty (its notes stop until they are struck again) and its next tick
// comes at once. A track read again on the menus would cut the music there, at a moment that depends
// on time. While a track plays, a module is loaded with the mixer left as it is; only a module with
// another number of voices still sets them up. Called with the sound device held.
Mix_Music *module_load(SDL_RWops *rw)
{
#if __has_include(<mikmod.h>)
    const MIKMOD mikmod = mikmod_find();
    if (mikmod.driver == nullptr || *mikmod.driver == nullptr || mikmod.real_volume == nullptr ||
        mikmod.set_voices == nullptr || !Mix_PlayingMusic())
        return Mix_LoadMUS_RW(rw);
    MDRIVER *driver = *mikmod.driver;
    const int voices = mikmod_voices(mikmod);
    const MDRIVER mixing = *driver;
    driver->SetNumVoices = voices_kept;
    driver->PlayStart = output_kept;
    driver->PlayStop = output_left;
    driver->VoiceStop = voice_left;
    Mix_Music *loaded = Mix_LoadMUS_RW(rw);
    driver->SetNumVoices = mixing.SetNumVoices;
    driver->PlayStart = mixing.PlayStart;
    driver->PlayStop = mixing.PlayStop;
    driver->VoiceStop = mixing.VoiceStop;
    if (mikmod_voices(mikmod) != voices)
        mikmod.set_voices(-1, -1);
    return loaded;
#else
    return Mix_LoadMUS_RW(rw);
#endif
}

}  // namespace

AUDIO_TRACK *plat_track_load(const char *path)
{
    const std::string name = path;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ogg") == 0) {
        const AUDIO_HELD held;
        return Mix_LoadMUS(path);
    }
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return nullptr;
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr)
        return nullptr;
    // The player keeps nothing of the bytes it was given.
    Mix_Music *loaded = nullptr;
    {
        const AUDIO_HELD held;
        loaded = module_load(rw);
    }
    SDL_RWclose(rw);
    return loaded;
}

void plat_track_free(AUDIO_TRACK *track)
{
    Mix_FreeMusic(track);
}

bool plat_track_play(AUDIO_TRACK *track)
{
    // SDL_mixer waits for music fading out to end, which needs the mixing.
    if (Mix_FadingMusic() == MIX_FADING_OUT)
        return Mix_PlayMusic(track, -1) == 0;
    const AUDIO_HELD held;
#if __has_include(<mikmod.h>)
    // A module starts on voices set up afresh, as they are after loading it (and with no buffer mixed
    // between): MikMod's voices would otherwise fade each one's first notes in from where the track
    // before left them.
    if (track != nullptr && Mix_GetMusicType(track) == MUS_MOD) {
        const MIKMOD mikmod = mikmod_find();
        if (mikmod.driver != nullptr && *mikmod.driver != nullptr && mikmod.set_voices != nullptr)
            mikmod.set_voices(-1, -1);
    }
#endif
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
