// The runner drives the real start-up and main loop with the test clock and injected events.
#include "platform/clock.h"
#include "tests/support/harness.h"

#include <csignal>

#include "core/input.h"
#include "core/state.h"
#include "qorv_config.h"

namespace {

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
