// Sound effects and music: start-up, channels, volumes, the music file search and the C
// library's random numbers left alone by the music.
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char *, SND_COUNT> effect_files = {
    "shot.wav", "hit.wav", "foedst.wav", "bossdst.wav", "shipdst.wav", "bonus.wav", "extend.wav",
};

void put16(std::vector<uint8_t> &v, uint32_t x)
{
    v.push_back(x & 0xff);
    v.push_back((x >> 8) & 0xff);
}

void put32(std::vector<uint8_t> &v, uint32_t x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

// Half a second of a quiet square wave, 22050 Hz mono 16 bit.
std::vector<uint8_t> wav_file()
{
    constexpr uint32_t frames = 11025;
    std::vector<uint8_t> v;
    for (char c : std::string("RIFF"))
        v.push_back(c);
    put32(v, 36 + frames * 2);
    for (char c : std::string("WAVEfmt "))
        v.push_back(c);
    put32(v, 16);
    put16(v, 1);
    put16(v, 1);
    put32(v, 22050);
    put32(v, 44100);
    put16(v, 2);
    put16(v, 16);
    for (char c : std::string("data"))
        v.push_back(c);
    put32(v, frames * 2);
    for (uint32_t i = 0; i < frames; i++)
        put16(v, (i / 50) % 2 ? 0x0400 : 0xfc00);
    return v;
}

// A four-channel tracker module of one pattern: a looping square-wave note on channel 0 with
// effect `effect`/`param` on every row after the first, which sets the vibrato waveform to
// random (E43).
std::vector<uint8_t> mod_file(uint8_t effect, uint8_t param)
{
    std::vector<uint8_t> m(20 + 31 * 30 + 2 + 128 + 4 + 64 * 16, 0);
    auto put16be = [&m](size_t at, int x) {
        m[at] = static_cast<uint8_t>(x >> 8);
        m[at + 1] = static_cast<uint8_t>(x & 0xff);
    };
    constexpr size_t sample = 20;
    put16be(sample + 22, 64);
    m[sample + 25] = 64;
    put16be(sample + 28, 64);
    for (int i = 1; i < 31; i++)
        put16be(20 + i * 30 + 28, 1);
    constexpr size_t song = 20 + 31 * 30;
    m[song] = 1;
    m[song + 1] = 127;
    std::memcpy(&m[song + 130], "M.K.", 4);
    constexpr size_t pattern = song + 134;
    constexpr int period = 428;
    for (int row = 0; row < 64; row++) {
        uint8_t *cell = &m[pattern + row * 16];
        cell[0] = period >> 8;
        cell[1] = period & 0xff;
        cell[2] = static_cast<uint8_t>(0x10 | (row == 0 ? 0xe : effect));
        cell[3] = row == 0 ? 0x43 : param;
    }
    for (int i = 0; i < 128; i++)
        m.push_back(i < 64 ? 100 : 156);
    return m;
}

// A second of Ogg Vorbis, written with libsndfile (the data generator's library), looked up at
// run time so that the test program needs no link of its own.
bool write_ogg(const fs::path &path)
{
    void *lib = dlopen("libsndfile.so.1", RTLD_NOW);
    if (lib == nullptr)
        return false;
    auto open = reinterpret_cast<SNDFILE *(*)(const char *, int, SF_INFO *)>(dlsym(lib, "sf_open"));
    auto writef = reinterpret_cast<sf_count_t (*)(SNDFILE *, const short *, sf_count_t)>(dlsym(lib, "sf_writef_short"));
    auto close = reinterpret_cast<int (*)(SNDFILE *)>(dlsym(lib, "sf_close"));
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE *f = open != nullptr ? open(path.c_str(), SFM_WRITE, &info) : nullptr;
    if (f == nullptr)
        return false;
    std::vector<short> samples(22050);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (i / 50) % 2 ? 2000 : -2000;
    const bool written = writef(f, samples.data(), samples.size()) == static_cast<sf_count_t>(samples.size());
    return close(f) == 0 && written;
}

void write_file(const fs::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// A data directory of its own with the seven effects.
class Sound : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts the sound itself, as the game does once.
        sound_close();
        harness_use_dummy_drivers();
        dir = fs::path(::testing::TempDir()) / ("qorv_sound_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        for (const char *file : effect_files)
            write_file(dir / "sounds" / file, wav_file());
        use_data_dir(dir.string());
    }
    void TearDown() override
    {
        sound_close();
        fs::remove_all(dir);
    }

    void init_enabled()
    {
        sound_init();
        ASSERT_EQ(sound_enabled, 1) << Mix_GetError();
    }

    fs::path sounds() const { return dir / "sounds"; }

    fs::path dir;
};

TEST_F(Sound, InitOpensTheMixer)
{
    EXPECT_EQ(sound_enabled, 0);
    EXPECT_EQ(fx_volume, 2);
    init_enabled();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Mix_AllocateChannels(-1), 16);
    EXPECT_EQ(volume, 64);
    for (int channel = 0; channel < 16; channel++)
        EXPECT_EQ(Mix_Volume(channel, -1), 64);
    EXPECT_EQ(fx_volume, 2);
}

