// Test world for explosions and bonus items: their pictures and the fonts made in the test and
// placed in the image cache under the data-file names, over the sprite engine's test world.
#pragma once

#include "core/font.h"
#include "effects/bonus.h"
#include "effects/particle.h"
#include "tests/sprite/sprite_world.h"

struct PICTURE {
    const char *file;
    int frames;
    int w;  // frame width
    int h;
};

inline constexpr PICTURE effect_pictures[] = {
    {"ex.png", 29, 48, 48},      {"tr_blue.png", 6, 24, 24},  {"tr_red.png", 6, 24, 24},   {"tr_green.png", 6, 24, 24},
    {"bonus_p.png", 16, 16, 16}, {"bonus_s.png", 16, 16, 16}, {"coin.png", 20, 16, 16},    {"bonus_f.png", 16, 16, 16},
    {"bonus_x.png", 16, 16, 16}, {"bonus_h.png", 9, 16, 16},  {"weapon.png", 1, 48, 12},   {"extra.png", 1, 47, 11},
    {"font01.png", 55, 17, 15},  {"font02.png", 45, 16, 16},  {"font04.png", 103, 18, 33}, {"font05.png", 55, 17, 15},
    {"font06.png", 51, 16, 14},  {"font07.bmp", 63, 8, 8},
};

inline SDL_Surface *effect_picture(const char *file)
{
    for (const PICTURE &p : effect_pictures)
        if (std::strcmp(p.file, file) == 0)
            return cache_picture(p.file, p.frames * p.w, p.h, WHITE);
    return nullptr;
}

class EffectsWorld : public SpriteWorld {
protected:
    void SetUp() override
    {
        SpriteWorld::SetUp();
        for (const PICTURE &p : effect_pictures)
            effect_picture(p.file);
        font_init();
    }
};

// Sprite passes until the sprite with this id is gone; the number of passes it took.
inline int passes_until_gone(int id, int limit = 1000)
{
    int n = 0;
    while (sprite_get_by_id(id) && n < limit) {
        sprite_work(0xff00);
        n++;
    }
    return n;
}
