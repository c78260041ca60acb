// Support services: logging, safe allocation, the image cache and pixel-level surface operations.
#include "core/support.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/blit.h"
#include "core/data_dir.h"
#include "core/state.h"
#include "sprite/colmap.h"

BMP_CACHE *bmp_cache = nullptr;
uint32_t bmp_files_read = 0;

namespace {

// Warmed at start-up so that no stage or screen reads a file in the middle of play.
constexpr std::array<const char *, 78> preload_files = {
    "12side.png",     "quandrel.png",  "badguy.png",          "bgpanel.png",   "bgpanel2.png",  "bonus_f.png",
    "bonus_p.png",    "bonus_s.png",   "bonus_h.png",         "bonus_x.png",   "boss01-lo.png", "boss01-lu.png",
    "boss01-mo.png",  "boss01-mu.png", "boss01-ro.png",       "boss01-ru.png", "boss02_v2.png", "boss02_v2x.png",
    "boss03-lo.png",  "boss03-lu.png", "boss03-mo.png",       "boss03-mu.png", "boss03-ro.png", "boss03-ru.png",
    "bshoot.png",     "coin.png",      "crusher.png",         "cshoot.png",    "cube.png",      "ex.png",
    "eyefo.png",      "fireball.png",  "fireball1.png",       "firebomb.png",  "font01.png",    "font02.png",
    "font04.png",     "font05.png",    "font07.bmp",          "grounder.png",  "iris.png",      "homing.png",
    "qorv.png",       "killray-b.png", "killray-r.png",       "kugel.png",     "moon.jpg",      "plasma.png",
    "plasmaball.png", "plus1000.png",  "rotating_rocket.png", "rwingx.png",    "ship-med.png",  "speed.png",
    "tr_blue.png",    "tr_red.png",    "tr_green.png",        "target.png",    "weapon.png",    "wolke01_1.png",
    "wolke02_1.png",  "wolke03_1.png", "wolke01_2.png",       "wolke02_2.png", "wolke03_2.png", "wolke01_3.png",
    "wolke02_3.png",  "wolke03_3.png", "wolke01_4.png",       "wolke02_4.png", "wolke03_4.png", "back1.jpg",
    "back2.jpg",      "back3.jpg",     "back4.jpg",           "ming.png",      "tshoot.png",    "protectball.png",
};

using CACHE_NAME = std::array<char, sizeof(BMP_CACHE::name)>;

// A path too long for an entry's name is cut the same way here and when stored, so lookups stay
// consistent; the cut name then fails to load like any missing file.
CACHE_NAME cache_path(const char *file)
{
    CACHE_NAME path{};
    std::snprintf(path.data(), path.size(), "%s/%s", data_dir, file);
    return path;
}

BMP_CACHE *find_by_name(const char *path)
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        if (std::strcmp(e->name, path) == 0)
            return e;
    return nullptr;
}

// Pictures are asked for by file name many times a frame (a firebomb makes 71 shots at once): each
// name's entry is found again through this index instead of formatting its path and comparing that
// with every entry's. An indexed entry is used only while its name is still the data directory's file
// of that name; bmp_collect, the one place that frees entries, empties the index.
std::unordered_map<std::string, BMP_CACHE *> entry_of_file;
// The name looked up, in a string kept from one look-up to the next so that none allocates (the C++
// library of the handhelds' compilers cannot look a std::string key up by a string_view).
std::string lookup_key;

bool names_file(const BMP_CACHE *e, const char *file)
{
    const size_t dir = std::strlen(data_dir);
    return std::strncmp(e->name, data_dir, dir) == 0 && e->name[dir] == '/' && std::strcmp(e->name + dir + 1, file) == 0;
}

BMP_CACHE *find_by_file(const char *file)
{
    lookup_key.assign(file);
    const auto it = entry_of_file.find(lookup_key);
    if (it != entry_of_file.end() && names_file(it->second, file))
        return it->second;
    const CACHE_NAME path = cache_path(file);
    BMP_CACHE *e = find_by_name(path.data());
    if (e)
        entry_of_file[file] = e;
    return e;
}

// Whether the library shows a requested RLE encoding among a surface's flags (classic SDL does, the
// compatibility library does not); where it does not, only the rest of the state can be compared.
uint32_t shown_rle_flag()
{
    static const uint32_t shown = [] {
        SDL_Surface *probe = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xf800, 0x07e0, 0x001f, 0);
        if (!probe)
            return 0u;
        SDL_SetColorKey(probe, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        const uint32_t flag = probe->flags & SDL_RLEACCELOK;
        SDL_FreeSurface(probe);
        return flag;
    }();
    return shown;
}

