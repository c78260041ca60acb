// Sprite engine: the priority-sorted sprite list, its per-frame pass, drawing and removal.
#pragma once

#include <SDL.h>
#include <cstdint>

struct COLMAP_CACHE;

enum : uint8_t {
    SF_COLLIDE = 0x01,     // found by sprite_collide; needs SF_VISIBLE as well
    SF_VISIBLE = 0x02,     // drawn, and can collide
    SF_OWNSURFACE = 0x04,  // img was made for this sprite, not taken from the image cache
    SF_TEXT = 0x08,        // a rendered text; with SF_OWNSURFACE its surface goes with the sprite
    SF_DITHER = 0x10,  // drawn as a checkerboard instead of with alpha
    SF_TARGETED = 0x20,
};

// Type codes: a group bit with a member number in the low bits. A type mask selects the
// sprites whose type shares a bit with it; 0xff00 selects every sprite.
enum : int32_t {
    SP_DELETE = -1,

    SP_PLAYER = 0x100,

    SP_PL_SHOT = 0x200,
    SP_PL_PLASMA = 0x200,
    SP_PL_FIRERAY = 0x201,
    SP_PL_KILLRAY = 0x202,
    SP_PL_FIREBOMB = 0x203,
    SP_PL_HOMING = 0x204,
    SP_PL_SHIELD = 0x205,
    SP_PL_HLASER = 0x206,

    SP_ENEMY = 0x400,
    SP_EN_EYEFO = 0x400,
    SP_EN_XEV = 0x401,
    SP_EN_CRUSHER = 0x402,
    SP_EN_CUBE = 0x403,
    SP_EN_DRAGER = 0x404,
    SP_EN_ROCKET = 0x405,
    SP_EN_MINE = 0x406,
    SP_EN_RWINGX = 0x407,
    SP_EN_CIR = 0x408,
    SP_EN_ZATAK = 0x409,
    SP_EN_BADGUY = 0x40a,
    SP_EN_GROUNDER = 0x40b,
    SP_EN_BGPANEL = 0x40c,
    SP_EN_PROBALL = 0x40d,
    SP_EN_PLASMABALL = 0x40e,
    SP_EN_MING = 0x40f,
    SP_EN_GREETER = 0x410,
    SP_EN_CURVER = 0x411,
    SP_EN_BOSS01 = 0x412,
    SP_EN_BOSS02 = 0x413,
    SP_EN_BOSS03 = 0x414,

    SP_EN_SHOT = 0x800,
    SP_EN_SHOT_KUGEL = 0x800,
    SP_EN_SHOT_BSHOOT = 0x801,
    SP_EN_SHOT_CHAIN = 0x802,

    SP_BONUS = 0x1000,
    SP_BONUS_WEAPON = 0x1000,
    SP_BONUS_SPEED = 0x1001,
    SP_BONUS_COIN = 0x1002,
    SP_BONUS_FIREBOMB = 0x1003,
    SP_BONUS_EXTRA = 0x1004,
    SP_BONUS_ENERGY = 0x1005,

    SP_MENUTEXT = 0x2000,
    SP_ETC = 0x4000,
};

struct SPRITE {
    int32_t id;
    SDL_Surface *img;  // frames side by side, each w pixels wide
    COLMAP_CACHE *cmap;
    int32_t type;
    uint8_t priority;  // higher is drawn later, on top
    uint8_t frames;
    int8_t anim_speed;  // frame units per picture step; negative runs backwards
    uint8_t alpha;
    uint8_t flags;
    int32_t frame;
    float anim_count;
    int32_t w;
    int32_t h;
    int32_t ticks;
    float x;
    float y;
    void *data;  // freed with the sprite
    void (*mover)(SPRITE *s);
    SPRITE *next;
};

extern int32_t next_sprite_id;
// Ids count from 0 again, as a program starts (for tests, with the list empty).
void sprite_reset();
// Sorted by ascending priority; among equals the newest comes first.
extern SPRITE *sprites;

// Sets colour key 0 (RLE) on the cached image, where it is not set so already.
SPRITE *sprite_add_file(const char *file, int frames, int priority);
// On a surface the caller made; its colour key is left as it is.
SPRITE *sprite_add(SDL_Surface *surface, int frames, int priority, int own);

// Movers may create sprites and remove any sprite, themselves included, during the pass.
void sprite_work(int mask);
void sprite_display(int mask);

void sprite_remove(SPRITE *s);
void sprite_remove_all_type(int type);
void sprite_remove_all(int mask);

[[nodiscard]] SPRITE *sprite_get_by_id(int id);
[[nodiscard]] int sprite_count(int mask);
// A new surface with the current frame; the caller owns it.
[[nodiscard]] SDL_Surface *sprite_getcurrimg(SPRITE *s);
