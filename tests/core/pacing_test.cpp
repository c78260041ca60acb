// frame_factor from measured frame times under the test clock, and the frame-rate overlay.
#include <gtest/gtest.h>

#include <vector>

#include "core/difficulty.h"
#include "core/font.h"
#include "core/pacing.h"
#include "core/state.h"
#include "tests/support/harness.h"

namespace {

class Pacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock has to be in place before pacing_init, which takes the start time of the first
        // frame from it.
        test_clock_install(1000);
        difficulty = 0;
        pacing_init();
    }
    void TearDown() override { difficulty = 0; }

    // Advances the clock first, so pacing_frame measures exactly ms since the previous frame or
    // since pacing_init. Returns the factor that results.
    static float frame(uint32_t ms)
    {
        test_clock_advance(ms);
        pacing_frame();
        return frame_factor;
    }
};

}  // namespace

TEST_F(Pacing, InitResetsTheSamples)
{
    // Moves the factor away from 1, so the values after the second pacing_init show a real reset.
    frame(280);
    show_fps = 1;
    pacing_init();
    EXPECT_EQ(frame_factor, 1.0f);
    EXPECT_EQ(show_fps, 0);
    // The first frame is timed from pacing_init.
    EXPECT_FLOAT_EQ(frame(56), 1.2f);
}

TEST_F(Pacing, ConstantNominalFramesGiveExactlyOne)
{
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(frame(28), 1.0f) << "frame " << i;
    // 1000 / 28 is about 35.7, and the fraction is dropped.
    EXPECT_EQ(fps, 35);
}

TEST_F(Pacing, OneLongFrameRaisesFiveFrames)
{
    for (int i = 0; i < 5; i++)
        frame(28);
    // Four frames of 28 ms and one of 280 average 78.4 ms, and 78.4 / 28 = 2.8. The long frame
    // stays among the five samples for four more frames and drops out at the next.
    EXPECT_FLOAT_EQ(frame(280), 2.8f);
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(frame(28), 2.8f) << "frame " << i;
    EXPECT_EQ(frame(28), 1.0f);
}

TEST_F(Pacing, DifficultyOnlyChangesTheDivisor)
{
    // The divisors are 28, 25 and 22 ms for levels 0, 1 and 2, for example 28 / 25 = 1.12.
    const std::vector<std::pair<int, float>> table = {{0, 1.0f}, {1, 1.12f}, {2, 28.0f / 22.0f}};
    for (auto [level, want] : table) {
        difficulty = level;
        // Five frames replace all samples taken at the previous level.
        for (int i = 0; i < 5; i++)
            frame(28);
        EXPECT_FLOAT_EQ(frame_factor, want) << "difficulty " << level;
    }
}

TEST_F(Pacing, HardAt22MsRisesFromEasyToOneOverFiveFrames)
{
    for (int i = 0; i < 5; i++)
        frame(22);
    // 22 ms against the easy divisor: 22 / 28 is about 0.786.
    EXPECT_NEAR(frame_factor, 0.786f, 0.001f);
    difficulty = 2;
    float last = frame_factor;
    // A sample keeps the divisor that was in force when it was taken, so a new level comes in one
    // sample at a time: the first frame gives (4 * 0.786 + 1) / 5, about 0.83, and the fifth
    // reaches 1.
    for (int i = 0; i < 4; i++) {
        const float f = frame(22);
        EXPECT_GT(f, last);
        EXPECT_LT(f, 1.0f);
        last = f;
    }
    EXPECT_FLOAT_EQ(frame(22), 1.0f);
}

TEST_F(Pacing, TickCounterWrapsAround)
{
    // The first 28 ms frame carries the counter from 0xfffffff0 past zero to 12. Unsigned
    // subtraction still yields 28, so the factor stays at 1.
    test_clock_set(0xfffffff0u);
    pacing_init();
    for (int i = 0; i < 5; i++)
        frame(28);
    EXPECT_EQ(frame_factor, 1.0f);
}

TEST_F(Pacing, FrameRateTruncates)
{
    // Some rates lie one below the exact quotient, 999 for 1 ms and 49 for 20 ms, while 1000 ms
    // gives 1; a change in the arithmetic may shift them. One frame per row is enough because the
    // rate uses the last frame alone.
    const std::vector<std::pair<uint32_t, int32_t>> table = {{1, 999}, {2, 499},  {20, 49}, {28, 35},
                                                             {142, 7}, {1000, 1}, {2000, 0}};
    for (auto [ms, want] : table) {
        frame(ms);
        EXPECT_EQ(fps, want) << ms << " ms";
    }
}

