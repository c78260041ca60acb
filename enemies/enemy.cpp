// Enemy framework: the keyword table, the standard step, aimed enemy shots, formations and level text banners.
#include "enemies/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bosses/boss01.h"
#include "bosses/boss02.h"
#include "bosses/boss03.h"
#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "enemies/diver.h"
#include "enemies/flyer.h"
#include "enemies/formation.h"
#include "enemies/orbit.h"
#include "enemies/swoop.h"
#include "frontend/font.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

#include "player/player.h"

namespace {

constexpr int32_t ANY = INT32_MAX;
// Chances of 1 in 100 - 10 * L or 1 in 1000 - 100 * L: up to 9 they stay chances.
constexpr int32_t CHANCE = 9;
// A score of k * L + k, or k * (L + 1), stays an int32.
constexpr int32_t scored(int32_t k)
{
    return (INT32_MAX - k) / k;
}
// L + k (the speed of a shot, which goes as soon as it has left the screen) stays an int32.
constexpr int32_t plus(int32_t k)
{
    return INT32_MAX - k;
}
// A speed of about L pixels per frame unit for a sprite that flies on off the screen: for the 1001 frames
// it may live, at frame factors up to 64, its position stays inside an int32, as the formations, bonus
// items and drawing take it.
constexpr int32_t SPEED = 1 << 15;

}  // namespace

const std::array<ENEMY_KIND, ENEMY_KEYWORDS> enemy_kinds = {{
    {"XEV", xev_add, plus(1)},
    {"CRUSHER", crusher_add, CHANCE},
    {"EYEFO", eyefo_add, CHANCE},
    {"CUBE", cube_add, scored(15)},
    {"DRAGER", drager_add, ANY},
    {"MINE", mine_add, CHANCE},
    {"RWINGX", rwingx_add, SPEED},
    {"CIR", cir_add, ANY},
    {"ZATAK", zatak_add, SPEED},
    {"BADGUY", badguy_add, SPEED},
    {"PROBALL", proball_add, SPEED},
    {"PLASMABALL", plasmaball_add, ANY},
    {"MING", ming_add, SPEED},
    {"GREETER", greeter_add, CHANCE},
    {"CURVER", curver_add, plus(3)},
    {"BOSS01", boss01_add, scored(500)},
    {"BOSS02", boss02_add, ANY},
    {"BOSS03", boss03_add, scored(500)},
}};

bool enemy_add(const char *name, int32_t param)
{
    for (const ENEMY_KIND &kind : enemy_kinds) {
        if (std::strcmp(name, kind.keyword) == 0) {
            kind.add(std::min(param, kind.strength_max));
            return true;
        }
    }
    return false;
}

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

bool enemy_off_screen(const SPRITE *s)
{
    return s->x < static_cast<float>(-s->w) || s->x > 320.0f || s->y < static_cast<float>(-s->h) || s->y > 240.0f;
}

void enemy_step(SPRITE *s, double a, double speed)
{
    s->x = static_cast<float>(static_cast<double>(s->x) + std::cos(a) * speed * static_cast<double>(frame_factor));
    s->y = static_cast<float>(static_cast<double>(s->y) + std::sin(a) * speed * static_cast<double>(frame_factor));
}

float enemy_aim(SPRITE *from)
{
    return static_cast<float>(std::atan2(static_cast<double>(player->y) - static_cast<double>(from->y),
                                         static_cast<double>(player->x) - static_cast<double>(from->x)));
}

static void shot_setup(SPRITE *shot, SPRITE *from, int32_t type, void (*mover)(SPRITE *), float speed)
{
    shot->type = type;
    shot->flags |= SF_COLLIDE | SF_VISIBLE;
    shot->mover = mover;
    shot->frame = 0;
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

int32_t picture_degrees(double degrees, int32_t step)
{
    // Far beyond a float's rounding of a heading (about 0.00003 degrees), far below a picture's step.
    constexpr double NOISE = 0.001;
    const double nearest = std::round(degrees / step) * step;
    return static_cast<int32_t>(std::fabs(nearest - degrees) < NOISE ? nearest : degrees);
}

int32_t heading_degrees(float angle, int32_t step)
{
    return picture_degrees(static_cast<double>(angle) * RAD_TO_DEG + 360.0, step);
}

int32_t bshoot_frame(float angle)
{
    const int32_t d = heading_degrees(angle, 10);
    return ((d % 360) / 10 + 9) % 18;
}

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

CONTROLLER *formation_add(int32_t n, int32_t bonus_type)
{
    CONTROLLER *c = controller_add();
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

void formation_set_member(CONTROLLER *c, int32_t i, int32_t id)
{
    formation_slots(c)[i] = id;
}

bool formation_track(CONTROLLER *c)
{
    int32_t *slots = formation_slots(c);
    for (int32_t i = 0; i < c->count; i++) {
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
