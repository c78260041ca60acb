// SDL_mixer's mixing driven by the program instead of SDL's audio thread: included by one source file of
// a program, it takes SDL_mixer's audio callback when SDL_mixer opens the device, keeps SDL's thread
// paused for good (so that it neither mixes nor takes the audio lock), and mixes a buffer on request.
#pragma once

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace mixer_drive {

inline void (*callback)(void *, Uint8 *, int) = nullptr;
inline void *data = nullptr;
// The device's buffer, in bytes (256 samples of 16-bit stereo for the game's mixer).
inline int bytes = 0;

// Mixes one buffer of `bytes` as SDL's thread would; false when no mixer is open.
inline bool mix(Uint8 *buffer)
{
    if (callback == nullptr)
        return false;
    SDL_LockAudio();
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    callback(data, buffer, bytes);
    SDL_UnlockAudio();
    return true;
}

}  // namespace mixer_drive

extern "C" int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained)
{
    using OPEN = int (*)(SDL_AudioSpec *, SDL_AudioSpec *);
    static const auto real = reinterpret_cast<OPEN>(dlsym(RTLD_NEXT, "SDL_OpenAudio"));
    mixer_drive::callback = desired->callback;
    mixer_drive::data = desired->userdata;
    const int result = real(desired, obtained);
    mixer_drive::bytes = static_cast<int>(obtained != nullptr ? obtained->size : desired->size);
    return result;
}

extern "C" void SDL_PauseAudio(int)
{
    using PAUSE = void (*)(int);
    static const auto real = reinterpret_cast<PAUSE>(dlsym(RTLD_NEXT, "SDL_PauseAudio"));
    real(1);
}

extern "C" void SDL_CloseAudio()
{
    using CLOSE = void (*)();
    static const auto real = reinterpret_cast<CLOSE>(dlsym(RTLD_NEXT, "SDL_CloseAudio"));
    mixer_drive::callback = nullptr;
    real();
}
