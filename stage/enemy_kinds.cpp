// The 'E' keywords of the level files, in the order the stage compares them.
#include "stage/enemy_kinds.h"

#include <cstring>

#include "bosses/boss01.h"
#include "bosses/boss02.h"
#include "bosses/boss03.h"
#include "enemies/diver.h"
#include "enemies/flyer.h"
#include "enemies/formation.h"
#include "enemies/orbit.h"
#include "enemies/swoop.h"

const std::array<ENEMY_KIND, ENEMY_KEYWORDS> enemy_kinds = {{
    {"XEV", xev_add},
    {"CRUSHER", crusher_add},
    {"EYEFO", eyefo_add},
    {"CUBE", cube_add},
    {"DRAGER", drager_add},
    {"MINE", mine_add},
    {"RWINGX", rwingx_add},
    {"CIR", cir_add},
    {"ZATAK", zatak_add},
    {"BADGUY", badguy_add},
    {"PROBALL", proball_add},
    {"PLASMABALL", plasmaball_add},
    {"MING", ming_add},
    {"GREETER", greeter_add},
    {"CURVER", curver_add},
    {"BOSS01", boss01_add},
    {"BOSS02", boss02_add},
    {"BOSS03", boss03_add},
}};

bool enemy_add(const char *name, int32_t param)
{
    for (const ENEMY_KIND &kind : enemy_kinds) {
        if (std::strcmp(name, kind.keyword) == 0) {
            kind.add(param);
            return true;
        }
    }
    return false;
}
