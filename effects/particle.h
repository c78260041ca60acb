// Explosions: one-shot animations centred on a point, optionally delayed.
#pragma once

#include "sprite/sprite.h"

enum : int {
    EXPL_EX = 0,
    EXPL_BLUE = 1,
    EXPL_RED = 2,
    EXPL_GREEN = 3,
};

// On an explosion sprite's data.
struct EXPLOSION {
    float delay;        // frame units left before the first picture
    float frame_time;   // frame units each picture is shown
    float frame_timer;  // frame units since the last picture change
};

// A delay of 0 (or less) starts at once.
void explosion_add(int x, int y, float delay, int type);
void explosion_move(SPRITE *s);
