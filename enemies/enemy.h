// Enemy framework: enemy record header, standard step, aimed shots, formations, level text banners.
#pragma once

#include <cstdint>

#include "sprite/sides.h"

struct SPRITE;
struct CONTROLLER;

// The record of every enemy shot, also of the bosses' own.
struct EN_SHOT {
    float angle;  // radians
    float speed;  // pixels per frame unit
};

// The record of a level text banner.
struct LEVEL_TEXT {
    int32_t state;  // 0 slide in, 1 hold, 2 fade, 3 remove
    float speed;
    float stop_x;
    float timer;
};

enum : int32_t {
    LEVEL_TEXT_SLIDE = 0,
    LEVEL_TEXT_HOLD = 1,
    LEVEL_TEXT_FADE = 2,
    LEVEL_TEXT_REMOVE = 3,
};

// A chance of 1 in n, one rand() call. The kinds' formulas (100 - 10 * L and the like) keep n positive
// within their strength_max; an n of zero or less would count as 1 in 1 instead of dividing by it.
[[nodiscard]] bool one_in(int32_t n);

// A new enemy sprite of priority 4 (under the age limit), colliding and visible, on picture 0.
SPRITE *enemy_sprite(const char *image, int frames, int32_t type, int8_t anim_speed, void (*mover)(SPRITE *));

// Wholly outside the screen, the sprite's own size counted.
[[nodiscard]] bool enemy_off_screen(const SPRITE *s);

// x += cos(a) * speed * frame_factor, y += sin(a) * speed * frame_factor in double precision.
void enemy_step(SPRITE *s, double a, double speed);

// The heading from the sprite's top-left corner to the ship's, in radians.
[[nodiscard]] float enemy_aim(SPRITE *from);

// One aimed shot from the centre of `from`: "kugel.png", respectively "bshoot.png" with 18 frames.
void enemy_shot_add(SPRITE *from, float speed);
void enemy_bshoot_add(SPRITE *from, float speed);
void enemy_shot_move(SPRITE *s);
void enemy_bshoot_move(SPRITE *s);

// The "bshoot.png" frame that shows a bullet flying along `angle` (radians).
[[nodiscard]] int32_t bshoot_frame(float angle);

// A formation controller for n members dropping `bonus_type` when the last member has left the sprite
// list. Its data holds the member ids, then last_x, last_y and the bonus type (n + 3 int32 slots).
CONTROLLER *formation_add(int32_t n, int32_t bonus_type);
// Stores the id of member i (creation order).
void formation_set_member(CONTROLLER *c, int32_t i, int32_t id);
// Records the first present member's position; false when no member is left.
[[nodiscard]] bool formation_track(CONTROLLER *c);
// Drops the bonus at the last recorded position and removes the controller.
void formation_end(CONTROLLER *c, int32_t bonus_type);
// The usual work function: formation_track, and at the end formation_end with the stored bonus type.
void formation_work(CONTROLLER *c);

void level_text_add(const char *text, int32_t y);
void level_text_move(SPRITE *s);
