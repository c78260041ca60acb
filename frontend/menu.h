// The generic text menu and its six uses: main menu, pause menu and the option pages.
#pragma once

#include <SDL.h>
#include <cstdint>

struct SPRITE;

inline constexpr int MENU_MAX_ITEMS = 20;
inline constexpr int MENU_ITEM_SPRITES = 5;

enum : int32_t {
    FADE_IN = 0,
    FADE_SHOWN = 1,
    FADE_OUT = 2,
    FADE_DONE = 3,
};

// Sub states of ST_MENU: which menu is up.
enum : int32_t {
    MENU_MAIN = 0,
    MENU_PAUSE = 1,
    MENU_OPTIONS = 2,
    MENU_VOLUME = 3,
    MENU_DIFFICULTY = 4,
    MENU_SHOWFPS = 5,
};

// A menu's timeout when it is not counting down.
inline constexpr int32_t MENU_TIMEOUT_NONE = -1;
// Ran out: the menu fades out as if chosen.
inline constexpr int32_t MENU_TIMEOUT_FADING = -2;
// Closed by the time-out, not by a choice.
inline constexpr int32_t MENU_TIMEOUT_CLOSED = -3;

// The items of each menu, in the order they are shown.
enum : int32_t {
    MAIN_NEW_GAME = 0,
    MAIN_OPTIONS = 1,
    MAIN_HIGH_SCORES = 2,
    MAIN_QUIT = 3,
};
enum : int32_t {
    PAUSE_CONTINUE = 0,
    PAUSE_QUIT = 1,
};
// The first three open the page of their setting, in the order of the sub states from MENU_VOLUME on.
enum : int32_t {
    OPTIONS_FX_VOLUME = 0,
    OPTIONS_DIFFICULTY = 1,
    OPTIONS_SHOW_FPS = 2,
    OPTIONS_BACK = 3,
};

struct MENU {
    // Sprite 0 of an item is its leader: it carries the position and is never drawn.
    SPRITE *item_sprites[MENU_MAX_ITEMS][MENU_ITEM_SPRITES];
    // Shared by the five sprites of an item; owned by the menu.
    SDL_Surface *item_texts[MENU_MAX_ITEMS];
    SDL_Surface *background;
    int32_t selected;
    int32_t done;
    int32_t item_count;
    int32_t text_alpha;
    int32_t fade;
    int32_t dim;
    // Frame units left, or one of the MENU_TIMEOUT_* marks.
    int32_t timeout;
};

struct MENU_ITEM {
    int32_t x;
    int32_t y;
    int32_t glow;
    int32_t glow_wait;
};

extern MENU main_menu;
extern MENU pause_menu;
extern MENU options_menu;
extern MENU volume_menu;
extern MENU difficulty_menu;
extern MENU fps_menu;

extern int32_t menu_key_delay;
// The highlighted item's swing.
// Kept: one angle for every menu, never reset.
extern float menu_phase;
extern uint32_t pause_start;
// The three as a program starts with them.
void menu_reset();

// Start-up: every menu opens on its first item.
void menus_clear_selected();
void menu_init(const char **items, MENU *menu, int dim, int timeout);
void menu_work(MENU *menu);
void menu_screen_init();
void menu_screen_work();
