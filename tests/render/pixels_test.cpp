// Pixel access, the scaling blit and the checkerboard blit.
#include <gtest/gtest.h>

#include <vector>

#include "render/pixels.h"
#include "tests/core/core_test.h"
#include "tests/support/harness.h"

using ::testing::ExitedWithCode;

namespace {

SurfacePtr make_surface(int w, int h, int bpp)
{
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, 0, 0, 0, 0));
}

// Surfaces made here share one layout, so tests can compare raw pixel values between source and
// destination without converting colours.
SurfacePtr make_565(int w, int h)
{
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0));
}

// Goes straight to memory, past the clip rectangle and past get_pixel and put_pixel, so the tests
// can check those against it. Nothing is bounds-checked: the surface must be 16 bit and x, y
// inside it.
Uint16 &at16(SDL_Surface *s, int x, int y)
{
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x];
}

void fill16(SDL_Surface *s, Uint16 v)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            at16(s, x, y) = v;
}

// Every pixel distinct and non-zero, so nothing equals the default key 0.
void number16(SDL_Surface *s)
{
    // Rows are 32 apart, so values stay distinct for widths up to 32: (5, 2) gets 0x100 + 64 + 5 =
    // 0x145. The base of 0x100 keeps (0, 0) from being zero.
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            at16(s, x, y) = static_cast<Uint16>(0x100 + y * 32 + x);
}

}  // namespace

// One depth with the value handed to put_pixel and what get_pixel must give back, which is the
// value cut to the low bits that fit the depth.
struct PIXEL_CASE {
    int bpp;
    uint32_t value;
    uint32_t stored;
};

class PixelDepth : public ::testing::TestWithParam<PIXEL_CASE> {};

TEST_P(PixelDepth, PutThenGetAtEveryDepth)
{
    const PIXEL_CASE c = GetParam();
    SurfacePtr s = make_surface(6, 4, c.bpp);
    ASSERT_TRUE(s);
    // This is the last pixel of the 6 x 4 surface. Its left neighbour is read afterwards to show
    // that the write did not spread; a new surface starts out as zeros.
    put_pixel(s.get(), 5, 3, c.value);
    EXPECT_EQ(get_pixel(s.get(), 5, 3), c.stored);
    EXPECT_EQ(get_pixel(s.get(), 4, 3), 0u);
    // With three bytes a pixel the byte order is checked too: the lowest byte comes first, so
    // 0x123456 lies in memory as 56 34 12.
    if (c.bpp == 24) {
        const Uint8 *p = static_cast<Uint8 *>(s->pixels) + 3 * s->pitch + 5 * 3;
        EXPECT_EQ(p[0], 0x56);
        EXPECT_EQ(p[1], 0x34);
        EXPECT_EQ(p[2], 0x12);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelDepth,
                         ::testing::Values(PIXEL_CASE{8, 0x123456, 0x56}, PIXEL_CASE{16, 0x123456, 0x3456},
                                           PIXEL_CASE{24, 0xab123456, 0x123456},
                                           PIXEL_CASE{32, 0xab123456, 0xab123456}),
                         [](const auto &info) { return "bpp" + std::to_string(info.param.bpp); });

TEST(Pixel, ClipRectangleBoundsReadsAndWrites)
{
    SurfacePtr s = make_565(10, 10);
    fill16(s.get(), 0x1111);
    // Covers x 2 to 5 and y 3 to 7; the right and bottom limits, 6 and 8, are already outside.
    SDL_Rect clip{2, 3, 4, 5};
    SDL_SetClipRect(s.get(), &clip);

    EXPECT_EQ(get_pixel(s.get(), 2, 3), 0x1111u);
    EXPECT_EQ(get_pixel(s.get(), 5, 3), 0x1111u);
    EXPECT_EQ(get_pixel(s.get(), 5, 7), 0x1111u);
    // One point just beyond each of the four sides, then negative coordinates. A read outside
    // gives 0 although the memory there holds 0x1111, and a write outside is dropped.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 3}, {6, 3}, {2, 2}, {2, 8}, {-1, 0}, {-1, -1}}) {
        EXPECT_EQ(get_pixel(s.get(), x, y), 0u) << x << "," << y;
        put_pixel(s.get(), x, y, 0x2222);
        // at16 has no bounds check, so negative points cannot be read back.
        if (x >= 0 && y >= 0) {
            EXPECT_EQ(at16(s.get(), x, y), 0x1111) << x << "," << y;
        }
    }
    put_pixel(s.get(), 5, 7, 0x2222);
    EXPECT_EQ(at16(s.get(), 5, 7), 0x2222);
}

