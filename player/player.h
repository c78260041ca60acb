// The player ship: its PLAYER record, the global `player` sprite and the ship's mover.
#pragma once

#include <cstdint>

#include "sprite/sides.h"

struct SPRITE;

enum : int32_t {
    BOSS_NONE = 0,
    BOSS_ACTIVE = 1,
    BOSS_DEFEATED = 2,
};

enum : int32_t {
    PL_NORMAL = 0,
    PL_HIT = 1,
    PL_RESPAWN = 2,
};

enum : int32_t {
    WP_PLASMA = 0,
    WP_2X_PLASMA = 1,
    WP_4X_PLASMA = 2,
    WP_FIRERAY = 3,
    WP_2X_FIRERAY = 4,
    WP_4X_FIRERAY = 5,
    WP_KILLRAY = 6,
};

enum : int32_t {
    EX_NONE = 0,
    EX_HOMING = 1,
    EX_SHIELD = 2,
    EX_HLASER = 3,
};

// Hangs on the ship sprite's data; lives, score and weapons carry over from stage to stage.
struct PLAYER {
    int32_t lives;
    int32_t score;
    int32_t level;
    int32_t bossmode;
    int32_t status;
    int32_t explode;
    float invul_time;
    float bank_time;
    int32_t weapon;
    int32_t speed;
    int32_t extra;
    float extra_wait;
    float extra_time;
    float weapon_wait;
};

inline constexpr int32_t PLAYER_START_LIVES = 5;
inline constexpr int32_t PLAYER_START_SPEED = 3;
inline constexpr float PLAYER_INVUL_TIME = 120.0f;
inline constexpr float PLAYER_BANK_TIME = 2.0f;
inline constexpr float EXTRA_FIRE_WAIT = 60.0f;
// The banking frames of "ship-med.png": 5 level, 0 steepest left, 10 steepest right.
inline constexpr int32_t SHIP_FRAMES = 11;
inline constexpr int32_t SHIP_FRAME_LEVEL = 5;

// The PLAYER record of `player`.
PLAYER *player_data();
// Adds points to the score, which stops at the largest int32 (strong enemies of a level file are worth
// enough to get there).
void player_score_add(int32_t points);

void player_add();
void player_move(SPRITE *s);
void player_steer(SPRITE *s);
