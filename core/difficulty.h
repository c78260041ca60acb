// The difficulty the options menu sets: a harder game runs faster (frame pacing) and a lost life
// costs more of the weapon.
#pragma once

#include <cstdint>

enum : int32_t {
    DIFFICULTY_EASY = 0,
    DIFFICULTY_MEDIUM = 1,
    DIFFICULTY_HARD = 2,
};

extern int32_t difficulty;

// Back to EASY, as a program starts.
void difficulty_reset();
