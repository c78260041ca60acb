// Whole sessions through the real main loop, driven by joystick events on the test clock: from
// start-up through a game, the pause, the game over, the name entry and the options to quit; and
// the main menu left alone.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/font.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "enemies/enemy.h"
#include "frontend/hiscore.h"
#include "frontend/hiscore_screen.h"
#include "frontend/menu.h"
#include "platform/clock.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/frontend/screen_world.h"

namespace {

// The console's buttons.
constexpr int BUTTON_UP = 0;
constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_DOWN = 4;
constexpr int BUTTON_RIGHT = 6;
constexpr int BUTTON_SELECT = 9;
constexpr int BUTTON_A = 12;

constexpr uint32_t EASY_FRAME_MS = 28;
uint32_t frame_ms = EASY_FRAME_MS;

// Every session starts on the frame length of EASY, whatever the test before changed it to.
class Session : public ::testing::Test {
protected:
    void SetUp() override { frame_ms = EASY_FRAME_MS; }
};

// Runs frames until `done` holds; false when `limit` frames were not enough.
bool run_until(const std::function<bool()> &done, int limit)
{
    for (int n = 0; n < limit; n++) {
        if (harness_run(1, frame_ms) == 0)
            return done();
        if (done())
            return true;
    }
    return false;
}

void press(int button)
{
    inject_press(harness_frames(), button);
}

// Holds the button until `moved` says it was read, then lets it go.
void hold_until(int button, const std::function<bool()> &moved)
{
    inject_button(harness_frames(), button, true);
    ASSERT_TRUE(run_until(moved, 60)) << "button " << button;
    inject_button(harness_frames(), button, false);
    harness_run(1, frame_ms);
}

MENU *menu_of(int sub)
{
    static MENU *const menus[] = {&main_menu, &pause_menu, &options_menu, &volume_menu, &difficulty_menu, &fps_menu};
    return menus[sub];
}

// Moves the highlight of the menu on screen down to `item` and chooses it.
void menu_pick(int item)
{
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU && state_init == 0; }, 400));
    const int sub = state_sub;
    MENU *m = menu_of(sub);
    while (m->selected != item) {
        const int before = m->selected;
        hold_until(BUTTON_DOWN, [&] { return m->selected != before; });
    }
    press(BUTTON_A);
    ASSERT_TRUE(run_until([&] { return state_main != ST_MENU || state_sub != sub || state_init == 1; }, 100));
}

// Steers the name entry's cursor to `cell`, rows first.
void entry_go(int cell)
{
    while (entry_cursor != cell) {
        const int before = entry_cursor;
        int button = BUTTON_RIGHT;
        if (cell / 10 > before / 10)
            button = BUTTON_DOWN;
        else if (cell / 10 < before / 10)
            button = BUTTON_UP;
        else if (cell < before)
            button = BUTTON_LEFT;
        hold_until(button, [&] { return entry_cursor != before; });
    }
}

void entry_choose(int cell)
{
    entry_go(cell);
    hold_until(BUTTON_A, [] { return entry_step == 20 || state_main != ST_HISCORE_ENTRY; });
}

uint32_t stage_time()
{
    return (plat_ticks() - stage_start_ticks) / 100;
}

// An enemy shot laid on the ship each time it can be hit: it loses its lives the way it would
// in a fight.
bool ship_shot_until_game_over()
{
    return run_until(
        [] {
            if (state_main == ST_PLAYING && player_data()->lives > 0 && player_data()->status == PL_NORMAL &&
                (player->flags & SF_VISIBLE))
                enemy_shot_add(player, 0.0f);
            return state_main == ST_GAMEOVER;
        },
        8000);
}

