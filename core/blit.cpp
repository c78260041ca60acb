// Faded pictures over black and full-alpha copies, drawn by our own loops where the library has been
// seen to draw the same.
#include "core/blit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/pixels.h"
#include "core/state.h"

namespace {

// What the self-check found for one way of asking for the alpha (with or without RLE), and for which
// pixel format.
struct FADE_VERDICT {
    int known = -1;
    bool exact = false;
    uint32_t rmask = 0;
    uint32_t gmask = 0;
    uint32_t bmask = 0;
};

std::array<FADE_VERDICT, 2> verdicts;

FADE_VERDICT &verdict_for(uint32_t flag)
{
    return verdicts[(flag & SDL_RLEACCEL) ? 1 : 0];
}

uint16_t *row16(SDL_Surface *s, int y)
{
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
}

const uint16_t *row16(const SDL_Surface *s, int y)
{
    return reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch);
}

// Over black, the library's blend of a 5-6-5 pixel, d + (s - d) * a / 32 per channel rounded down with
// a the alpha's top five bits, is s * a / 32.
#if defined(__SSE2__) || defined(__ARM_NEON)
// Each channel where it stands, in 16-bit lanes the compiler fills with many pixels at once (red through
// the high half of a 16-bit product).
void blend_row_over_black(const uint16_t *src, uint16_t *dst, int n, uint16_t a5)
{
    const auto a_high = static_cast<uint16_t>(a5 << 11);
    for (int i = 0; i < n; i++) {
        const uint16_t p = src[i];
        const auto r = static_cast<uint16_t>(static_cast<uint32_t>(p & 0xf800) * a_high >> 16 & 0xf800);
        const auto g = static_cast<uint16_t>(static_cast<uint16_t>((p & 0x07e0) * a5) >> 5 & 0x07e0);
        const auto b = static_cast<uint16_t>(static_cast<uint16_t>((p & 0x001f) * a5) >> 5);
        dst[i] = static_cast<uint16_t>(r | g | b);
    }
}
#else
// Without vector units: the three channels spread over one 32-bit word with room between them, one
// multiplication for all.
void blend_row_over_black(const uint16_t *src, uint16_t *dst, int n, uint16_t a5)
{
    for (int i = 0; i < n; i++) {
        uint32_t s = src[i];
        s = (s | s << 16) & 0x07e0f81fu;
        s = (s * a5 >> 5) & 0x07e0f81fu;
        dst[i] = static_cast<uint16_t>(s | s >> 16);
    }
}
#endif

// A keyed row: the key's pixels skipped, the others copied; written as a choice so that the compiler can
// do many at once.
void keyed_row(const uint16_t *src, uint16_t *dst, int n, uint16_t key)
{
    for (int i = 0; i < n; i++) {
        const uint16_t p = src[i];
        dst[i] = p == key ? dst[i] : p;
    }
}

// A keyed row blended over what is there: d + (s - d) * a5 / 32 per channel, rounded down, each channel
// apart in 16-bit lanes (the arithmetic shift rounds the negative steps down).
void keyed_blend_row(const uint16_t *src, uint16_t *dst, int n, uint16_t key, int16_t a5)
{
    for (int i = 0; i < n; i++) {
        const uint16_t p = src[i];
        const uint16_t q = dst[i];
        const auto dr = static_cast<int16_t>(q >> 11);
        const auto dg = static_cast<int16_t>((q >> 5) & 63);
        const auto db = static_cast<int16_t>(q & 31);
        const auto r =
            static_cast<int16_t>(dr + (static_cast<int16_t>((static_cast<int16_t>(p >> 11) - dr) * a5) >> 5));
        const auto g =
            static_cast<int16_t>(dg + (static_cast<int16_t>((static_cast<int16_t>((p >> 5) & 63) - dg) * a5) >> 5));
        const auto b = static_cast<int16_t>(db + (static_cast<int16_t>((static_cast<int16_t>(p & 31) - db) * a5) >> 5));
        const auto blended = static_cast<uint16_t>(r << 11 | g << 5 | b);
        dst[i] = p == key ? q : blended;
    }
}

// Done many pixels at once, that beats the library's blend; one pixel at a time (the console's ARM9) it
// does not, as the library's RLE skips the key's runs without reading them: there the library blends.
#if defined(__SSE2__) || defined(__ARM_NEON)
constexpr bool BLEND_KEYED_OURSELVES = true;
#else
constexpr bool BLEND_KEYED_OURSELVES = false;
#endif

