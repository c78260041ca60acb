// The generic text menu: items fade in over a snapshot of the screen, the highlighted item swings
// trailing three copies, fire chooses, and the screen code acts once the menu has faded out.
#include "frontend/menu.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/difficulty.h"
#include "core/font.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/preferences.h"
#include "core/state.h"
#include "core/support.h"
#include "frontend/screen_copy.h"
#include "platform/clock.h"
#include "render/blit.h"
#include "render/picture.h"
#include "render/pixels.h"
#include "sound/sound.h"
#include "sprite/sprite.h"
#include "stage/stage.h"

// Runs one menu at a time, picked by state_sub, from opening to the action its choice leads to.
// menu_screen_init builds the sprites and copies the screen; menu_screen_work then calls menu_work
// once a frame, which redraws the copy, reads keys, moves the fade on and draws the items. When
// the fade has ended menu_work sets done, and the next menu_screen_work call frees the build and
// acts on selected. The menus share menu_key_delay, menu_phase and menu_look, so one menu's key
// delay and swing angle carry over into the next.
MENU main_menu;
MENU pause_menu;
MENU options_menu;
MENU volume_menu;
MENU difficulty_menu;
MENU fps_menu;

int32_t menu_key_delay = 10;
float menu_phase = 0;
uint32_t pause_start = 0;

void menu_reset()
{
    menu_key_delay = 10;
    menu_phase = 0;
    pause_start = 0;
}

