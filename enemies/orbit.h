// Orbiting waves: the EYEFO ring with its rotating rockets, and the CUBE spiral.
#pragma once

#include <cstdint>

struct SPRITE;

struct EYEFO {
    int32_t score;
    int32_t health;
    double radius;
    int32_t shrinking;  // 0 while the radius grows, 1 while it shrinks
    double angle;       // place on the ring, degrees
    double timer;       // frame units since creation
    double center_x;
    double center_y;
    int32_t strength;
};

struct CUBE {
    int32_t score;
    int32_t health;
    float radius;  // distance from the screen centre
    float angle;   // degrees
    int32_t shrinking;
    int32_t timer;  // whole frame units only
    int32_t strength;
};

struct ROCKET {
    int32_t score;
    int32_t health;
    float angle;     // heading, radians
    float speed;     // pixels per frame unit
    float life;      // frame units left
    float retarget;  // frame units until the next aim
};

void eyefo_add(int32_t L);
void cube_add(int32_t L);
void rocket_add(SPRITE *from);

void eyefo_move(SPRITE *s);
void cube_move(SPRITE *s);
void rocket_move(SPRITE *s);

// The "rotating_rocket.png" frame that shows a rocket heading along `angle` (radians).
[[nodiscard]] int32_t rocket_frame(float angle);
