// Settings kept between runs: the file's text, and what a start with one brings back.
#include "platform/pad.h"
#include "tests/support/harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/pacing.h"
#include "core/state.h"
#include "game/main.h"
#include "game/settings.h"
#include "sound/sound.h"

namespace fs = std::filesystem;

namespace {

TEST(SettingsText, WrittenValuesReadBackAndDamageIsRefused)
{
    SETTINGS s;
    s.known = SETTING_DIFFICULTY | SETTING_VOLUME | SETTING_FULLSCREEN;
    s.difficulty = 2;
    s.volume = 112;
    s.fullscreen = 1;
    // Only what the player set is written.
    EXPECT_EQ(settings_text(s), "difficulty 2\nvolume 112\nfullscreen 1\n");
    SETTINGS back;
    ASSERT_TRUE(settings_parse(settings_text(s), back));
    EXPECT_EQ(back.known, s.known);
    EXPECT_EQ(back.difficulty, 2);
    EXPECT_EQ(back.volume, 112);
    EXPECT_EQ(back.fullscreen, 1);
    EXPECT_EQ(back.fx_volume, 2);

    struct CASE {
        const char *text;
        bool good;
    };
    const CASE cases[] = {
        {"", true},
        {"# a comment\n\nshow_fps 1\n", true},
        {"difficulty 2   # HARD\n  \t\n", true},
        {"fx_volume 4\r\n", true},
        {"colour_scheme 3\nvolume 0\n", true},
        {"volume 128\n", true},
        {"scale 2\n", true},
        {"scale 0\n", false},
        {"scale 9\n", false},
        {"difficulty 3\n", false},
        {"difficulty -1\n", false},
        {"volume 50\n", false},
        {"volume 144\n", false},
        {"show_fps\n", false},
        {"show_fps one\n", false},
        {"show_fps 1 2\n", false},
        {"\x01\xff garbage\n", false},
    };
    for (const CASE &c : cases) {
        SETTINGS into;
        into.difficulty = 1;
        EXPECT_EQ(settings_parse(c.text, into), c.good) << c.text;
        if (!c.good) {
            EXPECT_EQ(into.difficulty, 1) << "a damaged text leaves the settings alone: " << c.text;
        }
    }
}

std::string read_text(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path &p, const std::string &text)
{
    std::ofstream(p) << text;
}

// A start of the program with its own data directory: the settings read, then game_init.
class SettingsStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = copy_data_dir("settings");
        use_data_dir(dir);
        // The settings read go with the test: an empty file read again leaves nothing to apply.
        at_test_end([read = file()] {
            fs::remove(read);
            settings_load();
        });
        fs::remove(file());
        difficulty = 0;
        show_fps = 0;
        fx_volume = 2;
        plat_controls_reset();
    }
    void start()
    {
        settings_load();
        harness_start();
    }
    fs::path file() const { return fs::path(dir) / "settings.txt"; }
    std::string dir;
};

TEST_F(SettingsStart, WithoutAFileEverythingStartsAsBuiltAndNothingIsWritten)
{
    start();
    harness_run(20);
    EXPECT_EQ(difficulty, 0);
    EXPECT_EQ(show_fps, 0);
    EXPECT_EQ(fx_volume, 2);
    EXPECT_EQ(volume, 64);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsStart, ASavedFileIsBroughtBack)
{
    write_text(file(), "difficulty 2\nfx_volume 4\nshow_fps 1\nvolume 96\n");
    start();
    EXPECT_EQ(difficulty, 2);
    EXPECT_EQ(fx_volume, 4);
    EXPECT_EQ(show_fps, 1);
    EXPECT_EQ(volume, 96);
}

TEST_F(SettingsStart, ADamagedFileGivesTheDefaults)
{
    write_text(file(), "difficulty 2\nvolume 97\n");
    start();
    EXPECT_EQ(difficulty, 0);
    EXPECT_EQ(volume, 64);
}

