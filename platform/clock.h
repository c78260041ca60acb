// Our stand-in for the console's clock: milliseconds since start, a test's clock, and the 60 Hz pacing
// of flips.
#pragma once

#include <cstdint>

// Milliseconds since start; SDL_GetTicks unless a test installed its own clock.
uint32_t plat_ticks();
// The same clock, neither recorded nor played back: only for what the game does not see (when files are
// written, how flips are paced).
uint32_t plat_clock_unrecorded();
// A test's clock; null gives the clock back to SDL. With a clock installed nothing ever sleeps.
void plat_set_clock(uint32_t (*clock)());

// After a flip: waits for the next 60 Hz slot where the flip returned at once (never with a test's clock).
void plat_pace_flip();
// Milliseconds the pacing has slept since start: what a flip waited, seen without timing it.
uint64_t plat_paced_ms();
