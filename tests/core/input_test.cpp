// Joystick events into the key table, the quit event, screenshots and the volume buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/state.h"
#include "sound/sound.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// SDL copies the event into its queue, so the local may go out of scope at once. value has to fit
// Sint16, -32768 to 32767, or the cast changes it. A failed ASSERT here ends this helper but not
// the test that called it.
void push_axis(int axis, int value)
{
    SDL_Event e{};
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Sets both the event type and the state field from down, so the two agree whichever one the
// reader of the event goes by.
void push_button(int button, bool down)
{
    SDL_Event e{};
    e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Makes a single poll, and a poll takes one event, so the queue has to be empty beforehand;
// otherwise an older event is handled and this one stays behind.
void button_event(int button, bool down)
{
    push_button(button, down);
    event_poll();
}

// Goes through keymap as the game's table is indexed by SDL key code, not by the KEY_ constant
// itself.
int key(int logical)
{
    return keys[keymap[logical]];
}

// Counts over the whole table, so a key set by mistake shows up even when the test looks at no
// such key.
int keys_held()
{
    int n = 0;
    for (int32_t k : keys)
        n += k != 0;
    return n;
}

// Screenshots go to the working directory: each test writes them into a fresh folder of its own.
class SCREENSHOT_FOLDER {
public:
    // old_ is taken before the directory changes. The process id keeps test processes running side
    // by side out of each other's folder, and remove_all clears what an earlier process with the
    // same id may have left.
    SCREENSHOT_FOLDER() : old_(fs::current_path())
    {
        const fs::path dir = fs::path(::testing::TempDir()) / ("qorv_shots_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    // Removes whatever the working directory is at that moment, after stepping out of it. A test
    // must therefore still be in its folder when the object goes; one that deletes the folder has
    // to create and enter it again first.
    ~SCREENSHOT_FOLDER()
    {
        const fs::path dir = fs::current_path();
        fs::current_path(old_);
        fs::remove_all(dir);
    }

private:
    fs::path old_;
};

class Input : public DisplayTest {
protected:
    void SetUp() override
    {
        // The screenshot count and the state the presses change go back when the test ends.
        at_test_end(game_reset);
        SDL_Event e;
        // Events left over from opening the display or from an earlier test would be taken by the
        // first event_poll in place of the test's own.
        while (SDL_PollEvent(&e)) {
        }
        keymap_init();
        keys_clear();
        set_state(ST_SPLASH, 0, 0);
    }
};

}  // namespace

TEST_F(Input, KeymapHoldsTheSdlKeyCodes)
{
    // The order counts as much as the codes: up, down, left, right, space, escape, then q, e, z
    // and x for the diagonals.
    const std::array<int32_t, KEY_COUNT> want = {273, 274, 276, 275, 32, 27, 113, 101, 122, 120};
    EXPECT_EQ(keymap, want);
}

struct AXIS_CASE {
    int axis;
    int value;
    // Left, right, up, down after the event, each starting held.
    std::array<int, 4> after;
};

// Input already brings the gtest base class, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class AxisThreshold : public Input, public ::testing::WithParamInterface<AXIS_CASE> {};

TEST_P(AxisThreshold, SetsThePairOfItsAxis)
{
    const AXIS_CASE c = GetParam();
    // Starting with all four held tells a cleared key from an untouched one: axis 0 at 0 must give
    // {0, 0, 1, 1}, its own pair released and the other pair left alone.
    for (int k : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN})
        keys[keymap[k]] = 1;
    push_axis(c.axis, c.value);
    event_poll();
    EXPECT_EQ(key(KEY_LEFT), c.after[0]);
    EXPECT_EQ(key(KEY_RIGHT), c.after[1]);
    EXPECT_EQ(key(KEY_UP), c.after[2]);
    EXPECT_EQ(key(KEY_DOWN), c.after[3]);
    // The total over the whole table equals the sum of the four, so the event set no other key.
    EXPECT_EQ(keys_held(), c.after[0] + c.after[1] + c.after[2] + c.after[3]);
}

// The values sit on both sides of the threshold: 16383 counts as centred and 16384 as pushed, the
// same for negative values. Negative is left on axis 0 and up on axis 1; axes 2 and 3 change
// nothing.
INSTANTIATE_TEST_SUITE_P(Values, AxisThreshold,
                         ::testing::Values(AXIS_CASE{0, -32768, {1, 0, 1, 1}}, AXIS_CASE{0, -16384, {1, 0, 1, 1}},
                                           AXIS_CASE{0, -16383, {0, 0, 1, 1}}, AXIS_CASE{0, 0, {0, 0, 1, 1}},
                                           AXIS_CASE{0, 16383, {0, 0, 1, 1}}, AXIS_CASE{0, 16384, {0, 1, 1, 1}},
                                           AXIS_CASE{0, 32767, {0, 1, 1, 1}}, AXIS_CASE{1, -16384, {1, 1, 1, 0}},
                                           AXIS_CASE{1, -16383, {1, 1, 0, 0}}, AXIS_CASE{1, 16383, {1, 1, 0, 0}},
                                           AXIS_CASE{1, 16384, {1, 1, 0, 1}}, AXIS_CASE{2, -32768, {1, 1, 1, 1}},
                                           AXIS_CASE{3, 32767, {1, 1, 1, 1}}),
                         [](const auto &info) {
                             // gtest names may not hold a minus sign, so it is spelled out: axis 0
                             // at -16384 becomes axis0_minus16384, and at 16384 axis0_16384.
                             const int v = info.param.value;
                             return "axis" + std::to_string(info.param.axis) + (v < 0 ? "_minus" : "_") +
                                    std::to_string(v < 0 ? -v : v);
                         });

TEST_F(Input, StickFromLeftStraightToRight)
{
    // No centred event comes in between, so the second event alone has to release left as well as
    // press right.
    push_axis(0, -32768);
    event_poll();
    push_axis(0, 32767);
    event_poll();
    EXPECT_EQ(key(KEY_LEFT), 0);
    EXPECT_EQ(key(KEY_RIGHT), 1);
}

TEST_F(Input, ButtonTable)
{
    const std::vector<std::pair<int, int>> table = {
        {0, KEY_UP},    {1, KEY_UPLEFT},  {2, KEY_LEFT},   {3, KEY_DOWNLEFT}, {4, KEY_DOWN},  {5, KEY_DOWNRIGHT},
        {6, KEY_RIGHT}, {7, KEY_UPRIGHT}, {9, KEY_ESCAPE}, {12, KEY_FIRE},    {13, KEY_FIRE},
    };
    // Each button is released before the next is pressed, so the count of one held key proves that
    // the button sets its own key and nothing else, and buttons 12 and 13 are checked separately
    // though they share KEY_FIRE.
    for (auto [button, logical] : table) {
        button_event(button, true);
        EXPECT_EQ(key(logical), 1) << "button " << button;
        EXPECT_EQ(keys_held(), 1) << "button " << button;
        button_event(button, false);
        EXPECT_EQ(keys_any(), 0) << "button " << button;
    }
}

TEST_F(Input, UnusedButtonsDoNothing)
{
    SCREENSHOT_FOLDER folder;
    // Buttons 10, 16 and 17 are left out because they take screenshots and change the volume.
    for (int button : {8, 11, 14, 15, 18, 30}) {
        button_event(button, true);
        EXPECT_EQ(keys_any(), 0) << "button " << button;
        button_event(button, false);
    }
    EXPECT_EQ(screenshot_no, 0);
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
    EXPECT_EQ(state_main, ST_SPLASH);
}

TEST_F(Input, AAndBShareFire)
{
    button_event(12, true);
    button_event(13, true);
    button_event(13, false);
    // The table holds a state, not a count of presses: letting go of 13 clears fire although 12 is
    // still down. The later release of 12 then finds it cleared already.
    EXPECT_EQ(key(KEY_FIRE), 0);
    button_event(12, false);
    EXPECT_EQ(key(KEY_FIRE), 0);
}

TEST_F(Input, OneEventPerPoll)
{
    push_button(0, true);
    push_button(12, true);
    event_poll();
    EXPECT_EQ(key(KEY_UP), 1);
    EXPECT_EQ(key(KEY_FIRE), 0);
    event_poll();
    EXPECT_EQ(key(KEY_FIRE), 1);
    // The queue is empty by now; such a poll must leave the held keys as they are.
    event_poll();
    EXPECT_EQ(keys_held(), 2);
}

TEST_F(Input, OtherEventsAreIgnored)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    e = SDL_Event{};
    e.type = SDL_JOYHATMOTION;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    event_poll();
    event_poll();
    EXPECT_EQ(keys_any(), 0);
    EXPECT_EQ(state_main, ST_SPLASH);
    // Peeking counts what is still queued without removing it. Zero shows that the ignored events
    // were taken off the queue, one per poll.
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0);
}