TEST_F(Sound, VolumeSteps)
{
    init_enabled();
    auto expect_volume = [](int v) {
        EXPECT_EQ(volume, v);
        EXPECT_EQ(Mix_Volume(0, -1), v);
        EXPECT_EQ(Mix_Volume(15, -1), v);
        EXPECT_EQ(Mix_VolumeMusic(-1), v);
    };
    expect_volume(64);
    for (int v : {80, 96, 112, 128, 128}) {
        volume_up();
        expect_volume(v);
    }
    for (int v : {112, 96, 80, 64, 48, 32, 16, 0, 0}) {
        volume_down();
        expect_volume(v);
    }
    volume_up();
    expect_volume(16);
}

TEST_F(Sound, EffectsPlayOnTheirOwnChannels)
{
    init_enabled();
    // Holding the audio lock keeps the mixer from finishing anything while we look.
    SDL_LockAudio();
    for (int id = 0; id < SND_COUNT; id++)
        sound_play(id);
    for (int id = 0; id < SND_COUNT; id++) {
        EXPECT_EQ(Mix_Playing(id), 1) << id;
        EXPECT_NE(Mix_GetChunk(id), nullptr);
        // Effects keep the mixer's full chunk volume until the options menu sets one.
        EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(id), -1), MIX_MAX_VOLUME);
    }
    EXPECT_EQ(Mix_Playing(-1), SND_COUNT);
    Mix_Chunk *shot = Mix_GetChunk(SND_SHOT);
    sound_play(SND_SHOT);
    EXPECT_EQ(Mix_GetChunk(SND_SHOT), shot);
    EXPECT_EQ(Mix_Playing(-1), SND_COUNT);
    SDL_UnlockAudio();
}

TEST_F(Sound, FxVolumeSetsEveryEffect)
{
    init_enabled();
    SDL_LockAudio();
    for (int id = 0; id < SND_COUNT; id++)
        sound_play(id);
    struct Step {
        int set;
        int expected;
    };
    for (const Step &s : {Step{90, 90}, Step{0, 0}, Step{200, 128}, Step{-1, 128}, Step{120, 120}}) {
        sound_set_fx_volume(s.set);
        for (int id = 0; id < SND_COUNT; id++)
            EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(id), -1), s.expected) << "set " << s.set << " effect " << id;
    }
    SDL_UnlockAudio();
    EXPECT_EQ(volume, 64);
}

TEST_F(Sound, MissingEffectLeavesSoundOff)
{
    // The last effect is missing: the six loaded before it are not played either.
    fs::remove(sounds() / "extend.wav");
    write_file(sounds() / "intro.mod", mod_file(0, 0));
    sound_init();
    EXPECT_EQ(sound_enabled, 0);
    EXPECT_EQ(volume, 64);
    EXPECT_EQ(Mix_Volume(0, -1), 64);
    sound_play(SND_SHOT);
    sound_play(SND_BONUS);
    EXPECT_EQ(Mix_Playing(-1), 0);
    music_play("intro");
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    music_stop();
    volume_up();
    volume_down();
    EXPECT_EQ(volume, 64);
    sound_set_fx_volume(90);
    sound_set_fx_volume(0);
}

TEST_F(Sound, NoAudioDeviceLeavesSoundOff)
{
    // The failed start leaves SDL's audio half set up: it goes again with the test.
    at_test_end(sound_close);
    set_env_for_test("SDL_AUDIODRIVER", "no-such-driver");
    sound_init();
    EXPECT_EQ(sound_enabled, 0);
    sound_play(SND_HIT);
    music_play("intro");
    music_stop();
    volume_up();
    EXPECT_EQ(volume, 64);
    sound_set_fx_volume(60);
}

