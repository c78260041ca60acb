// Backgrounds: black, or scrolling tiles with three layers of drifting clouds, fading in.
#pragma once

#include <SDL.h>
#include <array>
#include <cstdint>

struct SPRITE;

enum BG_TYPE : int32_t {
    BG_NONE = -1,
    BG_BLANK = 0,
    BG_CLOUDS = 1,
    BG_BLACK = 2,
    BG_TILED = 3,
};

inline constexpr int CLOUD_COUNT = 8;

// On each cloud sprite.
struct CLOUD {
    float speed;
    float drift;
};

extern int32_t bg_type;
extern SDL_Surface *bg_image;
extern float bg_scroll;
extern float bg_fade;
// Ids, not pointers: leaving a game from the pause menu removes the sprites but keeps the background.
extern std::array<int32_t, CLOUD_COUNT> clouds;
// The plain values as a program starts with them; bg_destroy gives back the picture and the clouds first.
void bg_reset();

void bg_init(int kind, int n);
void bg_work();
void bg_destroy();
void bg_draw();
void clouds_add(int n);
void cloud_move(SPRITE *s);
