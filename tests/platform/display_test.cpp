// The display of the platform layer: the dummy screen and the enlarged copy.
#include "platform/display.h"
#include "tests/support/harness.h"

#include <string>
#include <utility>
#include <vector>

#include "core/state.h"

namespace {

using PlatformTest = DisplayTest;

TEST_F(PlatformTest, DummyDisplayIsTheScreenItself320x240Rgb565)
{
    ASSERT_NE(screen, nullptr);
    // The dummy display is already 320x240, so the game draws straight into SDL's video surface,
    // with no enlarged copy in between.
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(screen->format->Rmask, 0xf800u);
    EXPECT_EQ(screen->format->Gmask, 0x07e0u);
    EXPECT_EQ(screen->format->Bmask, 0x001fu);

    // A 24-bit picture must come out in the screen's own 16-bit layout, because SDL_DisplayFormat
    // converts to the format of the current video surface.
    SurfacePtr picture(SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xff0000, 0x00ff00, 0x0000ff, 0));
    SurfacePtr converted(SDL_DisplayFormat(picture.get()));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->format->BitsPerPixel, 16);
    EXPECT_EQ(converted->format->Gmask, 0x07e0u);
}

// A different colour for each pixel of the 5x3 source, from 0x1011 at 0,0 to 0x3055 at 4,2, so a
// pixel copied from the wrong place shows. None of them equals the 0xabcd used as background.
uint16_t pattern(int x, int y)
{
    return uint16_t(0x1000 * (y + 1) + 0x11 * (x + 1));
}

TEST(PlatformFit, EveryHandheldScreenGetsTheLargestWholeEnlargementCentred)
{
    struct FIT_CASE {
        int w, h, scale, x, y;
    };
    // The screens of the handhelds that run ports, and a desktop's.
    for (const FIT_CASE c : {FIT_CASE{640, 480, 2, 0, 0}, FIT_CASE{1280, 720, 3, 160, 0}, FIT_CASE{720, 720, 2, 40, 120},
                             FIT_CASE{480, 320, 1, 80, 40}, FIT_CASE{854, 480, 2, 107, 0}, FIT_CASE{720, 480, 2, 40, 0},
                             FIT_CASE{1024, 768, 3, 32, 24}, FIT_CASE{1280, 960, 4, 0, 0}, FIT_CASE{320, 240, 1, 0, 0},
                             FIT_CASE{1920, 1080, 4, 320, 60}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The scale is the smaller of the two whole quotients, and the rest is split evenly. For
        // 854x480, 854/320 and 480/240 both give 2, so the picture is 640x480 and x is (854 - 640)
        // / 2 = 107.
        const PLAT_FIT fit = plat_fit(c.w, c.h, 320, 240);
        EXPECT_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
    }
    // Too small even once (or no size reported): nothing is drawn rather than drawn past the display.
    for (const auto &[w, h] : {std::pair{640, 200}, std::pair{0, 0}}) {
        EXPECT_EQ(plat_fit(w, h, 320, 240).scale, 0) << w << "x" << h;
    }
}

TEST(PlatformScale, EnlargesEveryPixelIntoItsSquareAndLeavesTheRest)
{
    struct SCALE_CASE {
        int factor, x, y;
    };
    constexpr uint16_t untouched = 0xabcd;
    // The enlarged picture stays inside the 19x12 target each time. Factor 3 at 1,2 covers 15x9
    // and ends before column 16 and row 11, which leaves a border on all four sides to check.
    for (const SCALE_CASE c : {SCALE_CASE{1, 0, 0}, SCALE_CASE{2, 3, 1}, SCALE_CASE{3, 1, 2}}) {
        SCOPED_TRACE(c.factor);
        SurfacePtr src(SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, 16, 0xf800, 0x07e0, 0x001f, 0));
        // An odd width gives the display a padded pitch.
        SurfacePtr dst(SDL_CreateRGBSurface(SDL_SWSURFACE, 19, 12, 16, 0xf800, 0x07e0, 0x001f, 0));
        // Five pixels take 10 bytes and SDL pads the row, so a copy that steps by width instead of
        // pitch would go wrong from the second row on.
        ASSERT_NE(src->pitch, src->w * 2);
        for (int y = 0; y < src->h; y++) {
            for (int x = 0; x < src->w; x++) {
                reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(src->pixels) + y * src->pitch)[x] = pattern(x, y);
            }
        }
        SDL_FillRect(dst.get(), nullptr, untouched);

        plat_scale_copy(src.get(), dst.get(), c.factor, c.x, c.y);

        for (int y = 0; y < dst->h; y++) {
            for (int x = 0; x < dst->w; x++) {
                const int sx = (x - c.x) / c.factor;
                const int sy = (y - c.y) / c.factor;
                // The x >= c.x and y >= c.y tests are needed because integer division rounds
                // towards zero: with c.x 3 and factor 2, x = 2 gives -1 / 2 = 0, which would pass
                // for source column 0.
                const bool inside = x >= c.x && y >= c.y && sx < src->w && sy < src->h;
                const uint16_t want = inside ? pattern(sx, sy) : untouched;
                const uint16_t got =
                    reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(dst->pixels) + y * dst->pitch)[x];
                ASSERT_EQ(got, want) << "at " << x << "," << y;
            }
        }
    }
}

}  // namespace

TEST(PlatformScale, TheWindowTakesTheScaleAskedForUpToWhatFits)
{
    const struct {
        int wanted;
        int desk_w;
        int desk_h;
        int scale;
    } cases[] = {
        {0, 1280, 1024, 3}, {0, 1920, 1080, 4}, {0, 640, 480, 1}, {2, 1280, 1024, 2},
        {1, 1920, 1080, 1}, {5, 1280, 1024, 3}, {8, 3840, 2160, 8}, {8, 1920, 1080, 4}, {4, 320, 240, 1},
    };
    // Wanted 0 leaves the choice to the desktop. On 1280x1024 both 0 and 5 give 3, since 4 would
    // make the window as wide as the desktop; on 320x240 the answer is still 1.
    for (const auto &c : cases) {
        plat_set_window_scale(c.wanted);
        EXPECT_EQ(plat_window_scale(320, 240, c.desk_w, c.desk_h), c.scale)
            << c.wanted << "x on " << c.desk_w << "x" << c.desk_h;
    }
    // The wish outlives the call, so it goes back to 0 or later tests in this process would
    // inherit the last case's 4.
    plat_set_window_scale(0);
}
