// Faded pictures over black and full-alpha copies: our loops against the library's own blit, and the
// self-check that decides between them.
#include "core/blit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/pixels.h"
#include "core/state.h"
#include "tests/support/harness.h"

namespace {

// The pitch is counted in bytes and can be more than two per pixel of width, so the row is stepped
// to in bytes before the cast.
uint16_t *row16(SDL_Surface *s, int y)
{
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
}

// Takes the screen's own colour masks and no alpha mask, because the loop under test accepts only
// pictures in the screen's format.
SurfacePtr screen_picture(int w, int h)
{
    const SDL_PixelFormat *f = screen->format;
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, f->Rmask, f->Gmask, f->Bmask, 0));
}

// Every 16-bit value once.
SurfacePtr every_value()
{
    // 256 by 256 pixels hold the 65536 values, with y as the high byte and x as the low one.
    SurfacePtr s = screen_picture(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            row16(s.get(), y)[x] = static_cast<uint16_t>(y * 256 + x);
    return s;
}

// Fixed start value, so the picture is the same on every run. The upper half of v is used because
// the low bits of such a generator repeat after short periods; the overflow of the unsigned
// product is intended.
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

// Copies row by row and leaves out the padding at the row ends, which could differ between two
// equal pictures.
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

// The screen starts white because draw_faded has to blacken what the picture does not cover; any
// part it misses stays white and shows in the comparison.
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
    // Wrong in one pixel at a single alpha, so a self-check that samples a few alphas or a few
    // pixels would let it through.
    if (alpha == 77)
        row16(dst, 1)[40] ^= 1;
}

// Same five-bit alpha, but adding 16 before the shift rounds the result. With red 31 and alpha
// 100, a is 12: (372 + 16) >> 5 is 12, where plain truncation gives 11.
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

// Flag 0 turns blending off, so at alpha 128 the picture is copied unfaded; at other alphas it
// draws like the library.
void plain_copy_at_half(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, alpha == 128 ? 0 : flag, alpha, dst, x);
}

// Full alpha must be a plain copy. Passing 254 instead sends the picture through the blend.
void blends_at_full_alpha(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, flag, alpha == 255 ? 254 : alpha, dst, x);
}

void spills_left(SDL_Surface *src, uint32_t flag, uint8_t alpha, SDL_Surface *dst, int x)
{
    fade_library_blit(src, flag, alpha, dst, x);
    // Writes outside the picture, so the check has to compare the surroundings as well. x must be
    // at least 1 here.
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
    // Where the check refuses, draw_faded would hand the picture to the library and the test would
    // compare the library with itself, so it is skipped.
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
    // Covers clipping at the top left and at the bottom right. At -40 the 37 pixel wide picture
    // lies wholly off the screen, and the result must be plain black.
    const PLACE places[] = {{0, 0}, {5, 7}, {-3, -2}, {300, 230}, {-40, 100}};
    // Chosen around the steps of alpha >> 3: 7 gives 0 while 8 and 9 give 1, 127 gives 15 and 128
    // gives 16, 247 gives 30 and 248 gives 31. The ends 0 and 255 are included.
    const uint8_t alphas[] = {0, 1, 7, 8, 9, 64, 127, 128, 129, 200, 247, 248, 254, 255};
    for (const PICTURE &p : pictures)
        for (const PLACE &at : places)
            for (const uint8_t alpha : alphas) {
                SCOPED_TRACE(::testing::Message()
                             << p.name << " at " << at.x << "," << at.y << " alpha " << int(alpha));
                ASSERT_TRUE(fade_applies(p.surface.get(), SDL_SRCALPHA, screen));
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
        {"one pixel off at one alpha", one_pixel_off},      {"rounding to nearest", rounds_to_nearest},
        {"a plain copy at half alpha", plain_copy_at_half}, {"a pixel left of the picture", spills_left},
        {"a blend at full alpha", blends_at_full_alpha},
    };
    SurfacePtr picture = mixed(64, 16);
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fade_check(c.blit, SDL_SRCALPHA));
        // The verdict of the last check is remembered, so a refusal also applies to pictures that
        // the check never saw.
        EXPECT_FALSE(fade_applies(picture.get(), SDL_SRCALPHA, screen));
        // Refused, the library draws (the picture's alpha as asked).
        const std::vector<uint16_t> want = library_draws(picture.get(), SDL_SRCALPHA, 100, 3, 4);
        EXPECT_EQ(faded_draws(picture.get(), SDL_SRCALPHA, 100, 3, 4), want);
    }
}