namespace {

constexpr int ITEM_SPACING = 5;
constexpr int ITEM_Y_OFFSET = 40;
constexpr int MAIN_MENU_TIMEOUT = 500;

// Each list ends with nullptr, which is where menu_init stops. An item's position is the value
// menu_screen_work acts on, so the order must match the enums in menu.h; in the volume, difficulty
// and FPS lists the position is stored as the setting itself.
const char *main_items[] = {"NEW GAME", "OPTIONS", "HIGH SCORES", "QUIT GAME", nullptr};
const char *pause_items[] = {"CONTINUE GAME", "QUIT GAME", nullptr};
const char *options_items[] = {"FX VOLUME", "DIFFICULTY", "SHOW FPS", "BACK TO MAIN MENU", nullptr};
const char *volume_items[] = {"0", "1", "2", "3", "4", nullptr};
const char *difficulty_items[] = {"EASY", "MEDIUM", "HARD", nullptr};
const char *fps_items[] = {"OFF", "ON", nullptr};

MENU *menu_of_sub_state(int sub)
{
    switch (sub) {
    case MENU_MAIN:
        return &main_menu;
    case MENU_PAUSE:
        return &pause_menu;
    case MENU_OPTIONS:
        return &options_menu;
    case MENU_VOLUME:
        return &volume_menu;
    case MENU_DIFFICULTY:
        return &difficulty_menu;
    case MENU_SHOWFPS:
        return &fps_menu;
    default:
        return nullptr;
    }
}

// Ten frame units expressed in frames.
int32_t key_delay_frames()
{
    // A frame_factor of 0.5 gives 20 frames and 1.0 gives 10, so the delay lasts about as long at
    // either rate, although menu_read_keys counts it down by one a call.
    return static_cast<int32_t>(1.0f / frame_factor * 10);
}

// When the menu is acted on, its dead sprites go at once together with the texts they show and
// the snapshot, so a menu opened again and again holds nothing of its earlier builds.
void menu_release(MENU *menu)
{
    // The five sprites of an item show one shared text, so they are removed before that text is
    // freed. Clearing the pointers keeps a later build from reaching the old ones.
    for (int i = 0; i < menu->item_count; i++) {
        for (SPRITE *&s : menu->item_sprites[i]) {
            sprite_remove(s);
            s = nullptr;
        }
        picture_free(menu->item_texts[i]);
        menu->item_texts[i] = nullptr;
    }
    if (menu->background) {
        picture_free(menu->background);
        menu->background = nullptr;
    }
}

// Up and down are looked at only when the key delay is over: a tap in between counts at that look.
KEY_LOOK menu_look;

void menu_read_keys(MENU *menu)
{
    // The delay also counts down during the fade-out, where it may fall below zero; menu_work sets
    // it afresh when the menu closes. Blocking the keys here keeps the selection fixed once the
    // choice is made.
    if (menu_key_delay > 0 || menu->fade == FADE_OUT || menu->fade == FADE_DONE) {
        menu_key_delay--;
        return;
    }
    bool moved = false;
    if (key_look(menu_look, KEY_DOWN)) {
        sound_play(SND_FOEDST);
        // The selection wraps at both ends: in a menu of four, down from item 3 goes to 0 and up
        // from 0 goes to 3. If both keys count in one look, the two moves cancel out, but the
        // delay still starts.
        menu->selected = menu->selected == menu->item_count - 1 ? 0 : menu->selected + 1;
        moved = true;
    }
    if (key_look(menu_look, KEY_UP)) {
        sound_play(SND_FOEDST);
        menu->selected = menu->selected == 0 ? menu->item_count - 1 : menu->selected - 1;
        moved = true;
    }
    if (moved) {
        menu_key_delay = key_delay_frames();
        // The first move cancels the countdown for good; it runs again only after the next
        // menu_init.
        menu->timeout = MENU_TIMEOUT_NONE;
    }
}

void item_glow(MENU_ITEM *item, bool selected)
{
    if (selected) {
        // The glow is the width of the swing in pixels. A highlighted item gets the full 12 at
        // once, while one that loses the highlight drops by one on every third call: with
        // glow_wait at 0 it takes 34 calls to come to rest, so the swing dies away instead of
        // stopping short.
        item->glow = 12;
        if (item->glow_wait > 0)
            item->glow_wait--;
    } else if (item->glow > 0) {
        if (item->glow_wait == 0) {
            item->glow--;
            item->glow_wait = 2;
        } else {
            item->glow_wait--;
        }
    } else if (item->glow_wait > 0) {
        item->glow_wait--;
    }
}

void menu_place_items(MENU *menu)
{
    double c = std::cos(menu_phase * std::numbers::pi / 180.0);
    for (int i = 0; i < menu->item_count; i++) {
        SPRITE **s = menu->item_sprites[i];
        auto *item = static_cast<MENU_ITEM *>(s[0]->data);
        item_glow(item, i == menu->selected);
        s[0]->x = static_cast<float>(item->x + c * item->glow);
        s[0]->y = static_cast<float>(item->y);
        // The loop must run from the last copy down, so that each takes its predecessor's position
        // before that one is overwritten. Sprite 1 ends up at the leader's new place, sprite 2
        // where the leader was a frame ago and sprite 4 three frames ago; counting upwards would
        // put them all on one spot.
        for (int k = MENU_ITEM_SPRITES - 1; k >= 1; k--) {
            s[k]->alpha = static_cast<uint8_t>(menu->text_alpha);
            s[k]->x = s[k - 1]->x;
            s[k]->y = s[k - 1]->y;
            // New sprites start hidden at 0,0. A copy is shown once a real position has been
            // passed down to it, so on the first frame sprite 1 can appear and sprite 4 follows on
            // the fourth.
            if (s[k]->x > 0 && s[k]->y > 0)
                s[k]->flags |= SF_VISIBLE;
        }
    }
}

}  // namespace

void menus_clear_selected()
{
    // menu_init leaves selected alone, so the main, pause and options menus reopen on the item
    // last highlighted. This is where they are set back to the top.
    for (MENU *m : {&main_menu, &pause_menu, &options_menu, &volume_menu, &difficulty_menu, &fps_menu})
        m->selected = 0;
}

