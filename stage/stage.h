// The stage loop: a game from its start to its end.
#pragma once

#include <cstdint>

struct LEVEL_ENTRY;

extern int32_t last_score;
// Tick count at which the current stage began, moved on by the time spent paused.
extern uint32_t stage_start_ticks;
// Frames the world still runs after the last life is lost.
extern int32_t death_delay;
// The three as a program starts with them.
void stage_reset();

// The ranges a level file's param is held to before it is used, so that every computation on
// it stays defined: a text's y 0 to 240, a ground object's x 0 to 320 (its param is
// x * 1000 + the rows it starts above the screen); an enemy's strength by its kind (enemy_add).
inline constexpr int32_t TEXT_Y_MAX = 240;
inline constexpr int32_t GROUND_PARAM_MAX = 320 * 1000 + 999;

void stage_start();
void stage_work();
void stage_run_entry(LEVEL_ENTRY *e, int level);
// Called by the pause menu on continue, with the tick count taken when it opened.
void stage_clock_resume(uint32_t pause_start);
