// The game-over screen: the last stage picture darkened, "GAME OVER" and the score growing out of
// their centres, a hold, then the name entry if the score made the table, else the title.
#include "frontend/gameover.h"

#include <cstdio>

#include "core/font.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "frontend/hiscore.h"
#include "render/blit.h"
#include "render/picture.h"
#include "render/pixels.h"
#include "sprite/sprite.h"
#include "stage/practice.h"
#include "stage/stage.h"

namespace {

// Plays the end of a game as a chain of sub-states. gameover_init renders the two texts, takes a
// darkened copy of the screen and enters sub-state 1; each call of gameover_work then repaints
// that copy, draws the texts over it and advances a zoom or the hold, until sub-state 7 frees the
// surfaces and picks the next screen. The surfaces stay at file scope between calls, so
// gameover_init has to come before the drawing functions.
SDL_Surface *gameover_background = nullptr;
SDL_Surface *gameover_text = nullptr;
SDL_Surface *score_text = nullptr;
float gameover_zoom = 0;
float score_zoom = 0;
int32_t gameover_hold = 0;

constexpr int TEXT_OFFSET_Y = 30;
constexpr int32_t HOLD_FRAME_UNITS = 200;

// Scales about the screen centre, moved down by dy. A text 100 wide at zoom 1.5 on a screen 320
// wide becomes 150 wide and starts at x 160 - 75 = 85.
void draw_zoomed(SDL_Surface *s, float zoom, int dy)
{
    int dw = static_cast<int>(zoom * static_cast<float>(s->w));
    int dh = static_cast<int>(zoom * static_cast<float>(s->h));
    SDL_Rect src{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    SDL_Rect dst{static_cast<Sint16>(screen->w / 2 - dw / 2), static_cast<Sint16>(screen->h / 2 - dh / 2 + dy),
                 static_cast<Uint16>(dw), static_cast<Uint16>(dh)};
    blit_scaled(s, &src, screen, &dst);
}

// The pointers are cleared because gameover_init calls this again for the next game and would
// otherwise free the same surfaces twice.
void gameover_release()
{
    picture_free(gameover_text);
    picture_free(score_text);
    picture_free(gameover_background);
    gameover_text = nullptr;
    score_text = nullptr;
    gameover_background = nullptr;
}

}  // namespace

void gameover_draw_texts(float za, float zb)
{
    draw_zoomed(gameover_text, za, -TEXT_OFFSET_Y);
    draw_zoomed(score_text, zb, TEXT_OFFSET_Y);
}

void gameover_init()
{
    // What a screen that was left before its end still holds.
    gameover_release();
    sprite_remove_all(0xff00);
    gameover_text = font_render("GAME OVER", FONT_05);
    char line[32];
    std::snprintf(line, sizeof line, "SCORE: %d", last_score);
    score_text = font_render(line, FONT_05);

    gameover_background = picture_create(screen->w, screen->h);
    if (!gameover_background) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create SDL_Surface: %s", picture_error());
    }
    // Half-and-half with the black of the new surface: the stage at half brightness.
    render_set_alpha(screen, SDL_SRCALPHA, 128);
    render_blit(screen, nullptr, gameover_background, nullptr);
    // Back to opaque, or later blits from the screen would be blended too.
    render_set_alpha(screen, 0, 255);
    set_state(ST_GAMEOVER, 1, 0);
}

void gameover_work()
{
    if (state_main != ST_GAMEOVER || state_init)
        return;
    render_blit(gameover_background, nullptr, screen, nullptr);
    switch (state_sub) {
    case 1:
        gameover_zoom = 0;
        score_zoom = 0;
        set_state(ST_GAMEOVER, 2, 0);
        break;
    case 2:
        gameover_draw_texts(gameover_zoom, score_zoom);
        // Reaches 1.5 after about 30 frame units; the score is held at zoom 0 until then.
        gameover_zoom = static_cast<float>(gameover_zoom + 0.05 * frame_factor);
        if (gameover_zoom >= 1.5f)
            set_state(ST_GAMEOVER, 3, 0);
        break;
    case 3:
        gameover_draw_texts(gameover_zoom, score_zoom);
        score_zoom = static_cast<float>(score_zoom + 0.05 * frame_factor);
        if (score_zoom >= 1.0f) {
            gameover_hold = HOLD_FRAME_UNITS;
            set_state(ST_GAMEOVER, 4, 0);
        }
        break;
    case 4:
        gameover_draw_texts(gameover_zoom, score_zoom);
        // The counter is whole, so fractions are cut off: 200 less 0.5 becomes 199.
        gameover_hold = static_cast<int32_t>(static_cast<float>(gameover_hold) - frame_factor);
        if (gameover_hold <= 0)
            set_state(ST_GAMEOVER, 5, 0);
        break;
    // These two sub-states last one call each and show the darkened stage without the texts.
    case 5:
    case 6:
        set_state(ST_GAMEOVER, state_sub + 1, 0);
        break;
    case 7:
        // The background is already on the screen, so it can go now. The score must then beat
        // fifth place; an equal one leads to the title.
        gameover_release();
        // A practice score is shown, never entered.
        if (last_score > hiscores[4].score && !practice_on())
            set_state(ST_HISCORE_ENTRY, 0, 1);
        else
            set_state(ST_TITLE, 0, 1);
        break;
    default:
        break;
    }
}