void menu_init(const char **items, MENU *menu, int dim, int timeout)
{
    std::memset(menu->item_sprites, 0, sizeof menu->item_sprites);
    std::memset(menu->item_texts, 0, sizeof menu->item_texts);
    // A menu opened again before it was closed (the pause menu on a lost focus) keeps one background.
    picture_free(menu->background);
    menu->background = nullptr;
    menu->item_count = 0;
    menu->done = 0;
    key_look_start(menu_look);

    for (; *items && menu->item_count < MENU_MAX_ITEMS; items++) {
        int n = menu->item_count;
        SDL_Surface *text = font_render(*items, FONT_06);
        menu->item_texts[n] = text;
        for (int k = 0; k < MENU_ITEM_SPRITES; k++) {
            SPRITE *s = sprite_add(text, 1, 5 + k, 1);
            s->type = SP_MENUTEXT;
            s->alpha = 0;
            s->x = 0;
            s->y = 0;
            s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
            menu->item_sprites[n][k] = s;
        }
        // Only the leader sprite carries the item record; menu_place_items reads it back through
        // sprite 0's data, so sprite 0 must have it before the first menu_work.
        auto *item = static_cast<MENU_ITEM *>(safe_malloc(sizeof(MENU_ITEM)));
        *item = MENU_ITEM{};
        menu->item_sprites[n][0]->data = item;
        menu->item_count++;
    }

    // Placing needs the final item count, hence a second pass. With a screen 240 high and four
    // texts 15 high, the pitch is 20 and the first item lies at 120 - 40 + 40 = 120, the next at
    // 140.
    for (int i = 0; i < menu->item_count; i++) {
        SDL_Surface *text = menu->item_texts[i];
        auto *item = static_cast<MENU_ITEM *>(menu->item_sprites[i][0]->data);
        int pitch = text->h + ITEM_SPACING;
        item->x = screen->w / 2 - text->w / 2;
        item->y = screen->h / 2 - (menu->item_count * pitch) / 2 + i * pitch + ITEM_Y_OFFSET;
        item->glow = 0;
        item->glow_wait = 0;
    }

    // Taken before any item is drawn, so the copy holds just the picture the menu was opened over.
    menu->background = copy_of_screen();

    menu->timeout = timeout;
    menu->dim = dim;
    menu->text_alpha = 0;
    menu->fade = FADE_IN;
    keys_clear();
}

void menu_work(MENU *menu)
{
    if (menu->done)
        return;
    // The marks below zero must not be counted down, so only a positive timeout runs.
    if (menu->timeout > 0)
        menu->timeout = static_cast<int32_t>(static_cast<float>(menu->timeout) - frame_factor);
    // With dim set, the background's alpha follows the text: 255 while the text is invisible, 255
    // - 127 = 128 when it is fully shown, and back up during the fade-out.
    if (menu->dim)
        render_faded(menu->background, SDL_SRCALPHA, static_cast<Uint8>(255 - menu->text_alpha / 2), screen, 0, 0);
    else
        render_blit(menu->background, nullptr, screen, nullptr);

    menu_read_keys(menu);

    switch (menu->fade) {
    case FADE_IN:
        // At a frame_factor of 1 the alpha rises by 8 a frame and passes 254 on the 32nd; the
        // fade-out takes 32 frames as well.
        menu->text_alpha = static_cast<int32_t>(static_cast<float>(menu->text_alpha) + 8 * frame_factor);
        if (menu->text_alpha > 254) {
            menu->text_alpha = 255;
            menu->fade = FADE_SHOWN;
        }
        break;
    case FADE_OUT:
        menu->text_alpha = static_cast<int32_t>(static_cast<float>(menu->text_alpha) - 8 * frame_factor);
        if (menu->text_alpha <= 0) {
            menu->text_alpha = 0;
            menu->fade = FADE_DONE;
        }
        break;
    case FADE_DONE:
        // Puts the picture back at full strength and without items, so the next screen, or the
        // next menu's copy, starts from the undimmed background.
        render_set_alpha(menu->background, SDL_SRCALPHA, 255);
        render_blit(menu->background, nullptr, screen, nullptr);
        for (int i = 0; i < menu->item_count; i++)
            for (SPRITE *s : menu->item_sprites[i])
                s->type = SP_DELETE;
        // Keeps the expiry distinguishable from a choice after the fade, since selected holds a
        // valid item in both cases.
        if (menu->timeout == MENU_TIMEOUT_FADING)
            menu->timeout = MENU_TIMEOUT_CLOSED;
        menu->done = 1;
        menu_key_delay = key_delay_frames();
        return;
    default:
        break;
    }

    menu_phase += 15 * frame_factor;
    if (menu_phase >= 360)
        menu_phase -= 360;
    menu_place_items(menu);

    sprite_work(SP_MENUTEXT);
    sprite_display(SP_MENUTEXT);

    // Once the choice is made, holding or pressing fire again changes nothing until the menu has closed.
    if (menu->fade == FADE_OUT || menu->fade == FADE_DONE) {
        return;
    }
    // Fire is not subject to the key delay and also works during the fade-in. The fade-out then
    // starts from the alpha reached: from 80 it takes 10 frames at a frame_factor of 1.
    if (keys[keymap[KEY_FIRE]]) {
        sound_play(SND_FOEDST);
        menu->fade = FADE_OUT;
        menu->timeout = MENU_TIMEOUT_NONE;
    } else if (menu->timeout == 0) {
        menu->timeout = MENU_TIMEOUT_FADING;
        menu->fade = FADE_OUT;
    }
}

