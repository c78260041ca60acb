// The game-over screen: the darkened frozen stage, the two zooms, the hold, the score line and
// the strict comparison with the fifth place.
#include "frontend/gameover.h"

#include <gtest/gtest.h>

#include <string>

#include "core/font.h"
#include "frontend/hiscore.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/frontend/screen_world.h"

namespace {

// White at half strength over black.
constexpr uint16_t HALF_WHITE = 0x7bef;

// A white screen gives the darkened copy one known value, HALF_WHITE, so anything drawn over it
// stands out. Only the state is set here; the screen starts working with the next frame.
void start_gameover(int32_t score)
{
    fill_screen(0xffff);
    last_score = score;
    set_state(ST_GAMEOVER, 0, 1);
}

// True when the rows from `from` up to but not including `to` hold nothing but value, over the
// full width.
bool rows_are(int from, int to, uint16_t value)
{
    for (int y = from; y < to; y++)
        for (int x = 0; x < screen->w; x++)
            if (pixel_at(screen, x, y) != value)
                return false;
    return true;
}

using GameOver = ScreenTest;

TEST_F(GameOver, GrowsTheTextsHoldsThemAndShowsTheBareBackground)
{
    // A leftover sprite, to see that the first frame removes it: the count is 0 right after.
    sprite_add_file("kugel.png", 1, 4)->type = SP_ETC;
    start_gameover(100);
    EXPECT_EQ(frames_in(ST_GAMEOVER, 0), 1);
    EXPECT_EQ(sprite_count(0xff00), 0);
    EXPECT_EQ(state_sub, 2);
    EXPECT_TRUE(rows_are(0, screen->h, HALF_WHITE));

    // The score line stays away while "GAME OVER" grows.
    int score_drawn = 0;
    // The condition also does the counting: it adds one whenever the rows from 130 down differ
    // from the background.
    EXPECT_EQ(frames_until([&] {
                  score_drawn += !rows_are(130, screen->h, HALF_WHITE);
                  return state_sub != 2;
              }),
              31);
    EXPECT_EQ(score_drawn, 0);
    EXPECT_FALSE(rows_are(0, 120, HALF_WHITE));
    EXPECT_EQ(frames_in(ST_GAMEOVER, 3), 20);
    EXPECT_FALSE(rows_are(130, screen->h, HALF_WHITE));
    EXPECT_EQ(frames_in(ST_GAMEOVER, 4), 200);
    EXPECT_EQ(frames_in(ST_GAMEOVER, 5), 1);
    EXPECT_TRUE(rows_are(0, screen->h, HALF_WHITE));
    EXPECT_EQ(frames_in(ST_GAMEOVER, 6), 1);
    EXPECT_EQ(frames_in(ST_GAMEOVER, 7), 1);
    // 100 points do not beat the fifth place, so the title follows and not the name entry.
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
}

class GameOverScore : public ScreenTest, public ::testing::WithParamInterface<std::pair<int32_t, std::string>> {};

TEST_P(GameOverScore, TheScoreLineIsPlainDecimal)
{
    const auto [score, text] = GetParam();
    start_gameover(score);
    // Drawn before the zoom steps on: the first frame of the hold shows the full size.
    frames_until([] { return state_sub == 4; });
    frame();
    SurfacePtr line(font_render(text.c_str(), FONT_05));
    // The line is centred on column 160 and row 150. "SCORE: 0" is 8 * 17 = 136 pixels wide, so it
    // starts at column 92 and row 120 - 7 + 30 = 143.
    EXPECT_EQ(mismatches_at(line.get(), 160 - line->w / 2, 120 - line->h / 2 + 30), 0);
    // Nothing wider than the expected line was drawn in its rows.
    for (int y = 120 - line->h / 2 + 30; y < 120 + line->h / 2 + 30; y++) {
        // For that text the probed columns are 91 and 229.
        EXPECT_EQ(pixel_at(screen, 160 - line->w / 2 - 1, y), HALF_WHITE);
        EXPECT_EQ(pixel_at(screen, 160 + line->w / 2 + 1, y), HALF_WHITE);
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, GameOverScore,
                         ::testing::Values(std::pair<int32_t, std::string>{0, "SCORE: 0"},
                                           std::pair<int32_t, std::string>{12345, "SCORE: 12345"},
                                           std::pair<int32_t, std::string>{1000000, "SCORE: 1000000"}));

class GameOverNext : public ScreenTest, public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(GameOverNext, OnlyAScoreAboveTheFifthPlaceGoesToTheNameEntry)
{
    const auto [above_fifth, next] = GetParam();
    // Relative to the table's own fifth score: -1 and 0 lead to the title, and only 1 more point
    // leads to the name entry.
    start_gameover(hiscores[4].score + above_fifth);
    EXPECT_GT(frames_until([] { return state_main != ST_GAMEOVER; }), 0);
    EXPECT_EQ(state_main, next);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
}

INSTANTIATE_TEST_SUITE_P(Places, GameOverNext,
                         ::testing::Values(std::pair<int32_t, int32_t>{-1, ST_TITLE},
                                           std::pair<int32_t, int32_t>{0, ST_TITLE},
                                           std::pair<int32_t, int32_t>{1, ST_HISCORE_ENTRY}));

TEST_F(GameOver, LeavingFreesTheScreensSurfaces)
{
    start_gameover(5);
    // A first round up to the menu lets whatever is loaded once and kept be counted in the
    // baseline; the second round then shows only what a further visit leaves behind.
    frames_until([] { return state_main != ST_GAMEOVER; });
    frames_until([] { return state_main == ST_MENU; });
    const size_t heap = heap_in_use();
    start_gameover(5);
    frames_until([] { return state_main != ST_GAMEOVER; });
    // The darkened copy alone would be 150 KB.
    EXPECT_LT(heap_in_use(), heap + 32 * 1024);
}

}  // namespace
