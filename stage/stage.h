// The stage loop: a game from its start to its end.
#pragma once

#include <cstdint>

struct LEVEL_ENTRY;

extern int32_t last_score;
// Tick count at which the current stage began, moved on by the time spent paused.
extern uint32_t stage_start_ticks;
// Frames the world still runs after the last life is lost.
extern int32_t death_delay;

void stage_start();
void stage_work();
void stage_run_entry(LEVEL_ENTRY *e, int level);
// Called by the pause menu on continue, with the tick count taken when it opened.
void stage_clock_resume(uint32_t pause_start);
