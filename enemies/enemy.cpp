// Enemy framework: the standard step, aimed enemy shots, formations and level text banners.
#include "enemies/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/font.h"
#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "sprite/controller.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

// Gives the enemy kinds their shared groundwork: making sprites, stepping along a heading, firing
// aimed shots, watching a wave and sliding text banners. An aimed shot takes its heading once,
// when fired, and its mover then only repeats the step along it. A formation keeps sprite ids in
// its controller, and each pass notes where the first member still present is, so that the bonus
// can drop there once none is left. Movement scales with frame_factor, and sprites that are done
// are marked SP_DELETE rather than freed here.
bool one_in(int32_t n)
{
    return std::rand() % (n > 0 ? n : 1) == 0;
}

SPRITE *enemy_sprite(const char *image, int frames, int32_t type, int8_t anim_speed, void (*mover)(SPRITE *))
{
    SPRITE *s = sprite_add_file(image, frames, 4);
    s->type = type;
    s->flags |= SF_COLLIDE | SF_VISIBLE;
    s->anim_speed = anim_speed;
    s->mover = mover;
    return s;
}

// The tests are strict, so a sprite exactly touching an edge still counts as on screen. A 20 pixel
// wide sprite is out on the left only below x = -20.
bool enemy_off_screen(const SPRITE *s)
{
    return s->x < static_cast<float>(-s->w) || s->x > 320.0f || s->y < static_cast<float>(-s->h) || s->y > 240.0f;
}

// Screen y grows downward, so heading 90 degrees moves down and 270 moves up.
void enemy_step(SPRITE *s, double a, double speed)
{
    const SIN_COS t = sin_cos(a);
    s->x = static_cast<float>(static_cast<double>(s->x) + t.cos * speed * static_cast<double>(frame_factor));
    s->y = static_cast<float>(static_cast<double>(s->y) + t.sin * speed * static_cast<double>(frame_factor));
}

// atan2 takes the y difference first. When both corners coincide it yields 0, and the shot flies
// to the right.
float enemy_aim(SPRITE *from)
{
    return static_cast<float>(std::atan2(static_cast<double>(player->y) - static_cast<double>(from->y),
                                         static_cast<double>(player->x) - static_cast<double>(from->x)));
}

// The shot must already exist with its picture, because its own size is needed to centre it.
static void shot_setup(SPRITE *shot, SPRITE *from, int32_t type, void (*mover)(SPRITE *), float speed)
{
    shot->type = type;
    shot->flags |= SF_COLLIDE | SF_VISIBLE;
    shot->mover = mover;
    shot->frame = 0;
    // Both halves are integer divisions: a 31 pixel wide shooter and an 8 pixel wide shot give an
    // offset of 15 - 4 = 11.
    shot->x = from->x + static_cast<float>(from->w / 2 - shot->w / 2);
    shot->y = from->y + static_cast<float>(from->h / 2 - shot->h / 2);
    auto *rec = static_cast<EN_SHOT *>(safe_malloc(sizeof(EN_SHOT)));
    rec->angle = enemy_aim(from);
    rec->speed = speed;
    shot->data = rec;
}

void enemy_shot_add(SPRITE *from, float speed)
{
    SPRITE *shot = sprite_add_file("kugel.png", 1, 4);
    shot_setup(shot, from, SP_EN_SHOT_KUGEL, enemy_shot_move, speed);
}

void enemy_bshoot_add(SPRITE *from, float speed)
{
    SPRITE *shot = sprite_add_file("bshoot.png", 18, 4);
    shot_setup(shot, from, SP_EN_SHOT_BSHOOT, enemy_bshoot_move, speed);
}

void enemy_shot_move(SPRITE *s)
{
    const auto *rec = static_cast<EN_SHOT *>(s->data);
    enemy_step(s, rec->angle, rec->speed);
    // Fixed bounds: the shot's own size does not count.
    if (s->x < 0.0f || s->x > 320.0f || s->y < 0.0f || s->y > 240.0f)
        s->type = SP_DELETE;
}

int32_t bshoot_frame(float angle)
{
    const int32_t d = heading_degrees(angle, 10);
    // Opposite headings share a picture, so 36 headings fold onto 18 frames: 0 and 180 degrees
    // both give 9, 90 and 270 both give 0.
    return ((d % 360) / 10 + 9) % 18;
}

