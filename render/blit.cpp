// The game's drawing: blits, fills and fades of RGB565 surfaces by our own loops.
#include "render/blit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t RMASK = 0xf800;
constexpr uint32_t GMASK = 0x07e0;
constexpr uint32_t BMASK = 0x001f;

bool rgb565(const SDL_Surface *s)
{
    const SDL_PixelFormat *f = s->format;
    return f->BytesPerPixel == 2 && f->Rmask == RMASK && f->Gmask == GMASK && f->Bmask == BMASK && f->Amask == 0;
}

uint16_t *row16(SDL_Surface *s, int y)
{
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
}

// What a blit draws, from the surface's fields as SDL 1.2 chooses its blitter: an alpha of 255 blends
// nothing, and the run-encoding flag decides between the two blends of keyed pictures.
enum class MODE { COPY, KEYED, BLEND, KEYED_BLEND, KEYED_BLEND8 };

MODE mode_of(const SDL_Surface *s)
{
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    const bool blended = (s->flags & SDL_SRCALPHA) && s->format->alpha != SDL_ALPHA_OPAQUE;
    if (!blended)
        return keyed ? MODE::KEYED : MODE::COPY;
    if (!keyed)
        return MODE::BLEND;
    return (s->flags & SDL_RLEACCELOK) ? MODE::KEYED_BLEND : MODE::KEYED_BLEND8;
}

// Where the loops are done many pixels at once, each channel in 16-bit lanes; one pixel at a time (the
// console's ARM9), the three channels spread over one 32-bit word with room between them, one
// multiplication for all. Both give d + (s - d) * a5 / 32 per channel, rounded down.
#if defined(__SSE2__) || defined(__ARM_NEON)
constexpr bool VECTOR_UNITS = true;
#else
constexpr bool VECTOR_UNITS = false;
#endif

