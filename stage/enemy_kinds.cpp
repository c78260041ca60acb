// The 'E' keywords of the level files, in the order the stage compares them.
#include "stage/enemy_kinds.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "bosses/boss01.h"
#include "bosses/boss02.h"
#include "bosses/boss03.h"
#include "enemies/diver.h"
#include "enemies/flyer.h"
#include "enemies/formation.h"
#include "enemies/orbit.h"
#include "enemies/swoop.h"

namespace {

constexpr int32_t ANY = INT32_MAX;
// Chances of 1 in 100 - 10 * L or 1 in 1000 - 100 * L: up to 9 they stay chances.
constexpr int32_t CHANCE = 9;
// A score of k * L + k, or k * (L + 1), stays an int32.
constexpr int32_t scored(int32_t k)
{
    return (INT32_MAX - k) / k;
}
// L + k (the speed of a shot, which goes as soon as it has left the screen) stays an int32.
constexpr int32_t plus(int32_t k)
{
    return INT32_MAX - k;
}
// A speed of about L pixels per frame unit for a sprite that flies on off the screen: for the 1001 frames
// it may live, at frame factors up to 64, its position stays inside an int32, as the formations, bonus
// items and drawing take it.
constexpr int32_t SPEED = 1 << 15;

}  // namespace

const std::array<ENEMY_KIND, ENEMY_KEYWORDS> enemy_kinds = {{
    {"XEV", xev_add, plus(1)},
    {"CRUSHER", crusher_add, CHANCE},
    {"EYEFO", eyefo_add, CHANCE},
    {"CUBE", cube_add, scored(15)},
    {"DRAGER", drager_add, ANY},
    {"MINE", mine_add, CHANCE},
    {"RWINGX", rwingx_add, SPEED},
    {"CIR", cir_add, ANY},
    {"ZATAK", zatak_add, SPEED},
    {"BADGUY", badguy_add, SPEED},
    {"PROBALL", proball_add, SPEED},
    {"PLASMABALL", plasmaball_add, ANY},
    {"MING", ming_add, SPEED},
    {"GREETER", greeter_add, CHANCE},
    {"CURVER", curver_add, plus(3)},
    {"BOSS01", boss01_add, scored(500)},
    {"BOSS02", boss02_add, ANY},
    {"BOSS03", boss03_add, scored(500)},
}};

bool enemy_add(const char *name, int32_t param)
{
    for (const ENEMY_KIND &kind : enemy_kinds) {
        if (std::strcmp(name, kind.keyword) == 0) {
            kind.add(std::min(param, kind.strength_max));
            return true;
        }
    }
    return false;
}
