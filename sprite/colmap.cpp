// Collision maps: one-bit-per-pixel frame masks shared per image and frame count, and the
// pixel-exact collision tests.
#include "sprite/colmap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/image_cache.h"
#include "core/state.h"
#include "core/support.h"
#include "render/blit.h"
#include "render/pixels.h"
#include "sprite/sprite.h"

COLMAP_CACHE *colmaps = nullptr;
uint32_t colmap_builds = 0;
COLLIDE_ORIGIN collide_origin = {0, 0};

namespace {

// fw * (h + 2) / 8 bytes were always enough for frames of 4 pixels or more; narrower frames
// need at least the bytes that their fw * h bits fill.
int bitmap_bytes(int fw, int h)
{
    return std::max(fw * (h + 2) / 8, (fw * h + 7) / 8);
}

uint8_t *build_bitmap(SDL_Surface *img, int frame, int fw)
{
    const int h = img->h;
    const int bytes = bitmap_bytes(fw, h);
    auto *map = static_cast<uint8_t *>(safe_malloc(bytes));
    std::memset(map, 0, bytes);
    const uint32_t key = img->format->colorkey;
    const SDL_Rect &clip = img->clip_rect;
    const bool unclipped = clip.x <= frame * fw && clip.y <= 0 && clip.x + clip.w >= frame * fw + fw && clip.y + clip.h >= h;
    // The game's pictures are 16-bit: their rows are read straight, the same pixels get_pixel gives, and the
    // bits gathered eight at a time into each byte (the rows' bits follow on without a gap).
    if (img->format->BytesPerPixel == 2 && unclipped) {
        uint8_t *out = map;
        uint32_t byte = 0;
        int bits = 0;
        for (int y = 0; y < h; y++) {
            const auto *row = reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(img->pixels) + y * img->pitch);
            for (const uint16_t *p = row + frame * fw, *end = p + fw; p != end; p++) {
                byte |= static_cast<uint32_t>(*p != key) << bits;
                if (++bits == 8) {
                    *out++ = static_cast<uint8_t>(byte);
                    byte = 0;
                    bits = 0;
                }
            }
        }
        if (bits != 0)
            *out = static_cast<uint8_t>(byte);
        return map;
    }
    int bit = 0;
    for (int y = 0; y < h; y++)
        for (int x = frame * fw; x < frame * fw + fw; x++, bit++)
            if (get_pixel(img, x, y) != key)
                map[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    return map;
}

// Every sprite made looks its masks up: an index by picture and frame count instead of a walk of the list.
struct MASKS_KEY {
    const SDL_Surface *img;
    int32_t frames;
    bool operator==(const MASKS_KEY &) const = default;
};

struct MASKS_HASH {
    size_t operator()(const MASKS_KEY &k) const
    {
        return std::hash<const void *>{}(k.img) ^ (static_cast<size_t>(k.frames) * 0x9e3779b97f4a7c15ull);
    }
};

std::unordered_map<MASKS_KEY, COLMAP_CACHE *, MASKS_HASH> masks_of;

void colmap_free(COLMAP_CACHE *c)
{
    for (int i = 0; i < c->frames; i++)
        std::free(c->maps[i]);
    std::free(c->maps);
    std::free(c);
}

struct SPRITE_PICTURE {
    const char *file;
    int frames;
};

// Every picture the game makes sprites of, with the number of frames its sprites cut it into.
constexpr std::array<SPRITE_PICTURE, 72> sprite_pictures = {{
    // the ship, its shots and extra weapons
    {"ship-med.png", 11}, {"plasma.png", 1}, {"fireball1.png", 11}, {"fireball.png", 1},
    {"killray-b.png", 12}, {"killray-r.png", 12}, {"cshoot.png", 18}, {"homing.png", 20},
    {"target.png", 1}, {"tshoot.png", 6},
    // enemies, ground objects and enemy shots
    {"rwingx.png", 37}, {"ming.png", 36}, {"iris.png", 11}, {"badguy.png", 9}, {"crusher.png", 15},
    {"12side.png", 19}, {"eyefo.png", 15}, {"rotating_rocket.png", 20}, {"cube.png", 16},
    {"protectball.png", 11}, {"plasmaball.png", 11}, {"bgpanel.png", 3}, {"bgpanel2.png", 1},
    {"grounder.png", 9}, {"kugel.png", 1}, {"bshoot.png", 18},
    // bosses
    {"boss01-lo.png", 2}, {"boss01-mo.png", 2}, {"boss01-ro.png", 2}, {"boss01-lu.png", 2},
    {"boss01-mu.png", 2}, {"boss01-ru.png", 2}, {"boss02_v2.png", 9}, {"boss02_v2x.png", 9},
    {"boss02_w.png", 36}, {"boss03-lo.png", 2}, {"boss03-mo.png", 2}, {"boss03-ro.png", 2},
    {"boss03-lu.png", 2}, {"boss03-mu.png", 2}, {"boss03-ru.png", 2},
    // bonus items, their captions and explosions
    {"bonus_p.png", 16}, {"bonus_s.png", 16}, {"coin.png", 20}, {"bonus_f.png", 16}, {"bonus_x.png", 16},
    {"bonus_h.png", 9}, {"weapon.png", 1}, {"speed.png", 1}, {"plus1000.png", 1}, {"firebomb.png", 1},
    {"energy.png", 1}, {"extra.png", 1}, {"ex.png", 29}, {"tr_blue.png", 6}, {"tr_red.png", 6},
    {"tr_green.png", 6},
    // the clouds of the five stages
    {"wolke01_1.png", 1}, {"wolke02_1.png", 1}, {"wolke03_1.png", 1}, {"wolke01_2.png", 1},
    {"wolke02_2.png", 1}, {"wolke03_2.png", 1}, {"wolke01_3.png", 1}, {"wolke02_3.png", 1},
    {"wolke03_3.png", 1}, {"wolke01_4.png", 1}, {"wolke02_4.png", 1}, {"wolke03_4.png", 1},
    {"wolke01_5.png", 1}, {"wolke02_5.png", 1}, {"wolke03_5.png", 1},
}};

// Pictures drawn as they are (a background, the name entry's plate) that the preload leaves out.
constexpr std::array<const char *, 2> other_pictures = {"back5.jpg", "plate.png"};

// The top-left corner of a box overlap.
struct CORNER {
    float left;
    float top;
    COLLIDE_ORIGIN origin() const
    {
        return {static_cast<int16_t>(static_cast<int>(left)), static_cast<int16_t>(static_cast<int>(top))};
    }
};

// Whether c is a sprite of the mask, other than s, that can collide and whose box overlaps s's.
// Inlined: the walk of the list calls it for every sprite.
[[gnu::always_inline]] inline bool candidate(const SPRITE *c, const SPRITE *s, int mask, CORNER &at)
{
    constexpr uint8_t solid = SF_COLLIDE | SF_VISIBLE;
    if (c == s || (c->flags & solid) != solid || c->type == SP_DELETE || !(c->type & mask))
        return false;
    if (c->x < s->x) {
        if (s->x >= c->x + static_cast<float>(c->w))
            return false;
        at.left = s->x;
    } else {
        if (c->x >= s->x + static_cast<float>(s->w))
            return false;
        at.left = c->x;
    }
    if (c->y < s->y) {
        if (s->y >= c->y + static_cast<float>(c->h))
            return false;
        at.top = s->y;
    } else {
        if (c->y >= s->y + static_cast<float>(s->h))
            return false;
        at.top = c->y;
    }
    return true;
}

bool bit_set(const uint8_t *map, int k)
{
    return (map[k / 8] >> (k % 8)) & 1;
}

}  // namespace

