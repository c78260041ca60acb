// Boss 1, the end of stage 1: the six-part block boss with its own pictures, type and state.
#pragma once

#include <cstdint>

#include "bosses/block_boss.h"

// The single instance's state.
extern BOSS_PARTS boss01_parts;
extern float boss01_x;
extern float boss01_y;
extern float boss01_timer;
extern float boss01_fire_wait;
extern int32_t boss01_volleys;

// For the level keyword BOSS01; the parts are placed by the mover's first step.
void boss01_add(int32_t strength);
// The core's mover: moves the whole block and fires for it.
void boss01_move(SPRITE *core);
// Called by shot_hit when a player shot touches a visible part.
void boss01_hit(SPRITE *part, SPRITE *shot);
void boss01_place(int32_t x, int32_t y);
