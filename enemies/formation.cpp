// Column and grid formations: the CRUSHER row, the PROBALL column and the PLASMABALL grid.
#include "enemies/formation.h"

#include <cmath>
#include <cstdlib>

#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

namespace {

// Builds three waves and moves their members through small state machines kept in the record
// behind each sprite's data pointer. The crusher and proball waves register their members with a
// formation controller, which drops a bonus when the wave is gone; the plasmaball grid has no
// controller and rolls for bonuses ball by ball. The add functions lay out start positions above
// the screen or at its top edge, and the staggering there sets the order in which members arrive.
// Some speeds change per frame and others scale with frame_factor, so the two must not be mixed up
// when tuning.
template <typename T>
T *record_of(SPRITE *s)
{
    // The cast is unchecked: T must be the record type that the matching add function stored.
    return static_cast<T *>(s->data);
}

constexpr double two_pi = 6.283185307179586;

}  // namespace

void crusher_add(int32_t L)
{
    CONTROLLER *wave = formation_add(10, SP_BONUS_COIN);
    for (int32_t i = 0; i < 10; i++) {
        // i - 5 gives every member its own anim_speed, from -5 to 4.
        SPRITE *s = enemy_sprite("crusher.png", 15, SP_EN_CRUSHER, static_cast<int8_t>(i - 5), crusher_move);
        s->frame = i % 15;
        s->x = static_cast<float>(10 + 25 * i);
        // The outer members lead, the middle ones trail.
        s->y = static_cast<float>(i <= 4 ? -10 * i : 10 * i - 90);
        auto *rec = static_cast<CRUSHER *>(safe_malloc(sizeof(CRUSHER)));
        rec->score = 10 * L + 10;
        rec->health = L + 1;
        rec->up = 0;
        rec->bounces = 0;
        rec->strength = L;
        s->data = rec;
        formation_set_member(wave, i, s->id);
    }
}

// Flies down to 200, up to 50, down to 200 again and then out at the top.
void crusher_move(SPRITE *s)
{
    auto *rec = record_of<CRUSHER>(s);
    // Bounces are counted at the bottom only, so the second arrival there starts the exit. The
    // early return also ends the firing.
    if (rec->bounces >= 2) {
        // Kept: leaving at a fixed 4 pixels a frame, whatever the frame_factor.
        s->y = static_cast<float>(static_cast<double>(s->y) - 4.0);
        if (s->y < static_cast<float>(-s->w))
            s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        return;
    }
    const float step = static_cast<float>(rec->strength + 3) * frame_factor;
    if (rec->up == 0) {
        s->y += step;
        if (s->y > 200.0f) {
            rec->up = 1;
            rec->bounces += 1;
        }
    } else {
        s->y -= step;
        if (s->y < 50.0f)
            rec->up = 0;
    }
    // Rolled once per frame, not per frame unit: strength 3 gives 1 in 70 at shot speed 6.
    // Strength 0 skips the roll altogether.
    if (rec->strength > 0 && one_in(100 - 10 * rec->strength))
        enemy_shot_add(s, static_cast<float>(rec->strength + 3));
}

void proball_add(int32_t L)
{
    CONTROLLER *wave = formation_add(24, SP_BONUS_EXTRA);
    for (int32_t i = 0; i < 24; i++) {
        SPRITE *s = enemy_sprite("protectball.png", 11, SP_EN_PROBALL, 3, proball_move);
        s->frame = i % 11;
        s->x = static_cast<float>(160 - s->w / 2);
        // Stacks the column upward without gaps, member i starting i + 1 heights above the top
        // edge.
        s->y = static_cast<float>(-s->h - i * s->h);
        auto *rec = static_cast<PROBALL *>(safe_malloc(sizeof(PROBALL)));
        rec->score = 10;
        rec->health = 2;
        rec->state = 0;
        // Alternate members get side 0 and 1, which splits the single column into two at the
        // bottom.
        rec->side = i & 1;
        rec->speed = static_cast<float>(L + 5);
        rec->strength = L;
        s->data = rec;
        formation_set_member(wave, i, s->id);
    }
}

