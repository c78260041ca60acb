// Test world for enemies and pickups: solid fixture pictures in the image cache, fonts, a ship, empty lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "core/data_dir.h"
#include "core/font.h"
#include "core/image_cache.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "player/player.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

struct FIXTURE_IMAGE {
    const char *file;
    int frames;
    int w;  // frame width
    int h;
};

// Sizes as the art direction suggests; every pixel solid, so the whole box collides.
inline constexpr FIXTURE_IMAGE fixture_images[] = {
    {"ship-med.png", 11, 24, 28}, {"kugel.png", 1, 6, 6},      {"bshoot.png", 18, 8, 8},
    {"crusher.png", 15, 24, 24},  {"iris.png", 11, 32, 32},    {"12side.png", 19, 20, 20},
    {"badguy.png", 9, 20, 20},    {"grounder.png", 9, 24, 24}, {"bgpanel.png", 3, 64, 64},
    {"bgpanel2.png", 1, 128, 96}, {"bonus_p.png", 16, 16, 16}, {"bonus_s.png", 16, 16, 16},
    {"coin.png", 20, 16, 16},     {"bonus_f.png", 16, 16, 16}, {"bonus_x.png", 16, 16, 16},
    {"bonus_h.png", 9, 16, 16},   {"weapon.png", 1, 48, 12},   {"speed.png", 1, 48, 12},
    {"plus1000.png", 1, 48, 12},  {"firebomb.png", 1, 48, 12}, {"extra.png", 1, 48, 12},
    {"energy.png", 1, 48, 12},    {"ex.png", 29, 48, 48},      {"tr_blue.png", 6, 24, 24},
    {"tr_red.png", 6, 24, 24},    {"tr_green.png", 6, 24, 24}, {"cshoot.png", 18, 12, 12},
    {"fireball.png", 1, 8, 8},    {"font01.png", 55, 17, 15},  {"font02.png", 45, 16, 16},
    {"font04.png", 103, 18, 33},  {"font05.png", 55, 17, 15},  {"font06.png", 51, 16, 14},
    {"font07.bmp", 63, 8, 8},
};

// The cached surface of a fixture picture.
inline SDL_Surface *fixture_surface(const char *file)
{
    char path[sizeof(BMP_CACHE::name)];
    std::snprintf(path, sizeof path, "%s/%s", data_dir, file);
    for (BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next)
        if (std::strcmp(e->name, path) == 0)
            return e->surface;
    return nullptr;
}

// Puts a solid fixture picture into the image cache under its data-directory name, so loadbmp finds it
// there first whatever the generated file looks like, until the test ends.
inline void fixture_picture(const FIXTURE_IMAGE &f)
{
    const SDL_PixelFormat *fmt = screen->format;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, f.w * f.frames, f.h, fmt->BitsPerPixel, fmt->Rmask, fmt->Gmask,
                                          fmt->Bmask, fmt->Amask);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 180, 160));
    cache_put(f.file, s);
}

// The fixture pictures in the image cache, and the fonts.
inline void fixture_install()
{
    for (const FIXTURE_IMAGE &f : fixture_images)
        fixture_picture(f);
    font_init();
}

inline PLAYER *ship_data()
{
    return static_cast<PLAYER *>(player->data);
}

// A ship sprite with a fresh PLAYER record as `player`; it has no mover, tests call what they need.
inline SPRITE *fixture_ship(float x, float y)
{
    SPRITE *s = sprite_add_file("ship-med.png", 11, 8);
    s->type = SP_PLAYER;
    s->flags = SF_COLLIDE | SF_VISIBLE;
    s->frame = 5;
    s->x = x;
    s->y = y;
    auto *p = static_cast<PLAYER *>(safe_malloc(sizeof(PLAYER)));
    *p = PLAYER{};
    p->lives = 5;
    p->level = 1;
    p->status = PL_NORMAL;
    p->speed = 3;
    s->data = p;
    player = s;
    return s;
}

// The sprites of a type, in list order.
inline std::vector<SPRITE *> sprites_of_type(int32_t type)
{
    std::vector<SPRITE *> found;
    for (SPRITE *s = sprites; s != nullptr; s = s->next)
        if (s->type == type)
            found.push_back(s);
    return found;
}

// Sprites of a type in creation order (the list holds the newest first among equal priorities).
inline std::vector<SPRITE *> created(int32_t type)
{
    auto found = sprites_of_type(type);
    return {found.rbegin(), found.rend()};
}

inline std::vector<SPRITE *> kugels()
{
    return sprites_of_type(SP_EN_SHOT_KUGEL);
}

template <typename T>
T *rec_of(SPRITE *s)
{
    return static_cast<T *>(s->data);
}

// The first n rand() values after srand(seed); the generator is left seeded again, so the code under
// test draws the same values.
inline std::vector<int> draws(unsigned seed, int n)
{
    std::srand(seed);
    std::vector<int> r;
    for (int i = 0; i < n; i++)
        r.push_back(std::rand());
    std::srand(seed);
    return r;
}

// The first seed whose rand() sequence satisfies the test; the generator is left seeded with it.
inline unsigned seed_where(const std::function<bool()> &wanted)
{
    for (unsigned seed = 1; seed < 5000000; seed++) {
        std::srand(seed);
        if (wanted()) {
            std::srand(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

// One frame of the stage: the sprite pass, then the controllers.
inline void stage_frame()
{
    sprite_work(0xff00);
    controller_work();
}

// The display, the fixture pictures, an empty world at frame_factor 1 and a ship at the bottom middle.
class WorldTest : public DisplayTest {
protected:
    void SetUp() override
    {
        // The waves made so far (where GREETERs come from, what they drop) go back with the rest.
        at_test_end(game_reset);
        fixture_install();
        sprite_remove_all(0xff00);
        controller_remove_all();
        frame_factor = 1.0f;
        fixture_ship(160.0f, 212.0f);
    }
    void TearDown() override
    {
        sprite_remove_all(0xff00);
        controller_remove_all();
        player = nullptr;
    }
};
