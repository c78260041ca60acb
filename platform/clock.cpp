// The clock: SDL's ticks or a test's, recorded and played back at this seam, and the pacing of flips.
#include "platform/clock.h"

#include <SDL.h>

#include "platform/replay.h"

namespace {

uint32_t (*installed_clock)() = nullptr;

// The clock itself, as the pacing of flips reads it: not part of a recording.
uint32_t clock_now()
{
    return installed_clock != nullptr ? installed_clock() : SDL_GetTicks();
}

// Slot times in thirds of a millisecond, so that 60 slots make exactly one second.
constexpr uint64_t slot_thirds = 50;
uint64_t last_slot = 0;
uint64_t paced_ms = 0;

}  // namespace

uint32_t plat_ticks()
{
    if (replay_demo_playing())
        return replay_demo_tick();
    if (replay_playing())
        return replay_play_tick();
    return replay_tick(clock_now());
}

uint32_t plat_clock_unrecorded()
{
    return clock_now();
}

void plat_set_clock(uint32_t (*clock)())
{
    installed_clock = clock;
}

// A flip that waited for the display ends at or after the next slot and so adds no wait. A clock
// that went back (a test clock given back, the tick count wrapping) starts the slots afresh.
void plat_pace_flip()
{
    const uint64_t now = uint64_t(clock_now()) * 3;
    const uint64_t next = last_slot + slot_thirds;
    if (installed_clock != nullptr || now >= next || next - now > slot_thirds) {
        last_slot = now;
        return;
    }
    const uint32_t wait = uint32_t((next - now + 2) / 3);
    SDL_Delay(wait);
    paced_ms += wait;
    last_slot = next;
}

uint64_t plat_paced_ms()
{
    return paced_ms;
}
