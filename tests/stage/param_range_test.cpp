// Level-file numbers at the top of what a line can hold: each acts as the end of its range, with
// the real pictures of episode 1, so that nothing a level file says can overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/font.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "enemies/enemy.h"
#include "enemies/swoop.h"
#include "player/player.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/enemy_kinds.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

namespace {

struct SEEN {
    int32_t type;
    float x;
    float y;
    int32_t score;  // of an enemy's record, 0 for other sprites
    int32_t health;
    bool operator==(const SEEN &) const = default;
};

void PrintTo(const SEEN &s, std::ostream *os)
{
    *os << "{" << std::hex << s.type << std::dec << " at " << s.x << "," << s.y << " score " << s.score << " health "
        << s.health << "}";
}

class ParamRange : public DisplayTest {
protected:
    static void SetUpTestSuite()
    {
        DisplayTest::SetUpTestSuite();
        dir = new std::string(copy_data_dir("param_range"));
    }
    void SetUp() override
    {
        use_data_dir(*dir);
        at_test_end(game_reset);
        font_init();
    }

    // The world every 40 frames of the stage that the one line makes, the ship firing all along.
    static std::vector<SEEN> play(const std::string &line)
    {
        std::ofstream(*dir + "/level01.dat", std::ios::binary) << line << "\n";
        sprite_remove_all(0xff00);
        controller_remove_all();
        if (bg_type >= 0)
            bg_destroy();
        keymap_init();
        keys_clear();
        frame_factor = 1.0f;
        difficulty = 2;
        test_clock_install(1000);
        // Both runs start from the same draws and the same next GREETER wave.
        std::srand(1);
        greeter_bonus = SP_BONUS_SPEED;
        greeter_side = 0;
        set_state(ST_PLAYING, 0, 0);
        stage_start();
        keys[keymap[KEY_FIRE]] = 1;
        std::vector<SEEN> seen;
        for (int frame = 1; frame <= 400 && state_main == ST_PLAYING; frame++) {
            test_clock_advance(28);
            stage_work();
            if (frame % 40 != 0)
                continue;
            for (const SPRITE *s = sprites; s != nullptr; s = s->next) {
                const auto *enemy = (s->type & SP_ENEMY) && s->data ? static_cast<const ENEMY *>(s->data) : nullptr;
                seen.push_back({s->type, s->x, s->y, enemy ? enemy->score : 0, enemy ? enemy->health : 0});
            }
            seen.push_back({SP_PLAYER, 0, 0, player_data()->score, player_data()->lives});
        }
        return seen;
    }

    static std::string *dir;
};

std::string *ParamRange::dir = nullptr;

TEST_F(ParamRange, LargestParamsActAsTheEndsOfTheirRanges)
{
    struct Case {
        std::string line;
        std::string same_as;
    };
    std::vector<Case> cases;
    for (const ENEMY_KIND &kind : enemy_kinds)
        cases.push_back({std::string("0|E|") + kind.keyword + "|2147483647",
                         std::string("0|E|") + kind.keyword + "|" + std::to_string(kind.strength_max)});
    cases.push_back({"0|T|HELLO|2147483647", "0|T|HELLO|240"});
    for (const char *object : {"BGPANEL", "BGPANEL2", "GROUNDER"})
        cases.push_back({std::string("0|5|") + object + "|2147483647", std::string("0|5|") + object + "|320999"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<SEEN> top = play(c.line);
        EXPECT_GT(top.size(), 1u);
        EXPECT_EQ(top, play(c.same_as));
    }
}

// Only the kinds whose chances are 1 in 100 - 10 * L or 1 in 1000 - 100 * L stop at strength 9; the others
// go on growing with it as far as their scores and speeds stay numbers (an XEV only in the speed of the
// shot it fires as it turns).
TEST_F(ParamRange, StrengthIsHeldAtNineOnlyWhereAChanceNeedsIt)
{
    for (const char *kind : {"CRUSHER", "EYEFO", "MINE", "GREETER"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(play(std::string("0|E|") + kind + "|10"), play(std::string("0|E|") + kind + "|9"));
    }
    for (const char *kind : {"CUBE", "RWINGX", "ZATAK", "BADGUY", "PROBALL", "MING", "CURVER", "BOSS01", "BOSS03"}) {
        SCOPED_TRACE(kind);
        EXPECT_NE(play(std::string("0|E|") + kind + "|10"), play(std::string("0|E|") + kind + "|9"));
    }
    // The strongest a score or a speed allows: a CUBE worth 15 * L + 15 at the top of an int32, a BADGUY
    // worth 5 * L + 5 at a strength of 2^15.
    struct Strongest {
        const char *line;
        int32_t type;
        int32_t score;
    };
    for (const Strongest &c : {Strongest{"0|E|BADGUY|2147483647", SP_EN_BADGUY, 5 * 32768 + 5},
                               Strongest{"0|E|CUBE|2147483647", SP_EN_CUBE, 2147483640}}) {
        const std::vector<SEEN> seen = play(c.line);
        const auto member = std::find_if(seen.begin(), seen.end(), [&](const SEEN &s) { return s.type == c.type; });
        ASSERT_NE(member, seen.end()) << c.line;
        EXPECT_EQ(member->score, c.score) << c.line;
    }
}

}  // namespace
