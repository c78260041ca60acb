// Tests of the generated data directories: fonts, sound effects, music and level scripts of both episodes.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

const char *const episode_dirs[] = {QORV_TEST_DATA_DIR, QORV_TEST_RUVO_DIR};

std::vector<uint8_t> read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FontFile {
    const char *file;
    int glyphs, w, h;
    int space;          // index of the space glyph, -1 if the set has none
    bool left_outline;  // the glyphs' dark outline may fill the cell's first column
};

// Glyph counts of the six character sets, and where their space glyph sits.
constexpr FontFile font_files[] = {
    {"font01.png", 55, 17, 15, 54, false},   {"font02.png", 45, 16, 16, -1, false},
    {"font04.png", 103, 18, 33, 102, false}, {"font05.png", 55, 17, 15, 54, false},
    {"font06.png", 51, 16, 14, 50, false},   {"font07.bmp", 63, 8, 8, 0, true},
};

// The picture as the game will see it: converted to the RGB565 display format.
SurfacePtr load_as_rgb565(const std::string &path)
{
    SurfacePtr raw(IMG_Load(path.c_str()));
    if (!raw)
        return nullptr;
    SurfacePtr out(SDL_CreateRGBSurface(SDL_SWSURFACE, raw->w, raw->h, 16, 0xF800, 0x07E0, 0x001F, 0));
    SDL_BlitSurface(raw.get(), nullptr, out.get(), nullptr);
    return out;
}

uint32_t raw_pixel(SDL_Surface *s, int x, int y)
{
    const uint8_t *p = static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t v = 0;
    for (int i = 0; i < s->format->BytesPerPixel; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v & ~s->format->Amask;
}

uint16_t pixel565(SDL_Surface *s, int x, int y)
{
    return static_cast<const uint16_t *>(s->pixels)[y * s->pitch / 2 + x];
}

TEST(GeneratedFonts, CellsMatchTheCharacterSetsAndStayVisibleInRgb565)
{
    for (const char *dir : episode_dirs)
        for (const FontFile &f : font_files) {
            SCOPED_TRACE(std::string(dir) + "/" + f.file);
            const std::string path = std::string(dir) + "/" + f.file;
            SurfacePtr raw(IMG_Load(path.c_str()));
            SurfacePtr img = load_as_rgb565(path);
            ASSERT_TRUE(raw && img) << IMG_GetError();
            ASSERT_EQ(img->w, f.glyphs * f.w);
            ASSERT_EQ(img->h, f.h);
            for (int g = 0; g < f.glyphs; ++g) {
                int visible = 0;
                for (int y = 0; y < f.h; ++y)
                    for (int x = 0; x < f.w; ++x) {
                        const int px = g * f.w + x;
                        const bool drawn = raw_pixel(raw.get(), px, y) != 0;
                        // Anything drawn must survive the conversion, or it turns into the colour key.
                        EXPECT_EQ(drawn, pixel565(img.get(), px, y) != 0) << "glyph " << g << " at " << x << "," << y;
                        visible += drawn;
                        // The last column stays empty, so neighbouring glyphs never touch; so does the first,
                        // but for the status font's outline, which only the 8 pixel cell leaves room for there.
                        if (x == f.w - 1 || (x == 0 && !f.left_outline)) {
                            EXPECT_FALSE(drawn) << "glyph " << g << " touches its cell's side";
                        }
                    }
                if (g == f.space)
                    EXPECT_EQ(visible, 0) << "the space glyph is blank";
                else
                    EXPECT_GT(visible, 0) << "glyph " << g << " is empty";
            }
        }
}

// The menu font (its highlight is four opaque copies over each other) and the status font (drawn over the whole
// stage) frame every bright letter pixel with drawn pixels all round, so no letter runs into what lies beneath.
TEST(GeneratedFonts, MenuAndStatusLettersAreOutlinedAllRound)
{
    for (const char *dir : episode_dirs)
        for (const char *file : {"font06.png", "font07.bmp"}) {
            SCOPED_TRACE(std::string(dir) + "/" + file);
            SurfacePtr img = load_as_rgb565(std::string(dir) + "/" + file);
            ASSERT_TRUE(img) << IMG_GetError();
            const int cell = img->h == 8 ? 8 : 16;
            int bright = 0;
            for (int y = 0; y < img->h; ++y)
                for (int x = 0; x < img->w; ++x) {
                    uint8_t r, g, b;
                    SDL_GetRGB(pixel565(img.get(), x, y), img->format, &r, &g, &b);
                    if (std::max({r, g, b}) < 128)
                        continue;
                    ++bright;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            const bool same_cell = nx >= 0 && nx / cell == x / cell;
                            EXPECT_TRUE(same_cell && ny >= 0 && ny < img->h && pixel565(img.get(), nx, ny) != 0)
                                << "letter pixel " << x % cell << "," << y << " of glyph " << x / cell << " is open";
                        }
                }
            EXPECT_GT(bright, 0);
        }
}