// The flags a call asking for `mode` would leave among the surface's flags, as classic SDL sums them up.
uint32_t requested(uint32_t flag, uint32_t mode)
{
    if (!(flag & mode))
        return 0;
    return (flag & (SDL_RLEACCEL | SDL_RLEACCELOK)) ? mode | shown_rle_flag() : mode;
}

}  // namespace

void logmsg(int level, const char *format, ...)
{
    // Longer messages are cut to what fits.
    std::array<char, 128> text{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);

    switch (level) {
    case LOG_DEBUG:
        if (debug_mode)
            std::printf("DEBUG: %s\n", text.data());
        break;
    case LOG_INFO:
        std::printf("INFO: %s\n", text.data());
        break;
    case LOG_FATAL:
        std::printf("FATAL: %s\n", text.data());
        std::exit(1);
    default:
        break;
    }
}

void *safe_malloc(int size)
{
    void *p = std::malloc(size);
    if (p)
        return p;
    logmsg(LOG_WARN, "can't alloc %d bytes, trying garbage collection", size);
    bmp_collect();
    p = std::malloc(size);
    if (!p)
        logmsg(LOG_FATAL, "I'm sorry, but you're out of memory!");
    return p;
}

SDL_Surface *loadbmp(const char *file)
{
    if (BMP_CACHE *e = find_by_file(file)) {
        e->refcount++;
        return e->surface;
    }
    const CACHE_NAME path = cache_path(file);

    SDL_Surface *loaded = IMG_Load(path.data());
    if (!loaded) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant load image %s: %s", path.data(), SDL_GetError());
    }
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    if (!converted) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant convert image %s to display format: %s", path.data(), SDL_GetError());
    }
    SDL_FreeSurface(loaded);
    bmp_files_read++;
    keyed_keep(converted);

    auto *e = static_cast<BMP_CACHE *>(safe_malloc(sizeof(BMP_CACHE)));
    std::memcpy(e->name, path.data(), path.size());
    e->refcount = 1;
    e->surface = converted;
    e->next = bmp_cache;
    bmp_cache = e;
    entry_of_file[file] = e;
    return converted;
}

void unloadbmp_by_surface(SDL_Surface *surface)
{
    BMP_CACHE *e = bmp_cache;
    while (e && e->surface != surface)
        e = e->next;
    if (!e) {
        CHECKPOINT();
        logmsg(LOG_WARN, "unloadbmp_by_surface: object not found");
        return;
    }
    if (e->refcount > 0) {
        e->refcount--;
        return;
    }
    CHECKPOINT();
    logmsg(LOG_WARN, "unloadbmp_by_surface: refcount for object %s is already zero", e->name);
}

void unloadbmp_by_name(const char *file)
{
    BMP_CACHE *e = find_by_file(file);
    if (!e) {
        CHECKPOINT();
        logmsg(LOG_WARN, "unloadbmp_by_name: object not found");
        return;
    }
    if (e->refcount > 0) {
        e->refcount--;
        return;
    }
    CHECKPOINT();
    logmsg(LOG_WARN, "unloadbmp_by_name: refcount for object %s is already zero", e->name);
}

void bmp_collect()
{
    entry_of_file.clear();
    BMP_CACHE **link = &bmp_cache;
    while (BMP_CACHE *e = *link) {
        if (e->refcount == 0) {
            *link = e->next;
            // Nothing else refers to an unused entry's surface: freeing it is what gives memory back.
            colmap_forget_picture(e->surface);
            keyed_forget(e->surface);
            SDL_FreeSurface(e->surface);
            std::free(e);
        } else {
            link = &e->next;
        }
    }
}

void bmp_preload()
{
    for (const char *file : preload_files)
        unloadbmp_by_surface(loadbmp(file));
}

int surface_set_colorkey(SDL_Surface *s, uint32_t flag, uint32_t key)
{
    const uint32_t want = requested(flag, SDL_SRCCOLORKEY);
    if (want == (s->flags & (SDL_SRCCOLORKEY | shown_rle_flag())) && key == s->format->colorkey)
        return 0;
    return SDL_SetColorKey(s, flag, key);
}

