// The splash and title screens: the three growing pictures, the fades, the key lock and escape.
#include "core/image_cache.h"
#include "frontend/splash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/font.h"
#include "frontend/menu.h"
#include "render/blit.h"
#include "render/picture.h"
#include "tests/frontend/screen_world.h"

namespace {

// Only the plain zero test is used, so a pixel of any colour but pure black counts as lit.
int lit_pixels()
{
    int n = 0;
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++)
            n += pixel_at(screen, x, y) != 0;
    return n;
}

// The smallest rectangle holding every lit pixel of a surface.
SDL_Rect lit_box(SDL_Surface *s = screen)
{
    SDL_LockSurface(s);
    // The edges start inverted so that the first lit pixel sets all four. With nothing lit they
    // stay inverted: at a width of 320 the result is 320 - 640 = -320, which wraps to 65216 as
    // Uint16 and breaks any upper bound on the width.
    int left = s->w, top = s->h, right = -1, bottom = -1;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (pixel_at(s, x, y) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    SDL_UnlockSurface(s);
    // Both edges are inclusive, hence the added one: lit columns 10 to 19 give a width of 10.
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left + 1),
                    static_cast<Uint16>(bottom - top + 1)};
}

// The picture stands at exactly its size in the centre of an otherwise black screen.
void expect_full_size_in_centre(SDL_Surface *s)
{
    EXPECT_EQ(mismatches_at(s, screen->w / 2 - s->w / 2, screen->h / 2 - s->h / 2), 0);
    // The match above skips key pixels and everything outside the picture; equal counts prove that
    // nothing else is lit.
    EXPECT_EQ(lit_pixels(), solid_pixels(s));
}

// Steps of 0.01 end a hair above full size: at most one per cent larger, still centred.
void expect_about_full_size_in_centre(SDL_Surface *s)
{
    const SDL_Rect box = lit_box();
    const SDL_Rect own = lit_box(s);
    EXPECT_GE(box.w, own.w);
    // A lit width of 200 may grow to 200 * 101 / 100 + 1 = 203.
    EXPECT_LE(box.w, own.w * 101 / 100 + 1);
    // The picture may have an unlit margin, so its own lit offset is added to the corner of the
    // centred picture.
    EXPECT_NEAR(box.x, screen->w / 2 - s->w / 2 + own.x, 2);
    EXPECT_NEAR(box.y, screen->h / 2 - s->h / 2 + own.y, 2);
}

using Splash = ScreenTest;

TEST_F(Splash, GrowsThePicturesOneAfterTheOtherThenStaysBlack)
{
    SDL_Surface *picture = loadbmp("quandrel.png");
    SDL_Surface *logo = loadbmp("qorv.png");
    SurfacePtr word(font_render("PRESENT", FONT_01));

    EXPECT_EQ(frames_in(ST_SPLASH, 0), 1);
    // Each count starts where the last one stopped. With the first frame this makes 250 frames of
    // growth, 0.004 a frame, and the screen still holds the last drawing of the step just left.
    EXPECT_EQ(frames_in(ST_SPLASH, 1), 249);
    expect_full_size_in_centre(picture);
    EXPECT_EQ(frames_in(ST_SPLASH, 2), 101);
    expect_about_full_size_in_centre(word.get());
    EXPECT_EQ(frames_in(ST_SPLASH, 3), 101);
    expect_about_full_size_in_centre(logo);
    EXPECT_EQ(frames_in(ST_SPLASH, 4), 100);
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_EQ(frames_in(ST_SPLASH, 5), 1);
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
}

TEST_F(Splash, HalfwayThePictureIsHalfItsSize)
{
    SDL_Surface *picture = loadbmp("quandrel.png");
    harness_run(125);
    EXPECT_NEAR(splash_zoom, 0.5f, 1e-5f);
    const SDL_Rect box = lit_box();
    // The lit part can be smaller than the picture, so the half size is only an upper bound.
    EXPECT_LE(box.w, picture->w / 2);
    EXPECT_LE(box.h, picture->h / 2);
    EXPECT_GE(box.x, screen->w / 2 - picture->w / 4);
    EXPECT_GE(box.y, screen->h / 2 - picture->h / 4);
}

TEST_F(Splash, AHeldKeyEndsItAndTheTitleIgnoresKeysStillHeld)
{
    // Frames count from 0: the ten frames below are 0 to 9, and the press arrives in the eleventh.
    // It is never released.
    inject_button(10, 12, true);
    harness_run(10);
    EXPECT_EQ(state_main, ST_SPLASH);
    frame();
    EXPECT_EQ(state_main, ST_TITLE);
    EXPECT_EQ(state_init, 1);

    frame();
    EXPECT_EQ(keys_any(), 0);
    // The title runs its fades as if nothing were pressed.
    EXPECT_EQ(frames_in(ST_TITLE, 1), 25);
    EXPECT_EQ(frames_in(ST_TITLE, 2), 26);
}