// The part of the destination a blit of a part of the picture at (x, y) touches, and where it starts in
// the picture: the part cut to the picture, then to the destination's clip rectangle, as SDL_BlitSurface
// clips.
struct CLIPPED {
    int sx, sy, dx, dy, w, h;
};

bool clip_part(const SDL_Surface *src, const SDL_Rect &part, const SDL_Surface *dst, int x, int y, CLIPPED &c)
{
    int sx = part.x;
    int sy = part.y;
    int w = part.w;
    int h = part.h;
    if (sx < 0) {
        w += sx;
        x -= sx;
        sx = 0;
    }
    w = std::min(w, src->w - sx);
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    h = std::min(h, src->h - sy);
    const SDL_Rect &clip = dst->clip_rect;
    c = {sx, sy, x, y, w, h};
    if (const int cut = clip.x - c.dx; cut > 0) {
        c.w -= cut;
        c.dx += cut;
        c.sx += cut;
    }
    if (const int cut = c.dx + c.w - clip.x - clip.w; cut > 0)
        c.w -= cut;
    if (const int cut = clip.y - c.dy; cut > 0) {
        c.h -= cut;
        c.dy += cut;
        c.sy += cut;
    }
    if (const int cut = c.dy + c.h - clip.y - clip.h; cut > 0)
        c.h -= cut;
    return c.w > 0 && c.h > 0;
}

bool clip_blit(const SDL_Surface *src, const SDL_Surface *dst, int x, int y, CLIPPED &c)
{
    const SDL_Rect whole{0, 0, static_cast<Uint16>(src->w), static_cast<Uint16>(src->h)};
    return clip_part(src, whole, dst, x, y, c);
}

bool plain_16(const SDL_Surface *s, const FADE_VERDICT &v)
{
    const SDL_PixelFormat *f = s->format;
    return f->BitsPerPixel == 16 && f->Rmask == v.rmask && f->Gmask == v.gmask && f->Bmask == v.bmask &&
           f->Amask == 0 && !(s->flags & SDL_HWSURFACE) && !SDL_MUSTLOCK(s);
}

// The self-check's pictures: every value of each channel, rising and falling, then mixed values that
// change with the alpha. Widths that are odd and a start one pixel in test the ends of the library's
// unrolled or vector loops.
constexpr int CHECK_W = 97;
constexpr int CHECK_H = 2;

void check_picture(SDL_Surface *s, uint32_t &mix)
{
    for (int y = 0; y < CHECK_H; y++) {
        uint16_t *p = row16(s, y);
        for (int x = 0; x < CHECK_W; x++) {
            if (x < 64) {
                const int k = y == 0 ? x : 63 - x;
                p[x] = static_cast<uint16_t>((k >> 1) << 11 | x << 5 | (31 - (k >> 1)));
            } else {
                mix = mix * 1664525u + 1013904223u;
                p[x] = static_cast<uint16_t>(mix >> 16);
            }
        }
    }
}

bool same_pixels(SDL_Surface *a, SDL_Surface *b)
{
    for (int y = 0; y < a->h; y++) {
        const uint16_t *p = row16(a, y);
        const uint16_t *q = row16(b, y);
        for (int x = 0; x < a->w; x++)
            if (p[x] != q[x])
                return false;
    }
    return true;
}

FADE_VERDICT keyed_verdict;

// The pixels of the pictures the image cache holds, kept apart: classic SDL frees a picture's own pixels
// once it has RLE-encoded them.
struct KEPT {
    int w = 0;
    int h = 0;
    std::vector<uint16_t> pixels;
};
std::unordered_map<const SDL_Surface *, KEPT> kept;
// The last picture looked up: sprites of one kind are often drawn one after the other.
const SDL_Surface *last_surface = nullptr;
const KEPT *last_kept = nullptr;

const KEPT *kept_of(const SDL_Surface *s)
{
    if (s != last_surface) {
        const auto it = kept.find(s);
        last_surface = s;
        last_kept = it == kept.end() ? nullptr : &it->second;
    }
    return last_kept;
}

// The library's blend adds (s - d) * (alpha >> 3) / 32: below this alpha, nothing.
constexpr uint8_t FAINT_BELOW = 8;
bool faint_draws_nothing = false;
bool blends_alike = false;

