// Boss 3, the end of stage 3: the six-part block boss with its own pictures, type and state.
#pragma once

#include <cstdint>

#include "bosses/block_boss.h"

// The single instance's state.
extern BOSS_PARTS boss03_parts;
extern float boss03_x;
extern float boss03_y;
extern float boss03_timer;
extern float boss03_fire_wait;
extern int32_t boss03_volleys;

// For the level keyword BOSS03; the parts are placed by the mover's first step.
void boss03_add(int32_t strength);
// The core's mover: moves the whole block and fires for it.
void boss03_move(SPRITE *core);
// Called by shot_hit when a player shot touches a visible part.
void boss03_hit(SPRITE *part, SPRITE *shot);
void boss03_place(int32_t x, int32_t y);
