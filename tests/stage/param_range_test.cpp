// Level-file numbers at the top of what a line can hold: each acts as the end of its range, with
// the real pictures of episode 1, so that nothing a level file says can overflow.
#include <gtest/gtest.h>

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
    for (const char *kind : {"XEV", "CRUSHER", "EYEFO", "CUBE", "DRAGER", "MINE", "RWINGX", "CIR", "ZATAK", "BADGUY",
                             "PROBALL", "PLASMABALL", "MING", "GREETER", "CURVER", "BOSS01", "BOSS02", "BOSS03"})
        cases.push_back({std::string("0|E|") + kind + "|2147483647", std::string("0|E|") + kind + "|9"});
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

}  // namespace