void menu_screen_init()
{
    switch (state_sub) {
    case MENU_MAIN:
        menu_init(main_items, &main_menu, 0, MAIN_MENU_TIMEOUT);
        break;
    case MENU_PAUSE:
        menu_init(pause_items, &pause_menu, 1, MENU_TIMEOUT_NONE);
        pause_start = plat_ticks();
        break;
    case MENU_OPTIONS:
        menu_init(options_items, &options_menu, 0, MENU_TIMEOUT_NONE);
        break;
    case MENU_VOLUME:
        menu_init(volume_items, &volume_menu, 0, MENU_TIMEOUT_NONE);
        // Replaces the remembered selection with the current setting, which must therefore be a
        // valid item index. It has to follow menu_init and precede the first menu_work.
        volume_menu.selected = fx_volume;
        break;
    case MENU_DIFFICULTY:
        menu_init(difficulty_items, &difficulty_menu, 0, MENU_TIMEOUT_NONE);
        difficulty_menu.selected = difficulty;
        break;
    case MENU_SHOWFPS:
        menu_init(fps_items, &fps_menu, 0, MENU_TIMEOUT_NONE);
        fps_menu.selected = show_fps;
        break;
    default:
        break;
    }
}

void menu_screen_work()
{
    MENU *menu = menu_of_sub_state(state_sub);
    if (!menu)
        return;
    if (!menu->done) {
        menu_work(menu);
        return;
    }
    // Clearing done lets the same menu run again later. The release leaves selected and timeout
    // untouched, and both are still needed below.
    menu->done = 0;
    menu_release(menu);
    int choice = menu->selected;
    switch (state_sub) {
    case MENU_MAIN:
        if (menu->timeout == MENU_TIMEOUT_CLOSED) {
            set_state(ST_HISCORE_SHOW, 0, 1);
            break;
        }
        switch (choice) {
        case MAIN_NEW_GAME:
            set_state(ST_PLAYING, 0, 1);
            break;
        case MAIN_OPTIONS:
            set_state(ST_MENU, MENU_OPTIONS, 1);
            break;
        case MAIN_HIGH_SCORES:
            set_state(ST_HISCORE_SHOW, 0, 1);
            break;
        case MAIN_QUIT:
            set_state(ST_QUIT, 0, 1);
            break;
        default:
            break;
        }
        break;
    case MENU_PAUSE:
        if (choice == PAUSE_CONTINUE) {
            // The last argument is 0 here but 1 for a new game, so the running game is carried on.
            // The stage clock gets the tick count taken when the pause menu opened.
            set_state(ST_PLAYING, 0, 0);
            stage_clock_resume(pause_start);
        } else {
            music_stop();
            sprite_remove_all(0xff00);
            set_state(ST_TITLE, 0, 1);
            music_play("intro");
        }
        break;
    case MENU_OPTIONS:
        // BACK has to be tested first, because the sum fits only the three setting items: choice 1
        // gives 3 + 1 = MENU_DIFFICULTY, but choice 3 would give 6, for which there is no menu.
        if (choice == OPTIONS_BACK)
            set_state(ST_MENU, MENU_MAIN, 1);
        else
            set_state(ST_MENU, MENU_VOLUME + choice, 1);
        break;
    case MENU_VOLUME:
        fx_volume = choice;
        // Item 0 gives a volume of 0 and item 4 gives 120. The variable is set before
        // settings_changed is told of it, as on the other two pages.
        sound_set_fx_volume(choice * 30);
        settings_changed(SETTING_FX_VOLUME);
        set_state(ST_MENU, MENU_OPTIONS, 1);
        break;
    case MENU_DIFFICULTY:
        difficulty = choice;
        settings_changed(SETTING_DIFFICULTY);
        set_state(ST_MENU, MENU_OPTIONS, 1);
        break;
    case MENU_SHOWFPS:
        show_fps = choice;
        settings_changed(SETTING_SHOW_FPS);
        set_state(ST_MENU, MENU_OPTIONS, 1);
        break;
    default:
        break;
    }
}
