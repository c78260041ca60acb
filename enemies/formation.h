// Column and grid formations: the CRUSHER row, the PROBALL column and the PLASMABALL grid.
#pragma once

#include <cstdint>

struct SPRITE;

struct CRUSHER {
    int32_t score;
    int32_t health;
    int32_t up;       // 0 moving down, 1 moving up
    int32_t bounces;  // times it has reached the bottom turn
    int32_t strength;
};

struct PROBALL {
    int32_t score;
    int32_t health;
    int32_t state;  // 0 drop, 1 sideways, 2 climb, 3 dive
    int32_t side;   // 0 even members run left, 1 odd members run right
    float speed;    // pixels per frame unit
    int32_t strength;
};

struct PLASMABALL {
    int32_t score;
    int32_t health;
    int32_t state;  // 0 dropping, 1 bobbing, 2 stepping down
    int32_t target_y;
    float speed;  // drop speed, pixels per frame unit
    float angle;  // bob phase, radians
    int32_t dir;  // 0 phase rising, 1 phase falling
    int32_t swings;
    int32_t strength;
};

void crusher_add(int32_t L);
void proball_add(int32_t L);
void plasmaball_add(int32_t L);

void crusher_move(SPRITE *s);
void proball_move(SPRITE *s);
void plasmaball_move(SPRITE *s);
