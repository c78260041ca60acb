// The runner drives the real start-up and main loop with the test clock and injected events.
#include "platform/clock.h"
#include "tests/support/harness.h"

#include <csignal>
#include <tuple>

#include "core/difficulty.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "enemies/swoop.h"
#include "frontend/menu.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/stage.h"
#include "qorv_config.h"

namespace {

// The plain globals of the modules with a reset, as this program found them before any test (they are
// constant-initialised, so they hold their first values already).
auto globals()
{
    return std::tuple{state_main,   state_sub,     state_init,        frame_factor,   fps,          show_fps,
                      difficulty,   screenshot_no, next_sprite_id,    sound_enabled,  volume,       fx_volume,
                      last_score,   death_delay,   stage_start_ticks, bg_type,        bg_scroll,    bg_fade,
                      clouds,       killray_toggle, greeter_bonus,    greeter_side,   menu_key_delay, menu_phase,
                      pause_start};
}
const auto at_program_start = globals();

// A game played leaves the globals elsewhere; game_reset's module resets put every one back.
TEST(Runner, GameResetPutsEveryModulesGlobalsBackAsAProgramStarts)
{
    harness_start();
    inject_press(130, 12);
    harness_run(400);
    state_sub = 3;
    frame_factor = 2.5f;
    fps = 40;
    show_fps = 1;
    difficulty = DIFFICULTY_HARD;
    screenshot_no = 4;
    volume = 96;
    fx_volume = 4;
    last_score = 1234;
    death_delay = 7;
    stage_start_ticks = 99;
    bg_scroll = 3.0f;
    bg_fade = 100.0f;
    clouds[0] = 5;
    killray_toggle = 1;
    greeter_bonus = 0;
    greeter_side = 1;
    menu_key_delay = 0;
    menu_phase = 90.0f;
    pause_start = 77;
    ASSERT_NE(globals(), at_program_start);
    game_reset();
    EXPECT_EQ(globals(), at_program_start);
}

TEST(Runner, RunsFramesOnTheTestClockAndStopsAtQuit)
{
    harness_start();
    EXPECT_EQ(state_main, ST_SPLASH);
    EXPECT_EQ(plat_ticks(), 0u);

    EXPECT_EQ(harness_run(40), 40);
    EXPECT_EQ(harness_frames(), 40);
    EXPECT_EQ(test_clock_now(), 40u * 28u);

    inject_quit(45);
    EXPECT_EQ(harness_run(100, 20), 6);
    EXPECT_EQ(harness_frames(), 46);
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_EQ(test_clock_now(), 40u * 28u + 6u * 20u);
    EXPECT_EQ(harness_run(10), 0);
}

TEST(Runner, VirtualPadFeedsTheGamesKeyTable)
{
    if (qorv_config::virtual_pad == 0) {
        GTEST_SKIP() << "built without the virtual pad";
    }
    harness_start();
    harness_run(3);
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_RIGHT;
    SDL_PushEvent(&key);
    key.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&key);

    event_poll();
    EXPECT_EQ(keys[keymap[KEY_RIGHT]], 1);
    event_poll();
    EXPECT_EQ(keys[keymap[KEY_RIGHT]], 0);
    event_poll();
    EXPECT_EQ(keys[keymap[KEY_DOWNRIGHT]], 1);
    EXPECT_EQ(keys[keymap[KEY_DOWN]], 0);
}

// Fills SDL's event queue with stick moves until it takes no more.
void flood()
{
    SDL_Event move{};
    move.jaxis.type = SDL_JOYAXISMOTION;
    move.jaxis.which = 0;
    move.jaxis.axis = 0;
    for (int i = 0; i < 10000 && SDL_PushEvent(&move) == 0; i++)
        move.jaxis.value = static_cast<int16_t>(i % 2 ? 20000 : -20000);
}

// Ctrl+C (SDL's signal handler) while the queue is full: the quit still ends the game within a
// few frames, the flood going on all the while.
TEST(Runner, QuitIsHonouredWhileTheEventQueueIsFull)
{
    harness_start();
    harness_run(3);
    flood();
    std::raise(SIGINT);
    int frames = 0;
    while (state_main != ST_QUIT && frames < 10) {
        flood();
        harness_run(1);
        frames++;
    }
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_LE(frames, 2);
}

}  // namespace
