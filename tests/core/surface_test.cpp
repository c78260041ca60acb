// Pixel access, the scaling blit and the checkerboard blit.
#include <gtest/gtest.h>

#include <vector>

#include "core/support.h"
#include "tests/core/core_test.h"
#include "tests/support/harness.h"

using ::testing::ExitedWithCode;

namespace {

// Zero masks let SDL choose its default layout for the depth. The returned pointer owns the
// surface; it is empty if SDL could not create one.
SurfacePtr make_surface(int w, int h, int bpp)
{
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, 0, 0, 0, 0));
}

// Fixed masks, five bits red, six green, five blue, give all surfaces made here the same pixel
// format.
SurfacePtr make_565(int w, int h)
{
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0));
}

// Direct access for surfaces of 16 bits per pixel. The pitch is in bytes, so the row offset is
// added before the cast to Uint16. Nothing is checked: neither the clip rectangle nor the bounds
// apply, which lets the tests look at pixels that get_pixel hides.
Uint16 &at16(SDL_Surface *s, int x, int y)
{
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x];
}

// Writes through at16, so a clip rectangle does not limit it as it would SDL_FillRect.
void fill16(SDL_Surface *s, Uint16 v)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            at16(s, x, y) = v;
}

// Every pixel distinct and non-zero, so nothing equals the default key 0.
void number16(SDL_Surface *s)
{
    // Rows are 32 apart, so values stay distinct up to a width of 32: pixel (5, 3) gets 0x100 + 96
    // + 5 = 0x165.
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            at16(s, x, y) = static_cast<Uint16>(0x100 + y * 32 + x);
}

}  // namespace

struct PIXEL_CASE {
    int bpp;
    uint32_t value;
    // What get_pixel returns afterwards: value cut to the low bpp bits, such as 0x3456 from
    // 0x123456 at 16 bits.
    uint32_t stored;
};

class PixelDepth : public ::testing::TestWithParam<PIXEL_CASE> {};

TEST_P(PixelDepth, PutThenGetAtEveryDepth)
{
    const PIXEL_CASE c = GetParam();
    SurfacePtr s = make_surface(6, 4, c.bpp);
    ASSERT_TRUE(s);
    // The last pixel of the 6 by 4 surface, where an error in the offset would soon leave the
    // buffer.
    put_pixel(s.get(), 5, 3, c.value);
    EXPECT_EQ(get_pixel(s.get(), 5, 3), c.stored);
    // The left neighbour has to stay zero, so the write did not start too early.
    EXPECT_EQ(get_pixel(s.get(), 4, 3), 0u);
    // Three-byte pixels have no integer type of their own, so the bytes are checked one by one:
    // lowest first, at 3 rows plus 5 * 3 bytes.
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
    // Covers x from 2 to 5 and y from 3 to 7; the right and lower edges, 6 and 8, are already
    // outside.
    SDL_Rect clip{2, 3, 4, 5};
    SDL_SetClipRect(s.get(), &clip);

    EXPECT_EQ(get_pixel(s.get(), 2, 3), 0x1111u);
    EXPECT_EQ(get_pixel(s.get(), 5, 3), 0x1111u);
    EXPECT_EQ(get_pixel(s.get(), 5, 7), 0x1111u);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 3}, {6, 3}, {2, 2}, {2, 8}, {-1, 0}, {-1, -1}}) {
        // The surface holds 0x1111 everywhere, so a 0 here comes from the clip check and not from
        // the pixel.
        EXPECT_EQ(get_pixel(s.get(), x, y), 0u) << x << "," << y;
        put_pixel(s.get(), x, y, 0x2222);
        // Negative coordinates lie outside the buffer, so at16 must not be used on them; for these
        // the test just makes the calls.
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
            // Two destination pixels share each source pixel in both directions: (5, 7) and (6, 8)
            // read source (0, 0), and (24, 26) reads (9, 9).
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
    // An origin other than (0, 0) shows that the steps count from the rectangle: the columns read
    // are 3, 5, 7, 9 and 11, the rows 2, 4, 6, 8 and 10.
    SDL_Rect sr{3, 2, 10, 10};
    SDL_Rect dr{0, 0, 5, 5};
    blit_scaled(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(at16(dst.get(), x, y), at16(src.get(), 3 + 2 * x, 2 + 2 * y));
    // The first pixels right of and below the 5 by 5 area keep their fill.
    EXPECT_EQ(at16(dst.get(), 5, 0), 0xffff);
    EXPECT_EQ(at16(dst.get(), 0, 5), 0xffff);
}

TEST(BlitScaled, SkipsTheColourKeyAndClipsToTheDestination)
{
    SurfacePtr src = make_565(4, 4);
    SurfacePtr dst = make_565(6, 6);
    number16(src.get());
    // number16 gives no zeros, so this is the one pixel that matches the colour key.
    at16(src.get(), 1, 1) = 0;
    fill16(dst.get(), 0xffff);
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0);
    SDL_Rect sr{0, 0, 4, 4};
    SDL_Rect dr{-2, -2, 8, 8};
    blit_scaled(src.get(), &sr, dst.get(), &dr);
    // Source (1,1) covers destination (0..1, 0..1) after the shift by -2.
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
            // Undoes the shift and the doubling: destination (5, 5) reads source (7 / 2, 7 / 2) =
            // (3, 3). Source row 0 and column 0 fall outside the destination altogether.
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
    // Width and height are zero in turn, so either one alone has to stop the drawing.
    for (SDL_Rect dr : {SDL_Rect{0, 0, 0, 4}, SDL_Rect{0, 0, 4, 0}}) {
        blit_scaled(src.get(), &sr, dst.get(), &dr);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(at16(dst.get(), x, y), 0xffff);
    }
}