TEST_F(Input, QuitEventSetsTheQuitState)
{
    // Starts from sub-state 3, so the 0 expected below has to come from the quit event.
    set_state(ST_PLAYING, 3, 0);
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    event_poll();
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
}

TEST_F(Input, KeysClearAndAny)
{
    EXPECT_EQ(keys_any(), 0);
    // The last slot catches a scan or a clear that stops one entry short.
    keys[KEY_TABLE_SIZE - 1] = 1;
    EXPECT_EQ(keys_any(), 1);
    keys_clear();
    EXPECT_EQ(keys_any(), 0);
    button_event(9, true);
    EXPECT_EQ(keys_any(), 1);
}

TEST_F(Input, ScreenshotsAreNumberedFromZero)
{
    SCREENSHOT_FOLDER folder;
    // A plain red screen lets any pixel of the saved picture stand for the rest.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 0));
    // Three presses and three releases must give a count of 3, so a release takes no picture.
    for (int i = 0; i < 3; i++) {
        button_event(10, true);
        button_event(10, false);
    }
    EXPECT_EQ(screenshot_no, 3);
    EXPECT_EQ(keys_any(), 0);
    for (int i = 0; i < 3; i++) {
        const std::string name = "QORV" + std::to_string(i) + ".bmp";
        SurfacePtr shot(SDL_LoadBMP(name.c_str()));
        ASSERT_TRUE(shot) << name;
        EXPECT_EQ(shot->w, 320);
        EXPECT_EQ(shot->h, 240);
        Uint8 r, g, b;
        SDL_LockSurface(shot.get());
        // Address of pixel (50, 100). The pitch is in bytes and may include padding, so the row
        // offset is not width times pixel size.
        const Uint8 *p = static_cast<Uint8 *>(shot->pixels) + 100 * shot->pitch + 50 * shot->format->BytesPerPixel;
        Uint32 raw = 0;
        // Copies just the bytes of one pixel, for example 3 in a 24-bit file, and leaves the rest
        // of raw zero.
        std::memcpy(&raw, p, shot->format->BytesPerPixel);
        SDL_UnlockSurface(shot.get());
        SDL_GetRGB(raw, shot->format, &r, &g, &b);
        // The bound leaves room for a display with fewer than eight red bits: five bits hold 31 at
        // most, which may come back as 31 * 8 = 248.
        EXPECT_GT(r, 240);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    }
    EXPECT_FALSE(fs::exists("QORV3.bmp"));
}