namespace {

bool screen_format(const SDL_PixelFormat *f)
{
    const SDL_PixelFormat *d = screen->format;
    return f->BitsPerPixel == d->BitsPerPixel && f->Rmask == d->Rmask && f->Gmask == d->Gmask && f->Bmask == d->Bmask &&
           f->Amask == 0 && d->Amask == 0;
}

// Whether this library draws a picture of the screen's format, keyed (RLE) or not, blended at full
// alpha exactly as it draws it unblended: tried once on every 16-bit value over a mixed background.
// Classic SDL does for both (it takes a full alpha without per-pixel alpha for none); the SDL 2 based
// compatibility library does for both too, but blends pixel by pixel, far slower, while asked to.
bool opaque_blend_is_plain(bool keyed)
{
    static int known[2] = {-1, -1};
    int &k = known[keyed ? 1 : 0];
    if (k >= 0)
        return k == 1;
    k = 0;
    const SDL_PixelFormat *f = screen->format;
    if (f->BitsPerPixel != 16)
        return false;
    SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    SDL_Surface *blended = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    if (picture && blended && plain) {
        uint32_t mix = 0x9e3779b9u;
        for (int y = 0; y < 256; y++) {
            auto *p = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(picture->pixels) + y * picture->pitch);
            auto *b = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(blended->pixels) + y * blended->pitch);
            auto *q = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(plain->pixels) + y * plain->pitch);
            for (int x = 0; x < 256; x++) {
                p[x] = static_cast<uint16_t>(y * 256 + x);
                mix = mix * 1664525u + 1013904223u;
                b[x] = q[x] = static_cast<uint16_t>(mix >> 16);
            }
        }
        if (keyed)
            SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        SDL_BlitSurface(picture, nullptr, plain, nullptr);
        SDL_SetAlpha(picture, keyed ? SDL_SRCALPHA | SDL_RLEACCEL : SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
        SDL_BlitSurface(picture, nullptr, blended, nullptr);
        k = 1;
        for (int y = 0; y < 256 && k == 1; y++)
            if (std::memcmp(static_cast<uint8_t *>(blended->pixels) + y * blended->pitch,
                            static_cast<uint8_t *>(plain->pixels) + y * plain->pitch, 512) != 0)
                k = 0;
    }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(blended);
    SDL_FreeSurface(plain);
    return k == 1;
}

}  // namespace

void surface_calls_init()
{
    opaque_blend_is_plain(false);
    opaque_blend_is_plain(true);
}

int surface_set_alpha(SDL_Surface *s, uint32_t flag, uint8_t value)
{
    // A full alpha that this library draws exactly as none is asked for as none (keyed pictures as
    // tried, with their RLE encoding).
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    if ((flag & SDL_SRCALPHA) && value == SDL_ALPHA_OPAQUE && keyed == ((flag & SDL_RLEACCEL) != 0) && screen &&
        screen_format(s->format) && opaque_blend_is_plain(keyed))
        flag &= ~uint32_t(SDL_SRCALPHA);
    const uint32_t want = requested(flag, SDL_SRCALPHA);
    if (want == (s->flags & (SDL_SRCALPHA | shown_rle_flag())) && (!want || value == s->format->alpha))
        return 0;
    // Turning off an alpha that is off already would only make classic SDL drop the RLE encoding, which
    // its next blit builds again.
    if (!want && !(s->flags & SDL_SRCALPHA) && s->format->alpha == SDL_ALPHA_OPAQUE)
        return 0;
    return SDL_SetAlpha(s, flag, value);
}

uint32_t get_pixel(SDL_Surface *s, int x, int y)
{
    const SDL_Rect &clip = s->clip_rect;
    if (x < clip.x || x > clip.x + clip.w - 1 || y < clip.y || y > clip.y + clip.h - 1)
        return 0;
    const int bpp = s->format->BytesPerPixel;
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16 *>(p);
    case 3:
        return p[0] + p[1] * 256u + p[2] * 65536u;
    case 4:
        return *reinterpret_cast<const Uint32 *>(p);
    default:
        return 0;
    }
}

void put_pixel(SDL_Surface *s, int x, int y, uint32_t value)
{
    const SDL_Rect &clip = s->clip_rect;
    if (x < clip.x || x > clip.x + clip.w - 1 || y < clip.y || y > clip.y + clip.h - 1)
        return;
    const int bpp = s->format->BytesPerPixel;
    Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
    case 1:
        *p = static_cast<Uint8>(value);
        break;
    case 2:
        *reinterpret_cast<Uint16 *>(p) = static_cast<Uint16>(value);
        break;
    case 3:
        p[0] = static_cast<Uint8>(value);
        p[1] = static_cast<Uint8>(value >> 8);
        p[2] = static_cast<Uint8>(value >> 16);
        break;
    case 4:
        *reinterpret_cast<Uint32 *>(p) = value;
        break;
    default:
        break;
    }
}

namespace {

void lock_both(SDL_Surface *src, SDL_Surface *dst)
{
    if (SDL_MUSTLOCK(src))
        SDL_LockSurface(src);
    if (SDL_MUSTLOCK(dst))
        SDL_LockSurface(dst);
}

void unlock_both(SDL_Surface *src, SDL_Surface *dst)
{
    if (SDL_MUSTLOCK(src))
        SDL_UnlockSurface(src);
    if (SDL_MUSTLOCK(dst))
        SDL_UnlockSurface(dst);
}

}  // namespace