// A keyed picture of the screen's format: faint, which the library draws as nothing; or kept, and
// without alpha (a plain keyed blit) or blended.
bool keyed_applies_to(const SDL_Surface *src, uint8_t alpha, const SDL_Surface *dst, const FADE_VERDICT &v)
{
    const SDL_PixelFormat *f = src->format;
    if (!(src->flags & SDL_SRCCOLORKEY) || f->colorkey != 0 || f->BitsPerPixel != 16 || f->Rmask != v.rmask ||
        f->Gmask != v.gmask || f->Bmask != v.bmask || f->Amask != 0 || !plain_16(dst, v))
        return false;
    if (src->flags & SDL_SRCALPHA) {
        if (alpha < FAINT_BELOW)
            return faint_draws_nothing;
        if (alpha == SDL_ALPHA_OPAQUE || !blends_alike)
            return false;
    } else if (alpha != SDL_ALPHA_OPAQUE || !v.exact) {
        return false;
    }
    const KEPT *k = kept_of(src);
    return k && k->w == src->w && k->h == src->h;
}

}  // namespace

void fade_library_blit(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    surface_set_alpha(src, flag, alpha);
    SDL_Rect at{static_cast<Sint16>(x), 0, 0, 0};
    SDL_BlitSurface(src, nullptr, dst, &at);
}