TEST_F(Sound, MusicTriesTheFormatsInOrder)
{
    ASSERT_TRUE(write_ogg(sounds() / "tune.ogg"));
    ASSERT_TRUE(write_ogg(sounds() / "song.ogg"));
    write_file(sounds() / "tune.mod", mod_file(0, 0));
    // Unreadable files of the earlier formats are passed over.
    write_file(sounds() / "tune.s3m", {'n', 'o', 't', ' ', 's', '3', 'm'});
    write_file(sounds() / "tune.xm", {'n', 'o', 't', ' ', 'x', 'm'});
    init_enabled();

    music_play("song");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);

    // The .mod file wins over the .ogg file of the same name.
    music_play("tune");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MOD);

    // A name without any file leaves the track that plays.
    music_play("silence");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MOD);

    music_stop();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    music_stop();
    music_play("song");
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);
}

// A track that loads but cannot start (here the audio device has gone) is freed again: starting it over
// and over does not fill the memory.
TEST_F(Sound, MusicThatLoadsButDoesNotStartIsFreed)
{
    ASSERT_TRUE(write_ogg(sounds() / "song.ogg"));
    init_enabled();
    Mix_CloseAudio();
    music_play("song");
    const size_t before = heap_in_use();
    for (int i = 0; i < 20; i++)
        music_play("song");
    // Each track holds tens of kilobytes of decoder state; twenty kept would hold over a megabyte.
    EXPECT_LT(heap_in_use(), before + 100000);
}

// Values a fork of this process draws now from `draw` (the game's rand() or the C library's
// random()), so the sequence can be compared later.
std::vector<int> sequence_of_fork(int (*draw)(), int n)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<int> v(n);
        for (int &x : v)
            x = draw();
        const ssize_t written = write(fds[1], v.data(), n * sizeof(int));
        _exit(written == static_cast<ssize_t>(n * sizeof(int)) ? 0 : 1);
    }
    close(fds[1]);
    std::vector<int> v(n);
    EXPECT_EQ(read(fds[0], v.data(), n * sizeof(int)), static_cast<ssize_t>(n * sizeof(int)));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return v;
}

std::atomic<int> mixed_buffers{0};

void count_buffers(void *, Uint8 *, int)
{
    mixed_buffers++;
}

int game_rand()
{
    return rand();
}

int library_random()
{
    return static_cast<int>(random());
}

// Plays a track through the mixer for a while; true if the sequence of `draw` was left alone
// meanwhile.
bool music_leaves_alone(const char *name, int (*draw)() = game_rand)
{
    const std::vector<int> expected = sequence_of_fork(draw, 8);
    mixed_buffers = 0;
    Mix_SetPostMix(count_buffers, nullptr);
    music_play(name);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << name;
    SDL_Delay(400);
    music_stop();
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_GT(mixed_buffers.load(), 10) << "the mixer did not run";
    std::vector<int> drawn(8);
    for (int &x : drawn)
        x = draw();
    return drawn == expected;
}

TEST_F(Sound, RandomVibratoDrawsFromTheLibraryNotFromTheGame)
{
    // The checks below are only worth something if they see a track that does call random(): it
    // moves the C library's sequence on the sound thread, and the game's rand() is its own.
    write_file(sounds() / "plain.mod", mod_file(0, 0));
    write_file(sounds() / "wobble.mod", mod_file(4, 0x8f));
    init_enabled();
    EXPECT_TRUE(music_leaves_alone("plain", library_random));
    EXPECT_FALSE(music_leaves_alone("wobble", library_random));
    EXPECT_TRUE(music_leaves_alone("wobble"));
}

// One episode a test, so that sound starts once in the program, as in the game.
class GeneratedMusic : public ::testing::TestWithParam<const char *> {};