class GeneratedSound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sound_close();
        harness_use_dummy_drivers();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16, 2, 256), 0) << Mix_GetError();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_F(GeneratedSound, EffectsLoadAndTheirLengthsFitTheirUse)
{
    const char *names[] = {"shot", "hit", "foedst", "bossdst", "shipdst", "bonus", "extend"};
    for (const char *dir : episode_dirs) {
        SCOPED_TRACE(dir);
        double seconds[7];
        for (int i = 0; i < 7; ++i) {
            const std::string path = std::string(dir) + "/sounds/" + names[i] + ".wav";
            Mix_Chunk *c = Mix_LoadWAV(path.c_str());
            ASSERT_NE(c, nullptr) << path << ": " << Mix_GetError();
            seconds[i] = c->alen / (22050.0 * 4);
            Mix_FreeChunk(c);
        }
        // The shot repeats every few frames; a destroyed boss weighs more than a destroyed enemy.
        EXPECT_LT(seconds[0], 0.1);
        EXPECT_GT(seconds[3], 2.0 * seconds[2]);
    }
}

TEST_F(GeneratedSound, EveryTrackIsAModuleTheMixerLoads)
{
    const char *tracks[] = {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"};
    for (const char *dir : episode_dirs)
        for (const char *t : tracks) {
            const std::string base = std::string(dir) + "/sounds/" + t;
            SCOPED_TRACE(base);
            // The game tries .s3m first: nothing may stand in front of our module.
            EXPECT_FALSE(fs::exists(base + ".s3m"));
            Mix_Music *m = Mix_LoadMUS((base + ".mod").c_str());
            ASSERT_NE(m, nullptr) << Mix_GetError();
            Mix_FreeMusic(m);
        }
}

// The parts of a module file the checks below read.
struct Module {
    int channels = 0;
    std::vector<int> order;
    std::vector<uint8_t> bytes;
    [[nodiscard]] const uint8_t *cell(int pattern, int row, int ch) const
    {
        return &bytes[size_t(1084 + ((pattern * 64 + row) * channels + ch) * 4)];
    }
};

Module read_module(const std::string &path)
{
    Module m;
    m.bytes = read_file(path);
    if (m.bytes.size() < 1084)
        return m;
    const std::string id(m.bytes.begin() + 1080, m.bytes.begin() + 1084);
    m.channels = id == "M.K." ? 4 : id == "8CHN" ? 8 : id == "6CHN" ? 6 : 0;
    for (int i = 0; i < m.bytes[950]; ++i)
        m.order.push_back(m.bytes[size_t(952 + i)]);
    return m;
}

std::vector<std::string> all_modules()
{
    std::vector<std::string> out;
    for (const char *dir : episode_dirs)
        for (const char *t : {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"})
            out.push_back(std::string(dir) + "/sounds/" + t + ".mod");
    return out;
}

// The game's determinism rests on this: the player's random vibrato and tremolo waveforms call random(),
// which shares its state with the game's rand().
TEST(GeneratedMusic, NoTrackSetsAVibratoOrTremoloWaveform)
{
    for (const std::string &path : all_modules()) {
        SCOPED_TRACE(path);
        const Module m = read_module(path);
        ASSERT_GT(m.channels, 0) << "not a module we can read";
        int patterns = 0;
        for (int p : m.order)
            patterns = std::max(patterns, p + 1);
        ASSERT_GE(m.bytes.size(), size_t(1084 + patterns * 64 * m.channels * 4));
        for (int p = 0; p < patterns; ++p)
            for (int r = 0; r < 64; ++r)
                for (int ch = 0; ch < m.channels; ++ch) {
                    const uint8_t *c = m.cell(p, r, ch);
                    const int effect = c[2] & 0x0F, sub = c[3] >> 4;
                    EXPECT_FALSE(effect == 0xE && (sub == 4 || sub == 7))
                        << "pattern " << p << " row " << r << " channel " << ch;
                }
    }
}

// Playing time of one pass through the song, from its speed and tempo commands.
double song_seconds(const Module &m)
{
    int speed = 6, tempo = 125;
    double seconds = 0.0;
    for (int p : m.order)
        for (int r = 0; r < 64; ++r) {
            for (int ch = 0; ch < m.channels; ++ch) {
                const uint8_t *c = m.cell(p, r, ch);
                if ((c[2] & 0x0F) == 0xF && c[3] != 0)
                    (c[3] < 0x20 ? speed : tempo) = c[3];
                // Jumps and breaks would shorten the pass; the generator writes none.
                EXPECT_NE(c[2] & 0x0F, 0xB);
                EXPECT_NE(c[2] & 0x0F, 0xD);
            }
            seconds += speed * 2.5 / tempo;
        }
    return seconds;
}

// The same rule checked on the real mixer: a whole pass of the busiest tracks, mixed as fast as the disk
// writer goes, leaves the C library's random numbers where they were.
TEST(GeneratedMusic, PlayingLeavesTheRandomNumbersAlone)
{
    // The disk writer only if no sound of an earlier test is still open.
    sound_close();
    set_env_for_test("SDL_AUDIODRIVER", "disk");
    set_env_for_test("SDL_DISKAUDIOFILE", "/dev/null");
    set_env_for_test("SDL_DISKAUDIODELAY", "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16, 2, 256), 0) << Mix_GetError();
    static std::atomic<long> mixed_bytes;
    Mix_SetPostMix([](void *, Uint8 *, int len) { mixed_bytes += len; }, nullptr);
    for (const char *dir : episode_dirs) {
        const std::string path = std::string(dir) + "/sounds/stage5.mod";
        SCOPED_TRACE(path);
        const double seconds = song_seconds(read_module(path));
        Mix_Music *m = Mix_LoadMUS(path.c_str());
        ASSERT_NE(m, nullptr) << Mix_GetError();
        std::srand(1);
        std::vector<int> expected(8);
        for (int &v : expected)
            v = std::rand();
        std::srand(1);
        mixed_bytes = 0;
        Mix_PlayMusic(m, 0);
        // The disk writer mixes a pass in a second or two; the guard only keeps a broken mixer from hanging.
        const Uint32 start = SDL_GetTicks();
        while (mixed_bytes < long(seconds * 22050 * 4) + 22050 * 4 && SDL_GetTicks() - start < 30000)
            SDL_Delay(5);
        EXPECT_GE(mixed_bytes, long(seconds * 22050 * 4)) << "the mixer stopped before the end of the song";
        Mix_HaltMusic();
        Mix_FreeMusic(m);
        for (int v : expected)
            EXPECT_EQ(std::rand(), v);
    }
    Mix_CloseAudio();
    SDL_Quit();
}

// The game starts its music at half the mixer's volume; at that volume every track is about as loud as the
// tracks once were at the mixer's full volume, and stays at least 1 dB under full scale. Loudness is the root
// mean square of the first half minute, in dB of full scale; the floors lie half a dB or so under each
// episode's quietest track (episode 1's quieter, ruvo's heavier). Without the soft-clipped samples every
// track lay 2 to 4 dB below them.
TEST(GeneratedMusic, AtTheStartVolumeTracksAreLoudAndNeverClip)
{
    // The disk writer only if no sound of an earlier test is still open.
    sound_close();
    set_env_for_test("SDL_AUDIODRIVER", "disk");
    set_env_for_test("SDL_DISKAUDIOFILE", "/dev/null");
    set_env_for_test("SDL_DISKAUDIODELAY", "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16, 2, 256), 0) << Mix_GetError();
    struct LEVEL {
        std::atomic<long> samples{0};
        double squares = 0.0;
        int peak = 0;
    };
    static LEVEL level;
    Mix_SetPostMix(
        [](void *, Uint8 *stream, int len) {
            const auto *v = reinterpret_cast<const Sint16 *>(stream);
            for (int i = 0; i < len / 2; i++) {
                level.squares += double(v[i]) * v[i];
                level.peak = std::max(level.peak, std::abs(int(v[i])));
            }
            level.samples += len / 2;
        },
        nullptr);
    constexpr long SECONDS = 30;
    for (const std::string &path : all_modules()) {
        SCOPED_TRACE(path);
        const double floor_db = path.find("_ruvo") != std::string::npos ? -18.3 : -21.5;
        Mix_Music *m = Mix_LoadMUS(path.c_str());
        ASSERT_NE(m, nullptr) << Mix_GetError();
        SDL_LockAudio();
        level.samples = 0;
        level.squares = 0.0;
        level.peak = 0;
        SDL_UnlockAudio();
        Mix_PlayMusic(m, -1);
        Mix_VolumeMusic(64);
        const Uint32 start = SDL_GetTicks();
        while (level.samples < SECONDS * 22050 * 2 && SDL_GetTicks() - start < 30000)
            SDL_Delay(5);
        Mix_HaltMusic();
        Mix_FreeMusic(m);
        SDL_LockAudio();
        const double rms = std::sqrt(level.squares / double(std::max(1L, level.samples.load())));
        const int peak = level.peak;
        SDL_UnlockAudio();
        EXPECT_GT(20.0 * std::log10(rms / 32768.0), floor_db);
        EXPECT_LT(20.0 * std::log10(peak / 32768.0), -1.0);
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_Quit();
}

TEST(GeneratedMusic, TracksLoopAfterOneToTwoMinutes)
{
    for (const std::string &path : all_modules()) {
        SCOPED_TRACE(path);
        const Module m = read_module(path);
        ASSERT_GT(m.channels, 0);
        const double s = song_seconds(m);
        EXPECT_GE(s, 60.0);
        EXPECT_LE(s, 120.0);
    }
}

TEST(GeneratedLevels, EveryStageHasItsScript)
{
    for (const char *dir : episode_dirs)
        for (int n = 1; n <= 5; ++n) {
            const fs::path p = fs::path(dir) / ("level0" + std::to_string(n) + ".dat");
            EXPECT_TRUE(fs::is_regular_file(p)) << p;
            EXPECT_EQ(read_file(p), read_file(fs::path(QORV_SOURCE_DIR) / "data" /
                                              (dir == episode_dirs[0] ? "episode1" : "ruvo") / p.filename()))
                << p;
        }
}

// A second run of the generator writes the same fonts, sounds and music, byte for byte.
TEST(GeneratedData, GeneratorIsDeterministic)
{
    const fs::path out = fs::temp_directory_path() / ("qorv_assetgen_" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string cmd =
        std::string(QORV_ASSETGEN) + " ruvo " + QORV_SOURCE_DIR + "/data/ruvo " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> files = {"font01.png", "font02.png", "font04.png",
                                      "font05.png", "font06.png", "font07.bmp"};
    for (const char *s : {"shot", "hit", "foedst", "bossdst", "shipdst", "bonus", "extend"})
        files.push_back(std::string("sounds/") + s + ".wav");
    for (const char *t : {"intro", "stage1", "stage2", "stage3", "stage4", "stage5"})
        files.push_back(std::string("sounds/") + t + ".mod");
    for (const std::string &f : files)
        EXPECT_EQ(read_file(out / f), read_file(fs::path(QORV_TEST_RUVO_DIR) / f)) << f;
    fs::remove_all(out);
}

}  // namespace