// Outside play a change is written a second after the last one, whole, without a temporary file left.
TEST_F(SettingsStart, ChangesOnTheScreensAreWrittenASecondAfterTheLastOne)
{
    start();
    ASSERT_EQ(sound_enabled, 1) << "the dummy audio driver gives sound";
    inject_press(3, 16);
    inject_press(20, 16);
    harness_run(50);  // the second press at 0.6 s, its second not over at 1.4 s
    EXPECT_FALSE(fs::exists(file()));
    harness_run(20);
    EXPECT_EQ(read_text(file()), "volume 96\n");
    difficulty = 1;
    settings_changed(SETTING_DIFFICULTY);
    harness_run(34);
    EXPECT_EQ(read_text(file()), "volume 96\n");
    harness_run(2);
    EXPECT_EQ(read_text(file()), "difficulty 1\nvolume 96\n");
    for (const auto &entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("settings.txt."), std::string::npos) << entry.path();

    // The next start brings both back; the volume down button is saved too.
    difficulty = 0;
    start();
    EXPECT_EQ(difficulty, 1);
    EXPECT_EQ(volume, 96);
    inject_press(3, 17);
    harness_run(50);
    EXPECT_EQ(read_text(file()), "difficulty 1\nvolume 80\n");
}

// A press in play is kept until play pauses (or ends): no frame of play writes a file.
TEST_F(SettingsStart, ChangesInPlayAreWrittenWhenPlayPauses)
{
    start();
    harness_run(3);
    set_state(ST_PLAYING, 0, 1);
    harness_run(2);
    inject_press(harness_frames(), 16);
    harness_run(150);
    ASSERT_EQ(state_main, ST_PLAYING);
    EXPECT_FALSE(fs::exists(file()));
    inject_press(harness_frames(), 9);  // SELECT
    harness_run(1);
    ASSERT_EQ(state_main, ST_MENU) << "the pause menu opens after this frame of play";
    EXPECT_FALSE(fs::exists(file()));
    harness_run(1);
    EXPECT_EQ(read_text(file()), "volume 80\n");
}

// What changed and is not written yet is written when the program ends normally.
TEST_F(SettingsStart, NothingIsLostAtQuit)
{
    start();
    harness_run(3);
    // No sound thread when the test forks: under an emulator the fork can catch it holding a lock that
    // the child's quit then waits for (it hung about one run in eight under qemu-aarch64).
    sound_close();
    EXPECT_EXIT(
        {
            difficulty = 2;
            settings_changed(SETTING_DIFFICULTY);
            set_state(ST_QUIT, 0, 1);
            game_run();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(file()), "difficulty 2\n");
}

// A settings file that is there but cannot be used gives the defaults and is not written over
// by a change: one that cannot be read, a folder, a pipe, one too large to be settings, and one the
// player made read-only (which is read as usual).
TEST_F(SettingsStart, AFileThatCannotBeUsedOrIsReadOnlyIsLeftAlone)
{
    const std::string big = "difficulty 2\n" + std::string(player_file_limit, ' ');
    struct Case {
        const char *what;
        std::function<void()> make;
        int32_t difficulty_read;
    };
    const std::vector<Case> cases = {
        {"a link to itself", [&] { fs::create_symlink("settings.txt", file()); }, 0},
        {"a folder", [&] { fs::create_directory(file()); }, 0},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }, 0},
        {"larger than settings can be", [&] { write_text(file(), big); }, 0},
        {"read-only",
         [&] {
             write_text(file(), "difficulty 2\n");
             fs::permissions(file(), fs::perms::owner_read);
         },
         2},
        {"unreadable",
         [&] {
             write_text(file(), "difficulty 2\n");
             fs::permissions(file(), fs::perms::owner_write);
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file());
        c.make();
        if (std::string(c.what) == "unreadable" && access(file().c_str(), R_OK) == 0) {
            std::printf("[ SKIPPED  ] %s: this user reads files of any mode\n", c.what);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(lstat(file().c_str(), &before), 0);
        difficulty = 1;
        settings_load();
        settings_apply();
        EXPECT_EQ(difficulty, c.difficulty_read == 0 ? 1 : c.difficulty_read);
        difficulty = 1;
        settings_changed(SETTING_DIFFICULTY);
        settings_flush();
        struct stat after {};
        ASSERT_EQ(lstat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        for (const auto &entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("settings.txt."), std::string::npos) << entry.path();
    }
    fs::remove_all(file());
}

// A settings file that is a link is written to the file it points to; the link stays.
TEST_F(SettingsStart, ALinkedFileIsWrittenWhereTheLinkPoints)
{
    fs::create_directories(fs::path(dir) / "sync");
    write_text(fs::path(dir) / "sync" / "settings", "volume 96\n");
    fs::create_symlink("sync/settings", file());
    settings_load();
    difficulty = 2;
    settings_changed(SETTING_DIFFICULTY);
    settings_flush();
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(read_text(fs::path(dir) / "sync" / "settings"), "difficulty 2\nvolume 96\n");
    fs::remove(file());
}

}  // namespace