namespace {

// A self-check's picture and the two surfaces the library and our loop draw it on, in the screen's
// format, which the verdict records.
struct CHECK_SURFACES {
    explicit CHECK_SURFACES(FADE_VERDICT &v)
    {
        const SDL_PixelFormat *f = screen->format;
        v.rmask = f->Rmask;
        v.gmask = f->Gmask;
        v.bmask = f->Bmask;
        picture = SDL_CreateRGBSurface(SDL_SWSURFACE, CHECK_W, CHECK_H, 16, f->Rmask, f->Gmask, f->Bmask, 0);
        theirs = SDL_CreateRGBSurface(SDL_SWSURFACE, CHECK_W + 2, CHECK_H, 16, f->Rmask, f->Gmask, f->Bmask, 0);
        ours = SDL_CreateRGBSurface(SDL_SWSURFACE, CHECK_W + 2, CHECK_H, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    }
    ~CHECK_SURFACES()
    {
        SDL_FreeSurface(picture);
        SDL_FreeSurface(theirs);
        SDL_FreeSurface(ours);
    }
    CHECK_SURFACES(const CHECK_SURFACES &) = delete;
    CHECK_SURFACES &operator=(const CHECK_SURFACES &) = delete;
    SDL_Surface *picture;
    SDL_Surface *theirs;
    SDL_Surface *ours;
};

}  // namespace

bool fade_check(FADE_BLIT blit, uint32_t flag)
{
    FADE_VERDICT &v = verdict_for(flag);
    v = FADE_VERDICT{};
    v.known = 1;
    if (!screen || screen->format->BitsPerPixel != 16 || screen->format->Amask != 0)
        return false;
    const CHECK_SURFACES c(v);
    SDL_Surface *picture = c.picture;
    SDL_Surface *theirs = c.theirs;
    SDL_Surface *ours = c.ours;
    bool exact = picture && theirs && ours && plain_16(picture, v) && plain_16(ours, v);
    uint32_t mix = 0x2545f491u;
    for (int alpha = 0; exact && alpha <= SDL_ALPHA_OPAQUE; alpha++) {
        check_picture(picture, mix);
        SDL_FillRect(theirs, nullptr, 0);
        SDL_FillRect(ours, nullptr, 0);
        blit(picture, flag, static_cast<uint8_t>(alpha), theirs, 1);
        fade_blit(picture, static_cast<uint8_t>(alpha), ours, 1, 0);
        exact = same_pixels(theirs, ours);
    }
    v.exact = exact;
    return exact;
}

void fade_init()
{
    fade_check(fade_library_blit, SDL_SRCALPHA);
    fade_check(fade_library_blit, SDL_SRCALPHA | SDL_RLEACCEL);
    keyed_check(keyed_library_blit);
}

bool fade_applies(const SDL_Surface *src, uint32_t flag, const SDL_Surface *dst)
{
    if (!(flag & SDL_SRCALPHA) || (src->flags & SDL_SRCCOLORKEY))
        return false;
    const FADE_VERDICT &v = verdict_for(flag);
    if (v.known < 0)
        fade_check(fade_library_blit, flag);
    return v.exact && plain_16(src, v) && plain_16(dst, v);
}

void fade_blit(SDL_Surface *src, uint8_t alpha, SDL_Surface *dst, int x, int y)
{
    CLIPPED c;
    if (!clip_blit(src, dst, x, y, c))
        return;
    if (alpha == SDL_ALPHA_OPAQUE) {
        for (int i = 0; i < c.h; i++)
            std::memcpy(row16(dst, c.dy + i) + c.dx, row16(static_cast<const SDL_Surface *>(src), c.sy + i) + c.sx,
                        static_cast<size_t>(c.w) * 2);
        return;
    }
    const auto a5 = static_cast<uint16_t>(alpha >> 3);
    for (int i = 0; i < c.h; i++)
        blend_row_over_black(row16(static_cast<const SDL_Surface *>(src), c.sy + i) + c.sx, row16(dst, c.dy + i) + c.dx,
                             c.w, a5);
}

void draw_faded(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x, int y)
{
    surface_set_alpha(src, flag, alpha);
    if (!fade_applies(src, flag, dst)) {
        SDL_FillRect(dst, nullptr, 0);
        SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_BlitSurface(src, nullptr, dst, &at);
        return;
    }
    CLIPPED c;
    if (!clip_blit(src, dst, x, y, c)) {
        SDL_FillRect(dst, nullptr, 0);
        return;
    }
    // Black only where the picture does not land.
    const SDL_Rect &clip = dst->clip_rect;
    const int right = clip.x + clip.w;
    const int bottom = clip.y + clip.h;
    std::array<SDL_Rect, 4> around = {{
        {clip.x, clip.y, clip.w, static_cast<Uint16>(c.dy - clip.y)},
        {clip.x, static_cast<Sint16>(c.dy + c.h), clip.w, static_cast<Uint16>(bottom - c.dy - c.h)},
        {clip.x, static_cast<Sint16>(c.dy), static_cast<Uint16>(c.dx - clip.x), static_cast<Uint16>(c.h)},
        {static_cast<Sint16>(c.dx + c.w), static_cast<Sint16>(c.dy), static_cast<Uint16>(right - c.dx - c.w),
         static_cast<Uint16>(c.h)},
    }};
    for (SDL_Rect &r : around)
        if (r.w > 0 && r.h > 0)
            SDL_FillRect(dst, &r, 0);
    fade_blit(src, alpha, dst, x, y);
}

void keyed_library_blit(SDL_Surface *src, SDL_Surface *dst, int x)
{
    SDL_Rect at{static_cast<Sint16>(x), 0, 0, 0};
    SDL_BlitSurface(src, nullptr, dst, &at);
}

bool keyed_check(KEYED_BLIT blit)
{
    FADE_VERDICT &v = keyed_verdict;
    v = FADE_VERDICT{};
    v.known = 1;
    faint_draws_nothing = false;
    blends_alike = false;
    if (!screen || screen->format->BitsPerPixel != 16 || screen->format->Amask != 0)
        return false;
    const CHECK_SURFACES c(v);
    SDL_Surface *picture = c.picture;
    SDL_Surface *theirs = c.theirs;
    SDL_Surface *ours = c.ours;
    const bool usable = picture && theirs && ours && plain_16(picture, v) && plain_16(ours, v) && plain_16(theirs, v);
    bool exact = usable;
    uint32_t mix = 0x6c078965u;
    if (usable) {
        check_picture(picture, mix);
        for (int y = 0; y < CHECK_H; y++)
            for (int x = 0; x < CHECK_W; x++)
                if (x % 7 == 3 || (x >= 40 && x < 44 + y))
                    row16(picture, y)[x] = 0;
        keyed_keep(picture);
        surface_set_colorkey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    }
    const SDL_Rect whole{0, 0, static_cast<Uint16>(CHECK_W), static_cast<Uint16>(CHECK_H)};
    for (int round = 0; exact && round < 2; round++) {
        for (int y = 0; y < CHECK_H; y++)
            for (int x = 0; x < CHECK_W + 2; x++) {
                mix = mix * 1664525u + 1013904223u;
                row16(theirs, y)[x] = row16(ours, y)[x] = static_cast<uint16_t>(mix >> 16);
            }
        if (round == 1) {
            // A shared picture another sprite has just drawn faded: its pixels must come back.
            surface_set_alpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, 100);
            SDL_Rect at{0, 0, 0, 0};
            SDL_BlitSurface(picture, nullptr, theirs, &at);
            SDL_BlitSurface(picture, nullptr, ours, &at);
            surface_set_alpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE);
        }
        // The library first: its blit encodes the picture, which ours then draws from the kept pixels.
        blit(picture, theirs, 1);
        v.exact = true;
        exact = keyed_applies_to(picture, SDL_ALPHA_OPAQUE, ours, v);
        if (exact) {
            keyed_blit(picture, whole, SDL_ALPHA_OPAQUE, ours, 1, 0);
            exact = same_pixels(theirs, ours);
        }
    }
    // Faint: the library must leave every pixel of backgrounds unlike the picture as they were (the SDL 2
    // based library blends with all eight bits of the alpha, and changes some from alpha 4 on).
    faint_draws_nothing = usable;
    for (int alpha = 0; faint_draws_nothing && alpha < FAINT_BELOW * 4; alpha++) {
        for (int y = 0; y < CHECK_H; y++)
            for (int x = 0; x < CHECK_W + 2; x++) {
                mix = mix * 1664525u + 1013904223u;
                row16(theirs, y)[x] = row16(ours, y)[x] = static_cast<uint16_t>(mix >> 16);
            }
        surface_set_alpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<uint8_t>(alpha / 4));
        blit(picture, theirs, 1);
        faint_draws_nothing = same_pixels(theirs, ours);
    }
    // Blended: the lowest and highest alpha of every step of the blend, and the library's own case of 128,
    // each over a fresh background.
    blends_alike = usable && BLEND_KEYED_OURSELVES;
    for (int step = 1; blends_alike && step <= 32; step++) {
        for (const int alpha : {step * 8, step * 8 + 7, 127 + step % 3}) {
            if (alpha >= SDL_ALPHA_OPAQUE)
                continue;
            for (int y = 0; y < CHECK_H; y++)
                for (int x = 0; x < CHECK_W + 2; x++) {
                    mix = mix * 1664525u + 1013904223u;
                    row16(theirs, y)[x] = row16(ours, y)[x] = static_cast<uint16_t>(mix >> 16);
                }
            surface_set_alpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<uint8_t>(alpha));
            blit(picture, theirs, 1);
            keyed_blit(picture, whole, static_cast<uint8_t>(alpha), ours, 1, 0);
            blends_alike = blends_alike && same_pixels(theirs, ours);
        }
    }
    keyed_forget(picture);
    v.exact = exact;
    return exact;
}