// Drops down the middle, runs out to one side below the screen, climbs along that edge and finally
// crosses back diagonally. Each change of state sets a new speed, so what was gained by
// accelerating does not carry over.
void proball_move(SPRITE *s)
{
    auto *rec = record_of<PROBALL>(s);
    switch (rec->state) {
    case 0:
        s->y += rec->speed * frame_factor;
        // 250 lies below the 240 pixel high screen, so the sideways run in state 1 happens out of
        // sight.
        if (s->y >= 250.0f) {
            rec->state = 1;
            rec->speed = 2.0f;
        }
        break;
    case 1: {
        // The accelerations are per frame, not per frame unit.
        rec->speed = static_cast<float>(static_cast<double>(rec->speed) + 0.1);
        // Mirrors the left limit: both sides keep 10 pixels of margin, and clamping to it makes
        // each half climb in one straight column.
        const auto edge = static_cast<float>(310 - s->w);
        bool turned = false;
        if (rec->side == 0) {
            s->x -= rec->speed * frame_factor;
            if (s->x <= 10.0f) {
                s->x = 10.0f;
                turned = true;
            }
        } else {
            s->x += rec->speed * frame_factor;
            if (s->x >= edge) {
                s->x = edge;
                turned = true;
            }
        }
        if (turned) {
            rec->state = 2;
            rec->speed = 3.0f;
        }
        break;
    }
    case 2:
        s->y -= rec->speed * frame_factor;
        if (s->y <= 0.0f) {
            s->y = 0.0f;
            rec->state = 3;
            rec->speed = 2.0f;
        }
        break;
    case 3:
        rec->speed = static_cast<float>(static_cast<double>(rec->speed) + 0.2);
        s->y += rec->speed * frame_factor;
        // Equal x and y steps give a 45 degree path. Side 0 now moves right, away from the left
        // edge it climbed, so the two halves cross.
        if (rec->side == 0)
            s->x += rec->speed * frame_factor;
        else
            s->x -= rec->speed * frame_factor;
        if (s->y >= 240.0f)
            s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        break;
    default:
        break;
    }
}

void plasmaball_add(int32_t L)
{
    for (int32_t r = 0; r < 4; r++) {
        // Rows rest at 200, 160, 120 and 80. The lowest row also starts nearest to the screen, so
        // it arrives ahead of the others on average.
        const int32_t row_y = 200 - 40 * r;
        for (int32_t c = 0; c < 6; c++) {
            SPRITE *s = enemy_sprite("plasmaball.png", 11, SP_EN_PLASMABALL, 1, plasmaball_move);
            s->frame = std::rand() % 11;
            s->x = static_cast<float>(40 + 35 * c);
            // The ball's width, not its height, sets the first offset.
            s->y = static_cast<float>(-s->w - 20 * c - 50 * r);
            auto *rec = static_cast<PLASMABALL *>(safe_malloc(sizeof(PLASMABALL)));
            rec->score = 25;
            rec->health = 2;
            rec->state = 0;
            rec->target_y = row_y;
            // With a rand() reaching 2^31 - 1 this gives a speed from 3 to 6, so balls of one row
            // settle at different times.
            rec->speed = (static_cast<float>(std::rand()) * 0x1p-31f + 1.0f) * 3.0f;
            rec->angle = 0.0f;
            rec->dir = 0;
            rec->swings = 0;
            rec->strength = L;
            s->data = rec;
        }
    }
}

// Each ball falls to target_y, bobs there for five swings, then gets a target 50 pixels lower and
// starts over. The top row stops at 80, 130, 180 and 230; the bottom row stops once, at 200.
void plasmaball_move(SPRITE *s)
{
    auto *rec = record_of<PLASMABALL>(s);
    switch (rec->state) {
    case 0:
        s->y += rec->speed * frame_factor;
        if (s->y >= static_cast<float>(rec->target_y)) {
            s->y = static_cast<float>(rec->target_y);
            rec->swings = 0;
            rec->angle = 0.0f;
            rec->dir = 0;
            rec->state = 1;
        }
        break;
    case 1:
        if (rec->dir == 0) {
            rec->angle = static_cast<float>(static_cast<double>(rec->angle) + static_cast<double>(frame_factor) * 0.3);
            // The angle runs up past a full turn and back below 0. Only the upward pass counts as
            // a swing; at frame_factor 1 it takes 21 steps, 21 * 0.3 = 6.3.
            if (static_cast<double>(rec->angle) > two_pi) {
                rec->dir = 1;
                rec->swings += 1;
            }
        } else {
            rec->angle = static_cast<float>(static_cast<double>(rec->angle) + static_cast<double>(frame_factor) * -0.3);
            if (rec->angle < 0.0f)
                rec->dir = 0;
        }
        // Each swing takes a pixel off the bob.
        s->y = static_cast<float>(static_cast<double>(rec->target_y) +
                                  std::cos(static_cast<double>(rec->angle)) * static_cast<double>(7 - rec->swings));
        // Leaves the bob only near angle 0 on the way back from the fifth swing. The cosine is
        // close to 1 there and the bob down to 2 pixels, so the ball sets off from just below its
        // resting height.
        if (static_cast<double>(rec->angle) > -0.7 && static_cast<double>(rec->angle) < 0.4 && rec->swings == 5) {
            rec->state = 2;
            // Three separate rolls, so one stop can yield both bonuses and a shot, or nothing.
            // They are repeated at each resting height.
            if (one_in(20))
                bonus_add(static_cast<int>(s->x), static_cast<int>(s->y), SP_BONUS_EXTRA);
            if (one_in(20))
                bonus_add(static_cast<int>(s->x), static_cast<int>(s->y), SP_BONUS_ENERGY);
            if (one_in(20))
                enemy_bshoot_add(s, 5.0f);
        }
        break;
    case 2:
        rec->target_y += 50;
        // A ball resting at 200 would go to 250 and is deleted at once instead; one at 160 still
        // gets a stop at 210.
        if (rec->target_y > 240)
            s->type = SP_DELETE;
        else
            rec->state = 0;
        break;
    default:
        break;
    }
}