class SurfaceOnDisplay : public DisplayTest {};

TEST_F(SurfaceOnDisplay, BlitScaledClipsAtTheScreenEdge)
{
    SurfacePtr src = make_565(2, 2);
    number16(src.get());
    SDL_FillRect(screen, nullptr, 0);
    SDL_Rect sr{0, 0, 2, 2};
    // Just 2 by 2 of the 4 by 4 pixels fit on the 320 by 240 screen, and all of them come from
    // source pixel (0, 0).
    SDL_Rect dr{318, 238, 4, 4};
    blit_scaled(src.get(), &sr, screen, &dr);
    // SDL allows direct access to the pixels of some surfaces only while they are locked, and the
    // screen may be one of them.
    SDL_LockSurface(screen);
    EXPECT_EQ(get_pixel(screen, 318, 238), at16(src.get(), 0, 0));
    EXPECT_EQ(get_pixel(screen, 319, 239), at16(src.get(), 0, 0));
    SDL_UnlockSurface(screen);
}

// The calls a frame makes on one picture, each done on one surface with SDL itself and on another with
// the calls that leave out what is set already: every blit after every step draws the same pixels.
TEST_F(SurfaceOnDisplay, KeyAndAlphaSetOnlyWhenChangedDrawAsSetEveryTime)
{
    struct STEP {
        bool key;  // else alpha
        uint32_t flag;
        uint32_t value;
    };
    constexpr uint32_t KEY_RLE = SDL_SRCCOLORKEY | SDL_RLEACCEL;
    constexpr uint32_t ALPHA_RLE = SDL_SRCALPHA | SDL_RLEACCEL;
    // Covers repeated settings, a changed value with the same flags, changed flags with the same
    // value, switching off, and going back to an earlier setting. The order matters, since each
    // step starts from the state the one before left.
    const STEP steps[] = {
        {true, KEY_RLE, 0},       {true, KEY_RLE, 0},       {false, ALPHA_RLE, 255}, {false, ALPHA_RLE, 255},
        {false, ALPHA_RLE, 80},   {false, ALPHA_RLE, 80},   {false, ALPHA_RLE, 255}, {false, SDL_SRCALPHA, 255},
        {false, ALPHA_RLE, 255},  {false, SDL_SRCALPHA, 128}, {false, 0, 255},       {false, 0, 255},
        {true, SDL_SRCCOLORKEY, 0}, {true, KEY_RLE, 0},     {true, KEY_RLE, 0x0101}, {true, 0, 0},
        {true, KEY_RLE, 0},       {false, ALPHA_RLE, 40},
    };
    SurfacePtr direct = make_565(12, 10);
    SurfacePtr skipping = make_565(12, 10);
    // Both surfaces get the same pixels, so a difference on the screen can come only from the
    // calls. Key 0 cuts holes at x 0, 3 and 9 of row 4; key 0x0101 cuts one at (6, 4) and one at
    // (1, 0), which number16 gives that value.
    for (SDL_Surface *s : {direct.get(), skipping.get()}) {
        number16(s);
        // Key-coloured pixels in a row, so the keyed blits leave holes.
        for (int x = 0; x < 12; x += 3)
            at16(s, x, 4) = x == 6 ? 0x0101 : 0;
    }
    int n = 0;
    for (const STEP &step : steps) {
        // Adds the index of the step to a failure message.
        SCOPED_TRACE(n++);
        if (step.key) {
            SDL_SetColorKey(direct.get(), step.flag, step.value);
            surface_set_colorkey(skipping.get(), step.flag, step.value);
        } else {
            SDL_SetAlpha(direct.get(), step.flag, static_cast<Uint8>(step.value));
            surface_set_alpha(skipping.get(), step.flag, static_cast<Uint8>(step.value));
        }
        uint64_t drawn[2];
        for (int i = 0; i < 2; i++) {
            // A fresh background for each of the two blits, so that holes and blended pixels do
            // not pick up the previous drawing.
            SDL_FillRect(screen, nullptr, 0x7bef);
            // Made anew for each blit because SDL_BlitSurface writes the clipped rectangle back
            // into it.
            SDL_Rect at{5, 7, 0, 0};
            // Drawing after each step is part of the test: SDL does its run-length encoding at
            // blit time, so the next key or alpha call meets a surface that is already encoded.
            SDL_BlitSurface(i == 0 ? direct.get() : skipping.get(), nullptr, screen, &at);
            drawn[i] = surface_hash(screen);
        }
        EXPECT_EQ(drawn[1], drawn[0]);
    }
}

