// The difficulty the options menu sets.
#include "core/difficulty.h"

int32_t difficulty = DIFFICULTY_EASY;

void difficulty_reset()
{
    difficulty = DIFFICULTY_EASY;
}
