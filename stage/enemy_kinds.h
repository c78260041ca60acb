// The 'E' keywords of the level files: every enemy family and boss a stage can bring on.
#pragma once

#include <array>
#include <cstdint>

// An enemy creation, called with the level entry's param.
using ENEMY_ADD_FN = void (*)(int32_t param);

struct ENEMY_KIND {
    const char *keyword;
    ENEMY_ADD_FN add;
    // The largest strength the kind's arithmetic stays defined with: a larger param acts as this one.
    int32_t strength_max;
};

inline constexpr int ENEMY_KEYWORDS = 18;
// The 'E' keywords in the order the stage compares them.
extern const std::array<ENEMY_KIND, ENEMY_KEYWORDS> enemy_kinds;

// Runs the creation of an 'E' keyword with the param, held to the kind's strength_max. False when the name
// is no keyword: the stage then logs "unknown enemy '%s'".
[[nodiscard]] bool enemy_add(const char *name, int32_t param);
