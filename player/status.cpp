// The status line: score, lives and weapons drawn over the top of the stage.
#include "player/status.h"

#include <array>
#include <cstdio>

#include "core/font.h"
#include "player/player.h"

namespace {

// Turns the PLAYER record of the global ship into text at the top left, with a second line only
// while an extra is held. The names stand in the order of the WP_ values, which index them.
constexpr std::array<const char *, 7> weapon_names = {
    "PLASMA", "2X-PLASMA", "4X-PLASMA", "FIRERAY", "2X-FIRERAY", "4X-FIRERAY", "KILLRAY",
};

constexpr const char *UNKNOWN_NAME = "UNKNOWN ???";
constexpr int SECOND_LINE_Y = 10;

const char *weapon_name(int32_t weapon)
{
    // A weapon of -1 or 7 gets the fallback name instead of a read outside the array.
    if (weapon < 0 || weapon >= static_cast<int32_t>(weapon_names.size())) {
        return UNKNOWN_NAME;
    }
    return weapon_names[weapon];
}

const char *extra_name(int32_t extra)
{
    switch (extra) {
    case EX_HOMING:
        return "HOMING MISSILE";
    case EX_SHIELD:
        return "SHIELD";
    case EX_HLASER:
        return "HOMING LASER";
    default:
        return UNKNOWN_NAME;
    }
}

}  // namespace

void status_line()
{
    const PLAYER *p = player_data();
    char weapon_text[32];
    snprintf(weapon_text, sizeof(weapon_text), "W: %s", weapon_name(p->weapon));
    char line[96];
    snprintf(line, sizeof(line), "SCORE: %06d  LIVES: %d  %s", p->score, p->lives, weapon_text);
    font_print(line, FONT_07, 0, 0);
    if (p->extra == EX_NONE) {
        return;
    }
    // The cast binds before the division, so 125.7 is cut to 125 and shown as 12.
    snprintf(line, sizeof(line), "EXTRA: %s  X-TIME: %d", extra_name(p->extra), static_cast<int>(p->extra_time) / 10);
    font_print(line, FONT_07, 0, SECOND_LINE_Y);
}