TEST_F(FadeTest, LeavesToTheLibraryWhatOurLoopDoesNotDraw)
{
    // Must pass first; otherwise the refusals below could come from the check and not from the
    // pictures.
    ASSERT_TRUE(fade_check(fade_library_blit, SDL_SRCALPHA));
    SurfacePtr picture = mixed(16, 16);
    EXPECT_TRUE(fade_applies(picture.get(), SDL_SRCALPHA, screen));
    EXPECT_FALSE(fade_applies(picture.get(), 0, screen));
    // Also 16 bits deep, but with five bits of green, so the masks and not the depth must decide.
    SurfacePtr other = SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 16, 0x7c00, 0x03e0, 0x001f, 0));
    EXPECT_FALSE(fade_applies(other.get(), SDL_SRCALPHA, screen));
    SDL_SetColorKey(picture.get(), SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fade_applies(picture.get(), SDL_SRCALPHA, screen));
}

namespace {

// A keyed picture as the sprites' are: kept as the image cache keeps its pictures, key 0, RLE asked for,
// key pixels alone and in runs.
struct KEPT_PICTURE {
    SurfacePtr surface;
    // The body runs before the member is destroyed, so keyed_forget still gets a live surface. The
    // test for null covers a holder without a picture.
    ~KEPT_PICTURE()
    {
        if (surface)
            keyed_forget(surface.get());
    }
};

// The order matters. The key pixels are written and the picture is kept while its pixels can still
// be read, and RLE is requested after that, since the library's first blit encodes the picture and
// frees them. Columns 11 to 15 form runs of the key, the diagonal single pixels.
KEPT_PICTURE keyed(SurfacePtr s)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if ((x + y) % 5 == 0 || (x > 10 && x < 16))
                row16(s.get(), y)[x] = 0;
    keyed_keep(s.get());
    SDL_SetColorKey(s.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    return KEPT_PICTURE{std::move(s)};
}

// Key pixels must leave the background alone and faded ones mix with it, so the background needs
// varied values. The fixed start value gives both ways of drawing the same one.
void mixed_screen()
{
    uint32_t v = 777;
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++) {
            v = v * 1664525u + 1013904223u;
            row16(screen, y)[x] = static_cast<uint16_t>(v >> 16);
        }
}

