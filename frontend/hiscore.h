// The high-score table and its file.
#pragma once

#include <array>
#include <cstdint>

struct HISCORE {
    char name[8];
    int32_t score;
};

extern std::array<HISCORE, 5> hiscores;

void hiscore_defaults();
void hiscore_load();
void hiscore_save();