TEST(BlitScaled, DoublesEveryPixel)
{
    SurfacePtr src = make_565(10, 10);
    SurfacePtr dst = make_565(40, 40);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    SDL_Rect sr{0, 0, 10, 10};
    SDL_Rect dr{5, 7, 20, 20};
    blit_scaled(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const bool inside = x >= 5 && x < 25 && y >= 7 && y < 27;
            // Two destination pixels share each source pixel: columns 5 and 6 read source column
            // 0, and 23 and 24 read column 9.
            const Uint16 want = inside ? at16(src.get(), (x - 5) / 2, (y - 7) / 2) : 0xffff;
            ASSERT_EQ(at16(dst.get(), x, y), want) << x << "," << y;
        }
}

TEST(BlitScaled, HalvingTakesEvenOffsetsOfTheSourceRectangle)
{
    SurfacePtr src = make_565(16, 16);
    SurfacePtr dst = make_565(8, 8);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    // Offset d reads source column 3 + d * 10 / 5, that is 3, 5, 7, 9 and 11. Starting at an odd
    // column shows that the steps count from the rectangle, not from the surface.
    SDL_Rect sr{3, 2, 10, 10};
    SDL_Rect dr{0, 0, 5, 5};
    blit_scaled(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(at16(dst.get(), x, y), at16(src.get(), 3 + 2 * x, 2 + 2 * y));
    EXPECT_EQ(at16(dst.get(), 5, 0), 0xffff);
    EXPECT_EQ(at16(dst.get(), 0, 5), 0xffff);
}

TEST(BlitScaled, SkipsTheColourKeyAndClipsToTheDestination)
{
    SurfacePtr src = make_565(4, 4);
    SurfacePtr dst = make_565(6, 6);
    number16(src.get());
    at16(src.get(), 1, 1) = 0;
    fill16(dst.get(), 0xffff);
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0);
    SDL_Rect sr{0, 0, 4, 4};
    // The picture is doubled to 8 x 8 and moved by -2, so source row and column 0 fall off the top
    // and left, and destination column 5 reads source column (5 + 2) / 2 = 3.
    SDL_Rect dr{-2, -2, 8, 8};
    blit_scaled(src.get(), &sr, dst.get(), &dr);
    // Source (1,1) covers destination (0..1, 0..1) after the shift by -2.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
            const Uint16 want = (x < 2 && y < 2) ? 0xffff : at16(src.get(), (x + 2) / 2, (y + 2) / 2);
            EXPECT_EQ(at16(dst.get(), x, y), want) << x << "," << y;
        }
}

TEST(BlitScaled, EmptyDestinationDrawsNothing)
{
    SurfacePtr src = make_565(4, 4);
    SurfacePtr dst = make_565(4, 4);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    SDL_Rect sr{0, 0, 4, 4};
    // The destination size is the divisor of the scaling, so a zero width and a zero height are
    // each tried alone.
    for (SDL_Rect dr : {SDL_Rect{0, 0, 0, 4}, SDL_Rect{0, 0, 4, 0}}) {
        blit_scaled(src.get(), &sr, dst.get(), &dr);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(at16(dst.get(), x, y), 0xffff);
    }
}

// The Part's own loop: every destination pixel through get_pixel and put_pixel.
void blit_scaled_by_pixels(SDL_Surface *src, const SDL_Rect &sr, SDL_Surface *dst, const SDL_Rect &dr)
{
    const uint32_t key = src->format->colorkey;
    for (int i = 0; i < dr.h; i++)
        for (int d = 0; d < dr.w; d++) {
            // The product is formed before the division, which rounds down: 10 source columns into
            // 4 read offsets 0, 2, 5 and 7.
            const uint32_t p = get_pixel(src, d * sr.w / dr.w + sr.x, i * sr.h / dr.h + sr.y);
            // The key field is compared even when no key was set; it is then 0. A source place
            // outside the clip rectangle also reads as 0, so it is skipped with key 0 but drawn as
            // black with key 0x0101. A faster blit has to keep both outcomes.
            if (p != key)
                put_pixel(dst, dr.x + d, dr.y + i, p);
        }
}