namespace {

// Source column of every destination column, or -1 where the source column lies outside the
// source's clip (get_pixel gives 0 there); reused from call to call.
std::vector<int> scaled_columns;

// 16-bit pictures, which the front-end screens zoom every frame: the same pixels, in the same order,
// as reading and writing each one through get_pixel and put_pixel, with the column arithmetic done
// once per call instead of once per pixel.
void blit_scaled16(SDL_Surface *src, const SDL_Rect &sr, SDL_Surface *dst, const SDL_Rect &dr)
{
    const uint32_t key = src->format->colorkey;
    const int sw = sr.w, sh = sr.h, dw = dr.w, dh = dr.h;
    const SDL_Rect &sc = src->clip_rect;
    // The destination columns inside its clip rectangle.
    const SDL_Rect &dc = dst->clip_rect;
    const int first = std::max(0, dc.x - dr.x);
    const int end = std::min(dw, dc.x + dc.w - dr.x);
    scaled_columns.resize(dw);
    bool all_columns_in = true;
    for (int d = 0; d < dw; d++) {
        const int sx = d * sw / dw + sr.x;
        const bool in = sx >= sc.x && sx <= sc.x + sc.w - 1;
        scaled_columns[d] = in ? sx : -1;
        if (!in && d >= first && d < end)
            all_columns_in = false;
    }
    const int *columns = scaled_columns.data();
    for (int i = 0; i < dh; i++) {
        const int sy = i * sh / dh + sr.y;
        const int y = dr.y + i;
        if (y < dc.y || y > dc.y + dc.h - 1)
            continue;
        auto *drow = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(dst->pixels) + y * dst->pitch);
        const int x = dr.x;
        if (sy < sc.y || sy > sc.y + sc.h - 1) {
            // A row outside the source's clip reads 0 everywhere.
            if (key != 0)
                for (int d = first; d < end; d++)
                    drow[x + d] = 0;
            continue;
        }
        const auto *srow = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(src->pixels) + sy * src->pitch);
        if (all_columns_in) {
            for (int d = first; d < end; d++) {
                const uint32_t p = srow[columns[d]];
                if (p != key)
                    drow[x + d] = static_cast<Uint16>(p);
            }
            continue;
        }
        for (int d = first; d < end; d++) {
            const uint32_t p = columns[d] >= 0 ? srow[columns[d]] : 0u;
            if (p != key)
                drow[x + d] = static_cast<Uint16>(p);
        }
    }
}

}  // namespace

void blit_scaled(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    lock_both(src, dst);
    if (src->format->BytesPerPixel == 2 && dst->format->BytesPerPixel == 2) {
        blit_scaled16(src, *srcrect, dst, *dstrect);
        unlock_both(src, dst);
        return;
    }
    const uint32_t key = src->format->colorkey;
    const int sw = srcrect->w, sh = srcrect->h, dw = dstrect->w, dh = dstrect->h;
    for (int i = 0; i < dh; i++) {
        const int sy = i * sh / dh + srcrect->y;
        for (int d = 0; d < dw; d++) {
            const int sx = d * sw / dw + srcrect->x;
            const uint32_t p = get_pixel(src, sx, sy);
            if (p == key)
                continue;
            put_pixel(dst, dstrect->x + d, dstrect->y + i, p);
        }
    }
    unlock_both(src, dst);
}

void blit_calpha(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    if (src->format->BitsPerPixel != dst->format->BitsPerPixel) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant handle different pixelformats (yet?)");
    }
    if (src->format->BitsPerPixel != 16) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "can only handle 16bit-pixelformat");
    }
    const uint32_t key = src->format->colorkey;
    lock_both(src, dst);
    for (int i = 0; i < srcrect->h; i++) {
        const int sy = srcrect->y + i;
        const int dy = dstrect->y + i;
        const auto *srow = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(src->pixels) + sy * src->pitch);
        for (int j = 0; j < srcrect->w; j += 2) {
            const int c = (i % 2 == 0) ? j : j + 1;
            // On odd rows of an odd-width rectangle the shifted column would lie past its right edge.
            if (c >= srcrect->w)
                continue;
            const Uint16 p = srow[srcrect->x + c];
            if (p == key)
                continue;
            const int dx = dstrect->x + c;
            if (dx < 0 || dx >= dst->w || dy < 0 || dy >= dst->h)
                continue;
            auto *drow = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(dst->pixels) + dy * dst->pitch);
            drow[dx] = p;
        }
    }
    unlock_both(src, dst);
}
