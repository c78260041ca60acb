// The session runner drives the real start-up and main loop with the test clock and injected events.
#include "tests/support/harness.h"

#include "core/input.h"
#include "core/state.h"
#include "platform/platform.h"
#include "qorv_config.h"

namespace {

TEST(Session, RunsFramesOnTheTestClockAndStopsAtQuit)
{
    session_start();
    EXPECT_EQ(state_main, ST_SPLASH);
    EXPECT_EQ(plat_ticks(), 0u);

    EXPECT_EQ(session_run(40), 40);
    EXPECT_EQ(session_frame(), 40);
    EXPECT_EQ(test_clock_now(), 40u * 28u);

    inject_quit(45);
    // Frames count from 0, so 40 to 45 still run, the one with the quit included: six frames. At
    // 20 ms each they add 120 to the 1120 ms of the first forty at the default 28.
    EXPECT_EQ(session_run(100, 20), 6);
    EXPECT_EQ(session_frame(), 46);
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_EQ(test_clock_now(), 40u * 28u + 6u * 20u);
    EXPECT_EQ(session_run(10), 0);
}

TEST(Session, VirtualPadFeedsTheGamesKeyTable)
{
    if (qorv_config::virtual_pad == 0) {
        GTEST_SKIP() << "built without the virtual pad";
    }
    session_start();
    session_run(3);
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_RIGHT;
    SDL_PushEvent(&key);
    key.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&key);

    // Two keys make three events, one per event_poll: right down, right up, down-right down. Plain
    // down is never pressed, since RIGHT was already held when DOWN came.
    event_poll();
    EXPECT_EQ(keys[keymap[KEY_RIGHT]], 1);
    event_poll();
    EXPECT_EQ(keys[keymap[KEY_RIGHT]], 0);
    event_poll();
    EXPECT_EQ(keys[keymap[KEY_DOWNRIGHT]], 1);
    EXPECT_EQ(keys[keymap[KEY_DOWN]], 0);
}

}  // namespace
