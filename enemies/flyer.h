// Turning flyers: CURVER, CIR, RWINGX and ZATAK, small fighters flying scripted legs and turns by heading.
#pragma once

#include <cstdint>

struct SPRITE;

// A file of ten that snakes across the screen in four U-turns.
struct CURVER {
    int32_t score;
    int32_t health;
    float angle;  // degrees
    float speed;
    float turn;  // degrees per frame unit
    float left_x;
    float right_x;
    int32_t state;
    int32_t strength;
};

// A column of 24 looping down, right, up and back down.
struct CIR {
    int32_t score;
    int32_t health;
    float angle;  // degrees
    float speed;
    int32_t state;
    int32_t strength;
};

// A row of eight that hovers, dives at the ship, fires and pulls back.
struct RWINGX {
    int32_t score;
    int32_t health;
    int32_t angle;  // whole degrees
    float speed;
    int32_t state;
    float timer;
    int32_t strength;
};

// Twelve that glide in from both sides, stop, speed up and turn downward.
struct ZATAK {
    int32_t score;
    int32_t health;
    float angle;  // degrees
    float speed;
    int32_t state;
    float timer;
    int32_t strength;
};

void curver_add(int32_t L);
void cir_add(int32_t L);
void rwingx_add(int32_t L);
void zatak_add(int32_t L);

void curver_move(SPRITE *s);
void cir_move(SPRITE *s);
void rwingx_move(SPRITE *s);
void zatak_move(SPRITE *s);
