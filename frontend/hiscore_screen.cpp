// High scores: the table display and the name entry.
#include "frontend/hiscore_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/font.h"
#include "core/image_cache.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "frontend/hiscore.h"
#include "frontend/screen_copy.h"
#include "render/blit.h"
#include "render/picture.h"
#include "render/pixels.h"
#include "sprite/sprite.h"
#include "stage/stage.h"

// Runs the table display and the name entry, which share hsc_background, a copy of the screen that
// is repainted on each call. For the table, hsc_show_init makes six text sprites; their mover
// counts finished flights in hsc_finished, and hsc_show_work waits on that count to pass from
// flying in, through a hold, to flying out and clean-up. For the entry, hsc_entry_init opens a
// place in hiscores and points entry_name into it, so typing edits the table itself. Each init
// function must run before its work function.
HSC_TEXTS hsc_texts{};
int32_t hsc_finished = 0;
float hsc_hold = 0;
std::array<ENTRY_KEY, ENTRY_KEY_COUNT> entry_keys{};
// -1 while the keys grow in, -2 while they shrink to size; above zero, the calls left until the
// keyboard is looked at.
int32_t entry_step = 0;
// Index into entry_keys, ten to a row, or -1 during the opening animation when no key is selected.
int32_t entry_cursor = 0;
// Points at the name field of the new entry inside hiscores, so it is not to be freed.
char *entry_name = nullptr;
int32_t entry_len = 0;
float entry_angle = 0;

namespace {

SDL_Surface *hsc_background = nullptr;
SDL_Surface *entry_heading = nullptr;
SDL_Surface *entry_plate = nullptr;

constexpr int ENTRY_NAME_LEN = 4;
constexpr float HSC_HOLD_FRAME_UNITS = 200.0f;

// The text starts on a radius of 300 around its resting place, and the radius loses 1.0 a call, so
// it lands after 300 calls. The surface is kept beside the sprite because hsc_show_work frees it
// by index.
void hsc_text_add(int i, const char *text, int font, float x0, float y0, float angle, float angle_speed)
{
    SDL_Surface *surface = font_render(text, font);
    SPRITE *s = sprite_add(surface, 1, 9, 1);
    s->flags |= SF_VISIBLE;
    s->type = SP_ETC;
    s->mover = hsc_text_move;
    auto *t = static_cast<HSC_TEXT *>(safe_malloc(sizeof(HSC_TEXT)));
    *t = HSC_TEXT{x0, y0, 0, angle, angle_speed, 300.0f, 1.0f, 0};
    s->data = t;
    hsc_texts.sprites[i] = s;
    hsc_texts.surfaces[i] = surface;
}

// The letters of a FONT_02 glyph lie in its columns 3 to 11, inside the key cap it draws around them.
constexpr int LABEL_LETTER_LEFT = 3;
constexpr int LABEL_LETTER_WIDTH = 9;
// Letters of a label stand this far apart, their outlines one upon the other.
constexpr int LABEL_ADVANCE = 8;

// "DEL" and "OK" as FONT_02 renders them would be three and two key caps wide, and run into each other
// and into the minus 25 pixels on: the labels' pictures are their letters alone, set close, without caps.
SDL_Surface *entry_label(const char *text)
{
    SDL_Surface *word = font_render(text, FONT_02);
    const int n = static_cast<int>(std::strlen(text));
    const int glyph_w = fonts[FONT_02].w;
    // "DEL" comes out 8 * 2 + 9 = 25 pixels wide, exactly the distance between two keys; "OK" is
    // 17.
    SDL_Surface *label = picture_create(LABEL_ADVANCE * (n - 1) + LABEL_LETTER_WIDTH, word->h);
    if (label == nullptr) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant create text surface: %s", picture_error());
    }
    render_fill(label, nullptr, 0);
    for (int i = 0; i < n; i++) {
        SDL_Rect src = {static_cast<Sint16>(i * glyph_w + LABEL_LETTER_LEFT), 0,
                        static_cast<Uint16>(LABEL_LETTER_WIDTH), static_cast<Uint16>(word->h)};
        SDL_Rect dst = {static_cast<Sint16>(i * LABEL_ADVANCE), 0, 0, 0};
        render_blit(word, &src, label, &dst);
    }
    picture_free(word);
    return label;
}

