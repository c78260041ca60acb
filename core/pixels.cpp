// Surface operations: single pixels, the scaling blit, the checkerboard copy, and colour-key and alpha
// calls left out where they would change nothing.
#include "core/pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/state.h"
#include "core/support.h"

namespace {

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