std::vector<uint16_t> library_draws_keyed(SDL_Surface *src, SDL_Rect part, uint8_t alpha, int x, int y)
{
    mixed_screen();
    surface_set_alpha(src, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(src, &part, screen, &at);
    return screen_pixels();
}

std::vector<uint16_t> keyed_draws(SDL_Surface *src, SDL_Rect part, uint8_t alpha, int x, int y)
{
    mixed_screen();
    surface_set_alpha(src, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
    keyed_blit(src, part, alpha, screen, x, y);
    return screen_pixels();
}

// Value 0 is the key, so this is a key pixel drawn when it should have been left out.
void draws_one_key_pixel(SDL_Surface *src, SDL_Surface *dst, int x)
{
    keyed_library_blit(src, dst, x);
    row16(dst, 0)[x + 3] = 0;
}

void draws_at_alpha_0(SDL_Surface *src, SDL_Surface *dst, int x)
{
    keyed_library_blit(src, dst, x);
    if ((src->flags & SDL_SRCALPHA) && src->format->alpha == 0)
        row16(dst, 0)[x] ^= 0x0800;
}

// Only alpha 200 is wrong, yet the case asks about alpha 100: one bad alpha must rule out the
// other faded ones too.
void off_at_200(SDL_Surface *src, SDL_Surface *dst, int x)
{
    keyed_library_blit(src, dst, x);
    if ((src->flags & SDL_SRCALPHA) && src->format->alpha == 200)
        row16(dst, 1)[x + 60] ^= 1;
}

void draws_a_pixel_left(SDL_Surface *src, SDL_Surface *dst, int x)
{
    keyed_library_blit(src, dst, x);
    row16(dst, 1)[x - 1] = 0x1234;
}

// Draws too little instead of something wrong, so the check must also notice missing pixels.
void leaves_out_the_last_row(SDL_Surface *src, SDL_Surface *dst, int x)
{
    SDL_Rect part{0, 0, static_cast<Uint16>(src->w), static_cast<Uint16>(src->h - 1)};
    SDL_Rect at{static_cast<Sint16>(x), 0, 0, 0};
    SDL_BlitSurface(src, &part, dst, &at);
}

}  // namespace

TEST_F(FadeTest, KeyedPicturesDrawWhatTheLibraryDrawsForEveryPartAndPlace)
{
    if (!keyed_check(keyed_library_blit))
        GTEST_SKIP() << "this SDL library draws keyed pictures differently; it draws every sprite itself";
    struct PICTURE {
        const char *name;
        KEPT_PICTURE picture;
        SDL_Rect part;
        SDL_Surface *get() const { return picture.surface.get(); }
    };
    // The second picture is five frames of 24 pixels side by side; its part starts at 2 * 24 = 48,
    // which tests a source that does not begin at the picture's left edge.
    PICTURE pictures[] = {
        {"every value", keyed(every_value()), {0, 0, 256, 256}},
        {"third frame of five", keyed(mixed(120, 20)), {48, 0, 24, 20}},
        {"odd size", keyed(mixed(37, 13)), {0, 0, 37, 13}},
    };
    struct PLACE {
        int x, y;
    };
    const PLACE places[] = {{0, 0}, {5, 7}, {-3, -2}, {300, 230}, {-40, 100}};
    for (const PICTURE &p : pictures)
        for (const PLACE &at : places)
            for (const uint8_t alpha : {255, 0, 7, 8, 100, 127, 128, 129, 200, 254}) {
                SCOPED_TRACE(::testing::Message()
                             << p.name << " at " << at.x << "," << at.y << " alpha " << int(alpha));
                // The library's blit first: it encodes the picture, and frees its pixels.
                const std::vector<uint16_t> want = library_draws_keyed(p.get(), p.part, alpha, at.x, at.y);
                // Faded pictures only where the library was seen to draw them as ours does (not the SDL 2
                // based one, which blends with all eight bits of the alpha).
                if (alpha != 255 && !keyed_applies(p.get(), alpha, screen))
                    continue;
                // Alpha 255 is not let off by the condition above, so a refusal at full alpha
                // fails the test here.
                ASSERT_TRUE(keyed_applies(p.get(), alpha, screen));
                ASSERT_EQ(keyed_draws(p.get(), p.part, alpha, at.x, at.y), want);
            }
    // A shared picture drawn faded, then at full alpha again.
    SDL_Surface *faded = pictures[2].get();
    // The result is not needed. The call leaves the shared picture set to alpha 100, and the next
    // draws must show no trace of it.
    library_draws_keyed(faded, pictures[2].part, 100, 0, 0);
    const std::vector<uint16_t> want = library_draws_keyed(faded, pictures[2].part, 255, 9, 9);
    ASSERT_TRUE(keyed_applies(faded, 255, screen));
    EXPECT_EQ(keyed_draws(faded, pictures[2].part, 255, 9, 9), want);
}

TEST_F(FadeTest, KeyedSelfCheckRefusesALibraryThatDrawsDifferently)
{
    struct CASE {
        const char *name;
        KEYED_BLIT blit;
        uint8_t alpha;  // the kind of picture whose drawing the stand-in gets wrong
    };
    const CASE cases[] = {
        {"one key pixel drawn", draws_one_key_pixel, 255},
        {"something drawn at alpha 0", draws_at_alpha_0, 0},
        {"one pixel off at alpha 200", off_at_200, 100},
        {"a pixel left of the picture", draws_a_pixel_left, 255},
        {"the last row left out", leaves_out_the_last_row, 255},
    };
    KEPT_PICTURE picture = keyed(mixed(24, 24));
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        // The return value is not tested, because a picture may be accepted at full alpha and
        // refused when faded. keyed_applies is asked about the kind in question instead.
        keyed_check(c.blit);
        surface_set_alpha(picture.surface.get(), SDL_SRCALPHA | SDL_RLEACCEL, c.alpha);
        EXPECT_FALSE(keyed_applies(picture.surface.get(), c.alpha, screen));
    }
    surface_set_alpha(picture.surface.get(), SDL_SRCALPHA | SDL_RLEACCEL, 255);
    // Brings back a verdict for the real library, so that the refusals below come from the
    // pictures themselves.
    EXPECT_TRUE(keyed_check(keyed_library_blit));
    EXPECT_TRUE(keyed_applies(picture.surface.get(), 255, screen));
    // What our loop leaves to the library: a picture not kept, unkeyed, keyed on another value.
    SurfacePtr not_kept = mixed(24, 24);
    // Has the right key and flags but never went through keyed_keep, so our loop has no pixels of
    // its own to draw from.
    SDL_SetColorKey(not_kept.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    EXPECT_FALSE(keyed_applies(not_kept.get(), 255, screen));
    KEPT_PICTURE other = keyed(mixed(24, 24));
    SDL_SetColorKey(other.surface.get(), 0, 0);
    EXPECT_FALSE(keyed_applies(other.surface.get(), 255, screen));
    SDL_SetColorKey(other.surface.get(), SDL_SRCCOLORKEY, 0x1234);
    EXPECT_FALSE(keyed_applies(other.surface.get(), 255, screen));
}