// Zooms of every kind (larger, smaller, uneven), reaching past both surfaces' clip rectangles on every
// side, with and without a colour key that the picture uses, draw exactly the pixels of the loop above.
TEST(BlitScaled, DrawsWhatThePixelByPixelLoopDraws)
{
    uint32_t seed = 12345;
    // Gives 0 to n - 1, so n must be above zero. It takes bits 16 and up because the low bits of
    // the generator cycle quickly, and the fixed seed makes a failing round repeatable.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int round = 0; round < 400; round++) {
        SurfacePtr src = make_565(1 + next(40), 1 + next(40));
        number16(src.get());
        // Scatters up to 29 pixels of the value that may become the key. number16 already gives
        // 0x0101 to pixel (1, 0), so a source wider than one pixel can hold it even when none is
        // added here.
        for (int k = next(30); k > 0; k--)
            at16(src.get(), next(src->w), next(src->h)) = 0x0101;
        if (next(2))
            SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, next(2) ? 0x0101 : 0);
        // The clip starts inside the source and may be empty or reach past its edge, where
        // SDL_SetClipRect cuts it to the surface.
        SDL_Rect sc{static_cast<Sint16>(next(src->w)), static_cast<Sint16>(next(src->h)),
                    static_cast<Uint16>(next(src->w + 1)), static_cast<Uint16>(next(src->h + 1))};
        if (next(2))
            SDL_SetClipRect(src.get(), &sc);
        // Both destinations get the same size, fill and clip, so a difference can only come from
        // the two ways of drawing.
        SurfacePtr want = make_565(1 + next(50), 1 + next(50));
        SurfacePtr got = make_565(want->w, want->h);
        fill16(want.get(), 0xabcd);
        fill16(got.get(), 0xabcd);
        SDL_Rect dc{static_cast<Sint16>(next(want->w)), static_cast<Sint16>(next(want->h)),
                    static_cast<Uint16>(next(want->w + 1)), static_cast<Uint16>(next(want->h + 1))};
        if (next(2)) {
            SDL_SetClipRect(want.get(), &dc);
            SDL_SetClipRect(got.get(), &dc);
        }
        // Starts between -5 and 4 past the source's size, with a size from 0 to 4 more than the
        // source's, so reads fall off every side.
        SDL_Rect sr{static_cast<Sint16>(next(src->w + 10) - 5), static_cast<Sint16>(next(src->h + 10) - 5),
                    static_cast<Uint16>(next(src->w + 5)), static_cast<Uint16>(next(src->h + 5))};
        // Starts between -15 and 14 past the destination's size, with sizes from 0 to 79, so
        // empty, clipped and wholly hidden results all can occur.
        SDL_Rect dr{static_cast<Sint16>(next(want->w + 30) - 15), static_cast<Sint16>(next(want->h + 30) - 15),
                    static_cast<Uint16>(next(80)), static_cast<Uint16>(next(80))};
        blit_scaled_by_pixels(src.get(), sr, want.get(), dr);
        blit_scaled(src.get(), &sr, got.get(), &dr);
        ASSERT_EQ(surface_hash(got.get()), surface_hash(want.get()))
            << "round " << round << ": source " << src->w << "x" << src->h << " rect " << sr.x << "," << sr.y << " "
            << sr.w << "x" << sr.h << " into " << dr.x << "," << dr.y << " " << dr.w << "x" << dr.h;
    }
}

class SurfaceOnDisplay : public DisplayTest {};

TEST_F(SurfaceOnDisplay, BlitScaledClipsAtTheScreenEdge)
{
    SurfacePtr src = make_565(2, 2);
    number16(src.get());
    SDL_FillRect(screen, nullptr, 0);
    SDL_Rect sr{0, 0, 2, 2};
    // Each source pixel covers 2 x 2, so on a 320 x 240 screen only source pixel (0, 0) is
    // visible, at columns 318 and 319 of rows 238 and 239.
    SDL_Rect dr{318, 238, 4, 4};
    blit_scaled(src.get(), &sr, screen, &dr);
    // SDL may require a lock before the pixels of a display surface are touched directly, and
    // get_pixel reads them.
    SDL_LockSurface(screen);
    EXPECT_EQ(get_pixel(screen, 318, 238), at16(src.get(), 0, 0));
    EXPECT_EQ(get_pixel(screen, 319, 239), at16(src.get(), 0, 0));
    SDL_UnlockSurface(screen);
}

