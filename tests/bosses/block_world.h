// Test world for the block bosses: both bosses' parts as solid 48x40 pictures in the image cache, on top of the
// play world (ship, shots, explosions), and a description of each boss to run the same checks on.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "bosses/boss01.h"
#include "bosses/boss03.h"
#include "effects/particle.h"
#include "player/weapon.h"
#include "tests/player/play_world.h"

inline constexpr int PART_W = 48;
inline constexpr int PART_H = 40;

// The parts' pictures under the current data directory: frame 0 and frame 1 of distinct colours.
inline void boss_pictures_install()
{
    for (const char *boss : {"boss01", "boss03"}) {
        for (const char *place : {"lo", "mo", "ro", "lu", "mu", "ru"}) {
            SDL_Surface *s = play_blank(PART_W * 2, PART_H);
            SDL_Rect intact = {0, 0, PART_W, PART_H};
            SDL_Rect damaged = {PART_W, 0, PART_W, PART_H};
            SDL_FillRect(s, &intact, SDL_MapRGB(s->format, 100, 200, 100));
            SDL_FillRect(s, &damaged, SDL_MapRGB(s->format, 200, 100, 100));
            play_cache_put((std::string(boss) + "-" + place + ".png").c_str(), s);
        }
    }
}

// One of the two bosses built on the block design.
struct BLOCK_UNDER_TEST {
    const char *name;
    const char *prefix;
    int32_t type;
    void (*add)(int32_t strength);
    void (*move)(SPRITE *core);
    void (*hit)(SPRITE *part, SPRITE *shot);
    void (*place)(int32_t x, int32_t y);
    BOSS_PARTS *parts;
    float *x;
    float *y;
    float *timer;
    float *fire_wait;
    int32_t *volleys;
};

inline const BLOCK_UNDER_TEST boss1 = {"Boss1",       "boss01",          SP_EN_BOSS01,   boss01_add, boss01_move,
                                       boss01_hit,    boss01_place,      &boss01_parts,  &boss01_x,  &boss01_y,
                                       &boss01_timer, &boss01_fire_wait, &boss01_volleys};
inline const BLOCK_UNDER_TEST boss3 = {"Boss3",       "boss03",          SP_EN_BOSS03,   boss03_add, boss03_move,
                                       boss03_hit,    boss03_place,      &boss03_parts,  &boss03_x,  &boss03_y,
                                       &boss03_timer, &boss03_fire_wait, &boss03_volleys};

inline BOSS_PART *part_of(SPRITE *s)
{
    return static_cast<BOSS_PART *>(s->data);
}

// A player shot of the given damage standing still; its picture is the 8x8 fireball.
inline SPRITE *still_shot(float x, float y, int32_t damage)
{
    return player_shot("fireball.png", x, y, damage, 0.0f);
}

struct SEEN_EXPLOSION {
    int type;  // EXPL_EX or a coloured one (1 to 3)
    int cx;    // the point it was centred on
    int cy;
    float delay;
};

inline int explosion_type_of(const SPRITE *s)
{
    const char *files[] = {"ex.png", "tr_blue.png", "tr_red.png", "tr_green.png"};
    for (int t = EXPL_EX; t <= EXPL_GREEN; t++)
        if (s->img == play_surface(files[t]))
            return t;
    return -1;
}

// The explosions created since the test began, oldest first.
inline std::vector<SEEN_EXPLOSION> explosions()
{
    std::vector<SEEN_EXPLOSION> seen;
    for (SPRITE *s : created(SP_ETC)) {
        const int type = explosion_type_of(s);
        if (type < 0)
            continue;
        const auto *e = static_cast<EXPLOSION *>(s->data);
        seen.push_back({type, static_cast<int>(s->x) + s->w / 2, static_cast<int>(s->y) + s->h / 2, e->delay});
    }
    return seen;
}

// Both bosses' pictures on top of the play world, and a boss of the parameter to work on.
class BlockTest : public PlayTest, public ::testing::WithParamInterface<BLOCK_UNDER_TEST> {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        boss_pictures_install();
    }

    const BLOCK_UNDER_TEST &boss() const { return GetParam(); }
    SPRITE *part(int i) const { return (*boss().parts)[i]; }
    // The boss created and run through its first step: placed at its start, state 1.
    void create(int32_t strength)
    {
        boss().add(strength);
        boss().move(part(PART_CORE));
    }
    void run(int calls)
    {
        for (int i = 0; i < calls; i++)
            boss().move(part(PART_CORE));
    }
    void hide(std::initializer_list<int> indices)
    {
        for (int i : indices)
            part(i)->flags &= static_cast<uint8_t>(~SF_VISIBLE);
    }
    // A hit of `damage` on part i, handed in as shot_hit would; the shot is left at the part's corner.
    void hit(int i, int32_t damage)
    {
        SPRITE *shot = still_shot(part(i)->x, part(i)->y, damage);
        boss().hit(part(i), shot);
        shot->type = SP_DELETE;
    }
};

inline std::string block_name(const ::testing::TestParamInfo<BLOCK_UNDER_TEST> &info)
{
    return info.param.name;
}
