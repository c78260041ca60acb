// Stage practice: a game starts at the chosen stage with the chosen weapon, its score never enters
// the table, and the choice travels in a recording in a form that is checked when read.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include "core/state.h"
#include "frontend/hiscore.h"
#include "player/player.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/level.h"
#include "stage/practice.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

namespace {

constexpr uint32_t FRAME_MS = 28;

PLAYER *ship()
{
    return static_cast<PLAYER *>(player->data);
}

class Practice : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = copy_data_dir("practice");
        use_data_dir(dir);
        for (int level = 1; level <= 5; level++)
            std::ofstream(dir + "/level0" + std::to_string(level) + ".dat") << "0|B||1\n";
    }

    // Starts a game, as the main menu's "NEW GAME" does, loses it with a score that beats the whole
    // table and returns the state the game over screen leads to.
    static int32_t lose_with_best_score()
    {
        set_state(ST_PLAYING, 0, 1);
        harness_run(1, FRAME_MS);
        EXPECT_EQ(state_main, ST_PLAYING);
        ship()->score = hiscores[0].score + 1000;
        ship()->lives = 0;
        for (int i = 0; i < 2000 && (state_main == ST_PLAYING || state_main == ST_GAMEOVER); i++)
            harness_run(1, FRAME_MS);
        return state_main;
    }
};

}  // namespace

TEST_F(Practice, AGameStartsAtTheChosenStageWithTheChosenWeapon)
{
    harness_start();
    practice = PRACTICE{3, WP_FIRERAY};
    set_state(ST_PLAYING, 0, 1);
    harness_run(1, FRAME_MS);
    ASSERT_EQ(state_main, ST_PLAYING);
    EXPECT_EQ(ship()->level, 3);
    EXPECT_EQ(ship()->weapon, WP_FIRERAY);
    EXPECT_EQ(ship()->lives, PLAYER_START_LIVES);
    EXPECT_EQ(ship()->score, 0);

    // Without a weapon of its own the practice ship has the new ship's.
    controller_remove_all();
    sprite_remove_all(0xff00);
    practice = PRACTICE{5, -1};
    set_state(ST_PLAYING, 0, 1);
    harness_run(1, FRAME_MS);
    EXPECT_EQ(ship()->level, 5);
    EXPECT_EQ(ship()->weapon, WP_PLASMA);
}

TEST_F(Practice, TheScoreIsShownButNeverEntersTheTable)
{
    harness_start();
    const std::array<HISCORE, 5> table = hiscores;
    practice = PRACTICE{2, -1};
    EXPECT_EQ(lose_with_best_score(), ST_TITLE);
    EXPECT_EQ(last_score, table[0].score + 1000);
    EXPECT_EQ(std::memcmp(&hiscores, &table, sizeof table), 0);

    // The same game without practice goes to the name entry.
    practice = PRACTICE{};
    EXPECT_EQ(lose_with_best_score(), ST_HISCORE_ENTRY);
}

TEST(PracticeText, RoundTripsAndRefusesWhatItDoesNotWrite)
{
    EXPECT_EQ(practice_text(PRACTICE{}), "");
    for (const PRACTICE p : {PRACTICE{1, -1}, PRACTICE{5, WP_KILLRAY}, PRACTICE{3, WP_2X_PLASMA}}) {
        PRACTICE back{};
        ASSERT_TRUE(practice_parse(practice_text(p), back)) << practice_text(p);
        EXPECT_EQ(back.stage, p.stage);
        EXPECT_EQ(back.weapon, p.weapon);
    }
    for (const char *bad : {"", "stage=0 weapon=-1", "stage=6 weapon=0", "stage=2 weapon=7", "stage=2 weapon=-2",
                            "stage=2 weapon=1 ", "stage=2", "weapon=1 stage=2"}) {
        PRACTICE back{};
        EXPECT_FALSE(practice_parse(bad, back)) << bad;
    }
    EXPECT_EQ(practice_weapon_from_name("plasma"), WP_PLASMA);
    EXPECT_EQ(practice_weapon_from_name("4x-fireray"), WP_4X_FIRERAY);
    EXPECT_EQ(practice_weapon_from_name("6"), WP_KILLRAY);
    EXPECT_EQ(practice_weapon_from_name("7"), -1);
    EXPECT_EQ(practice_weapon_from_name("laser"), -1);
}
