// Swooping flyers: the MING triangle and the GREETER column, saucers that fly by heading.
#pragma once

#include <cstdint>

struct SPRITE;
struct CONTROLLER;

struct MING {
    int32_t score;
    int32_t health;
    int32_t state;
    float angle;  // degrees
    float speed;
    int32_t side;  // 0 middle, 1 left, 2 right
    int32_t strength;
};

struct GREETER {
    int32_t score;
    int32_t health;
    int32_t state;
    int32_t strength;
    float angle;  // radians
    float speed;
    float turn_y;
};

// Kept: both last the whole program run, across games (a new game goes on from the last one).
extern int32_t greeter_bonus;  // the bonus the next GREETER formation drops
extern int32_t greeter_side;   // 0: the next GREETER wave enters from the left edge, else from the right
// Both as a program starts with them.
void swoop_reset();

void ming_add(int32_t L);
void greeter_add(int32_t L);

void ming_move(SPRITE *s);
void greeter_move(SPRITE *s);

// The GREETER formation's work: drops greeter_bonus when the wave is gone and moves it on to the next kind.
void greeter_formation_work(CONTROLLER *c);
