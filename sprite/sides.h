// What the two sides of the fight know of each other: the ship's sprite, which enemies aim at and
// steer for, and the header of every enemy's record, which the player's shots read and damage; and
// the angle units both compute in.
#pragma once

#include <cstdint>

struct SPRITE;

// The ship sprite; its data is the PLAYER record (player/player.h).
extern SPRITE *player;

// The header of every enemy's private record; player shots read and damage it.
struct ENEMY {
    int32_t score;
    int32_t health;
};

inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;
