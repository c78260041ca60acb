// Surface operations: single pixels, the scaling blit and the checkerboard copy, on the renderer's
// pictures and the screen (software surfaces, whose pixels need no lock).
#include "render/pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The renderer lies below the game's logging: a fault it cannot draw past ends the program with the
// line and the status that LOG_FATAL gives.
[[noreturn]] void fatal(const char *message)
{
    std::printf("FATAL: %s\n", message);
    std::exit(1);
}

}  // namespace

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
    if (src->format->BytesPerPixel == 2 && dst->format->BytesPerPixel == 2) {
        blit_scaled16(src, *srcrect, dst, *dstrect);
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
}

void blit_calpha(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    if (src->format->BitsPerPixel != dst->format->BitsPerPixel) {
        fatal("cant handle different pixelformats (yet?)");
    }
    if (src->format->BitsPerPixel != 16) {
        fatal("can only handle 16bit-pixelformat");
    }
    const uint32_t key = src->format->colorkey;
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
}
