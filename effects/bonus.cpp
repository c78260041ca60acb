// Bonus items that enemies drop, the rising picture captions and the sinking score texts.
#include "effects/bonus.h"

#include <array>
#include <cstdlib>

#include "core/font.h"
#include "core/pacing.h"
#include "core/support.h"

namespace {

// Makes falling bonus items, rising pictures and sinking texts, and moves them. Each add function
// sets up a sprite and gives it a mover, which scales its steps by frame_factor and marks the
// sprite SP_DELETE once it has left the screen or faded out. Items and texts keep a float in a
// record on the sprite's data; pictures need only the sprite's own alpha.
struct BONUS_TYPE {
    const char *file;
    int frames;
    int8_t anim_speed;
};

// Indexed by type - SP_BONUS_WEAPON.
constexpr std::array<BONUS_TYPE, 6> bonus_types = {{
    {"bonus_p.png", 16, 3},
    {"bonus_s.png", 16, 2},
    {"coin.png", 20, 3},
    {"bonus_f.png", 16, 3},
    {"bonus_x.png", 16, 3},
    {"bonus_h.png", 9, 2},
}};

}  // namespace

void bonus_add(int x, int y, int type)
{
    // Checked before the type becomes an index and before a sprite is made, so an unknown type
    // leaves nothing behind.
    if (type < SP_BONUS_WEAPON || type > SP_BONUS_ENERGY) {
        CHECKPOINT();
        logmsg(LOG_WARN, "cant add unknown bonus! debug me! please! now!");
        return;
    }
    const BONUS_TYPE &t = bonus_types[type - SP_BONUS_WEAPON];
    SPRITE *s = sprite_add_file(t.file, t.frames, 7);
    s->anim_speed = t.anim_speed;
    s->flags |= SF_VISIBLE | SF_COLLIDE;
    // Keeps items dropped near the right edge on the screen.
    s->x = static_cast<float>(x >= 300 ? x - 10 : x + 20);
    s->y = static_cast<float>(y);
    s->mover = bonus_move;
    s->type = type;
    auto *b = static_cast<BONUS *>(safe_malloc(sizeof(BONUS)));
    // The division is between integers, so the speed is a whole 1, 2, 3 or 4: a draw of 399 gives
    // 3 + 1.
    b->fall_speed = static_cast<float>((rand() % 400) / 100 + 1);
    s->data = b;
}

void bonus_move(SPRITE *s)
{
    const auto *b = static_cast<const BONUS *>(s->data);
    s->y += b->fall_speed * frame_factor;
    if (s->y > 240.0f)
        s->type = SP_DELETE;
}

void float_image_add(int x, int y, const char *file)
{
    SPRITE *s = sprite_add_file(file, 1, 7);
    s->flags = SF_VISIBLE;
    s->type = SP_ETC;
    s->x = static_cast<float>(x);
    s->y = static_cast<float>(y);
    s->mover = float_image_move;
    s->alpha = 255;
}

void float_image_move(SPRITE *s)
{
    const float a = static_cast<float>(s->alpha);
    const float f = frame_factor;
    // Tested before subtracting, because the unsigned alpha cannot hold a negative result.
    if (a < 3.0f * f) {
        s->type = SP_DELETE;
        return;
    }
    s->alpha = static_cast<uint8_t>(static_cast<int>(a - 3.0f * f));
    s->y -= f;
}

void float_text_add(int x, int y, const char *text, int font)
{
    SDL_Surface *surface = font_render(text, font);
    SPRITE *s = sprite_add(surface, 1, 7, 1);
    s->flags |= SF_VISIBLE | SF_TEXT;
    s->type = SP_ETC;
    s->x = static_cast<float>(x);
    s->y = static_cast<float>(y);
    s->alpha = 255;
    auto *t = static_cast<FLOAT_TEXT *>(safe_malloc(sizeof(FLOAT_TEXT)));
    t->fade = 255.0f;
    s->data = t;
    s->mover = float_text_move;
}

void float_text_move(SPRITE *s)
{
    auto *t = static_cast<FLOAT_TEXT *>(s->data);
    const float f = frame_factor;
    s->y += 2.0f * f;
    // The float keeps the fractions that alpha drops: at a factor of 0.5, 255 becomes 253.5 here
    // and 253 in alpha.
    t->fade -= 3.0f * f;
    s->alpha = t->fade < 0.0f ? 0 : static_cast<uint8_t>(static_cast<int>(t->fade));
    if (t->fade <= 0.0f) {
        s->type = SP_DELETE;
        s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
    }
}
