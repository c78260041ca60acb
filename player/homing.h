// Homing weapons: the homing missile pair with its target marks and the homing laser chains.
#pragma once

#include <cstdint>

struct SPRITE;
struct CONTROLLER;

enum : int32_t {
    HS_LAUNCH = 0,  // swinging out until it points straight up
    HS_SEARCH = 2,
    HS_CHASE = 3,
};

// On a SP_PL_HOMING missile; starts with its damage like every shot record.
struct HOMING_MISSILE {
    int32_t damage;
    int32_t nr;  // 0 turns clockwise while launching, 1 counter-clockwise
    int32_t state;
    float angle;  // degrees
    float life;   // frame units left
    float speed;  // pixels per frame unit
    SPRITE *marker;
    int32_t target_id;  // -1 none
};

// On the head of a homing laser (SP_PL_HLASER); the other segments have no record.
struct HOMING_LASER {
    int32_t damage;
    int32_t nr;
    int32_t state;
    float angle;
    float life;
    float speed;
    int32_t target_id;
};

// A laser's controller holds the ids of its segments, head first.
inline constexpr int32_t HLASER_SEGMENTS = 24;

void homing_fire(SPRITE *ship);
void hlaser_fire(SPRITE *ship);

void homing_move(SPRITE *s);
void hlaser_move(SPRITE *s);
void hlaser_work(CONTROLLER *c);