TEST(BlitCalpha, CheckerboardOfA4x2Rectangle)
{
    SurfacePtr src = make_565(4, 2);
    SurfacePtr dst = make_565(6, 4);
    number16(src.get());
    fill16(dst.get(), 0xffff);
    SDL_Rect sr{0, 0, 4, 2};
    // The size is zero on purpose: blit_calpha takes the extent from the source rectangle and just
    // the position from this one.
    SDL_Rect dr{0, 0, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            // Pixels whose x + y is even are copied, here (0, 0), (2, 0), (1, 1) and (3, 1); the
            // others keep the background.
            const bool written = (y == 0 && (x == 0 || x == 2)) || (y == 1 && (x == 1 || x == 3));
            EXPECT_EQ(at16(dst.get(), x, y), written ? at16(src.get(), x, y) : 0xffff) << x << "," << y;
        }
}

TEST(BlitCalpha, SkipsKeyAndPixelsOffTheDestination)
{
    SurfacePtr src = make_565(6, 6);
    SurfacePtr dst = make_565(4, 4);
    number16(src.get());
    // Lands on destination (0, 1), where the pattern would copy it (1 + 3 is even), so the colour
    // key alone keeps it out.
    at16(src.get(), 2, 4) = 0x7777;
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0x7777);
    fill16(dst.get(), 0xffff);
    // Source rectangle (1,1)-(4,4) drawn at (-1,-2): a part lies above and left of the destination.
    SDL_Rect sr{1, 1, 4, 4};
    SDL_Rect dr{-1, -2, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            // c and r are the column and row within the source rectangle. The pattern follows them
            // and not the destination: (0, 0) has c = 1 and r = 2, an odd sum, and is left alone.
            const int c = x + 1, r = y + 2;
            // Destination columns from 3 and rows from 2 lie past the end of the 4 by 4 rectangle.
            const bool in_rect = c < 4 && r < 4;
            const bool even = (c + r) % 2 == 0;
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
    SDL_Rect sr{0, 0, 3, 2};
    SDL_Rect dr{0, 0, 0, 0};
    blit_calpha(src.get(), &sr, dst.get(), &dr);
    EXPECT_EQ(at16(dst.get(), 0, 0), at16(src.get(), 0, 0));
    EXPECT_EQ(at16(dst.get(), 2, 0), at16(src.get(), 2, 0));
    EXPECT_EQ(at16(dst.get(), 1, 1), at16(src.get(), 1, 1));
    // Column 3 fits the pattern in row 1 but lies beyond the width of 3; code that copies pixels
    // in pairs would write it.
    EXPECT_EQ(at16(dst.get(), 3, 1), 0xffff);
}

// The two cases reach different checks: 16 against 32 bits fails the comparison of formats, while
// two 32-bit surfaces pass it and are refused for their depth. The surfaces are made in the child
// process, which exits with status 1.
TEST(BlitCalphaDeathTest, RefusesOtherFormats)
{
    SDL_Rect r{0, 0, 2, 2};
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            SurfacePtr a = make_565(2, 2);
            SurfacePtr b = make_surface(2, 2, 32);
            blit_calpha(a.get(), &r, b.get(), &r);
        },
        ExitedWithCode(1), "^FATAL: cant handle different pixelformats \\(yet\\?\\)\n$");
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            SurfacePtr a = make_surface(2, 2, 32);
            SurfacePtr b = make_surface(2, 2, 32);
            blit_calpha(a.get(), &r, b.get(), &r);
        },
        ExitedWithCode(1), "^FATAL: can only handle 16bit-pixelformat\n$");
}
