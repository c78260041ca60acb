// Test world for the sprite engine: small pictures made in the test, pictures placed in the
// image cache under data-file names, and an empty sprite and controller list.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/pacing.h"
#include "core/state.h"
#include "sprite/colmap.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

inline constexpr uint16_t WHITE = 0xffff;
inline constexpr uint16_t RED = 0xf800;
inline constexpr uint16_t GREEN = 0x07e0;
inline constexpr uint16_t BLUE = 0x001f;

// Collision maps are keyed by surface pointer and live for the program, so pictures that sprites
// were made from stay allocated too: a freed one's address could come back as a new picture.
inline SDL_Surface *keep_picture(SDL_Surface *s)
{
    static std::vector<SurfacePtr> kept;
    kept.emplace_back(s);
    return s;
}

inline void set_pixel16(SDL_Surface *s, int x, int y, uint16_t value)
{
    static_cast<uint16_t *>(s->pixels)[y * s->pitch / 2 + x] = value;
}

inline uint16_t pixel16(SDL_Surface *s, int x, int y)
{
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    const uint16_t p = static_cast<const uint16_t *>(s->pixels)[y * s->pitch / 2 + x];
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return p;
}

// An RGB565 picture filled with one colour, colour key 0 as the game's pictures have.
inline SDL_Surface *paint_picture(int w, int h, uint16_t colour)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            set_pixel16(s, x, y, colour);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    return s;
}

inline SDL_Surface *make_picture(int w, int h, uint16_t colour)
{
    return keep_picture(paint_picture(w, h, colour));
}

// Puts a picture into the image cache under a data-file name (count 0, as after the preload),
// so loadbmp hands it out without reading the generated file; the test's own picture of that name
// once it has one.
inline SDL_Surface *cache_picture(const char *file, int w, int h, uint16_t colour)
{
    if (SDL_Surface *own = test_picture(file))
        return own;
    SDL_Surface *s = paint_picture(w, h, colour);
    cache_put(file, s, 0);
    return s;
}

inline void fill_screen(uint16_t colour)
{
    SDL_FillRect(screen, nullptr, colour);
}

inline std::vector<SPRITE *> sprite_list()
{
    std::vector<SPRITE *> list;
    for (SPRITE *s = sprites; s; s = s->next)
        list.push_back(s);
    return list;
}

class SpriteWorld : public DisplayTest {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        while (sprites)
            sprite_remove(sprites);
        controller_remove_all();
        frame_factor = 1.0f;
    }
};
