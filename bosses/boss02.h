// Boss 2: the banking body that patrols sideways, its spiral volleys and its two chain arms.
#pragma once

#include <cstdint>

struct SPRITE;
struct CONTROLLER;

// The body's record; it begins with the ENEMY header.
struct BOSS2 {
    int32_t score;
    int32_t health;
    int32_t damaged;  // 1 once health has fallen to 40 or below
    int32_t state;    // movement state, 0 entry to 11
    float timer;      // pause left, frame units
    float bank_wait;  // frame units since the last bank step
    int32_t home_x;   // the middle of the patrol
    int32_t strength;
};

// A spiral volley controller's data.
struct SPIRAL {
    int32_t boss_id;
    float angle;  // degrees
    float wait;   // frame units to the next shot
};

// The record of an arm's head segment; the other segments have none.
struct CHAIN_HEAD {
    int32_t side;  // 0 left arm, 1 right arm
    int32_t phase;
    float angle;  // degrees
    float timer;  // frame units
    float speed;  // pixels per frame unit
};

inline constexpr int32_t BOSS2_SCORE = 2000;
inline constexpr int32_t BOSS2_HEALTH = 120;
inline constexpr int32_t BOSS2_DAMAGED_HEALTH = 40;
inline constexpr int32_t BOSS2_FRAMES = 9;
inline constexpr int32_t BOSS2_FRAME_LEVEL = 4;
inline constexpr int32_t CHAIN_SEGMENTS = 30;
inline constexpr int32_t CHAIN_FRAMES = 36;

void boss02_add(int32_t strength);
void boss02_move(SPRITE *body);
// A player shot touching the body; the shot's damage comes from its record.
void boss02_hit(SPRITE *body, SPRITE *shot);
// A spiral volley of 23 shots from the body's centre.
void boss02_spiral_add(SPRITE *body);
void boss02_spiral_work(CONTROLLER *c);
// The left and the right arm, grown out of the body's underside.
void boss02_arms_add(SPRITE *body);
void boss02_chain_work(CONTROLLER *c);
void boss02_arm_move(SPRITE *head);