using Title = ScreenTest;

// The moon with the logo over it, as the title leaves the screen.
SDL_Surface *finished_title(SDL_Surface *moon, SDL_Surface *logo)
{
    // The caller owns the new surface and has to free it.
    SDL_Surface *s = picture_create(screen->w, screen->h);
    // The title's fades work through alpha, so both pictures are put back to opaque before they
    // are drawn.
    render_set_alpha(moon, 0, 255);
    render_blit(moon, nullptr, s, nullptr);
    render_set_alpha(logo, 0, 255);
    SDL_Rect at{static_cast<Sint16>(160 - logo->w / 2), 15, 0, 0};
    render_blit(logo, nullptr, s, &at);
    return s;
}

TEST_F(Title, FadesInFramesHoldsAndOpensTheMainMenu)
{
    SDL_Surface *moon = loadbmp("moon.jpg");
    SDL_Surface *logo = loadbmp("qorv.png");
    set_state(ST_TITLE, 0, 1);

    frame();
    EXPECT_EQ(title_alpha, 10);
    // The moon at alpha 10 over black: every channel at a twenty-fifth at most.
    for (int y = 0; y < screen->h; y += 7)
        for (int x = 0; x < screen->w; x += 7) {
            const uint16_t p = pixel_at(screen, x, y);
            // The pixel is 5-6-5 bits: at alpha 10 full red is 31 * 10 / 255, about 1.2, and full
            // green 63 * 10 / 255, about 2.5.
            ASSERT_LE(p >> 11, 2) << x << "," << y;
            ASSERT_LE((p >> 5) & 63, 3) << x << "," << y;
            ASSERT_LE(p & 31, 2) << x << "," << y;
        }
    // Alpha gains 10 a frame: 10 + 25 * 10 = 260, held at 255. The way down takes 26 frames, as 25
    // leave 5.
    EXPECT_EQ(frames_in(ST_TITLE, 1), 25);
    EXPECT_EQ(title_alpha, 255);
    EXPECT_EQ(mismatches_at(moon, 0, 0), 0);

    EXPECT_EQ(frames_in(ST_TITLE, 2), 26);
    EXPECT_EQ(title_alpha, 0);
    EXPECT_EQ(mismatches_at(logo, 160 - logo->w / 2, 15), 0);

    EXPECT_EQ(frames_in(ST_TITLE, 3), 101);
    EXPECT_EQ(state_sub, 5);
    frame();
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_sub, MENU_MAIN);
    EXPECT_EQ(state_init, 1);
    EXPECT_EQ(mismatches_at(logo, 160 - logo->w / 2, 15), 0);
}

TEST_F(Title, AKeyAfterTheLockDrawsTheFinishedPictureOnceThenTheMenu)
{
    SDL_Surface *moon = loadbmp("moon.jpg");
    SDL_Surface *logo = loadbmp("qorv.png");
    set_state(ST_TITLE, 0, 1);
    // One frame past the lock alpha is only 210, so the key lands in the middle of the fade-in.
    harness_run(21);
    EXPECT_EQ(state_sub, 1);
    hold_key(KEY_FIRE);
    frame();
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_init, 1);
    SurfacePtr finished(finished_title(moon, logo));
    EXPECT_EQ(mismatches_at(finished.get(), 0, 0), 0);
    frame();
    // The opaque background covers what the menu drew, so the comparison sees only the picture the
    // menu keeps behind its items.
    render_set_alpha(main_menu.background, 0, 255);
    render_blit(main_menu.background, nullptr, screen, nullptr);
    EXPECT_EQ(mismatches_at(finished.get(), 0, 0), 0);
}

TEST_F(Title, KeysAreIgnoredForTwentyFrames)
{
    set_state(ST_TITLE, 0, 1);
    frame();
    hold_key(KEY_FIRE);
    // One frame has already run, so the title's 21st frame is the first to act on the key.
    EXPECT_EQ(frames_until([] { return state_sub == 5 || state_main != ST_TITLE; }), 20);
}

TEST_F(Title, EscapeQuitsEvenThoughItIsAnyKey)
{
    set_state(ST_TITLE, 0, 1);
    frame();
    // This goes in as a joystick event, not through the key table, and stays held until the lock
    // ends.
    inject_button(harness_frames(), 9, true);
    EXPECT_EQ(frames_until([] { return state_main != ST_TITLE; }), 20);
    EXPECT_EQ(state_main, ST_QUIT);
    EXPECT_EQ(state_init, 1);
}

}  // namespace
