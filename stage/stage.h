// The stage loop: a game from its start to its end.
#pragma once

#include <cstdint>

extern int32_t last_score;

void stage_start();
void stage_work();
