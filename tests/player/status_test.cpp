// The status line: its two texts from the PLAYER record, drawn in the small font at the top left.
#include "player/status.h"

#include <string>

#include "tests/player/play_world.h"

namespace {

using StatusTest = PlayTest;

// The screen as it looks with these lines printed on black.
uint64_t printed(const std::string &first, const std::string &second)
{
    // Both drawing helpers start from a black screen, so the hash depends on the text alone and
    // not on what was drawn before.
    SDL_FillRect(screen, nullptr, 0);
    font_print(first.c_str(), FONT_07, 0, 0);
    if (!second.empty()) {
        // Ten pixels down keeps the 8 pixel high glyphs of the two lines apart.
        font_print(second.c_str(), FONT_07, 0, 10);
    }
    return surface_hash(screen);
}

uint64_t status_drawn()
{
    SDL_FillRect(screen, nullptr, 0);
    status_line();
    return surface_hash(screen);
}

struct StatusCase {
    int32_t score, lives, weapon, extra;
    float extra_time;
    const char *first;
    const char *second;
};

// The score is padded to six digits but a longer one is not cut. The time is shown in tenths of
// its value with the fraction dropped: 800 gives 80, 19.9 gives 1 and -9.5 gives 0. The last case
// takes numbers without a name for both weapons.
TEST_F(StatusTest, LinesShowScoreLivesWeaponAndTheExtraWithItsTime)
{
    const StatusCase cases[] = {
        {1200, 5, WP_2X_PLASMA, EX_NONE, 0.0f, "SCORE: 001200  LIVES: 5  W: 2X-PLASMA", ""},
        {0, 3, WP_PLASMA, EX_NONE, 0.0f, "SCORE: 000000  LIVES: 3  W: PLASMA", ""},
        {1234567, 9, WP_4X_PLASMA, EX_NONE, 0.0f, "SCORE: 1234567  LIVES: 9  W: 4X-PLASMA", ""},
        {5, 0, WP_FIRERAY, EX_NONE, 0.0f, "SCORE: 000005  LIVES: 0  W: FIRERAY", ""},
        {5, -1, WP_2X_FIRERAY, EX_NONE, 0.0f, "SCORE: 000005  LIVES: -1  W: 2X-FIRERAY", ""},
        {7, 2, WP_4X_FIRERAY, EX_HOMING, 800.0f, "SCORE: 000007  LIVES: 2  W: 4X-FIRERAY",
         "EXTRA: HOMING MISSILE  X-TIME: 80"},
        {7, 2, WP_KILLRAY, EX_SHIELD, 19.9f, "SCORE: 000007  LIVES: 2  W: KILLRAY", "EXTRA: SHIELD  X-TIME: 1"},
        {7, 2, WP_KILLRAY, EX_HLASER, -9.5f, "SCORE: 000007  LIVES: 2  W: KILLRAY", "EXTRA: HOMING LASER  X-TIME: 0"},
        {7, 2, 7, 4, 9.9f, "SCORE: 000007  LIVES: 2  W: UNKNOWN ???", "EXTRA: UNKNOWN ???  X-TIME: 0"},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.first);
        p->score = c.score;
        p->lives = c.lives;
        p->weapon = c.weapon;
        p->extra = c.extra;
        p->extra_time = c.extra_time;
        // Taken as a hash because printed paints over the same screen.
        const uint64_t drawn = status_drawn();
        EXPECT_EQ(drawn, printed(c.first, c.second));
    }
}

// Guards the comparison above: if the fixture glyphs looked alike, equal hashes would prove
// nothing. One changed digit, or an added second line, must change the hash.
TEST_F(StatusTest, DifferentTextsDrawDifferently)
{
    p->score = 1200;
    EXPECT_NE(status_drawn(), printed("SCORE: 001300  LIVES: 5  W: PLASMA", ""));
    EXPECT_NE(status_drawn(), printed("SCORE: 001200  LIVES: 5  W: PLASMA", "EXTRA: SHIELD  X-TIME: 0"));
}

}  // namespace