TEST_F(Pacing, ZeroMsFrameCountsAsOneMsForTheRate)
{
    for (int i = 0; i < 5; i++)
        frame(28);
    // The factor takes the zero as it is, (4 * 28 + 0) / 5 / 28 = 0.8; the rate treats it as 1 ms,
    // which avoids a division by zero.
    EXPECT_FLOAT_EQ(frame(0), 0.8f);
    EXPECT_EQ(fps, 999);
}

namespace {

class FpsOverlay : public DisplayTest {
protected:
    void SetUp() override
    {
        at_test_end(game_reset);
        font_init();
        show_fps = 1;
        // The overlay adds to its history only during play with show_fps set, so both come before
        // history_restart; the font is needed there too, to draw the text it compares with.
        set_state(ST_PLAYING, 0, 0);
        history_restart();
    }

    // The overlay's history lives as long as the program: it is brought back to a fresh program's
    // (all zero, at its first place) through the overlay itself. A full round of zeros, then one high
    // value a frame until the shown average moves (the round just began again), then a round of zeros.
    static void history_restart()
    {
        fps = 0;
        for (int i = 0; i < 50; i++)
            fps_display();
        const uint64_t zero = expected("000 FPS");
        fps = 5000;
        // Each call of shown() in the condition adds one sample. The value is high enough that a
        // single one counts: 5000 among 49 zeros averages 100, so the change is seen even if the
        // round ends on the first frame.
        for (int i = 0; i < 50 && shown() == zero; i++) {
        }
        fps = 0;
        for (int i = 0; i < 50; i++)
            fps_display();
    }

    // Hash of a black screen with the text drawn in the overlay's own font and place. The screen
    // is left black again, and the history is untouched.
    static uint64_t expected(const char *text)
    {
        SDL_FillRect(screen, nullptr, 0);
        font_print(text, FONT_07, 10, 230);
        const uint64_t h = surface_hash(screen);
        SDL_FillRect(screen, nullptr, 0);
        return h;
    }

    // Draws one overlay frame on a black screen and returns its hash. During play each call also
    // moves the history on by one sample, so the number of calls matters.
    static uint64_t shown()
    {
        SDL_FillRect(screen, nullptr, 0);
        fps_display();
        return surface_hash(screen);
    }
};

}  // namespace

TEST_F(FpsOverlay, DrawnOnlyDuringPlayWhenSwitchedOn)
{
    SDL_FillRect(screen, nullptr, 0);
    const uint64_t blank = surface_hash(screen);
    fps = 7;
    for (int32_t state : {ST_SPLASH, ST_TITLE, ST_MENU, ST_GAMEOVER, ST_HISCORE_SHOW, ST_HISCORE_ENTRY}) {
        set_state(state, 0, 0);
        for (int i = 0; i < 30; i++)
            EXPECT_EQ(shown(), blank) << "state " << state;
    }
    set_state(ST_PLAYING, 0, 0);
    show_fps = 0;
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(shown(), blank);

    // None of the frames above went into the history: the first 49 drawn frames still show 0.
    show_fps = 1;
    const uint64_t zero = expected("000 FPS");
    // If the text left no mark on the screen, the comparisons below would prove nothing.
    ASSERT_NE(zero, blank);
    for (int i = 0; i < 49; i++)
        ASSERT_EQ(shown(), zero) << "frame " << i;
    // The average is renewed when a round of fifty is complete: the fiftieth 7 makes it 350 / 50 =
    // 7.
    EXPECT_EQ(shown(), expected("007 FPS"));
}

TEST_F(FpsOverlay, ShowsTheAverageOfFiftyFrames)
{
    const uint64_t zero = expected("000 FPS");
    for (int i = 0; i < 50; i++) {
        // 25 * 100 + 25 * 20 = 3000, and 3000 / 50 = 60. Neither value alone would give that text.
        fps = i < 25 ? 100 : 20;
        shown();
    }
    const uint64_t sixty = expected("060 FPS");
    fps = 999;
    // The old average stays up while the new round gathers its samples, and the fiftieth 999
    // replaces it.
    for (int i = 0; i < 49; i++)
        ASSERT_EQ(shown(), sixty) << "frame " << i;
    EXPECT_EQ(shown(), expected("999 FPS"));
    EXPECT_NE(sixty, zero);
}
