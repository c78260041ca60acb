// The high-score screens: the table display and the name entry.
#pragma once

#include <SDL.h>
#include <array>
#include <cstdint>

struct SPRITE;

// The private data of a swinging text of the table display.
struct HSC_TEXT {
    float x0;
    float y0;
    int32_t mode;  // 0 flying in, 1 flying out
    float angle;
    float angle_speed;
    float radius;
    float radius_step;
    int32_t done;
};

inline constexpr int HSC_TEXT_COUNT = 6;

// The five lines and the heading of the table display, with the surfaces they show.
struct HSC_TEXTS {
    std::array<SPRITE *, HSC_TEXT_COUNT> sprites;
    std::array<SDL_Surface *, HSC_TEXT_COUNT> surfaces;
};

enum : int8_t {
    ENTRY_DEL = -1,
    ENTRY_OK = -2,
};

inline constexpr int ENTRY_KEY_COUNT = 40;

// One cell of the name-entry grid.
struct ENTRY_KEY {
    SDL_Surface *surface;
    float zoom;
    int8_t code;
    int32_t x;
    int32_t y;
};

extern HSC_TEXTS hsc_texts;
extern int32_t hsc_finished;
extern float hsc_hold;
extern std::array<ENTRY_KEY, ENTRY_KEY_COUNT> entry_keys;
extern int32_t entry_step;
extern int32_t entry_cursor;
extern char *entry_name;
extern int32_t entry_len;
extern float entry_angle;

void hsc_show_init();
void hsc_show_work();
void hsc_text_move(SPRITE *s);
void hsc_entry_init();
void hsc_entry_work();
void hsc_entry_draw();
