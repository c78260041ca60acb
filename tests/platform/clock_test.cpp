// The clock of the platform layer and the 60 Hz pacing of flips.
#include "platform/clock.h"
#include "platform/display.h"
#include "tests/support/harness.h"

#include "core/state.h"
#include "qorv_config.h"

namespace {

using ClockTest = DisplayTest;

uint32_t fixed_clock()
{
    return 123456;
}

TEST_F(ClockTest, ClockCanBeReplacedAndGivenBack)
{
    plat_set_clock(fixed_clock);
    EXPECT_EQ(plat_ticks(), 123456u);

    test_clock_install(500);
    EXPECT_EQ(plat_ticks(), 500u);
    test_clock_advance(28);
    EXPECT_EQ(plat_ticks(), 528u);
    test_clock_set(7);
    EXPECT_EQ(plat_ticks(), 7u);
    EXPECT_EQ(test_clock_now(), 7u);

    plat_set_clock(nullptr);
    const uint32_t before = SDL_GetTicks();
    const uint32_t ticks = plat_ticks();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, SDL_GetTicks());
}

TEST_F(ClockTest, FlipWithTestClockNeverSleeps)
{
    test_clock_install(0);
    const uint64_t before = plat_paced_ms();
    for (int i = 0; i < 200; i++) {
        plat_flip(screen);
        test_clock_advance(1);
    }
    EXPECT_EQ(plat_paced_ms(), before);
    plat_set_clock(nullptr);
}

TEST_F(ClockTest, FlipWaitsForTheNext60HzSlot)
{
    if (qorv_config::flip_pacing == 0) {
        GTEST_SKIP() << "built without flip pacing";
    }
    // A test clock far ahead of SDL's must not leave a long wait behind.
    test_clock_install(100000);
    plat_flip(screen);
    plat_set_clock(nullptr);
    const uint64_t before = plat_paced_ms();
    plat_flip(screen);
    EXPECT_LE(plat_paced_ms() - before, 17u);
    const uint32_t start = SDL_GetTicks();
    for (int i = 0; i < 12; i++) {
        plat_flip(screen);
    }
    // Twelve slots are 200 ms; the clock's millisecond steps allow a little less.
    EXPECT_GE(SDL_GetTicks() - start, 195u);
}

}  // namespace
