// Orbiting waves: the EYEFO ring with its rotating rockets, and the CUBE spiral.
#include "enemies/orbit.h"

#include <cmath>

#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

namespace {

template <typename T>
T *record_of(SPRITE *s)
{
    return static_cast<T *>(s->data);
}

}  // namespace

int32_t rocket_frame(float angle)
{
    const int32_t d = heading_degrees(angle, 18);
    return ((d % 360) / 18) % 20;
}

void eyefo_add(int32_t L)
{
    CONTROLLER *wave = formation_add(16, SP_BONUS_EXTRA);
    for (int32_t i = 0; i < 16; i++) {
        SPRITE *s = enemy_sprite("eyefo.png", 15, SP_EN_EYEFO, 2, eyefo_move);
        s->frame = i % 15;
        auto *rec = static_cast<EYEFO *>(safe_malloc(sizeof(EYEFO)));
        rec->score = 10;
        rec->health = 1;
        rec->radius = 10.0;
        rec->shrinking = 0;
        rec->angle = 22.0 * i;
        rec->timer = 0.0;
        rec->center_x = 160.0;
        rec->center_y = -100.0;
        rec->strength = L;
        s->data = rec;
        formation_set_member(wave, i, s->id);
    }
}

void eyefo_move(SPRITE *s)
{
    auto *rec = record_of<EYEFO>(s);
    if (rec->shrinking == 0) {
        rec->radius += frame_factor;
        if (rec->radius > 150.0)
            rec->shrinking = 1;
    } else {
        rec->radius -= frame_factor;
        if (rec->radius <= 10.0)
            rec->shrinking = 0;
    }
    rec->angle += static_cast<double>(frame_factor * 5.0f);
    if (rec->angle >= 360.0)
        rec->angle -= 360.0;
    const SIN_COS a = sin_cos(rec->angle * DEG_TO_RAD);
    s->x = static_cast<float>(a.cos * rec->radius + rec->center_x);
    s->y = static_cast<float>(a.sin * rec->radius + rec->center_y);
    if (rec->strength != 0 && one_in(1000 - 100 * rec->strength))
        rocket_add(s);
    rec->timer += frame_factor;
    if (rec->timer < 300.0) {
        if (rec->center_y < 240.0)
            rec->center_y += frame_factor;
    } else if (rec->timer > 600.0) {
        rec->center_y -= frame_factor;
        // Only an eye wholly above the screen is hidden: the ring still turns, and an eye that swings back
        // down onto the screen is seen and hit again.
        if (s->y < static_cast<float>(-s->w))
            s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        else
            s->flags |= SF_VISIBLE;
    }
}

void rocket_add(SPRITE *from)
{
    SPRITE *s = enemy_sprite("rotating_rocket.png", 20, SP_EN_ROCKET, 0, rocket_move);
    // The eye's corner, not its centre.
    s->x = from->x;
    s->y = from->y;
    auto *rec = static_cast<ROCKET *>(safe_malloc(sizeof(ROCKET)));
    rec->score = 5;
    rec->health = 1;
    rec->angle = enemy_aim(s);
    rec->speed = 2.0f;
    rec->life = 200.0f;
    rec->retarget = 10.0f;
    s->data = rec;
    s->frame = rocket_frame(rec->angle);
}

void rocket_move(SPRITE *s)
{
    auto *rec = record_of<ROCKET>(s);
    rec->retarget -= frame_factor;
    if (rec->retarget > 0.0f) {
        enemy_step(s, rec->angle, rec->speed);
    } else {
        // Turning toward the ship costs the rocket this frame's step.
        rec->retarget = 10.0f;
        rec->angle = enemy_aim(s);
        s->frame = rocket_frame(rec->angle);
    }
    rec->life -= frame_factor;
    if (rec->life <= 0.0f)
        s->type = SP_DELETE;
}

namespace {

void cube_place(SPRITE *s, const CUBE *rec)
{
    const SIN_COS a = sin_cos(static_cast<double>(rec->angle) * DEG_TO_RAD);
    s->x = static_cast<float>(a.cos * static_cast<double>(rec->radius) + 160.0);
    s->y = static_cast<float>(a.sin * static_cast<double>(rec->radius) + 120.0);
}

}  // namespace

void cube_add(int32_t L)
{
    for (int32_t i = 0; i < 16; i++) {
        SPRITE *s = enemy_sprite("cube.png", 16, SP_EN_CUBE, 1, cube_move);
        s->frame = i % 16;
        auto *rec = static_cast<CUBE *>(safe_malloc(sizeof(CUBE)));
        rec->score = 15 * L + 15;
        rec->health = L + 1;
        rec->radius = 350.0f;
        // 22 degrees apart: a gap of 30 between the last cube and the first.
        rec->angle = static_cast<float>(22 * i);
        rec->shrinking = 0;
        rec->timer = 0;
        rec->strength = L;
        s->data = rec;
        // The mover draws its chances from where the cube stood the frame before; in the first frame that
        // is its place on the ring (off screen), not the corner of the screen.
        cube_place(s, rec);
    }
}

void cube_move(SPRITE *s)
{
    auto *rec = record_of<CUBE>(s);
    // An integer count: frame_factors below 1.0 never move it.
    rec->timer = static_cast<int32_t>(static_cast<float>(rec->timer) + frame_factor);
    if (rec->timer >= 500) {
        rec->radius += frame_factor + frame_factor;
        if (rec->radius > 350.0f)
            s->type = SP_DELETE;
    } else {
        if (rec->shrinking == 0) {
            rec->radius += frame_factor;
            if (rec->radius > 150.0f)
                rec->shrinking = 1;
        } else {
            rec->radius -= frame_factor;
            if (rec->radius <= 10.0f)
                rec->shrinking = 0;
        }
        rec->angle += frame_factor * -3.0f;
        if (rec->angle < 0.0f)
            rec->angle += 360.0f;
        // Both draws from where the cube was placed last frame.
        if (one_in(500))
            enemy_shot_add(s, 1.0f);
        if (one_in(600))
            bonus_add(static_cast<int>(s->x), static_cast<int>(s->y), SP_BONUS_WEAPON);
    }
    cube_place(s, rec);
}
