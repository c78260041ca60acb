// The test clock: time moves only when a test says so.
#include "platform/clock.h"
#include "tests/support/harness.h"


namespace {
uint32_t now_ms = 0;

uint32_t test_clock()
{
    return now_ms;
}
}  // namespace

void test_clock_install(uint32_t start_ms)
{
    now_ms = start_ms;
    plat_set_clock(test_clock);
}

void test_clock_set(uint32_t ms)
{
    now_ms = ms;
}

void test_clock_advance(uint32_t ms)
{
    now_ms += ms;
}

uint32_t test_clock_now()
{
    return now_ms;
}