// k.x and k.y are the centre of the key, so it grows evenly on all sides: a picture 10 wide at x
// 30 and zoom 3 is drawn from 15 to 45. dx and dy shift it without changing the key.
void draw_cell(const ENTRY_KEY &k, int dx, int dy)
{
    SDL_Surface *s = k.surface;
    SDL_Rect src{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    SDL_Rect dst{static_cast<Sint16>(static_cast<int>(k.x - s->w * k.zoom / 2) + dx),
                 static_cast<Sint16>(static_cast<int>(k.y - s->h * k.zoom / 2) + dy),
                 static_cast<Uint16>(static_cast<int>(k.zoom * s->w)),
                 static_cast<Uint16>(static_cast<int>(k.zoom * s->h))};
    blit_scaled(s, &src, screen, &dst);
}

void entry_release()
{
    for (ENTRY_KEY &k : entry_keys) {
        picture_free(k.surface);
        k.surface = nullptr;
    }
    picture_free(hsc_background);
    picture_free(entry_heading);
    hsc_background = nullptr;
    entry_heading = nullptr;
    // The plate came from loadbmp, so it is given back by name and not with picture_free.
    unloadbmp_by_name("plate.png");
    entry_plate = nullptr;
}

// The keys are looked at every 8 frames, 20 after a press: a tap in between counts at the next look.
KEY_LOOK entry_look;

// Returns false when OK was chosen: the screen is over and nothing more is drawn.
bool entry_read_keys()
{
    bool pressed = false;
    if (key_look(entry_look, KEY_LEFT)) {
        // Left and right run through all keys in order: left from key 10 goes to key 9, at the end
        // of the row above, and left from key 0 to the last key.
        entry_cursor = entry_cursor == 0 ? ENTRY_KEY_COUNT - 1 : entry_cursor - 1;
        pressed = true;
    }
    if (key_look(entry_look, KEY_RIGHT)) {
        entry_cursor = entry_cursor == ENTRY_KEY_COUNT - 1 ? 0 : entry_cursor + 1;
        pressed = true;
    }
    if (key_look(entry_look, KEY_UP)) {
        // Keeps the column: key 3 in the top row wraps to key 33. This and the step down rely on
        // four full rows of ten keys.
        entry_cursor = entry_cursor < 10 ? entry_cursor + 30 : entry_cursor - 10;
        pressed = true;
    }
    if (key_look(entry_look, KEY_DOWN)) {
        entry_cursor = entry_cursor >= 30 ? entry_cursor - 30 : entry_cursor + 10;
        pressed = true;
    }
    if (key_look(entry_look, KEY_FIRE)) {
        pressed = true;
        int8_t code = entry_keys[entry_cursor].code;
        if (code == ENTRY_OK) {
            // Saved at once: a fault later in the session must not lose the new entry.
            hiscore_save();
            // hsc_entry_draw would use the surfaces freed here, so the caller must stop on the
            // false returned below.
            entry_release();
            set_state(ST_TITLE, 0, 1);
            return false;
        }
        if (code == ENTRY_DEL) {
            if (entry_len > 0) {
                // The letter becomes a blank, not a NUL, so the name stays four characters long
                // and the score column of the table stays aligned.
                entry_len--;
                entry_name[entry_len] = ' ';
            }
        } else if (entry_len <= ENTRY_NAME_LEN - 1) {
            // Once four letters are in, further ones are ignored, which keeps the NUL behind them
            // intact.
            entry_name[entry_len++] = static_cast<char>(code);
        }
    }
    if (pressed)
        entry_step = 20;
    return true;
}

}  // namespace

void hsc_show_init()
{
    char line[64];
    for (int i = 0; i < 5; i++) {
        // A first place of GP2X with 50000 reads "01 GP2X  0050000".
        std::snprintf(line, sizeof line, "%02d %s  %07d", i + 1, hiscores[i].name, hiscores[i].score);
        // Each row rests 4 pixels further right and 25 lower than the one before: row 2 at (18,
        // 170). The starting angles alternate, so the rows come in from opposite sides.
        hsc_text_add(i, line, FONT_06, 10.0f + 4 * i, 120.0f + 25 * i, i % 2 == 0 ? 0.0f : 180.0f, 4.0f);
    }
    hsc_text_add(5, "TOP FIVE FIGHTERS", FONT_05, 10.0f, 90.0f, 0.0f, 5.0f);
    hsc_finished = 0;
    hsc_background = copy_of_screen();
    set_state(ST_HISCORE_SHOW, 1, 0);
}