COLMAP_CACHE *sprite_get_colmap(SDL_Surface *img, int frames)
{
    if (const auto it = masks_of.find(MASKS_KEY{img, frames}); it != masks_of.end()) {
        it->second->refcount++;
        return it->second;
    }
    auto *c = static_cast<COLMAP_CACHE *>(safe_malloc(sizeof(COLMAP_CACHE)));
    c->img = img;
    c->frames = frames;
    c->refcount = 1;
    c->maps = static_cast<uint8_t **>(safe_malloc(static_cast<int>(sizeof(uint8_t *)) * frames));
    const int fw = img->w / frames;
    for (int i = 0; i < frames; i++)
        c->maps[i] = build_bitmap(img, i, fw);
    // The masks go with their picture when the image cache frees it.
    bmp_set_free_listener(colmap_forget_picture);
    c->next = colmaps;
    colmaps = c;
    colmap_builds++;
    masks_of[MASKS_KEY{img, frames}] = c;
    return c;
}

void sprite_remove_colmap(COLMAP_CACHE *c)
{
    if (c->refcount > 0) {
        c->refcount--;
        return;
    }
    CHECKPOINT();
    logmsg(LOG_WARN, "COLMAP_CACHE refcount already zero");
}

void colmap_forget_unused(COLMAP_CACHE *c)
{
    if (c->refcount > 0)
        return;
    for (COLMAP_CACHE **link = &colmaps; *link; link = &(*link)->next) {
        if (*link == c) {
            *link = c->next;
            masks_of.erase(MASKS_KEY{c->img, c->frames});
            colmap_free(c);
            return;
        }
    }
}

