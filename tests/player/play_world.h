// A test world for the ship, its weapons, the status line and the stage: fixture pictures of known
// sizes in the image cache (glyphs of distinct colours, tiles with marked edges), the fonts, an empty
// sprite and controller list and a real ship from player_add.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/font.h"
#include "core/image_cache.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "player/weapon.h"
#include "render/pixels.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

enum class Look {
    SOLID,   // every pixel one colour: the whole box collides
    GLYPHS,  // each frame its own colour, so texts of different letters differ
    TILE,    // top row red, left column green, the rest grey
};

struct PLAY_IMAGE {
    const char *file;
    int frames;
    int w;  // frame width
    int h;
    Look look;
};

inline constexpr PLAY_IMAGE play_images[] = {
    {"ship-med.png", 11, 24, 28, Look::SOLID},  {"plasma.png", 1, 4, 10, Look::SOLID},
    {"fireball1.png", 11, 8, 12, Look::SOLID},  {"killray-b.png", 12, 10, 40, Look::SOLID},
    {"killray-r.png", 12, 10, 40, Look::SOLID}, {"fireball.png", 1, 8, 8, Look::SOLID},
    {"cshoot.png", 18, 12, 12, Look::SOLID},    {"kugel.png", 1, 6, 6, Look::SOLID},
    {"crusher.png", 15, 24, 24, Look::SOLID},   {"ex.png", 29, 48, 48, Look::SOLID},
    {"tr_blue.png", 6, 24, 24, Look::SOLID},    {"tr_red.png", 6, 24, 24, Look::SOLID},
    {"tr_green.png", 6, 24, 24, Look::SOLID},   {"back1.jpg", 1, 320, 240, Look::TILE},
    {"back2.jpg", 1, 100, 100, Look::TILE},     {"wolke03_1.png", 1, 48, 32, Look::SOLID},
    {"wolke02_1.png", 1, 96, 64, Look::SOLID},  {"wolke01_1.png", 1, 160, 96, Look::SOLID},
    {"wolke03_2.png", 1, 64, 32, Look::SOLID},  {"wolke02_2.png", 1, 96, 64, Look::SOLID},
    {"wolke01_2.png", 1, 160, 96, Look::SOLID}, {"bonus_p.png", 16, 16, 16, Look::SOLID},
    {"weapon.png", 1, 48, 12, Look::SOLID},     {"bgpanel.png", 3, 64, 64, Look::SOLID},
    {"bgpanel2.png", 1, 128, 96, Look::SOLID},  {"bonus_s.png", 16, 16, 16, Look::SOLID},
    {"coin.png", 20, 16, 16, Look::SOLID},      {"bonus_f.png", 16, 16, 16, Look::SOLID},
    {"bonus_x.png", 16, 16, 16, Look::SOLID},   {"bonus_h.png", 9, 16, 16, Look::SOLID},
    {"bshoot.png", 18, 8, 8, Look::SOLID},      {"iris.png", 11, 32, 32, Look::SOLID},
    {"12side.png", 19, 20, 20, Look::SOLID},    {"badguy.png", 9, 20, 20, Look::SOLID},
    {"grounder.png", 9, 24, 24, Look::SOLID},   {"font01.png", 55, 17, 15, Look::GLYPHS},
    {"font02.png", 45, 16, 16, Look::GLYPHS},   {"font04.png", 103, 18, 33, Look::GLYPHS},
    {"font05.png", 55, 17, 15, Look::GLYPHS},   {"font06.png", 51, 16, 14, Look::GLYPHS},
    {"font07.bmp", 63, 8, 8, Look::GLYPHS},
};

inline SDL_Surface *play_surface(const char *file)
{
    char path[sizeof(BMP_CACHE::name)];
    std::snprintf(path, sizeof path, "%s/%s", data_dir, file);
    for (BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next) {
        if (std::strcmp(e->name, path) == 0) {
            return e->surface;
        }
    }
    return nullptr;
}

inline void play_paint(SDL_Surface *s, const PLAY_IMAGE &f)
{
    switch (f.look) {
    case Look::SOLID:
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 180, 160));
        break;
    case Look::GLYPHS:
        for (int i = 0; i < f.frames; i++) {
            SDL_Rect r = {static_cast<Sint16>(i * f.w), 0, static_cast<Uint16>(f.w), static_cast<Uint16>(f.h)};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, 40 + (i * 37) % 200, 40 + (i * 53) % 200, 40 + i));
        }
        break;
    case Look::TILE: {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 128, 128, 128));
        SDL_Rect top = {0, 0, static_cast<Uint16>(f.w), 1};
        SDL_FillRect(s, &top, SDL_MapRGB(s->format, 255, 0, 0));
        SDL_Rect left = {0, 1, 1, static_cast<Uint16>(f.h - 1)};
        SDL_FillRect(s, &left, SDL_MapRGB(s->format, 0, 255, 0));
        break;
    }
    }
}

// A w x h surface in the display's format.
inline SDL_Surface *play_blank(int w, int h)
{
    const SDL_PixelFormat *fmt = screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, fmt->BitsPerPixel, fmt->Rmask, fmt->Gmask, fmt->Bmask, fmt->Amask);
}

