// The high-score table, its file and its two screens.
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
void hsc_show_init();
void hsc_show_work();
void hsc_entry_init();
void hsc_entry_work();
