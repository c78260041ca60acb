// Sound effects and music: seven effects on their own channels and one looping track.
#include "sound/sound.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/data_dir.h"
#include "core/input.h"
#include "platform/audio.h"

int32_t sound_enabled = 0;
int32_t volume = 64;
int32_t fx_volume = 2;

void sound_reset()
{
    music_reload_wait();
    sound_enabled = 0;
    volume = 64;
    fx_volume = 2;
}

uint32_t music_files_loaded = 0;

namespace {

constexpr std::array<const char *, SND_COUNT> effect_files = {
    "shot.wav", "hit.wav", "foedst.wav", "bossdst.wav", "shipdst.wav", "bonus.wav", "extend.wav",
};

// Tried in this order; the first file that loads is played.
constexpr std::array<const char *, 4> music_extensions = {".s3m", ".mod", ".xm", ".ogg"};

std::array<AUDIO_EFFECT *, SND_COUNT> effects{};

// The tracks the game starts, loaded with the effects: reading and parsing a module costs more than
// several frames, and a stage starts its track in the middle of play.
constexpr std::array<const char *, 6> game_tracks = {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"};

// A loaded copy of each game track that has never played (null once taken or without a file). A
// module that has played keeps what its channels were left with and would not start as it did the
// first time, so every start takes the fresh copy and music_reload reads the next one while no game
// is played. Plain arrays, still reachable when the program ends.
std::array<AUDIO_TRACK *, game_tracks.size()> fresh{};
// The tracks whose fresh copy has been taken.
std::array<bool, game_tracks.size()> taken{};

// The game track of that name, or game_tracks.size().
size_t game_track(const char *name)
{
    size_t i = 0;
    while (i < game_tracks.size() && std::strcmp(game_tracks[i], name) != 0)
        i++;
    return i;
}

// The track most recently asked for (null when the last name had no file).
AUDIO_TRACK *music = nullptr;
// The track last started; kept apart so a failed load does not lose the one still playing.
AUDIO_TRACK *music_started = nullptr;

std::string sound_path(const char *file)
{
    return std::string(data_dir) + "/sounds/" + file;
}

// The first of the four formats that loads.
AUDIO_TRACK *track_find(const char *name)
{
    for (const char *ext : music_extensions) {
        const std::string path = sound_path(name) + ext;
        if (AUDIO_TRACK *loaded = plat_track_load(path.c_str()))
            return loaded;
    }
    return nullptr;
}

AUDIO_TRACK *track_load(const char *name)
{
    AUDIO_TRACK *loaded = track_find(name);
    if (loaded != nullptr)
        music_files_loaded++;
    return loaded;
}

// A game track read again beside the frames of the screens (music_reload): parsing a module costs the
// console's CPU more than two frames, so it is read by a thread of its own in the time the frames leave
// (they wait for the display), and its copy is taken by a later music_reload or by music_play. Only the
// main thread touches the tracks; the reading thread only fills `loaded`.
// The browser's build runs on one thread: there the track is read in the frame that asks for it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool threads_available = false;
#else
constexpr bool threads_available = true;
#endif

struct RELOAD {
    size_t track = 0;
    AUDIO_TRACK *loaded = nullptr;
    std::atomic<bool> done{false};
    std::thread thread;
};
// The read in progress, or null. Never left running when the program ends (the sound ends before SDL).
RELOAD *reload = nullptr;
// A read a forked copy of the program found in progress: its thread is not in the copy, so the copy
// never waits for it (kept reachable, not freed).
RELOAD *left_by_fork = nullptr;

void forget_reload_after_fork()
{
    left_by_fork = reload;
    reload = nullptr;
}

// Takes the copy read in the background once it is there (at once when `wait`); false while it is still
// being read.
bool reload_take(bool wait)
{
    if (reload == nullptr)
        return true;
    if (!wait && !reload->done.load(std::memory_order_acquire))
        return false;
    if (reload->thread.joinable())
        reload->thread.join();
    fresh[reload->track] = reload->loaded;
    delete reload;
    reload = nullptr;
    return true;
}

// Tracks of a mixer that has been closed since belong to a player that is gone: they are only dropped.
void tracks_drop()
{
    const bool open = plat_audio_is_open();
    for (AUDIO_TRACK *&track : fresh) {
        if (open && track != nullptr)
            plat_track_free(track);
        track = nullptr;
    }
    taken.fill(false);
}

// A volume button pressed: true when the volume changed.
bool volume_button(bool up)
{
    const int32_t before = volume;
    if (up)
        volume_up();
    else
        volume_down();
    return volume != before;
}

}  // namespace

void sound_init()
{
    input_set_volume_buttons(volume_button);
    music_reload_wait();
    // Sound started again (a new session in the same program, perhaps of another data directory)
    // loads its tracks afresh.
    tracks_drop();
    if (!plat_audio_open(16))
        return;
    sound_enabled = 1;
    for (int id = 0; id < SND_COUNT; id++) {
        const std::string path = sound_path(effect_files[id]);
        // Sound started again (a new session in the same program) loads the effects afresh.
        if (effects[id] != nullptr)
            plat_effect_free(effects[id]);
        effects[id] = plat_effect_load(path.c_str());
        if (effects[id] == nullptr) {
            sound_enabled = 0;
            break;
        }
    }
    // Kept: also when an effect failed to load and sound is off.
    volume = 64;
    // The music plays at the same start volume, so the first press of volume up makes it louder.
    plat_audio_volume(volume);
    if (sound_enabled)
        for (size_t i = 0; i < game_tracks.size(); i++)
            fresh[i] = track_load(game_tracks[i]);
}

void sound_play(int id)
{
    if (sound_enabled)
        plat_effect_play(id, effects[id]);
}

void music_play(const char *name)
{
    if (!sound_enabled)
        return;
    music_reload_wait();
    AUDIO_TRACK *loaded = nullptr;
    if (const size_t i = game_track(name); i < fresh.size() && fresh[i] != nullptr) {
        loaded = fresh[i];
        fresh[i] = nullptr;
        taken[i] = true;
    } else {
        loaded = track_load(name);
    }
    music = loaded;
    // A null track fails here before the playing one is touched, so that one goes on.
    if (plat_track_play(music)) {
        if (music_started != nullptr && music_started != music)
            plat_track_free(music_started);
        music_started = music;
    } else if (music != nullptr) {
        // Loaded but not started: nothing would free it later.
        plat_track_free(music);
        music = nullptr;
    }
}

void music_reload()
{
    if (!sound_enabled || !reload_take(false))
        return;
    for (size_t i = 0; i < taken.size(); i++) {
        if (taken[i]) {
            taken[i] = false;
            static const bool hooked =
                std::atexit(music_reload_wait) == 0 && pthread_atfork(nullptr, nullptr, forget_reload_after_fork) == 0;
            (void)hooked;
            reload = new RELOAD;
            reload->track = i;
            // Counted as the reading starts, in a frame of the screens, whichever frame takes the copy.
            music_files_loaded++;
            // A file gone since start-up is no longer kept.
            const auto read = [r = reload] {
                r->loaded = track_find(game_tracks[r->track]);
                r->done.store(true, std::memory_order_release);
            };
            if constexpr (threads_available)
                reload->thread = std::thread(read);
            else
                read();
            return;
        }
    }
}

void music_reload_wait()
{
    reload_take(true);
}

void music_stop()
{
    music_reload_wait();
    if (sound_enabled && plat_track_playing())
        plat_track_halt();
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
    music_reload_wait();
    volume = v;
    plat_audio_volume(volume);
}

void sound_set_fx_volume(int v)
{
    for (AUDIO_EFFECT *chunk : effects)
        if (chunk != nullptr)
            plat_effect_volume(chunk, v);
}