// Puts a picture into the image cache under its data-directory name, so loadbmp finds it first,
// until the test ends.
inline void play_cache_put(const char *file, SDL_Surface *s)
{
    cache_put(file, s);
}

inline void play_picture(const PLAY_IMAGE &f)
{
    SDL_Surface *s = play_blank(f.w * f.frames, f.h);
    play_paint(s, f);
    play_cache_put(f.file, s);
}

// The fixture pictures in the image cache for the test, and the fonts.
inline void play_install()
{
    for (const PLAY_IMAGE &f : play_images) {
        play_picture(f);
    }
    font_init();
}

// The colour of a screen pixel as the fixture painted it.
inline uint32_t screen_pixel(int x, int y)
{
    return get_pixel(screen, x, y);
}

inline uint32_t rgb(int r, int g, int b)
{
    return SDL_MapRGB(screen->format, r, g, b);
}

// The sprites of a type group (mask) in creation order.
inline std::vector<SPRITE *> created(int mask)
{
    std::vector<SPRITE *> found;
    for (SPRITE *s = sprites; s != nullptr; s = s->next) {
        if (s->type != SP_DELETE && (s->type & mask) != 0) {
            found.push_back(s);
        }
    }
    std::sort(found.begin(), found.end(), [](SPRITE *a, SPRITE *b) { return a->id < b->id; });
    return found;
}

inline std::vector<SPRITE *> created_type(int32_t type)
{
    std::vector<SPRITE *> found;
    for (SPRITE *s : created(0xff00)) {
        if (s->type == type) {
            found.push_back(s);
        }
    }
    return found;
}

// A solid enemy of the crusher picture with its ENEMY header.
inline SPRITE *enemy_block(float x, float y, int32_t score, int32_t health, int32_t type = SP_EN_CRUSHER)
{
    SPRITE *s = sprite_add_file("crusher.png", 15, 4);
    s->type = type;
    s->flags = SF_COLLIDE | SF_VISIBLE;
    s->x = x;
    s->y = y;
    auto *e = static_cast<ENEMY *>(safe_malloc(sizeof(ENEMY)));
    e->score = score;
    e->health = health;
    s->data = e;
    return s;
}

// A player shot of the given damage flying up (270 degrees) at `speed` once it gets a mover; it is one frame
// of `file` and does not collide.
inline SPRITE *player_shot(const char *file, float x, float y, int32_t damage, float speed)
{
    SPRITE *s = sprite_add_file(file, 1, 8);
    s->type = SP_PL_PLASMA;
    s->flags = SF_VISIBLE;
    s->x = x;
    s->y = y;
    auto *rec = static_cast<PL_SHOT *>(safe_malloc(sizeof(PL_SHOT)));
    *rec = PL_SHOT{damage, 270, speed, 0.0f};
    s->data = rec;
    return s;
}

// A kugel shot standing still.
inline SPRITE *enemy_shot_block(float x, float y)
{
    SPRITE *s = sprite_add_file("kugel.png", 1, 4);
    s->type = SP_EN_SHOT_KUGEL;
    s->flags = SF_COLLIDE | SF_VISIBLE;
    s->x = x;
    s->y = y;
    return s;
}

// A data directory of the test's own for level scripts, under the test's temporary folder: `data_dir`
// points at it from open() until close(), which removes it.
struct LEVEL_DIR {
    std::filesystem::path path;
    std::string name;  // what data_dir points at
    const char *saved = nullptr;

    void open(const std::string &prefix)
    {
        path = std::filesystem::path(::testing::TempDir()) / (prefix + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        name = path.string();
        saved = data_dir;
        data_dir = name.c_str();
    }
    void close()
    {
        data_dir = saved;
        std::filesystem::remove_all(path);
    }
    void write_level(int level, const std::string &text) const
    {
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", level);
        std::ofstream(path / file, std::ios::binary) << text;
    }
};

// The display, the fixture pictures, an empty world at frame_factor 1 and difficulty 0, no keys held,
// and a ship from player_add.
class PlayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        at_test_end(game_reset);
        play_install();
        sprite_remove_all(0xff00);
        controller_remove_all();
        keymap_init();
        keys_clear();
        frame_factor = 1.0f;
        difficulty = 0;
        player_add();
        p = player_data();
    }
    void TearDown() override
    {
        sprite_remove_all(0xff00);
        controller_remove_all();
        player = nullptr;
    }

    static void hold(int key, bool held = true) { keys[keymap[key]] = held ? 1 : 0; }
    static void pass(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            sprite_work(0xff00);
        }
    }
    // A frame of play as the stage runs it: the sprite pass, then the controllers.
    static void play_frame(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            sprite_work(0xff00);
            controller_work();
        }
    }
    // The ship in play, where nothing else is.
    void place_ship(float x, float y, int32_t status = PL_NORMAL)
    {
        player->x = x;
        player->y = y;
        p->status = status;
        p->invul_time = 0.0f;
        player->alpha = 255;
    }

    PLAYER *p = nullptr;
};
