// Ground objects: decorative panels and ground turrets that scroll down with the ground.
#include "enemies/ground.h"

#include <array>

#include "core/pacing.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

static constexpr std::array<float, 9> digit_speeds = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f};

float ground_speed(char command)
{
    const auto c = (unsigned char)command;
    if (c >= '1' && c <= '9')
        return digit_speeds[c - '1'];
    return 1.0f;
}

static void ground_add(const char *image, int frames, int priority, uint8_t flags, int8_t anim_speed,
                       void (*mover)(SPRITE *), int32_t type, int32_t p, char command)
{
    SPRITE *s = sprite_add_file(image, frames, priority);
    s->type = type;
    s->flags = flags;
    s->anim_speed = anim_speed;
    s->frame = 0;
    s->mover = mover;
    s->x = static_cast<float>(p / 1000);
    s->y = static_cast<float>(-s->h - p % 1000);
    auto *rec = static_cast<GROUND *>(safe_malloc(sizeof(GROUND)));
    rec->score = 10;
    rec->health = 2;
    rec->state = 0;
    rec->speed = ground_speed(command);
    s->data = rec;
}

// Panels lack SF_COLLIDE: shots pass through them and they never hurt the ship.
void bgpanel_add(int32_t p, char command)
{
    ground_add("bgpanel.png", 3, 0, SF_VISIBLE, 6, bgpanel_move, SP_EN_BGPANEL, p, command);
}

void bgpanel2_add(int32_t p, char command)
{
    ground_add("bgpanel2.png", 1, 0, SF_VISIBLE, 6, bgpanel_move, SP_EN_BGPANEL, p, command);
}

void grounder_add(int32_t p, char command)
{
    ground_add("grounder.png", 9, 1, SF_COLLIDE | SF_VISIBLE, 1, grounder_move, SP_EN_GROUNDER, p, command);
}

void bgpanel_move(SPRITE *s)
{
    const auto *rec = static_cast<GROUND *>(s->data);
    // Kept: tested before the step, so a panel still moves in the frame it is marked.
    if (s->y > 274.0f)
        s->type = SP_DELETE;
    s->y += rec->speed * frame_factor;
}

void grounder_move(SPRITE *s)
{
    auto *rec = static_cast<GROUND *>(s->data);
    if (rec->state == 0 && (s->y >= player->y || s->y > 100.0f)) {
        rec->state = 1;
        enemy_shot_add(s, 1.0f);
    }
    if ((rec->state == 0 || rec->state == 1) && s->y > 290.0f)
        s->type = SP_DELETE;
    s->y += rec->speed * frame_factor;
}
