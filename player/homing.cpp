// Homing weapons: the homing missile pair with its target marks and the homing laser chains.
#include "player/homing.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "player/weapon.h"
#include "sprite/controller.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

namespace {

constexpr int SHOT_PRIORITY = 8;
constexpr int MARKER_PRIORITY = 6;

constexpr int MISSILE_FRAMES = 20;
constexpr int MISSILE_FRAME_DEGREES = 18;
constexpr int32_t MISSILE_DAMAGE = 5;
constexpr float MISSILE_LIFE = 350.0f;
constexpr float MISSILE_SPEED = 7.0f;
constexpr double MISSILE_TURN = 9.0;

constexpr int LASER_FRAMES = 6;
constexpr int32_t LASER_DAMAGE = 6;
constexpr float LASER_LIFE = 200.0f;
constexpr float LASER_SPEED = 12.0f;
constexpr double LASER_TURN = 8.0;
constexpr float LASER_START_ANGLE = 100.0f;
// The chain tapers from the head (frame 5) to the thinnest tail (frame 0).
constexpr std::array<int32_t, HLASER_SEGMENTS> laser_segment_frame = {5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2,
                                                                      2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

constexpr double LAUNCH_TURN = 8.0;
constexpr float LAUNCH_UP_LOW = 266.0f;
constexpr float LAUNCH_UP_HIGH = 274.0f;
constexpr float HEADING_UP = 270.0f;
// A target this close to straight behind is not turned toward, so the shot keeps going straight.
constexpr float DEAD_ZONE_LOW = 175.0f;
constexpr float DEAD_ZONE_HIGH = 185.0f;

void wrap_angle(float &angle)
{
    if (angle < 0) {
        angle += 360;
    }
    if (angle > 360) {
        angle -= 360;
    }
}

bool inside_screen(const SPRITE *e)
{
    return e->x > 0 && e->x < screen->w - e->w && e->y > 0 && e->y < screen->h - e->h;
}

void hide(SPRITE *marker)
{
    if (marker) {
        marker->flags &= ~SF_VISIBLE;
    }
}

// Missiles and laser heads share this part of their records and their whole flight; only the
// missile has a marker (null for a laser head).
template <typename REC>
void launch(REC *h)
{
    h->angle = static_cast<float>(h->angle + (h->nr == 0 ? LAUNCH_TURN : -LAUNCH_TURN) * frame_factor);
    wrap_angle(h->angle);
    if (h->angle >= LAUNCH_UP_LOW && h->angle <= LAUNCH_UP_HIGH) {
        h->angle = HEADING_UP;
        h->state = HS_SEARCH;
    }
}

// The first living, unclaimed, visible enemy wholly on screen, in list order; it becomes this frame's
// target. SP_DELETE has every type bit, so an enemy shot down earlier in this pass must not count.
template <typename REC>
SPRITE *search(REC *h, SPRITE *marker)
{
    SPRITE *found = nullptr;
    for (SPRITE *e = sprites; e; e = e->next) {
        if (e->type != SP_DELETE && (e->type & SP_ENEMY) && !(e->flags & SF_TARGETED) && (e->flags & SF_VISIBLE) &&
            inside_screen(e)) {
            found = e;
            break;
        }
    }
    if (!found) {
        h->target_id = -1;
        return nullptr;
    }
    h->target_id = found->id;
    h->state = HS_CHASE;
    found->flags |= SF_TARGETED;
    if (marker) {
        marker->flags |= SF_VISIBLE;
    }
    return found;
}

// Turns by whole steps, so a shot pointing almost at its target swings to and fro around the bearing.
template <typename REC>
void turn_toward(const SPRITE *s, REC *h, const SPRITE *t, double rate)
{
    const double bearing = std::atan2(static_cast<double>(t->y - s->y), static_cast<double>(t->x - s->x));
    const int b = (static_cast<int>(bearing * RAD_TO_DEG) + 360) % 360;
    const double turn = rate * frame_factor;
    const float a = h->angle;
    if (a > b) {
        const float d = a - b;
        if (d < DEAD_ZONE_LOW) {
            h->angle = static_cast<float>(h->angle - turn);
        } else if (d > DEAD_ZONE_HIGH) {
            h->angle = static_cast<float>(h->angle + turn);
        }
    } else if (a < b) {
        const float d = b - a;
        if (d < DEAD_ZONE_LOW) {
            h->angle = static_cast<float>(h->angle + turn);
        } else if (d > DEAD_ZONE_HIGH) {
            h->angle = static_cast<float>(h->angle - turn);
        }
    }
    wrap_angle(h->angle);
}

// Kept: a lost target keeps its SF_TARGETED flag but is still this frame's target.
template <typename REC>
SPRITE *chase(SPRITE *s, REC *h, SPRITE *marker, double rate)
{
    if (h->target_id == -1) {
        logmsg(LOG_WARN, "homing: target_id==-1&&state==3 ->back to state 2 (this shouldn't happen)");
        h->state = HS_SEARCH;
        return nullptr;
    }
    SPRITE *t = sprite_get_by_id(h->target_id);
    if (!t || !(t->flags & SF_VISIBLE) || !inside_screen(t)) {
        h->target_id = -1;
        h->state = HS_SEARCH;
        hide(marker);
        return t;
    }
    turn_toward(s, h, t, rate);
    if (marker) {
        marker->x = t->x + t->w / 2 - marker->w / 2 + (rand() % 6) - 3;
        marker->y = t->y + t->h / 2 - marker->h / 2 + (rand() % 6) - 3;
    }
    return t;
}

// One frame up to the flight; returns the enemy the shot refers to in this frame, or null.
template <typename REC>
SPRITE *homing_step(SPRITE *s, REC *h, SPRITE *marker, double rate)
{
    SPRITE *t = nullptr;
    switch (h->state) {
    case HS_LAUNCH:
        launch(h);
        break;
    case HS_SEARCH:
        t = search(h, marker);
        break;
    case HS_CHASE:
        t = chase(s, h, marker, rate);
        break;
    default:
        break;
    }
    const SIN_COS a = sin_cos(h->angle * DEG_TO_RAD);
    s->x = static_cast<float>(s->x + a.cos * h->speed * frame_factor);
    s->y = static_cast<float>(s->y + a.sin * h->speed * frame_factor);
    return t;
}

// Only the shot whose life runs out while it still refers to its enemy gives up the claim.
template <typename REC>
bool life_over(REC *h, SPRITE *t)
{
    h->life -= frame_factor;
    if (h->life > 0) {
        return false;
    }
    if (t) {
        t->flags &= ~SF_TARGETED;
    }
    return true;
}

int32_t missile_frame(float angle)
{
    return picture_degrees(angle, MISSILE_FRAME_DEGREES) / MISSILE_FRAME_DEGREES % MISSILE_FRAMES;
}

void missile_add(int32_t nr, float x, float y, float angle)
{
    SPRITE *s = sprite_add_file("homing.png", MISSILE_FRAMES, SHOT_PRIORITY);
    s->type = SP_PL_HOMING;
    s->flags = SF_VISIBLE;
    s->x = x;
    s->y = y;
    s->frame = missile_frame(angle);
    s->mover = homing_move;

    // Hidden until its missile locks on; where it stands until then does not matter.
    SPRITE *marker = sprite_add_file("target.png", 1, MARKER_PRIORITY);
    marker->type = SP_ETC;
    marker->flags = 0;
    marker->anim_speed = 0;
    marker->x = x;
    marker->y = y;

    auto *h = static_cast<HOMING_MISSILE *>(safe_malloc(sizeof(HOMING_MISSILE)));
    h->damage = MISSILE_DAMAGE;
    h->nr = nr;
    h->state = HS_LAUNCH;
    h->angle = angle;
    h->life = MISSILE_LIFE;
    h->speed = MISSILE_SPEED;
    h->marker = marker;
    h->target_id = -1;
    s->data = h;
}

void laser_add(int32_t nr, float x, float y)
{
    CONTROLLER *c = controller_add();
    auto *ids = static_cast<int32_t *>(safe_malloc(HLASER_SEGMENTS * sizeof(int32_t)));
    c->count = HLASER_SEGMENTS;
    c->data = ids;
    c->work = hlaser_work;
    for (int32_t j = 0; j < HLASER_SEGMENTS; j++) {
        SPRITE *s = sprite_add_file("tshoot.png", LASER_FRAMES, SHOT_PRIORITY);
        s->type = SP_PL_HLASER;
        s->flags = SF_VISIBLE;
        s->anim_speed = 0;
        s->frame = laser_segment_frame[j];
        s->x = x;
        s->y = y;
        ids[j] = s->id;
        if (j == 0) {
            auto *h = static_cast<HOMING_LASER *>(safe_malloc(sizeof(HOMING_LASER)));
            h->damage = LASER_DAMAGE;
            h->nr = nr;
            h->state = HS_LAUNCH;
            h->angle = LASER_START_ANGLE;
            h->life = LASER_LIFE;
            h->speed = LASER_SPEED;
            h->target_id = -1;
            s->data = h;
            s->mover = hlaser_move;
        }
    }
}

}  // namespace

void homing_fire(SPRITE *ship)
{
    const float cx = ship->x + ship->w / 2;
    const float cy = ship->y + ship->h / 2;
    missile_add(0, static_cast<float>(cx - 40.0), cy, 100.0f);
    missile_add(1, static_cast<float>(cx - 10.0), cy, 80.0f);
}

void hlaser_fire(SPRITE *ship)
{
    const float cx = ship->x + ship->w / 2;
    const float cy = ship->y + ship->h / 2;
    for (int32_t nr = 0; nr < 2; nr++) {
        laser_add(nr, static_cast<float>(cx - 5.0), static_cast<float>(cy + 15.0));
    }
}

void homing_move(SPRITE *s)
{
    auto *h = static_cast<HOMING_MISSILE *>(s->data);
    SPRITE *t = homing_step(s, h, h->marker, MISSILE_TURN);
    s->frame = missile_frame(h->angle);
    // A hit also takes the marker away.
    shot_hit(s, 1, 0);
    if (life_over(h, t)) {
        s->type = SP_DELETE;
        h->marker->type = SP_DELETE;
    }
}

void hlaser_move(SPRITE *s)
{
    auto *h = static_cast<HOMING_LASER *>(s->data);
    SPRITE *t = homing_step(s, h, nullptr, LASER_TURN);
    shot_hit(s, 1, 0);
    if (life_over(h, t)) {
        s->type = SP_DELETE;
    }
}

// Each segment takes the place the one before it had, so the chain trails the head one frame apart.
void hlaser_work(CONTROLLER *c)
{
    auto *ids = static_cast<int32_t *>(c->data);
    if (!sprite_get_by_id(ids[0])) {
        for (int32_t k = 1; k < c->count; k++) {
            if (SPRITE *seg = sprite_get_by_id(ids[k])) {
                seg->type = SP_DELETE;
            }
        }
        controller_remove(c);
        return;
    }
    for (int32_t k = c->count - 1; k >= 1; k--) {
        SPRITE *seg = sprite_get_by_id(ids[k]);
        const SPRITE *ahead = sprite_get_by_id(ids[k - 1]);
        if (seg && ahead) {
            seg->x = ahead->x;
            seg->y = ahead->y;
        }
    }
}