// Files of earlier runs keep their pictures: a number whose file exists (of any kind) is passed over.
TEST_F(Input, ScreenshotsPassOverNumbersWhoseFileExists)
{
    SCREENSHOT_FOLDER folder;
    std::ofstream("QORV0.bmp") << "an earlier picture";
    fs::create_directory("QORV1.bmp");
    // The link points at nothing, so a check that follows links would call number 3 free.
    fs::create_symlink("nowhere", "QORV3.bmp");
    for (int i = 0; i < 2; i++) {
        button_event(10, true);
        button_event(10, false);
    }
    // The first press passes over 0 and 1 and writes 2; the second passes over 3 and writes 4,
    // which leaves 5 as the next number.
    EXPECT_EQ(screenshot_no, 5);
    std::ifstream earlier("QORV0.bmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier picture");
    EXPECT_TRUE(fs::is_directory("QORV1.bmp"));
    EXPECT_TRUE(fs::is_regular_file("QORV2.bmp"));
    EXPECT_TRUE(fs::is_symlink("QORV3.bmp"));
    // A picture written through the link would have created this file.
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_TRUE(fs::is_regular_file("QORV4.bmp"));
}

// A picture that cannot be written (here its folder is gone) is skipped without a word, and counted.
TEST_F(Input, UnwritableScreenshotIsSkippedButCounted)
{
    SCREENSHOT_FOLDER folder;
    // Remembered now, since the working directory can no longer be asked for once it is removed.
    const fs::path dir = fs::current_path();
    fs::remove(dir);
    button_event(10, true);
    button_event(10, false);
    EXPECT_EQ(screenshot_no, 1);
    fs::create_directory(dir);
    // The new folder is a different directory with the same path, so it has to be entered again,
    // both for the next picture and for the cleanup of SCREENSHOT_FOLDER.
    fs::current_path(dir);
    button_event(10, true);
    // The failed picture used up number 0, so this one is QORV1.bmp.
    EXPECT_EQ(screenshot_no, 2);
    EXPECT_FALSE(fs::exists(dir / "QORV0.bmp"));
    EXPECT_TRUE(fs::is_regular_file(dir / "QORV1.bmp"));
}

TEST_F(Input, VolumeButtonsOnPressOnly)
{
    // Has to come before sound_init, so that the sound opens on a dummy driver and needs no audio
    // device.
    harness_use_dummy_drivers();
    sound_init();
    ASSERT_TRUE(sound_enabled);
    const int32_t start = volume;
    button_event(16, true);
    EXPECT_EQ(volume, start + 16);
    button_event(16, false);
    EXPECT_EQ(volume, start + 16);
    button_event(17, true);
    button_event(17, false);
    button_event(17, true);
    // From start + 16, two presses of button 17 take off 16 each, giving start - 16; the releases
    // between them change nothing.
    EXPECT_EQ(volume, start - 16);
    EXPECT_EQ(keys_any(), 0);
}