TEST_P(GeneratedMusic, LeavesRandAlone)
{
    harness_use_dummy_drivers();
    use_data_dir(GetParam());
    at_test_end(sound_close);
    sound_init();
    ASSERT_EQ(sound_enabled, 1) << data_dir;
    for (const char *track : {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"})
        EXPECT_TRUE(music_leaves_alone(track)) << data_dir << " " << track;
}

// What the mixer puts out after a track starts, up to `bytes` bytes; written on the audio thread.
std::vector<uint8_t> heard;
size_t heard_wanted = 0;

void listen(void *, Uint8 *stream, int len)
{
    const size_t n = std::min(static_cast<size_t>(len), heard_wanted - std::min(heard_wanted, heard.size()));
    heard.insert(heard.end(), stream, stream + n);
}

// `meanwhile` runs once the mixer has put out `after` bytes of the track.
std::vector<uint8_t> opening_of(const char *name, size_t bytes, void (*meanwhile)() = nullptr, size_t after = 0)
{
    // Under the audio lock the track starts and the listening begins between two mixer buffers.
    SDL_LockAudio();
    heard.clear();
    heard_wanted = bytes;
    Mix_SetPostMix(listen, nullptr);
    music_play(name);
    SDL_UnlockAudio();
    for (int waited = 0; waited < 10000; waited += 10) {
        SDL_LockAudio();
        const bool done = heard.size() >= bytes;
        const bool due = meanwhile != nullptr && heard.size() >= after;
        SDL_UnlockAudio();
        if (due) {
            meanwhile();
            meanwhile = nullptr;
        }
        if (done)
            break;
        SDL_Delay(10);
    }
    SDL_LockAudio();
    Mix_SetPostMix(nullptr, nullptr);
    std::vector<uint8_t> v = heard;
    SDL_UnlockAudio();
    return v;
}

// The game's tracks are read when sound starts, so starting one reads no file; one that has played
// is read again by music_reload and then starts exactly as it did the first time, whatever played
// before it.
TEST_P(GeneratedMusic, TracksAreReadBeforeTheyStartAndStartAgainAsTheFirstTime)
{
    harness_use_dummy_drivers();
    data_dir = GetParam();
    const uint32_t before = music_files_loaded;
    sound_init();
    ASSERT_EQ(sound_enabled, 1) << data_dir;
    const uint32_t loaded = music_files_loaded;
    EXPECT_EQ(loaded - before, 6u);

    constexpr size_t first_buffer = 256 * 4;
    constexpr size_t bytes = 100 * first_buffer;
    const std::vector<uint8_t> first = opening_of("stage2", bytes);
    ASSERT_EQ(first.size(), bytes);
    EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<std::ptrdiff_t>(bytes)) << "silence";
    for (const char *track : {"intro", "stage1", "stage3", "stage4", "stage5"})
        music_play(track);
    EXPECT_EQ(music_files_loaded, loaded);

    // Each read runs in the background until the next call or a start of music takes it.
    for (int i = 0; i < 8; i++) {
        music_reload();
        music_reload_wait();
    }
    EXPECT_EQ(music_files_loaded, loaded + 6);
    const std::vector<uint8_t> again = opening_of("stage2", bytes);
    ASSERT_EQ(again.size(), bytes);
    EXPECT_TRUE(again == first);
    EXPECT_EQ(music_files_loaded, loaded + 6);
    music_stop();
}

void read_again()
{
    music_reload();
    music_reload_wait();
}

// Reading a track again while one plays (the menus' music_reload) leaves the playing one's sound as it
// was: the module player would set its voices up afresh, cutting the notes that sound.
TEST_P(GeneratedMusic, ATrackReadWhileOnePlaysLeavesItsSoundAlone)
{
    harness_use_dummy_drivers();
    data_dir = GetParam();
    sound_init();
    ASSERT_EQ(sound_enabled, 1) << data_dir;
    constexpr size_t buffer = 256 * 4;
    constexpr size_t bytes = 200 * buffer;
    const std::vector<uint8_t> alone = opening_of("stage3", bytes);
    ASSERT_EQ(alone.size(), bytes);
    music_play("stage1");
    read_again();
    read_again();
    const uint32_t loaded = music_files_loaded;
    // stage3 read again a few buffers after it starts; then stage1, read while stage3 plays.
    const std::vector<uint8_t> itself = opening_of("stage3", bytes, read_again, 3 * buffer);
    music_play("stage1");
    const std::vector<uint8_t> other = opening_of("stage3", bytes, read_again, 50 * buffer);
    EXPECT_EQ(music_files_loaded, loaded + 2);
    EXPECT_TRUE(itself == alone);
    EXPECT_TRUE(other == alone);
    music_stop();
}

INSTANTIATE_TEST_SUITE_P(Episodes, GeneratedMusic, ::testing::Values(QORV_TEST_DATA_DIR, QORV_TEST_RUVO_DIR),
                         [](const auto &info) { return info.index == 0 ? "episode1" : "ruvo"; });

}  // namespace