inline uint16_t blend_lanes(uint16_t p, uint16_t q, int16_t a5)
{
    const auto dr = static_cast<int16_t>(q >> 11);
    const auto dg = static_cast<int16_t>((q >> 5) & 63);
    const auto db = static_cast<int16_t>(q & 31);
    const auto r = static_cast<int16_t>(dr + (static_cast<int16_t>((static_cast<int16_t>(p >> 11) - dr) * a5) >> 5));
    const auto g =
        static_cast<int16_t>(dg + (static_cast<int16_t>((static_cast<int16_t>((p >> 5) & 63) - dg) * a5) >> 5));
    const auto b = static_cast<int16_t>(db + (static_cast<int16_t>((static_cast<int16_t>(p & 31) - db) * a5) >> 5));
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

inline uint16_t blend_word(uint32_t s, uint32_t d, uint32_t a5)
{
    s = (s | s << 16) & 0x07e0f81fu;
    d = (d | d << 16) & 0x07e0f81fu;
    d += (s - d) * a5 >> 5;
    d &= 0x07e0f81fu;
    return static_cast<uint16_t>(d | d >> 16);
}

bool word_aligned(const void *p)
{
    return (reinterpret_cast<uintptr_t>(p) & 3) == 0;
}

#if defined(__arm__) && !defined(__thumb__)
constexpr bool ARM_BURSTS = true;
#else
constexpr bool ARM_BURSTS = false;
#endif

// 64 bytes a step in two bursts of eight words, `blocks` steps: word-aligned pointers.
inline void copy_blocks(uint32_t *&to, const uint32_t *&from, size_t blocks)
{
#if defined(__arm__) && !defined(__thumb__)
    asm volatile(
        "1:\n\t"
        "ldmia %[from]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
        "stmia %[to]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
        "ldmia %[from]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
        "subs %[n], %[n], #1\n\t"
        "stmia %[to]!, {r3, r4, r5, r6, r7, r8, r9, r10}\n\t"
        "bne 1b"
        : [to] "+r"(to), [from] "+r"(from), [n] "+r"(blocks)
        :
        : "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "cc", "memory");
#else
    std::memcpy(to, from, blocks * 64);
    to += blocks * 16;
    from += blocks * 16;
#endif
}

void copy_row(const uint16_t *src, uint16_t *dst, int n)
{
    render_copy(dst, src, static_cast<size_t>(n) * 2);
}

// The row loops. One pixel at a time, each loop over a part's rows is a function of its own (below), so
// that the key and the pointers stay in registers.
#if defined(__arm__) && !defined(__thumb__)
// The console's ARM9: four pixels a step, each stored under a condition instead of jumped over (a
// keyed picture's pixels change from key to colour and back all along a row), the loads a step ahead
// of their use. The pixels left over one at a time.
inline void keyed_row_arm(const uint16_t *src, uint16_t *dst, int n, uint32_t key)
{
    uint32_t p, q;
    for (int k = n / 4; k > 0; k--)
        asm volatile("ldrh %[p], [%[s]], #2\n\t"
                     "ldrh %[q], [%[s]], #2\n\t"
                     "cmp %[p], %[key]\n\t"
                     "strneh %[p], [%[d]]\n\t"
                     "ldrh %[p], [%[s]], #2\n\t"
                     "cmp %[q], %[key]\n\t"
                     "strneh %[q], [%[d], #2]\n\t"
                     "ldrh %[q], [%[s]], #2\n\t"
                     "cmp %[p], %[key]\n\t"
                     "strneh %[p], [%[d], #4]\n\t"
                     "cmp %[q], %[key]\n\t"
                     "strneh %[q], [%[d], #6]\n\t"
                     "add %[d], %[d], #8"
                     : [s] "+r"(src), [d] "+r"(dst), [p] "=&r"(p), [q] "=&r"(q)
                     : [key] "r"(key)
                     : "cc", "memory");
    for (int k = n % 4; k > 0; k--, src++, dst++)
        if (*src != key)
            *dst = *src;
}


#if defined(__ARMEL__)
// As keyed_blend_row's loop one pixel at a time: four pixels a step from two words of the picture (its
// row word-aligned), four that are all key (the clear half of a cloud) passed over with one test, the
// destination read only under a pixel that is not the key. The pixels before the first word and after
// the last four one at a time.
inline void keyed_blend_row_arm(const uint16_t *src, uint16_t *dst, int n, uint32_t key, uint32_t a5)
{
    const uint16_t *end = src + n;
    if (src != end && !word_aligned(src)) {
        if (*src != key)
            *dst = blend_word(*src, *dst, a5);
        src++;
        dst++;
    }
    const uint32_t mask = 0x07e0f81fu;
    const uint32_t both = key | key << 16;
    uint32_t w0, w1, p, q, t;
    for (auto k = (end - src) / 4; k > 0; k--)
        asm volatile("ldr %[w0], [%[s]], #4\n\t"
                     "ldr %[w1], [%[s]], #4\n\t"
                     "cmp %[w0], %[both]\n\t"
                     "cmpeq %[w1], %[both]\n\t"
                     "beq 9f\n\t"
                     // each pixel: d + (s - d) * a5 / 32 per channel, spread over a word
                     "mov %[p], %[w0], lsl #16\n\t"
                     "mov %[p], %[p], lsr #16\n\t"
                     "cmp %[p], %[key]\n\t"
                     "beq 1f\n\t"
                     "ldrh %[q], [%[d]]\n\t"
                     "orr %[p], %[p], %[p], lsl #16\n\t"
                     "and %[p], %[p], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsl #16\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "sub %[t], %[p], %[q]\n\t"
                     "mul %[p], %[a], %[t]\n\t"
                     "add %[q], %[q], %[p], lsr #5\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsr #16\n\t"
                     "strh %[q], [%[d]]\n"
                     "1:\n\t"
                     "mov %[p], %[w0], lsr #16\n\t"
                     "cmp %[p], %[key]\n\t"
                     "beq 2f\n\t"
                     "ldrh %[q], [%[d], #2]\n\t"
                     "orr %[p], %[p], %[p], lsl #16\n\t"
                     "and %[p], %[p], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsl #16\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "sub %[t], %[p], %[q]\n\t"
                     "mul %[p], %[a], %[t]\n\t"
                     "add %[q], %[q], %[p], lsr #5\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsr #16\n\t"
                     "strh %[q], [%[d], #2]\n"
                     "2:\n\t"
                     "mov %[p], %[w1], lsl #16\n\t"
                     "mov %[p], %[p], lsr #16\n\t"
                     "cmp %[p], %[key]\n\t"
                     "beq 3f\n\t"
                     "ldrh %[q], [%[d], #4]\n\t"
                     "orr %[p], %[p], %[p], lsl #16\n\t"
                     "and %[p], %[p], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsl #16\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "sub %[t], %[p], %[q]\n\t"
                     "mul %[p], %[a], %[t]\n\t"
                     "add %[q], %[q], %[p], lsr #5\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsr #16\n\t"
                     "strh %[q], [%[d], #4]\n"
                     "3:\n\t"
                     "mov %[p], %[w1], lsr #16\n\t"
                     "cmp %[p], %[key]\n\t"
                     "beq 9f\n\t"
                     "ldrh %[q], [%[d], #6]\n\t"
                     "orr %[p], %[p], %[p], lsl #16\n\t"
                     "and %[p], %[p], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsl #16\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "sub %[t], %[p], %[q]\n\t"
                     "mul %[p], %[a], %[t]\n\t"
                     "add %[q], %[q], %[p], lsr #5\n\t"
                     "and %[q], %[q], %[mask]\n\t"
                     "orr %[q], %[q], %[q], lsr #16\n\t"
                     "strh %[q], [%[d], #6]\n"
                     "9:\n\t"
                     "add %[d], %[d], #8"
                     : [s] "+r"(src), [d] "+r"(dst), [w0] "=&r"(w0), [w1] "=&r"(w1), [p] "=&r"(p), [q] "=&r"(q),
                       [t] "=&r"(t)
                     : [key] "r"(key), [both] "r"(both), [mask] "r"(mask), [a] "r"(a5)
                     : "cc", "memory");
    for (; src != end; src++, dst++)
        if (*src != key)
            *dst = blend_word(*src, *dst, a5);
}
#endif
#endif

inline void keyed_row(const uint16_t *src, uint16_t *dst, int n, uint16_t key)
{
#if defined(__arm__) && !defined(__thumb__)
    keyed_row_arm(src, dst, n, key);
#else
    if constexpr (VECTOR_UNITS) {
        for (int i = 0; i < n; i++) {
            const uint16_t p = src[i];
            dst[i] = p == key ? dst[i] : p;
        }
    } else {
#pragma GCC unroll 8
        for (const uint16_t *end = src + n; src != end; src++, dst++) {
            const uint16_t p = *src;
            if (p != key)
                *dst = p;
        }
    }
#endif
}

inline void blend_row(const uint16_t *src, uint16_t *dst, int n, uint16_t a5)
{
    if constexpr (VECTOR_UNITS) {
        for (int i = 0; i < n; i++)
            dst[i] = blend_lanes(src[i], dst[i], static_cast<int16_t>(a5));
    } else {
#pragma GCC unroll 8
        for (const uint16_t *end = src + n; src != end; src++, dst++)
            *dst = blend_word(*src, *dst, a5);
    }
}

inline void keyed_blend_row(const uint16_t *src, uint16_t *dst, int n, uint16_t key, uint16_t a5)
{
#if defined(__arm__) && !defined(__thumb__) && defined(__ARMEL__)
    keyed_blend_row_arm(src, dst, n, key, a5);
#else
    if constexpr (VECTOR_UNITS) {
        for (int i = 0; i < n; i++) {
            const uint16_t p = src[i];
            const uint16_t q = dst[i];
            const uint16_t blended = blend_lanes(p, q, static_cast<int16_t>(a5));
            dst[i] = p == key ? q : blended;
        }
    } else {
#pragma GCC unroll 8
        for (const uint16_t *end = src + n; src != end; src++, dst++) {
            const uint16_t p = *src;
            if (p != key)
                *dst = blend_word(p, *dst, a5);
        }
    }
#endif
}

// The library's blend of keyed pictures without run encoding: the channels widened to 8 bits (shifted,
// low bits zero), blended with the whole alpha, and narrowed again. Unsigned throughout, as the
// library's own arithmetic is: a negative step wraps and the narrowing drops what it leaves above.
inline void keyed_blend8_row(const uint16_t *src, uint16_t *dst, int n, uint16_t key, uint32_t alpha)
{
    for (int i = 0; i < n; i++) {
        const uint32_t p = src[i];
        if (p == key)
            continue;
        const uint32_t q = dst[i];
        const uint32_t sr = (p >> 11) << 3, sg = ((p >> 5) & 63) << 2, sb = (p & 31) << 3;
        uint32_t dr = (q >> 11) << 3, dg = ((q >> 5) & 63) << 2, db = (q & 31) << 3;
        dr = (((sr - dr) * alpha + 255) >> 8) + dr;
        dg = (((sg - dg) * alpha + 255) >> 8) + dg;
        db = (((sb - db) * alpha + 255) >> 8) + db;
        dst[i] = static_cast<uint16_t>((dr >> 3) << 11 | (dg >> 2) << 5 | (db >> 3));
    }
}

// Over black the blend is s * a5 / 32 per channel.
inline void over_black_row(const uint16_t *src, uint16_t *dst, int n, uint16_t a5)
{
    if constexpr (VECTOR_UNITS) {
        // The high half of each channel times a5 << 11 is the channel times a5 / 32 at its place; red and
        // blue share one multiplication, as blue's bits land below the ones red leaves zero.
        const auto a_high = static_cast<uint16_t>(a5 << 11);
        for (int i = 0; i < n; i++) {
            const uint16_t p = src[i];
            const auto rb = static_cast<uint16_t>(static_cast<uint32_t>(p & 0xf81f) * a_high >> 16 & 0xf81f);
            const auto g = static_cast<uint16_t>(static_cast<uint32_t>(p & 0x07e0) * a_high >> 16 & 0x07e0);
            dst[i] = static_cast<uint16_t>(rb | g);
        }
    } else {
#pragma GCC unroll 8
        for (const uint16_t *end = src + n; src != end; src++, dst++) {
            uint32_t s = *src;
            s = (s | s << 16) & 0x07e0f81fu;
            s = (s * a5 >> 5) & 0x07e0f81fu;
            *dst = static_cast<uint16_t>(s | s >> 16);
        }
    }
}

#if defined(__arm__) && !defined(__thumb__)
// The two pixels of a word over black, each as over_black_row's one: spread apart in turn, one
// multiplication each.
inline uint32_t over_black_word(uint32_t w, uint32_t mask, uint32_t a5)
{
    uint32_t t;
    asm("mov %[t], %[w], lsl #16\n\t"
        "orr %[t], %[t], %[t], lsr #16\n\t"
        "and %[t], %[t], %[mask]\n\t"
        "mul %[t], %[a], %[t]\n\t"
        "mov %[w], %[w], lsr #16\n\t"
        "orr %[w], %[w], %[w], lsl #16\n\t"
        "and %[w], %[w], %[mask]\n\t"
        "mul %[w], %[a], %[w]\n\t"
        "and %[t], %[mask], %[t], lsr #5\n\t"
        "and %[w], %[mask], %[w], lsr #5\n\t"
        "orr %[t], %[t], %[t], lsr #16\n\t"
        "orr %[w], %[w], %[w], lsl #16\n\t"
        "eor %[t], %[t], %[w]\n\t"
        "mov %[t], %[t], lsl #16\n\t"
        "eor %[w], %[w], %[t], lsr #16"
        : [w] "+r"(w), [t] "=&r"(t)
        : [mask] "r"(mask), [a] "r"(a5));
    return w;
}
#endif

// A row over black on the console's ARM9 with both rows word-aligned: eight pixels a step, read and
// written in bursts of four words, as the screen's lines are not in the cache when a fade is drawn (a
// single store that misses costs twice a burst's word). The pixels left over one at a time.
void over_black_row_bursts(const uint16_t *src, uint16_t *dst, int n, uint16_t a5)
{
#if defined(__arm__) && !defined(__thumb__)
    const uint32_t *from = static_cast<const uint32_t *>(__builtin_assume_aligned(src, 4));
    uint32_t *to = static_cast<uint32_t *>(__builtin_assume_aligned(dst, 4));
    const uint32_t mask = 0x07e0f81fu;
    const uint32_t a = a5;
    for (int k = n / 8; k > 0; k--) {
        register uint32_t w0 asm("r4");
        register uint32_t w1 asm("r5");
        register uint32_t w2 asm("r6");
        register uint32_t w3 asm("r7");
        asm volatile("ldmia %[from]!, {%[w0], %[w1], %[w2], %[w3]}"
                     : [from] "+r"(from), [w0] "=r"(w0), [w1] "=r"(w1), [w2] "=r"(w2), [w3] "=r"(w3)
                     :
                     : "memory");
        w0 = over_black_word(w0, mask, a);
        w1 = over_black_word(w1, mask, a);
        w2 = over_black_word(w2, mask, a);
        w3 = over_black_word(w3, mask, a);
        asm volatile("stmia %[to]!, {%[w0], %[w1], %[w2], %[w3]}"
                     : [to] "+r"(to)
                     : [w0] "r"(w0), [w1] "r"(w1), [w2] "r"(w2), [w3] "r"(w3)
                     : "memory");
    }
    const int done = n / 8 * 8;
    over_black_row(src + done, dst + done, n - done, a5);
#else
    over_black_row(src, dst, n, a5);
#endif
}

// A blit's part after clipping: where it starts in the source and in the destination, and its size.
struct PART {
    int sx, sy, dx, dy, w, h;
};

// The library's clipping: the source rectangle cut to the source (moving the destination with a cut
// left or top edge), then the destination to its clip rectangle.
bool clip_part(const SDL_Surface *src, const SDL_Rect *srcrect, const SDL_Surface *dst, int x, int y, PART &p)
{
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (srcrect) {
        sx = srcrect->x;
        w = srcrect->w;
        if (sx < 0) {
            w += sx;
            x -= sx;
            sx = 0;
        }
        w = std::min(w, src->w - sx);
        sy = srcrect->y;
        h = srcrect->h;
        if (sy < 0) {
            h += sy;
            y -= sy;
            sy = 0;
        }
        h = std::min(h, src->h - sy);
    }
    const SDL_Rect &clip = dst->clip_rect;
    if (const int cut = clip.x - x; cut > 0) {
        w -= cut;
        x += cut;
        sx += cut;
    }
    if (const int cut = x + w - clip.x - clip.w; cut > 0)
        w -= cut;
    if (const int cut = clip.y - y; cut > 0) {
        h -= cut;
        y += cut;
        sy += cut;
    }
    if (const int cut = y + h - clip.y - clip.h; cut > 0)
        h -= cut;
    p = {sx, sy, x, y, w, h};
    return w > 0 && h > 0;
}

// The rows of a part, stepped by the pitches.
struct ROWS {
    const uint8_t *from;
    uint8_t *to;
    int spitch, dpitch, w, h;
};

ROWS rows_of(const SDL_Surface *src, const PART &p, SDL_Surface *dst)
{
    return ROWS{static_cast<const uint8_t *>(src->pixels) + p.sy * src->pitch + p.sx * 2,
                static_cast<uint8_t *>(dst->pixels) + p.dy * dst->pitch + p.dx * 2, src->pitch, dst->pitch, p.w, p.h};
}

template <typename ROW>
inline void each_row(const ROWS &r, ROW row)
{
    const uint8_t *from = r.from;
    uint8_t *to = r.to;
    for (int i = 0; i < r.h; i++, from += r.spitch, to += r.dpitch)
        row(reinterpret_cast<const uint16_t *>(from), reinterpret_cast<uint16_t *>(to), r.w);
}

[[gnu::noinline]] void copy_part(const ROWS &r)
{
    each_row(r, copy_row);
}

[[gnu::noinline]] void keyed_part(const ROWS &r, uint16_t key)
{
    each_row(r, [key](const uint16_t *f, uint16_t *t, int n) { keyed_row(f, t, n, key); });
}

[[gnu::noinline]] void blend_part(const ROWS &r, uint16_t a5)
{
    each_row(r, [a5](const uint16_t *f, uint16_t *t, int n) { blend_row(f, t, n, a5); });
}

[[gnu::noinline]] void keyed_blend_part(const ROWS &r, uint16_t key, uint16_t a5)
{
    each_row(r, [key, a5](const uint16_t *f, uint16_t *t, int n) { keyed_blend_row(f, t, n, key, a5); });
}

[[gnu::noinline]] void keyed_blend8_part(const ROWS &r, uint16_t key, uint32_t alpha)
{
    each_row(r, [key, alpha](const uint16_t *f, uint16_t *t, int n) { keyed_blend8_row(f, t, n, key, alpha); });
}

[[gnu::noinline]] void over_black_part(const ROWS &r, uint16_t a5)
{
    if (ARM_BURSTS && word_aligned(r.from) && word_aligned(r.to) && r.spitch % 4 == 0 && r.dpitch % 4 == 0) {
        each_row(r, [a5](const uint16_t *f, uint16_t *t, int n) { over_black_row_bursts(f, t, n, a5); });
        return;
    }
    each_row(r, [a5](const uint16_t *f, uint16_t *t, int n) { over_black_row(f, t, n, a5); });
}

void draw_part(SDL_Surface *src, const PART &p, SDL_Surface *dst)
{
    const auto key = static_cast<uint16_t>(src->format->colorkey);
    const uint8_t alpha = src->format->alpha;
    const auto a5 = static_cast<uint16_t>(alpha >> 3);
    const ROWS r = rows_of(src, p, dst);
    switch (mode_of(src)) {
    case MODE::COPY:
        // A surface onto itself, lower down: rows from the bottom up, as an overlapping copy must go.
        if (src == dst && p.dy > p.sy) {
            for (int i = p.h - 1; i >= 0; i--)
                std::memmove(row16(dst, p.dy + i) + p.dx, row16(src, p.sy + i) + p.sx, static_cast<size_t>(p.w) * 2);
            return;
        }
        // The same rows (a part moved sideways) overlap.
        if (src == dst) {
            each_row(r, [](const uint16_t *f, uint16_t *t, int n) { std::memmove(t, f, static_cast<size_t>(n) * 2); });
            return;
        }
        copy_part(r);
        return;
    case MODE::KEYED:
        keyed_part(r, key);
        return;
    case MODE::BLEND:
        // Below alpha 8 the 5-bit blend leaves every pixel as it is.
        if (a5 != 0)
            blend_part(r, a5);
        return;
    case MODE::KEYED_BLEND:
        // Nothing below alpha 8 either (a new cloud is drawn so until it wraps).
        if (a5 != 0)
            keyed_blend_part(r, key, a5);
        return;
    case MODE::KEYED_BLEND8:
        keyed_blend8_part(r, key, alpha);
        return;
    }
}

bool intersect(const SDL_Rect &a, const SDL_Rect &b, SDL_Rect &out)
{
    const int x0 = std::max<int>(a.x, b.x);
    const int x1 = std::min<int>(a.x + a.w, b.x + b.w);
    const int y0 = std::max<int>(a.y, b.y);
    const int y1 = std::min<int>(a.y + a.h, b.y + b.h);
    out.x = static_cast<Sint16>(x0);
    out.y = static_cast<Sint16>(y0);
    out.w = static_cast<Uint16>(std::max(0, x1 - x0));
    out.h = static_cast<Uint16>(std::max(0, y1 - y0));
    return out.w > 0 && out.h > 0;
}

// Two pixels a 32-bit store from the first aligned one.
void fill_part(SDL_Surface *dst, const SDL_Rect &r, uint16_t color)
{
    const uint32_t both = color | static_cast<uint32_t>(color) << 16;
    for (int y = r.y; y < r.y + r.h; y++) {
        uint16_t *to = row16(dst, y) + r.x;
        int n = r.w;
        if (n > 0 && !word_aligned(to)) {
            *to++ = color;
            n--;
        }
        auto *words = static_cast<uint32_t *>(__builtin_assume_aligned(to, 4));
        std::fill_n(words, n / 2, both);
        if (n & 1)
            to[n - 1] = color;
    }
}

// Setting a key or an alpha asks for run-length encoding, or stops asking, as the call's flag says.
void ask_rle(SDL_Surface *s, uint32_t flag)
{
    if (flag & (SDL_RLEACCEL | SDL_RLEACCELOK))
        s->flags |= SDL_RLEACCELOK;
    else
        s->flags &= ~uint32_t(SDL_RLEACCELOK);
}

}  // namespace

void render_copy(void *to, const void *from, size_t bytes)
{
    if (!ARM_BURSTS || bytes < 64 || !word_aligned(to) || !word_aligned(from)) {
        std::memcpy(to, from, bytes);
        return;
    }
    auto *t = static_cast<uint32_t *>(to);
    const auto *f = static_cast<const uint32_t *>(from);
    copy_blocks(t, f, bytes / 64);
    if (bytes % 64 != 0)
        std::memcpy(t, f, bytes % 64);
}

int render_set_colorkey(SDL_Surface *s, uint32_t flag, uint32_t key)
{
    if (flag & SDL_SRCCOLORKEY) {
        s->flags |= SDL_SRCCOLORKEY;
        s->format->colorkey = key;
        ask_rle(s, flag);
    } else {
        s->flags &= ~uint32_t(SDL_SRCCOLORKEY | SDL_RLEACCELOK);
        s->format->colorkey = 0;
    }
    return 0;
}

int render_set_alpha(SDL_Surface *s, uint32_t flag, uint8_t value)
{
    if (flag & SDL_SRCALPHA) {
        s->flags |= SDL_SRCALPHA;
        s->format->alpha = value;
        ask_rle(s, flag);
    } else {
        s->flags &= ~uint32_t(SDL_SRCALPHA);
        s->format->alpha = SDL_ALPHA_OPAQUE;
    }
    return 0;
}

void render_set_clip(SDL_Surface *s, const SDL_Rect *rect)
{
    const SDL_Rect whole{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    if (!rect)
        s->clip_rect = whole;
    else
        intersect(*rect, whole, s->clip_rect);
}

int render_blit(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    SDL_Rect at{0, 0, 0, 0};
    if (!dstrect)
        dstrect = &at;
    PART p;
    const bool any = clip_part(src, srcrect, dst, dstrect->x, dstrect->y, p);
    dstrect->x = static_cast<Sint16>(p.dx);
    dstrect->y = static_cast<Sint16>(p.dy);
    if (!any) {
        dstrect->w = dstrect->h = 0;
        return 0;
    }
    dstrect->w = static_cast<Uint16>(p.w);
    dstrect->h = static_cast<Uint16>(p.h);
    if (rgb565(src) && rgb565(dst))
        draw_part(src, p, dst);
    return 0;
}

int render_fill(SDL_Surface *dst, SDL_Rect *rect, uint32_t color)
{
    SDL_Rect whole = dst->clip_rect;
    if (!rect)
        rect = &whole;
    else if (!intersect(*rect, dst->clip_rect, *rect))
        return 0;
    if (dst->format->BytesPerPixel == 2)
        fill_part(dst, *rect, static_cast<uint16_t>(color));
    return 0;
}

void render_over_black(SDL_Surface *src, SDL_Surface *dst, int x, int y)
{
    const MODE mode = mode_of(src);
    PART p;
    if ((mode != MODE::BLEND && mode != MODE::COPY) || !rgb565(src) || !rgb565(dst) || src == dst) {
        SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        render_blit(src, nullptr, dst, &at);
        return;
    }
    if (!clip_part(src, nullptr, dst, x, y, p))
        return;
    const ROWS r = rows_of(src, p, dst);
    if (mode == MODE::COPY)
        copy_part(r);
    else
        over_black_part(r, static_cast<uint16_t>(src->format->alpha >> 3));
}

void render_faded(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x, int y)
{
    render_set_alpha(src, flag, alpha);
    PART p;
    if (!clip_part(src, nullptr, dst, x, y, p)) {
        render_fill(dst, nullptr, 0);
        return;
    }
    // Black only where the picture does not land.
    const SDL_Rect &clip = dst->clip_rect;
    const int right = clip.x + clip.w;
    const int bottom = clip.y + clip.h;
    std::array<SDL_Rect, 4> around = {{
        {clip.x, clip.y, clip.w, static_cast<Uint16>(p.dy - clip.y)},
        {clip.x, static_cast<Sint16>(p.dy + p.h), clip.w, static_cast<Uint16>(bottom - p.dy - p.h)},
        {clip.x, static_cast<Sint16>(p.dy), static_cast<Uint16>(p.dx - clip.x), static_cast<Uint16>(p.h)},
        {static_cast<Sint16>(p.dx + p.w), static_cast<Sint16>(p.dy), static_cast<Uint16>(right - p.dx - p.w),
         static_cast<Uint16>(p.h)},
    }};
    for (SDL_Rect &r : around)
        if (r.w > 0 && r.h > 0)
            render_fill(dst, &r, 0);
    if (mode_of(src) == MODE::BLEND || mode_of(src) == MODE::COPY) {
        render_over_black(src, dst, x, y);
        return;
    }
    // A keyed picture leaves black under its key.
    SDL_Rect under{static_cast<Sint16>(p.dx), static_cast<Sint16>(p.dy), static_cast<Uint16>(p.w),
                   static_cast<Uint16>(p.h)};
    render_fill(dst, &under, 0);
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    render_blit(src, nullptr, dst, &at);
}
