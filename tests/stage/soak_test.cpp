// A long session of random play through every screen and stage: nothing may crash, hang or lose the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/data_dir.h"
#include "core/input.h"
#include "core/state.h"
#include "frontend/hiscore.h"
#include "frontend/menu.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

namespace {

// The test's own generator: the game's rand() sequence must stay the game's.
struct XorShift {
    uint32_t s = 0x9e3779b9u;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

bool ship_in_play()
{
    for (SPRITE *s = sprites; s; s = s->next)
        if (s == player && s->type == SP_PLAYER)
            return true;
    return false;
}

constexpr std::array<int, 8> directions = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr int BUTTON_A = 12;
constexpr int BUTTON_SELECT = 9;

// 60000 frames; QORV_SOAK_FRAMES runs fewer where frames cost far more (an emulated CPU, another SDL),
// or more for a longer look (100000 under LeakSanitizer). A shorter soak still checks that the game
// stays whole, but may not reach the later stages.
constexpr int full_soak = 60000;

int soak_frames()
{
    const char *env = std::getenv("QORV_SOAK_FRAMES");
    return env ? std::max(std::atoi(env), 1) : full_soak;
}

}  // namespace

TEST(Soak, RandomPlayThroughScreensAndStagesKeepsTheGameWhole)
{
    const std::string dir = copy_data_dir("soak");
    use_data_dir(dir);
    harness_start();

    XorShift rng;
    int games = 0;
    int deepest_level = 0;
    bool in_game = false;
    const int frames = soak_frames();
    for (int frame = 0; frame < frames && state_main != ST_QUIT; frame++) {
        // About one event in two frames: the game takes one event a frame, so the queue stays short.
        const uint32_t r = rng.next();
        if (r % 12 == 0)
            inject_press(harness_frames(), directions[(r >> 8) % directions.size()], 1 + (r >> 16) % 20);
        if (r % 6 == 1)
            inject_press(harness_frames(), BUTTON_A, 1 + (r >> 12) % 6);
        // The games with lives to spare (below) are not paused: left from the pause menu they would seldom
        // last until a boss.
        if (r % 997 == 0 && !(in_game && games % 2 == 0))
            inject_press(harness_frames(), BUTTON_SELECT, 2);

        // Every menu choice is allowed except leaving the program from the main menu.
        if (state_main == ST_MENU && state_sub == MENU_MAIN && main_menu.selected == 3)
            main_menu.selected = 0;
        // `player` keeps pointing at the last game's ship until the next game has made its own.
        if (state_main == ST_PLAYING && !state_init && ship_in_play()) {
            PLAYER *p = player_data();
            if (!in_game) {
                in_game = true;
                games++;
            }
            // Every other game is played with lives to spare and the strongest weapon held down, so that the
            // later stages and their bosses come too.
            if (games % 2 == 0) {
                if (p->lives < 3)
                    p->lives = 3;
                p->weapon = 6;
                keys[keymap[KEY_FIRE]] = 1;
            }
            deepest_level = std::max(deepest_level, static_cast<int>(p->level));
        } else if (state_main != ST_PLAYING && state_main != ST_MENU) {
            in_game = false;
        }
        ASSERT_EQ(harness_run(1), 1) << "the program left at frame " << frame;
    }
    RecordProperty("deepest_level", deepest_level);
    if (frames >= full_soak) {
        EXPECT_GT(games, 1);
        EXPECT_GE(deepest_level, 2) << "no boss was ever shot down";
    }

    inject_quit(harness_frames());
    harness_run(200);
    EXPECT_EQ(state_main, ST_QUIT);
    hiscore_save();
    std::ifstream table(dir + "/highscore.txt");
    int lines = 0;
    for (std::string line; std::getline(table, line);)
        lines++;
    EXPECT_EQ(lines, 5);
}