TEST(BlitCalpha, CheckerboardOfA4x2Rectangle)
{
    SurfacePtr src = make_565(4, 2);
    SurfacePtr dst = make_565(6, 4);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    SDL_Rect sr{0, 0, 4, 2};
    // The size is left at zero on purpose: blit_calpha takes only the position from here and the
    // extent from the source rectangle.
    SDL_Rect dr{0, 0, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            const bool written = (y == 0 && (x == 0 || x == 2)) || (y == 1 && (x == 1 || x == 3));
            EXPECT_EQ(at16(dst.get(), x, y), written ? at16(src.get(), x, y) : 0xffff) << x << "," << y;
        }
}

TEST(BlitCalpha, SkipsKeyAndPixelsOffTheDestination)
{
    SurfacePtr src = make_565(6, 6);
    SurfacePtr dst = make_565(4, 4);
    number16(src.get());
    // This key pixel is at offset (1, 3) in the source rectangle. The sum is even, so without the
    // key it would be drawn, at destination (0, 1).
    at16(src.get(), 2, 4) = 0x7777;
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0x7777);
    fill16(dst.get(), 0xffff);
    // Source rectangle (1,1)-(4,4) drawn at (-1,-2): a part lies above and left of the destination.
    SDL_Rect sr{1, 1, 4, 4};
    SDL_Rect dr{-1, -2, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            // Turns a destination place back into an offset in the source rectangle. Column 3 and
            // rows 2 and 3 give offsets of 4 or more, past the 4 x 4 rectangle, and must stay
            // untouched.
            const int c = x + 1, r = y + 2;
            const bool in_rect = c < 4 && r < 4;
            const bool even = (c + r) % 2 == 0;
            // The value 0 stands in outside the rectangle, since row offset 5 would make at16 read
            // row 6 of a source with rows 0 to 5.
            const Uint16 p = in_rect ? at16(src.get(), 1 + c, 1 + r) : 0;
            const bool written = in_rect && even && p != 0x7777;
            EXPECT_EQ(at16(dst.get(), x, y), written ? p : 0xffff) << x << "," << y;
        }
}

TEST(BlitCalpha, OddWidthStaysInsideTheSourceRectangle)
{
    SurfacePtr src = make_565(4, 2);
    SurfacePtr dst = make_565(4, 2);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    // Row 1 starts at offset 1 and the next step is 3, outside this width of 3 although the
    // surface does have a column there. A loop working in pairs would draw it.
    SDL_Rect sr{0, 0, 3, 2};
    SDL_Rect dr{0, 0, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    EXPECT_EQ(at16(dst.get(), 0, 0), at16(src.get(), 0, 0));
    EXPECT_EQ(at16(dst.get(), 2, 0), at16(src.get(), 2, 0));
    EXPECT_EQ(at16(dst.get(), 1, 1), at16(src.get(), 1, 1));
    EXPECT_EQ(at16(dst.get(), 3, 1), 0xffff);
}

TEST(BlitCalphaDeathTest, RefusesOtherFormats)
{
    SDL_Rect r{0, 0, 2, 2};
    // The block runs in a child process, so its exit does not end the tests. EXPECT_EXIT matches
    // only standard error, hence the redirection before the call.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            SurfacePtr a = make_565(2, 2);
            SurfacePtr b = make_surface(2, 2, 32);
            blit_calpha(a.get(), &r, b.get(), &r);
        },
        ExitedWithCode(1), "^FATAL: cant handle different pixelformats \\(yet\\?\\)\n$");
    // Both surfaces have 32 bits here, so the check for differing formats passes and the one for
    // 16 bits is reached.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            SurfacePtr a = make_surface(2, 2, 32);
            SurfacePtr b = make_surface(2, 2, 32);
            blit_calpha(a.get(), &r, b.get(), &r);
        },
        ExitedWithCode(1), "^FATAL: can only handle 16bit-pixelformat\n$");
}
