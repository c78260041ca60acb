// The splash and title screens: the studio picture, "PRESENT" and the logo grow out of the
// centre, then the moon and the logo fade in as the backdrop of the menus.
#include "frontend/splash.h"

#include "core/font.h"
#include "core/image_cache.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "render/blit.h"
#include "render/picture.h"
#include "render/pixels.h"

namespace {

// Plays two timed sequences, each stepped once a frame through state_sub. splash_work grows three
// pictures one after another in steps 1 to 3, waits in step 4 and cleans up in step 5 before the
// title. title_work fades in the moon, then the logo, holds them and in step 5 opens the main
// menu. Any key jumps to step 5, which must therefore cope with being entered from every earlier
// step. The init functions have to run first, since they load the pictures and reset the counters.
SDL_Surface *splash_picture = nullptr;
SDL_Surface *splash_word = nullptr;
SDL_Surface *splash_logo = nullptr;

SDL_Surface *title_moon = nullptr;
SDL_Surface *title_logo = nullptr;

// Logo position on the title: the constant 160, not half the screen width.
constexpr int TITLE_LOGO_CENTRE = 160;
constexpr int TITLE_LOGO_Y = 15;

void grow_centred(SDL_Surface *s, float zoom)
{
    // The size is cut to whole pixels and the corner set back by half of it: a picture 100 wide at
    // zoom 0.5 on a screen 320 wide is 50 wide and starts at 160 - 25 = 135.
    int dw = static_cast<int>(zoom * static_cast<float>(s->w));
    int dh = static_cast<int>(zoom * static_cast<float>(s->h));
    SDL_Rect src{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    SDL_Rect dst{static_cast<Sint16>(screen->w / 2 - dw / 2), static_cast<Sint16>(screen->h / 2 - dh / 2),
                 static_cast<Uint16>(dw), static_cast<Uint16>(dh)};
    blit_scaled(s, &src, screen, &dst);
}

void fill_black()
{
    render_fill(screen, nullptr, 0);
}

void draw_at(SDL_Surface *s, int x, int y, int alpha)
{
    // The alpha is stored on the surface and lasts beyond this draw, so it is set anew each time.
    render_set_alpha(s, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(alpha));
    SDL_Rect dst{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    render_blit(s, nullptr, screen, &dst);
}

void draw_title_logo(int alpha)
{
    draw_at(title_logo, TITLE_LOGO_CENTRE - title_logo->w / 2, TITLE_LOGO_Y, alpha);
}

// One growing step: the zoom rises by `step` frame units, and the picture is drawn at the new
// zoom, so the last frame shows it at full size.
void splash_grow(SDL_Surface *s, double step, int next)
{
    splash_zoom = static_cast<float>(splash_zoom + step * frame_factor);
    grow_centred(s, splash_zoom);
    // The zoom goes back to 0 because the next step shares it, either as its own zoom or, in step
    // 4, as a counter. A step of 0.004 takes about 250 frame units to reach full size, 0.01 about
    // 100.
    if (splash_zoom >= 1.0f) {
        splash_zoom = 0;
        set_state(ST_SPLASH, next, 0);
    }
}

}  // namespace

float splash_zoom = 0;
int32_t title_alpha = 0;
float title_hold = 0;
int32_t title_key_lock = 0;

void splash_init()
{
    // Loads only what is not already held; step 5 of splash_work clears these pointers, so a later
    // run loads the pictures again.
    if (!splash_picture) {
        splash_picture = loadbmp("quandrel.png");
        render_set_colorkey(splash_picture, SDL_SRCCOLORKEY, 0);
    }
    if (!splash_word)
        splash_word = font_render("PRESENT", FONT_01);
    if (!splash_logo) {
        splash_logo = loadbmp("qorv.png");
        render_set_colorkey(splash_logo, SDL_SRCCOLORKEY, 0);
    }
    fill_black();
    splash_zoom = 0;
    set_state(ST_SPLASH, 1, 0);
}

void splash_work()
{
    // While state_init is set the pictures may not be loaded yet, so nothing is drawn.
    if (state_main != ST_SPLASH || state_init)
        return;
    if (keys_any())
        set_state(ST_SPLASH, 5, 0);
    fill_black();
    switch (state_sub) {
    case 1:
        splash_grow(splash_picture, 0.004, 2);
        break;
    case 2:
        splash_grow(splash_word, 0.01, 3);
        break;
    case 3:
        splash_grow(splash_logo, 0.01, 4);
        break;
    case 4:
        // Here splash_zoom is no zoom but counts frame units, holding the black screen for 100 of
        // them.
        splash_zoom += frame_factor;
        if (splash_zoom >= 100.0f)
            set_state(ST_SPLASH, 5, 0);
        break;
    case 5:
        // The two images came from loadbmp and are given back by name, while the word was rendered
        // from the font and is freed directly.
        unloadbmp_by_name("quandrel.png");
        unloadbmp_by_name("qorv.png");
        picture_free(splash_word);
        splash_picture = nullptr;
        splash_word = nullptr;
        splash_logo = nullptr;
        set_state(ST_TITLE, 0, 1);
        break;
    default:
        break;
    }
}

void title_init()
{
    if (!title_moon)
        title_moon = loadbmp("moon.jpg");
    if (!title_logo) {
        title_logo = loadbmp("qorv.png");
        render_set_colorkey(title_logo, SDL_SRCCOLORKEY, 0);
    }
    fill_black();
    title_hold = 0;
    title_alpha = 0;
    set_state(ST_TITLE, 1, 0);
    // Together with the lock of 20 calls, this keeps the key press that ended the splash from
    // skipping the title too.
    keys_clear();
    title_key_lock = 20;
}

void title_work()
{
    if (state_main != ST_TITLE || state_init)
        return;
    if (title_key_lock > 0) {
        title_key_lock--;
    } else {
        if (keys_any())
            set_state(ST_TITLE, 5, 0);
        // Kept: Escape counts as any key too, but quits.
        if (keys[keymap[KEY_ESCAPE]]) {
            set_state(ST_QUIT, 0, 1);
            return;
        }
    }
    switch (state_sub) {
    case 1:
        // This fade goes by frames, not frame units: 25 steps reach 250 and the 26th is capped at
        // 255.
        title_alpha += 10;
        if (title_alpha > 254) {
            title_alpha = 255;
            title_hold = 100.0f;
            set_state(ST_TITLE, 2, 0);
        }
        render_faded(title_moon, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(title_alpha), screen, 0, 0);
        break;
    case 2:
        // The moon is redrawn opaque before each logo step; without it the half-transparent logo
        // would build up over its own earlier frames. title_alpha now runs down from 255, so the
        // logo's alpha rises from 10 to 255.
        draw_at(title_moon, 0, 0, 255);
        title_alpha -= 10;
        if (title_alpha <= 0) {
            title_alpha = 0;
            title_hold = 100.0f;
            set_state(ST_TITLE, 3, 0);
        }
        draw_title_logo(255 - title_alpha);
        break;
    case 3:
        title_hold -= frame_factor;
        if (title_hold < 0)
            set_state(ST_TITLE, 5, 0);
        break;
    case 5:
        // A key may have cut a fade short, so both pictures are drawn at full strength once more:
        // this is the backdrop the main menu copies. The moon can be unloaded after that, while
        // the logo stays loaded for the next title_init.
        draw_at(title_moon, 0, 0, 255);
        draw_title_logo(255);
        unloadbmp_by_name("moon.jpg");
        title_moon = nullptr;
        set_state(ST_MENU, MENU_MAIN, 1);
        break;
    default:
        break;
    }
}