void hsc_text_move(SPRITE *s)
{
    auto *t = static_cast<HSC_TEXT *>(s->data);
    if (t->done)
        return;
    // Only x swings, about x0: at angle 60 and radius 300 a text with x0 10 stands at 160. As the
    // radius shrinks, the swing dies down onto x0.
    s->x = static_cast<float>(t->x0 + std::cos(t->angle * std::numbers::pi / 180.0) * t->radius);
    s->y = t->y0;
    t->angle += t->angle_speed * frame_factor;
    if (t->angle >= 360.0f)
        t->angle -= 360.0f;
    if (t->mode == 0) {
        t->radius -= t->radius_step;
        if (t->radius <= 0.3f) {
            // Puts the text exactly on its place, as up to 0.3 of the radius may be left. Setting
            // done keeps it from being counted twice.
            s->x = t->x0;
            s->y = t->y0;
            t->done = 1;
            hsc_finished++;
        }
    } else {
        t->radius += t->radius_step;
        // A large radius is not enough: the swing may have the text over the screen at that
        // moment, so it flies on until it is also outside.
        if (t->radius >= 400.0f && (s->x < static_cast<float>(-s->w) || s->x > 320.0f)) {
            t->done = 1;
            hsc_finished++;
        }
    }
}

void hsc_show_work()
{
    if (state_main != ST_HISCORE_SHOW || state_init)
        return;
    render_blit(hsc_background, nullptr, screen, nullptr);
    // Looked at before the switch, so a key leads to the clean-up from whichever sub-state is
    // running, even with texts in flight.
    if (keys_any())
        set_state(ST_HISCORE_SHOW, 4, 0);
    switch (state_sub) {
    case 1:
        if (hsc_finished == HSC_TEXT_COUNT) {
            hsc_hold = HSC_HOLD_FRAME_UNITS;
            set_state(ST_HISCORE_SHOW, 2, 0);
        }
        break;
    case 2:
        hsc_hold -= frame_factor;
        if (hsc_hold <= 0) {
            // The same counter and done flags serve the flight out, so both are cleared before the
            // movers run again.
            hsc_finished = 0;
            for (SPRITE *s : hsc_texts.sprites) {
                auto *t = static_cast<HSC_TEXT *>(s->data);
                t->mode = 1;
                t->done = 0;
            }
            set_state(ST_HISCORE_SHOW, 3, 0);
        }
        break;
    case 3:
        if (hsc_finished == HSC_TEXT_COUNT)
            set_state(ST_HISCORE_SHOW, 4, 0);
        break;
    case 4:
        for (int i = 0; i < HSC_TEXT_COUNT; i++) {
            // The type changes before the surface is freed, because the SP_ETC calls at the end of
            // this function still run in this pass.
            hsc_texts.sprites[i]->type = SP_DELETE;
            picture_free(hsc_texts.surfaces[i]);
            hsc_texts.surfaces[i] = nullptr;
        }
        picture_free(hsc_background);
        hsc_background = nullptr;
        set_state(ST_TITLE, 0, 1);
        break;
    default:
        break;
    }
    sprite_work(SP_ETC);
    sprite_display(SP_ETC);
}

void hsc_entry_init()
{
    constexpr char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";
    for (int j = 0; j < ENTRY_KEY_COUNT; j++) {
        ENTRY_KEY &k = entry_keys[j];
        // 26 letters, 10 digits, the point and the minus fill keys 0 to 37; DEL and OK follow.
        if (j < 38) {
            const char text[2] = {symbols[j], '\0'};
            k.code = static_cast<int8_t>(symbols[j]);
            k.surface = font_render(text, FONT_02);
        } else if (j == 38) {
            k.code = ENTRY_DEL;
            k.surface = entry_label("DEL");
        } else {
            k.code = ENTRY_OK;
            k.surface = entry_label("OK");
        }
        // Colour 0 becomes transparent, so the backdrop shows around the letters.
        render_set_colorkey(k.surface, SDL_SRCCOLORKEY, 0);
        // These are centres: key 38 lies at x 8 * 25 + 30 = 230, y 3 * 25 + 100 = 175.
        k.x = (j % 10) * 25 + 30;
        k.y = (j / 10) * 25 + 100;
        k.zoom = 0;
    }
    hsc_background = copy_of_screen();
    entry_step = -1;
    entry_cursor = -1;

    // With 50000, 40000, 30000, 20000 and 10000 in the table, 35000 stops at place 2. So does
    // 40000, since a new score goes below an equal one.
    int place = 0;
    // Only a score above the fifth place comes here; a lower one still takes no more than the last place.
    while (place < 4 && hiscores[place].score >= last_score)
        place++;
    // Works from the bottom up so no entry is overwritten before it has been copied; the old fifth
    // place drops out.
    for (int i = 4; i > place; i--)
        hiscores[i] = hiscores[i - 1];
    hiscores[place].score = last_score;
    // The four blanks are the positions the letters are typed into.
    name_set(hiscores[place], "    ");
    entry_name = hiscores[place].name;
    entry_len = 0;

    char heading[32];
    if (place == 0)
        std::strcpy(heading, "NEW HISCORE");
    else
        std::snprintf(heading, sizeof heading, "PLACE %d IN THE LIST", place + 1);
    entry_heading = font_render(heading, FONT_06);
    entry_plate = loadbmp("plate.png");
    set_state(ST_HISCORE_ENTRY, 1, 0);
}