bool keyed_applies(const SDL_Surface *src, uint8_t alpha, const SDL_Surface *dst)
{
    if (keyed_verdict.known < 0)
        keyed_check(keyed_library_blit);
    return keyed_applies_to(src, alpha, dst, keyed_verdict);
}

void keyed_keep(SDL_Surface *s)
{
    keyed_forget(s);
    if (s->format->BitsPerPixel != 16 || !s->pixels || SDL_MUSTLOCK(s))
        return;
    KEPT &k = kept[s];
    k.w = s->w;
    k.h = s->h;
    k.pixels.resize(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; y++)
        std::memcpy(&k.pixels[static_cast<size_t>(y) * s->w], row16(static_cast<const SDL_Surface *>(s), y),
                    static_cast<size_t>(s->w) * 2);
}

void keyed_forget(SDL_Surface *s)
{
    kept.erase(s);
    last_surface = nullptr;
    last_kept = nullptr;
}

void keyed_blit(SDL_Surface *src, const SDL_Rect &srcrect, uint8_t alpha, SDL_Surface *dst, int x, int y)
{
    CLIPPED c;
    if (alpha < FAINT_BELOW || !clip_part(src, srcrect, dst, x, y, c))
        return;
    const KEPT *k = kept_of(src);
    const auto key = static_cast<uint16_t>(src->format->colorkey);
    for (int i = 0; i < c.h; i++) {
        const uint16_t *from = &k->pixels[static_cast<size_t>(c.sy + i) * k->w + c.sx];
        uint16_t *to = row16(dst, c.dy + i) + c.dx;
        if (alpha == SDL_ALPHA_OPAQUE)
            keyed_row(from, to, c.w, key);
        else
            keyed_blend_row(from, to, c.w, key, static_cast<int16_t>(alpha >> 3));
    }
}