void colmap_forget_picture(const SDL_Surface *img)
{
    COLMAP_CACHE **link = &colmaps;
    while (COLMAP_CACHE *c = *link) {
        if (c->img != img) {
            link = &c->next;
            continue;
        }
        masks_of.erase(MASKS_KEY{c->img, c->frames});
        // Masks a sprite still holds stay with it; only the lookup forgets them.
        if (c->refcount > 0) {
            link = &c->next;
            continue;
        }
        *link = c->next;
        colmap_free(c);
    }
}

void sprite_pictures_preload()
{
    // A picture that the preload list leaves out is read on first use, and a missing one ends the game
    // only then: here it is left for then.
    for (const SPRITE_PICTURE &p : sprite_pictures) {
        SDL_Surface *img = loadbmp_if_readable(p.file);
        if (!img)
            continue;
        // As sprite_add_file leaves it: the key decides the masks.
        render_set_colorkey(img, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        sprite_remove_colmap(sprite_get_colmap(img, p.frames));
        unloadbmp_by_surface(img);
    }
    for (const char *file : other_pictures)
        if (SDL_Surface *img = loadbmp_if_readable(file))
            unloadbmp_by_surface(img);
}

SPRITE *sprite_collide(SPRITE *s, int mask)
{
    for (SPRITE *c = sprites; c; c = c->next) {
        CORNER at;
        if (!candidate(c, s, mask, at))
            continue;
        collide_origin = at.origin();
        if (sprite_collide_pixels(c, s) == 1)
            return c;
    }
    return nullptr;
}

int sprite_collide_pixels(SPRITE *a, SPRITE *b)
{
    const int ax = static_cast<int>(a->x);
    const int ay = static_cast<int>(a->y);
    const int bx = static_cast<int>(b->x);
    const int by = static_cast<int>(b->y);
    const uint8_t *amap = a->cmap->maps[a->frame];
    const uint8_t *bmap = b->cmap->maps[b->frame];

    const int ox = collide_origin.x;
    const int oy = collide_origin.y;
    if ((ox != ax && ox != bx) || (oy != ay && oy != by))
        return 0;

    const int width = std::min(ax + a->w, bx + b->w) - ox;
    const int last_row = std::min(ay + a->h, by + b->h) - 1;
    for (int y = oy; y <= last_row; y++) {
        int ka = (y - ay) * a->w + (ox - ax);
        int kb = (y - by) * b->w + (ox - bx);
        for (int i = 0; i < width; i++, ka++, kb++)
            if (bit_set(amap, ka) && bit_set(bmap, kb))
                return 1;
    }
    return 0;
}
