// The attract demo: when the idle main menu would show the high-score table, every other time a
// recorded game of the episode plays instead, until any key or button ends it and the title comes
// back. Off unless the player asks for it (--attract, or attract 1 in settings.txt).
#pragma once

#include <cstdint>
#include <string>

inline constexpr char ATTRACT_DEMO_FILE[] = "demo.qrp";
// The blob that marks a recording as a demo (it begins at a new game, not at the program's start).
inline constexpr char ATTRACT_DEMO_BLOB[] = "demo";

void attract_enable(bool on);
// Off, nothing playing, no time-out counted: as a program starts.
void attract_reset();
bool attract_enabled();
bool attract_playing();

// How the last demo ended: ATTRACT_ENDED_* and the frames of it that played.
enum : int {
    ATTRACT_ENDED_NONE = 0,
    ATTRACT_ENDED_BY_PLAYER,
    ATTRACT_ENDED_AT_ITS_END,
    // The demo did not match this game (a checkpoint or its reads of the clock and events).
    ATTRACT_ENDED_DIFFERENT,
};
struct ATTRACT_END {
    int how;
    uint32_t frames;
};
ATTRACT_END attract_last_end();

// The main loop's hooks: before the frame's event (the player's input ends a demo), after the state
// work (an idle menu's time-out may ask for the demo), after the session's frame end (a demo starts,
// and its checkpoints are compared: a demo that no longer matches this game ends there).
void attract_frame_start();
void attract_after_state();
void attract_frame_end();

// The state every demo starts from, as the game and the demo recorder both set it up once the clock
// and the events come from the demo: a new game at the given difficulty on the random numbers of a
// fresh start, nothing else of earlier games carried over that could show.
void attract_demo_begin_state(int32_t demo_difficulty);

// Why the file's bytes cannot be this data directory's demo, or "" when they can.
std::string attract_demo_check(const std::string &bytes, std::string episode, uint64_t data_hash);
