// The six-part block boss of stages 1 and 3: entry from above, the V swing, aimed volleys and fans, shielded parts.
#pragma once

#include <array>
#include <cstdint>

struct SPRITE;

inline constexpr int BLOCK_PARTS = 6;

// Part indices: the top row left to right, then the bottom row.
enum : int {
    PART_TOP_LEFT = 0,
    PART_CORE = 1,
    PART_TOP_RIGHT = 2,
    PART_BOTTOM_LEFT = 3,
    PART_BOTTOM_MIDDLE = 4,
    PART_BOTTOM_RIGHT = 5,
};

// The private record of every part; it begins with the ENEMY header.
struct BOSS_PART {
    int32_t score;
    int32_t health;
    int32_t state;  // the whole boss's movement state, kept on the core
    int32_t damaged;
    int32_t strength;
};

using BOSS_PARTS = std::array<SPRITE *, BLOCK_PARTS>;

// One block boss: its pictures, sprite type, the core's mover and the globals that hold its single instance.
struct BLOCK_BOSS {
    std::array<const char *, BLOCK_PARTS> pictures;
    int32_t type;
    void (*mover)(SPRITE *core);
    BOSS_PARTS *parts;
    float *x;  // top-left corner of the block
    float *y;
    float *timer;      // frame units
    float *fire_wait;  // frame units
    int32_t *volleys;
};

void block_boss_add(const BLOCK_BOSS &boss, int32_t strength);
void block_boss_move(const BLOCK_BOSS &boss, SPRITE *core);
void block_boss_hit(const BLOCK_BOSS &boss, SPRITE *part, SPRITE *shot);
// Puts the block's top-left corner at (x, y), each part beside or below the one before it.
void block_boss_place(const BLOCK_BOSS &boss, int32_t x, int32_t y);
