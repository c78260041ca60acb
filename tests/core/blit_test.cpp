// Faded pictures over black: our loop against the library's own blit, and the self-check that decides
// between them.
#include "core/blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "core/support.h"
#include "tests/support/harness.h"

namespace {

uint16_t *row16(SDL_Surface *s, int y)
{
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
}

SurfacePtr screen_picture(int w, int h)
{
    const SDL_PixelFormat *f = screen->format;
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, f->Rmask, f->Gmask, f->Bmask, 0));
}

// Every 16-bit value once.
SurfacePtr every_value()
{
    SurfacePtr s = screen_picture(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            row16(s.get(), y)[x] = static_cast<uint16_t>(y * 256 + x);
    return s;
}

SurfacePtr mixed(int w, int h)
{
    SurfacePtr s = screen_picture(w, h);
    uint32_t v = 12345;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            v = v * 69069u + 1;
            row16(s.get(), y)[x] = static_cast<uint16_t>(v >> 16);
        }
    return s;
}

std::vector<uint16_t> screen_pixels()
{
    std::vector<uint16_t> out;
    for (int y = 0; y < screen->h; y++)
        out.insert(out.end(), row16(screen, y), row16(screen, y) + screen->w);
    return out;
}

void white_screen()
{
    SDL_FillRect(screen, nullptr, 0xffff);
}

// What the game drew before: the screen filled black, the picture blitted by the library with its alpha.
std::vector<uint16_t> library_draws(SDL_Surface *src, uint32_t flag, uint8_t alpha, int x, int y)
{
    white_screen();
    SDL_FillRect(screen, nullptr, 0);
    SDL_SetAlpha(src, flag, alpha);
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(src, nullptr, screen, &at);
    return screen_pixels();
}

std::vector<uint16_t> faded_draws(SDL_Surface *src, uint32_t flag, uint8_t alpha, int x, int y)
{
    white_screen();
    draw_faded(src, flag, alpha, screen, x, y);
    return screen_pixels();
}

// Stand-ins for libraries that draw differently from ours.
void one_pixel_off(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, flag, alpha, dst, x);
    if (alpha == 77)
        row16(dst, 1)[40] ^= 1;
}

void rounds_to_nearest(SDL_Surface *src, uint32_t, uint8_t alpha, SDL_Surface *dst, int x)
{
    for (int y = 0; y < src->h; y++)
        for (int i = 0; i < src->w; i++) {
            const unsigned p = row16(src, y)[i];
            const unsigned a = alpha >> 3;
            const unsigned r = ((p >> 11) * a + 16) >> 5, g = (((p >> 5) & 63) * a + 16) >> 5,
                           b = ((p & 31) * a + 16) >> 5;
            row16(dst, y)[x + i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
        }
}

void plain_copy_at_half(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, alpha == 128 ? 0 : flag, alpha, dst, x);
}

void spills_left(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, flag, alpha, dst, x);
    row16(dst, 0)[x - 1] = 1;
}

class FadeTest : public DisplayTest {
protected:
    void TearDown() override
    {
        SDL_SetClipRect(screen, nullptr);
        fade_init();
    }
};

}  // namespace

TEST_F(FadeTest, DrawsWhatTheLibraryDrawsForEveryAlphaPictureAndPlace)
{
    for (const uint32_t flag : {uint32_t(SDL_SRCALPHA), uint32_t(SDL_SRCALPHA | SDL_RLEACCEL)})
        if (!fade_check(fade_library_blit, flag))
            GTEST_SKIP() << "this SDL library blends differently; it draws every fade itself";
    struct PICTURE {
        const char *name;
        SurfacePtr surface;
    };
    std::vector<PICTURE> pictures;
    pictures.push_back({"every value", every_value()});
    pictures.push_back({"screen size", mixed(SCREEN_W, SCREEN_H)});
    pictures.push_back({"odd size", mixed(37, 13)});
    struct PLACE {
        int x, y;
    };
    const PLACE places[] = {{0, 0}, {5, 7}, {-3, -2}, {300, 230}, {-40, 100}};
    const uint8_t alphas[] = {0, 1, 7, 8, 9, 64, 127, 128, 129, 200, 247, 248, 254};
    for (const PICTURE &p : pictures)
        for (const PLACE &at : places)
            for (const uint8_t alpha : alphas) {
                SCOPED_TRACE(::testing::Message()
                             << p.name << " at " << at.x << "," << at.y << " alpha " << int(alpha));
                ASSERT_TRUE(fade_applies(p.surface.get(), SDL_SRCALPHA, alpha, screen));
                const std::vector<uint16_t> want = library_draws(p.surface.get(), SDL_SRCALPHA, alpha, at.x, at.y);
                ASSERT_EQ(faded_draws(p.surface.get(), SDL_SRCALPHA, alpha, at.x, at.y), want);
                EXPECT_EQ(p.surface->format->alpha, alpha);  // the picture's own alpha is set as before
            }
    // With the RLE request, inside a clip rectangle, at full alpha (the library's own copy).
    SDL_Surface *moon = pictures[1].surface.get();
    SDL_Rect clip{20, 30, 200, 100};
    SDL_SetClipRect(screen, &clip);
    for (const uint8_t alpha : {uint8_t(10), uint8_t(250), uint8_t(255)}) {
        SCOPED_TRACE(int(alpha));
        const std::vector<uint16_t> want = library_draws(moon, SDL_SRCALPHA | SDL_RLEACCEL, alpha, 0, 0);
        EXPECT_EQ(faded_draws(moon, SDL_SRCALPHA | SDL_RLEACCEL, alpha, 0, 0), want);
    }
}

TEST_F(FadeTest, SelfCheckRefusesALibraryThatDrawsDifferently)
{
    struct CASE {
        const char *name;
        FADE_BLIT blit;
    };
    const CASE cases[] = {
        {"one pixel off at one alpha", one_pixel_off},
        {"rounding to nearest", rounds_to_nearest},
        {"a plain copy at half alpha", plain_copy_at_half},
        {"a pixel left of the picture", spills_left},
    };
    SurfacePtr picture = mixed(64, 16);
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fade_check(c.blit, SDL_SRCALPHA));
        EXPECT_FALSE(fade_applies(picture.get(), SDL_SRCALPHA, 100, screen));
        // Refused, the library draws (the picture's alpha as asked).
        const std::vector<uint16_t> want = library_draws(picture.get(), SDL_SRCALPHA, 100, 3, 4);
        EXPECT_EQ(faded_draws(picture.get(), SDL_SRCALPHA, 100, 3, 4), want);
    }
}

TEST_F(FadeTest, LeavesToTheLibraryWhatOurLoopDoesNotDraw)
{
    ASSERT_TRUE(fade_check(fade_library_blit, SDL_SRCALPHA));
    SurfacePtr picture = mixed(16, 16);
    EXPECT_TRUE(fade_applies(picture.get(), SDL_SRCALPHA, 254, screen));
    EXPECT_FALSE(fade_applies(picture.get(), SDL_SRCALPHA, 255, screen));
    EXPECT_FALSE(fade_applies(picture.get(), 0, 100, screen));
    SurfacePtr other = SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 16, 0x7c00, 0x03e0, 0x001f, 0));
    EXPECT_FALSE(fade_applies(other.get(), SDL_SRCALPHA, 100, screen));
    SDL_SetColorKey(picture.get(), SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fade_applies(picture.get(), SDL_SRCALPHA, 100, screen));
}