std::vector<std::string> file_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(Session, FromStartThroughAGameTheNameEntryAndTheOptionsToQuit)
{
    const std::string dir = copy_data_dir("session");
    use_data_dir(dir);
    harness_start();

    // A key ends the splash; the title runs its course into the main menu.
    inject_press(5, BUTTON_A);
    ASSERT_TRUE(run_until([] { return state_main == ST_TITLE; }, 10));
    EXPECT_EQ(harness_frames(), 6);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 300));

    menu_pick(0);
    ASSERT_EQ(state_main, ST_PLAYING);
    ASSERT_TRUE(run_until([] { return state_init == 0; }, 2));
    harness_run(150, frame_ms);
    ASSERT_EQ(state_main, ST_PLAYING);
    SPRITE *ship = player;
    const int ship_id = player->id;

    // Pause for about eight seconds; the stage clock does not see it.
    press(BUTTON_SELECT);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 5));
    EXPECT_EQ(state_sub, MENU_PAUSE);
    const uint32_t paused_at = stage_time();
    harness_run(300, frame_ms);
    EXPECT_EQ(state_main, ST_MENU);
    menu_pick(0);
    ASSERT_EQ(state_main, ST_PLAYING);
    EXPECT_EQ(state_init, 0);
    EXPECT_LE(stage_time() - paused_at, 1u);
    harness_run(10, frame_ms);
    EXPECT_EQ(player, ship);
    EXPECT_EQ(player->id, ship_id);

    // A score that makes the table; the lives go to enemy shots.
    player_data()->score = 25000;
    ASSERT_TRUE(ship_shot_until_game_over());
    EXPECT_GE(last_score, 25000);
    EXPECT_LT(last_score, 30000);
    ASSERT_TRUE(run_until([] { return state_main != ST_GAMEOVER; }, 400));
    ASSERT_EQ(state_main, ST_HISCORE_ENTRY);

    // Fourth place, under the heading that says so; then "QOX", DEL, "RV", OK.
    ASSERT_TRUE(run_until([] { return entry_cursor == 0; }, 100));
    SurfacePtr heading(font_render("PLACE 4 IN THE LIST", FONT_06));
    EXPECT_EQ(mismatches_at(heading.get(), 160 - heading->w / 2, 20), 0);
    EXPECT_EQ(entry_name, hiscores[3].name);
    for (int cell : {16, 14, 23, 38, 17, 21})
        entry_choose(cell);
    EXPECT_EQ(std::string(entry_name), "QORV");
    entry_choose(39);
    ASSERT_EQ(state_main, ST_TITLE);
    // Saved as the entry ends: nothing that happens later in the session can lose it.
    EXPECT_EQ(file_lines(dir + "/highscore.txt"),
              (std::vector<std::string>{"GP2X 50000", "GP2X 40000", "GP2X 30000", "QORV " + std::to_string(last_score),
                                        "GP2X 20000"}));
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 300));

    // Options: HARD, FX volume 3, SHOW FPS on, back to the main menu.
    menu_pick(1);
    ASSERT_EQ(state_sub, MENU_OPTIONS);
    menu_pick(1);
    ASSERT_EQ(state_sub, MENU_DIFFICULTY);
    harness_run(1, frame_ms);
    EXPECT_EQ(difficulty_menu.selected, 0);
    menu_pick(2);
    EXPECT_EQ(difficulty, 2);
    harness_run(5, frame_ms);
    EXPECT_NEAR(frame_factor, 28.0f / 22.0f, 1e-5f);
    frame_ms = 22;
    harness_run(5, frame_ms);
    EXPECT_NEAR(frame_factor, 1.0f, 1e-5f);

    menu_pick(0);
    ASSERT_EQ(state_sub, MENU_VOLUME);
    harness_run(1, frame_ms);
    EXPECT_EQ(volume_menu.selected, 2);
    menu_pick(3);
    EXPECT_EQ(fx_volume, 3);
    for (int id = 0; id < SND_COUNT; id++) {
        sound_play(id);
        EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(id), -1), 90) << "effect " << id;
    }

    menu_pick(2);
    ASSERT_EQ(state_sub, MENU_SHOWFPS);
    menu_pick(1);
    EXPECT_EQ(show_fps, 1);
    ASSERT_EQ(state_sub, MENU_OPTIONS);
    menu_pick(3);
    ASSERT_EQ(state_sub, MENU_MAIN);

    // The overlay during play: 000 until fifty frames are in, then the rate of the 22 ms frame.
    menu_pick(0);
    ASSERT_EQ(state_main, ST_PLAYING);
    harness_run(10, frame_ms);
    SurfacePtr zero(font_render("000 FPS", FONT_07));
    EXPECT_EQ(mismatches_at(zero.get(), 10, 230), 0);
    harness_run(50, frame_ms);
    SurfacePtr rate(font_render("045 FPS", FONT_07));
    EXPECT_EQ(mismatches_at(rate.get(), 10, 230), 0);

    // Pause, QUIT GAME to the title, then QUIT GAME from the main menu.
    press(BUTTON_SELECT);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 5));
    menu_pick(1);
    ASSERT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(sprites, nullptr);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 300));
    menu_pick(3);
    ASSERT_EQ(state_main, ST_QUIT);

    // What the program does once the loop is left.
    hiscore_save();
    const std::string score = std::to_string(last_score);
    EXPECT_EQ(file_lines(dir + "/highscore.txt"),
              (std::vector<std::string>{"GP2X 50000", "GP2X 40000", "GP2X 30000", "QORV " + score, "GP2X 20000"}));
}

TEST_F(Session, TheMainMenuLeftAloneShowsTheTableAndReturnsToTheTitle)
{
    harness_start();
    inject_press(0, BUTTON_A);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 300));
    const int menu_frame = harness_frames();
    ASSERT_TRUE(run_until([] { return state_main != ST_MENU; }, 700));
    EXPECT_EQ(state_main, ST_HISCORE_SHOW);
    // 500 frames of waiting, 32 of fading out, the last frame and the frame that acts.
    EXPECT_EQ(harness_frames() - menu_frame, 534);
    ASSERT_TRUE(run_until([] { return state_main != ST_HISCORE_SHOW; }, 1200));
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(sprites, nullptr);
    ASSERT_TRUE(run_until([] { return state_main == ST_MENU; }, 300));
}

}  // namespace
