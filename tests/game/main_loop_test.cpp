// The game states, one turn of the main loop, and start-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "game/main.h"
#include "stage/stage.h"
#include "tests/core/core_test.h"
#include "tests/support/harness.h"
#include "qorv_config.h"

using ::testing::ExitedWithCode;

// The args go to set_state in the order main, sub, init, and after lists the three globals in that
// same order.
struct SET_STATE_CASE {
    std::array<int, 3> args;
    std::array<int32_t, 3> after;
};

class SetState : public ::testing::TestWithParam<SET_STATE_CASE> {};

// A negative argument leaves its global alone and zero is a real value. From the start values
// ST_MENU, 3, 0 the case {-1, 2, -1} changes only the sub state and ends at ST_MENU, 2, 0, while
// {0, 0, 0} overwrites all three.
TEST_P(SetState, NegativeArgumentsKeepTheirValue)
{
    // The state globals outlive a test, so every case sets them again; otherwise a kept value
    // would be whatever the case before left.
    state_main = ST_MENU;
    state_sub = 3;
    state_init = 0;
    const SET_STATE_CASE c = GetParam();
    set_state(c.args[0], c.args[1], c.args[2]);
    EXPECT_EQ(state_main, c.after[0]);
    EXPECT_EQ(state_sub, c.after[1]);
    EXPECT_EQ(state_init, c.after[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetState,
                         ::testing::Values(SET_STATE_CASE{{-1, 2, -1}, {ST_MENU, 2, 0}},
                                           SET_STATE_CASE{{ST_PLAYING, -1, -1}, {ST_PLAYING, 3, 0}},
                                           SET_STATE_CASE{{-1, -1, 1}, {ST_MENU, 3, 1}},
                                           SET_STATE_CASE{{0, 0, 0}, {ST_SPLASH, 0, 0}},
                                           SET_STATE_CASE{{-5, -1, -100}, {ST_MENU, 3, 0}}),
                         [](const auto &info) {
                             // The arguments become the test name: {-1, 2, -1} builds
                             // "_keep_2_keep", and substr(1) drops the leading underscore. All
                             // negative numbers turn into "keep", so two cases that differ only in
                             // which negative they use would get the same name, which gtest
                             // refuses.
                             std::string name;
                             for (int a : info.param.args)
                                 name += (a < 0 ? "_keep" : "_" + std::to_string(a));
                             return name.substr(1);
                         });

namespace {

class MainLoop : public DisplayTest {
protected:
    void SetUp() override
    {
        // The SDL event queue is shared by the whole process. Events left by an earlier test would
        // be handled by the first frame here and counted by queued().
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        test_clock_install(5000);
        pacing_init();
        keymap_init();
        keys_clear();
    }

    // Peeking leaves the event in the queue. There is room for one event only, so 1 means at least
    // one is waiting, not exactly one.
    static int queued()
    {
        SDL_Event e;
        return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }
};

}  // namespace

TEST_F(MainLoop, QuitStateEndsBeforeAnyWork)
{
    set_state(ST_QUIT, 0, 1);
    SDL_Event e{};
    // SDL_Event is a union whose members all begin with the type, so setting it through jbutton
    // also sets e.type.
    e.jbutton.type = SDL_JOYBUTTONDOWN;
    e.jbutton.button = 12;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    test_clock_advance(280);
    EXPECT_FALSE(main_loop_frame());
    // The press is still queued and the factor is still 1.0 although the clock moved by 280, so
    // neither the event handling nor the pacing ran.
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(frame_factor, 1.0f);
    EXPECT_EQ(state_init, 1);
}

TEST_F(MainLoop, StateWithoutHandlersGetsNoWorkButTheFrameRuns)
{
    for (int32_t state : {3, 9, 42}) {
        set_state(state, 0, 1);
        SDL_Event e{};
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.button = 12;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
        test_clock_advance(280);
        EXPECT_TRUE(main_loop_frame());
        EXPECT_EQ(state_main, state);
        // Nothing ran a set-up, so nothing cleared the flag.
        EXPECT_EQ(state_init, 1);
        // Button 12 arrives as the key mapped to KEY_FIRE, which proves that the frame handled its
        // events even without a state handler.
        EXPECT_EQ(keys[keymap[KEY_FIRE]], 1);
        EXPECT_GT(frame_factor, 1.0f);
        // Releases the key, so that the next state in the list has to see its own press.
        keys_clear();
    }
}

TEST_F(MainLoop, QuitEventEndsAfterTheWholeFrame)
{
    set_state(3, 0, 0);
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    test_clock_advance(280);
    EXPECT_FALSE(main_loop_frame());
    EXPECT_EQ(state_main, ST_QUIT);
    // Pacing still measured the frame.
    EXPECT_FLOAT_EQ(frame_factor, 2.8f);
}

TEST(GameInit, StartsOnTheSplashWithEverythingReady)
{
    harness_start();
    EXPECT_EQ(state_main, ST_SPLASH);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(keymap[KEY_FIRE], 32);
    EXPECT_EQ(keys_any(), 0);
    EXPECT_EQ(frame_factor, 1.0f);
    EXPECT_EQ(show_fps, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK) != 0, qorv_config::joystick_support != 0);
    EXPECT_GE(cache_size(), 78);

    // The first frame runs the splash set-up and clears the init flag.
    EXPECT_EQ(harness_run(1), 1);
    EXPECT_EQ(state_main, ST_SPLASH);
    EXPECT_EQ(state_init, 0);
}

TEST(GameInit, QuitEventEndsTheSession)
{
    harness_start();
    inject_quit(3);
    // Of the 100 frames asked for only 4 run: with inject_quit(3) the fourth frame ends the
    // session and is counted too.
    EXPECT_EQ(harness_run(100), 4);
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_FALSE(main_loop_frame());
}

TEST(GameInit, PlayingStartsTheStageOnlyWithTheInitFlag)
{
    harness_start();
    harness_run(2);
    set_state(ST_PLAYING, 0, 1);
    test_clock_set(40000);
    // Cleared first, so that the value checked below can only come from this stage start.
    stage_start_ticks = 0;
    // The stage start reads the clock of the frame it runs in.
    EXPECT_EQ(harness_run(1, 28), 1);
    // The clock was set to 40000 and the harness moves it by 28 for the frame, hence 40028. Later
    // frames move the clock on but must leave this value alone, as the init flag is down by then.
    EXPECT_EQ(stage_start_ticks, 40028u);
    EXPECT_EQ(state_main, ST_PLAYING);
    EXPECT_EQ(state_init, 0);
    harness_run(3);
    EXPECT_EQ(stage_start_ticks, 40028u);

    // Continuing from the pause menu: no new stage.
    set_state(ST_PLAYING, 0, 0);
    harness_run(2);
    EXPECT_EQ(stage_start_ticks, 40028u);
}

TEST(GameInitDeathTest, NoVideoDeviceIsFatal)
{
    // The statement runs in a child process, so shutting SDL down and changing the environment do
    // not reach the other tests. gtest matches the pattern against standard error only, which is
    // why standard output is redirected there first.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
            game_init();
        },
        ExitedWithCode(1), "^FATAL: cant init SDL: .+\n$");
}
