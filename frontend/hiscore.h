// The high-score table and its file.
#pragma once

#include <array>
#include <cstdint>

struct HISCORE {
    char name[8];
    int32_t score;
};

extern std::array<HISCORE, 5> hiscores;

// Puts a name (at most seven bytes are kept) in an entry, clearing the rest of its field.
void name_set(HISCORE &h, const char *name);
void hiscore_defaults();
void hiscore_load();
void hiscore_save();
