// Boss 3, the end of stage 3: the six-part block boss with its own pictures, type and state.
#include "bosses/boss03.h"

#include "player/weapon.h"
#include "sprite/sprite.h"

// These variables are the block boss's whole working state here, reached through the pointers in
// the table below, so a second boss 3 would share them.
BOSS_PARTS boss03_parts = {};
float boss03_x = 0.0f;
float boss03_y = 0.0f;
float boss03_timer = 0.0f;
float boss03_fire_wait = 0.0f;
int32_t boss03_volleys = 0;

namespace {

// The values are matched to BLOCK_BOSS by position, so their order must follow that struct's
// fields.
constexpr BLOCK_BOSS boss03 = {
    {"boss03-lo.png", "boss03-mo.png", "boss03-ro.png", "boss03-lu.png", "boss03-mu.png", "boss03-ru.png"},
    SP_EN_BOSS03,
    boss03_move,
    &boss03_parts,
    &boss03_x,
    &boss03_y,
    &boss03_timer,
    &boss03_fire_wait,
    &boss03_volleys,
};

}  // namespace

void boss03_add(int32_t strength)
{
    // Ties the type the table gives this boss to its own hit function, which passes the same table
    // on.
    shot_hit_handler(SP_EN_BOSS03, boss03_hit);
    block_boss_add(boss03, strength);
}

void boss03_move(SPRITE *core)
{
    block_boss_move(boss03, core);
}

void boss03_hit(SPRITE *part, SPRITE *shot)
{
    block_boss_hit(boss03, part, shot);
}

void boss03_place(int32_t x, int32_t y)
{
    block_boss_place(boss03, x, y);
}
