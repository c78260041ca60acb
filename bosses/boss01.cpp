// Boss 1, the end of stage 1: the six-part block boss with its own pictures, type and state.
#include "bosses/boss01.h"

#include "player/weapon.h"
#include "sprite/sprite.h"

// Binds the shared block boss routines to one set of globals and one constant table; the functions
// below only pass that table on. The state lives in globals so that the table can hold their
// addresses.
BOSS_PARTS boss01_parts = {};
float boss01_x = 0.0f;
float boss01_y = 0.0f;
float boss01_timer = 0.0f;
float boss01_fire_wait = 0.0f;
int32_t boss01_volleys = 0;

namespace {

// The pictures follow the part indices: the top row from left to right, then the bottom row.
constexpr BLOCK_BOSS boss01 = {
    {"boss01-lo.png", "boss01-mo.png", "boss01-ro.png", "boss01-lu.png", "boss01-mu.png", "boss01-ru.png"},
    SP_EN_BOSS01,
    boss01_move,
    &boss01_parts,
    &boss01_x,
    &boss01_y,
    &boss01_timer,
    &boss01_fire_wait,
    &boss01_volleys,
};

}  // namespace

void boss01_add(int32_t strength)
{
    shot_hit_handler(SP_EN_BOSS01, boss01_hit);
    block_boss_add(boss01, strength);
}

void boss01_move(SPRITE *core)
{
    block_boss_move(boss01, core);
}

void boss01_hit(SPRITE *part, SPRITE *shot)
{
    block_boss_hit(boss01, part, shot);
}

void boss01_place(int32_t x, int32_t y)
{
    block_boss_place(boss01, x, y);
}