// shot_setup leaves the shot on frame 0, so the picture matching its heading first appears here.
void enemy_bshoot_move(SPRITE *s)
{
    s->frame = bshoot_frame(static_cast<EN_SHOT *>(s->data)->angle);
    enemy_shot_move(s);
}

// The FORMATION record: n member ids, then last_x, last_y and the bonus type.
static int32_t *formation_slots(CONTROLLER *c)
{
    return static_cast<int32_t *>(c->data);
}

// The id slots are not filled here. The caller has to store all n ids with formation_set_member
// before the work function first runs.
CONTROLLER *formation_add(int32_t n, int32_t bonus_type)
{
    CONTROLLER *c = controller_add();
    // count also locates the trailing slots, so it must stay n: with 10 members, last_x is slot
    // 10, last_y slot 11 and the bonus type slot 12.
    c->count = n;
    auto *slots = static_cast<int32_t *>(safe_malloc(static_cast<int>((n + 3) * sizeof(int32_t))));
    // A wave that is gone before the first controller pass drops its bonus at the corner, not at garbage.
    slots[n] = 0;
    slots[n + 1] = 0;
    slots[n + 2] = bonus_type;
    c->data = slots;
    c->work = formation_work;
    return c;
}

// i must lie in 0 to n - 1; i = n would overwrite last_x.
void formation_set_member(CONTROLLER *c, int32_t i, int32_t id)
{
    formation_slots(c)[i] = id;
}

bool formation_track(CONTROLLER *c)
{
    int32_t *slots = formation_slots(c);
    for (int32_t i = 0; i < c->count; i++) {
        // Members are looked up by id on every pass, so a sprite that has left the list shows up
        // as null instead of a stale pointer.
        const SPRITE *s = sprite_get_by_id(slots[i]);
        if (s != nullptr) {
            slots[c->count] = static_cast<int32_t>(s->x);
            slots[c->count + 1] = static_cast<int32_t>(s->y);
            return true;
        }
    }
    return false;
}

void formation_end(CONTROLLER *c, int32_t bonus_type)
{
    const int32_t *slots = formation_slots(c);
    // The position is read before the controller goes; the caller must not use c afterwards.
    bonus_add(slots[c->count], slots[c->count + 1], bonus_type);
    controller_remove(c);
}

void formation_work(CONTROLLER *c)
{
    if (!formation_track(c))
        formation_end(c, formation_slots(c)[c->count + 2]);
}

void level_text_add(const char *text, int32_t y)
{
    SDL_Surface *surface = font_render(text, FONT_04);
    SPRITE *s = sprite_add(surface, 1, 7, 1);
    s->flags |= SF_VISIBLE | SF_TEXT;
    s->type = SP_ETC;
    s->x = 320.0f;
    s->y = static_cast<float>(y);
    s->mover = level_text_move;
    auto *rec = static_cast<LEVEL_TEXT *>(safe_malloc(sizeof(LEVEL_TEXT)));
    rec->state = LEVEL_TEXT_SLIDE;
    rec->speed = 5.0f;
    // Centres the banner on the 320 pixel wide screen: a 100 pixel wide text stops at x = 110.
    rec->stop_x = static_cast<float>(160 - surface->w / 2);
    rec->timer = 0.0f;
    s->data = rec;
}

void level_text_move(SPRITE *s)
{
    auto *rec = static_cast<LEVEL_TEXT *>(s->data);
    switch (rec->state) {
    case LEVEL_TEXT_SLIDE:
        s->x -= rec->speed * frame_factor;
        if (s->x <= rec->stop_x) {
            rec->state = LEVEL_TEXT_HOLD;
            rec->timer = 40.0f;
        }
        break;
    case LEVEL_TEXT_HOLD:
        rec->timer -= frame_factor;
        if (rec->timer <= 0.0f) {
            rec->state = LEVEL_TEXT_FADE;
            rec->timer = 20.0f;
        }
        break;
    case LEVEL_TEXT_FADE:
        rec->timer -= frame_factor;
        // Fades from 255 at timer 20 down to 55 at timer 0, so the text is still faintly visible
        // when it is removed on the next call.
        s->alpha = static_cast<uint8_t>(static_cast<int32_t>(rec->timer * 10.0f + 55.0f));
        if (rec->timer <= 0.0f)
            rec->state = LEVEL_TEXT_REMOVE;
        break;
    case LEVEL_TEXT_REMOVE:
        s->type = SP_DELETE;
        s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        break;
    default:
        break;
    }
}