void hsc_entry_work()
{
    if (state_main != ST_HISCORE_ENTRY || state_init)
        return;
    // The keys grow from 0 to 3 and shrink back to 1 at 0.1 a call, about 50 calls in which no key
    // is read.
    if (entry_step == -1) {
        for (ENTRY_KEY &k : entry_keys)
            k.zoom += 0.1f;
        if (entry_keys[0].zoom >= 3.0f)
            entry_step = -2;
    } else if (entry_step == -2) {
        for (ENTRY_KEY &k : entry_keys)
            k.zoom -= 0.1f;
        if (entry_keys[0].zoom <= 1.0f) {
            entry_step = 8;
            entry_cursor = 0;
            key_look_start(entry_look);
        }
    } else if (--entry_step == 0) {
        // Set before the keys are read, because entry_read_keys raises it to 20 after a press.
        entry_step = 8;
        if (!entry_read_keys())
            return;
    }
    hsc_entry_draw();
}

void hsc_entry_draw()
{
    render_blit(hsc_background, nullptr, screen, nullptr);
    SDL_Rect at{static_cast<Sint16>(screen->w / 2 - entry_heading->w / 2), 20, 0, 0};
    render_blit(entry_heading, nullptr, screen, &at);

    // One full circle takes 24 frame units.
    entry_angle += 15 * frame_factor;
    if (entry_angle > 360.0f)
        entry_angle -= 360.0f;

    for (int j = 0; j < ENTRY_KEY_COUNT; j++) {
        ENTRY_KEY &k = entry_keys[j];
        if (j == entry_cursor) {
            // The selected key grows to about 3 and is left out of this loop's drawing, so that it
            // can be drawn last, on top of its neighbours.
            if (k.zoom <= 3.0f)
                k.zoom += 0.2f;
            continue;
        }
        // A key the cursor has left shrinks back slowly, about 40 calls from 3 to 1. The cursor
        // test keeps this out of the opening animation, which sets the zoom itself.
        draw_cell(k, 0, 0);
        if (entry_cursor >= 0 && k.zoom > 1.0f)
            k.zoom -= 0.05f;
    }
    if (entry_cursor >= 0) {
        // The selected key circles its place at a distance of 10 pixels.
        double a = entry_angle * std::numbers::pi / 180.0;
        draw_cell(entry_keys[entry_cursor], static_cast<int>(10 * std::cos(a)), static_cast<int>(10 * std::sin(a)));
    }

    SDL_Rect plate_at{static_cast<Sint16>(screen->w / 2 - entry_plate->w / 2),
                      static_cast<Sint16>(235 - entry_plate->h), 0, 0};
    render_blit(entry_plate, nullptr, screen, &plate_at);

    // Rendered afresh on each call because the name changes as it is typed, then freed below; it
    // is shown at twice its size.
    SDL_Surface *name = font_render(entry_name, FONT_02);
    SDL_Rect src{0, 0, static_cast<Uint16>(name->w), static_cast<Uint16>(name->h)};
    SDL_Rect dst{static_cast<Sint16>(plate_at.x + 5), static_cast<Sint16>(plate_at.y + 5),
                 static_cast<Uint16>(2 * name->w), static_cast<Uint16>(2 * name->h)};
    blit_scaled(name, &src, screen, &dst);
    picture_free(name);
}
