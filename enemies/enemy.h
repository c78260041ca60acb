// Enemy framework: keyword table, enemy record header, standard step, aimed shots, formations, level text banners.
#pragma once

#include <array>
#include <cstdint>

struct SPRITE;
struct CONTROLLER;

// The header of every enemy's private record; player shots read and damage it.
struct ENEMY {
    int32_t score;
    int32_t health;
};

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

inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;

// An enemy creation, called with the level entry's param.
using ENEMY_ADD_FN = void (*)(int32_t param);

struct ENEMY_KIND {
    const char *keyword;
    ENEMY_ADD_FN add;
    // The largest strength the kind's arithmetic stays defined with: a larger param acts as this one.
    int32_t strength_max;
};

inline constexpr int ENEMY_KEYWORDS = 18;
// The 'E' keywords in the order the stage compares them.
extern const std::array<ENEMY_KIND, ENEMY_KEYWORDS> enemy_kinds;

// Runs the creation of an 'E' keyword with the param, held to the kind's strength_max. False when the name
// is no keyword: the stage then logs "unknown enemy '%s'".
[[nodiscard]] bool enemy_add(const char *name, int32_t param);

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

// The whole degrees of a heading, truncated, for a picture of it where the pictures change every `step`
// degrees. A float heading meant to be a step lies a hair to either side of it (20 degrees in radians and
// back is 19.99999...): within that noise of a step the step counts, so such a heading shows its own
// picture and not the one beside it.
[[nodiscard]] int32_t picture_degrees(double degrees, int32_t step);
// The same for a heading in radians, plus 360.
[[nodiscard]] int32_t heading_degrees(float angle, int32_t step);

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
