// Bonus items that enemies drop, the rising picture captions and the sinking score texts.
#pragma once

#include "sprite/sprite.h"

// The bonus types are the SP_BONUS_* sprite types (sprite/sprite.h).

// On a bonus item's data.
struct BONUS {
    float fall_speed;  // pixels per frame unit
};

// On a floating text's data.
struct FLOAT_TEXT {
    float fade;  // current opacity
};

void bonus_add(int x, int y, int type);
void bonus_move(SPRITE *s);

// A one-frame picture from the image cache, rising and fading from (x, y).
void float_image_add(int x, int y, const char *file);
void float_image_move(SPRITE *s);

// A text rendered with the font, sinking and fading from (x, y).
void float_text_add(int x, int y, const char *text, int font);
void float_text_move(SPRITE *s);
