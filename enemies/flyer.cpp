// Turning flyers: CURVER, CIR, RWINGX and ZATAK, small fighters flying scripted legs and turns by heading.
#include "enemies/flyer.h"

#include <cmath>
#include <cstdlib>

#include "core/pacing.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "sprite/controller.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

// "rwingx.png" picture k shows heading (90 + 10k) mod 360; picture 36 is never chosen.
static int32_t heading_frame(int32_t degrees)
{
    // Adding 270 is the same as subtracting 90 but keeps the value from going negative before the
    // modulo: 90 gives 0, 270 gives 18, and 0 gives 27.
    return (degrees + 270) % 360 / 10;
}

// Passes anim_speed 0 because the movers choose the picture themselves from the heading after each
// step.
static SPRITE *flyer_sprite(int32_t type, void (*mover)(SPRITE *))
{
    return enemy_sprite("rwingx.png", 37, type, 0, mover);
}

// Only this kind of flyer registers with a formation controller, so it alone drops a bonus when
// the whole wave is gone.
void curver_add(int32_t L)
{
    CONTROLLER *c = formation_add(10, SP_BONUS_WEAPON);
    for (int32_t i = 0; i < 10; i++) {
        SPRITE *s = flyer_sprite(SP_EN_CURVER, curver_move);
        // Members queue up to the left of the screen half a width apart: with a width of 20 they
        // start at -10, -20, -30 and so on.
        s->x = static_cast<float>(static_cast<double>(-(i + 1) * s->w) * 0.5);
        s->y = 50.0f;
        auto *rec = static_cast<CURVER *>(safe_malloc(sizeof(CURVER)));
        rec->score = 25;
        rec->health = 3;
        rec->angle = 0.0f;
        rec->speed = 7.0f;
        rec->turn = 8.0f;
        // left_x and right_x leave the same 50 pixel margin on both sides, since 320 - 270 = 50
        // and the sprite's width is taken off.
        rec->left_x = 50.0f;
        rec->right_x = static_cast<float>(270 - s->w);
        rec->state = 0;
        rec->strength = L;
        s->data = rec;
        s->frame = heading_frame(0);
        formation_set_member(c, i, s->id);
    }
}

// Strength 0 never fires; strength 2 fires at speed 5. curver_move calls this once at the end of
// each U-turn.
static void curver_fire(SPRITE *s, const CURVER *rec)
{
    if (rec->strength > 0)
        enemy_shot_add(s, static_cast<float>(rec->strength + 3));
}

// Even states fly straight until an x limit is passed, odd states turn through 180 degrees. Two
// turns lead down and two lead back up. At speed 7 and 8 degrees per unit the turning circle has a
// radius of about 50 pixels, so each U-turn shifts the flyer about 100 pixels vertically and it
// leaves near the height it came in at.
void curver_move(SPRITE *s)
{
    auto *rec = static_cast<CURVER *>(s->data);
    const float amount = rec->turn * frame_factor;
    switch (rec->state) {
    case 0:  // right
    case 4:
        if (s->x >= rec->right_x)
            rec->state += 1;
        break;
    case 1:  // down through heading 90 to the left
        rec->angle += amount;
        if (rec->angle >= 180.0f) {
            // Snapping to the exact heading keeps the overshoot out of the next straight leg: at
            // frame_factor 1 the 23rd step reaches 184 and is set back to 180.
            rec->angle = 180.0f;
            curver_fire(s, rec);
            rec->state = 2;
        }
        break;
    case 2:  // left
    case 6:
        if (s->x <= rec->left_x)
            rec->state += 1;
        break;
    case 3:  // down through heading 90 to the right
        rec->angle -= amount;
        if (rec->angle <= 0.0f) {
            // 360 is the same direction as 0, but state 5 counts down from here to 180. Starting
            // from 0 it would be under 180 at once and skip its turn.
            rec->angle = 360.0f;
            curver_fire(s, rec);
            rec->state = 4;
        }
        break;
    case 5:  // up through heading 270 to the left
        rec->angle -= amount;
        if (rec->angle <= 180.0f) {
            rec->angle = 180.0f;
            curver_fire(s, rec);
            rec->state = 6;
        }
        break;
    case 7:  // up through heading 270 to the right
        rec->angle += amount;
        if (rec->angle >= 360.0f) {
            // Back from 360 to 0, the heading the file entered with.
            rec->angle = 0.0f;
            curver_fire(s, rec);
            rec->state = 8;
        }
        break;
    case 8:  // out to the right
        if (s->x > 320.0f)
            s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        break;
    default:
        break;
    }
    enemy_step(s, static_cast<double>(rec->angle) * DEG_TO_RAD, rec->speed);
    s->frame = heading_frame(picture_degrees(rec->angle, 10));
}

// Even and odd members fly in two lanes 20 pixels apart, each starting 20 pixels above the one
// before. The last starts at y = -460, so the column arrives over time without any delay counter.
void cir_add(int32_t L)
{
    for (int32_t i = 0; i < 24; i++) {
        SPRITE *s = flyer_sprite(SP_EN_CIR, cir_move);
        s->x = i % 2 == 0 ? 30.0f : 50.0f;
        s->y = static_cast<float>(-20 * i);
        auto *rec = static_cast<CIR *>(safe_malloc(sizeof(CIR)));
        rec->score = 25;
        rec->health = 1;
        rec->angle = 90.0f;
        rec->speed = 6.0f;
        rec->state = 0;
        rec->strength = L;
        s->data = rec;
        s->frame = heading_frame(90);
    }
}

// Turns counter-clockwise on screen. The wrap keeps the angle in 0 to 360, which the lower loop
// needs: it starts at 90, passes 0 and must arrive at 270, not at -90.
static void cir_turn(CIR *rec)
{
    rec->angle += -2.0f * frame_factor;
    if (rec->angle < 0.0f)
        rec->angle += 360.0f;
}

// The loops are flown at speed 3, giving a radius of about 86 pixels at 2 degrees per unit. The
// way up therefore lies about 170 pixels to the right of the way down, and the upper loop brings
// the flyer back by the same amount.
void cir_move(SPRITE *s)
{
    auto *rec = static_cast<CIR *>(s->data);
    switch (rec->state) {
    case 0:  // down
        if (s->y > 200.0f) {
            rec->speed = 3.0f;
            rec->state = 1;
        }
        break;
    case 1:  // lower loop, to the right and up
        cir_turn(rec);
        // A turn step above 6 degrees can jump the window; the loop then goes round again.
        if (rec->angle >= 267.0f && rec->angle <= 273.0f) {
            // Setting the exact heading makes the climb vertical, whatever part of the window the
            // turn ended in.
            rec->angle = 270.0f;
            rec->speed = 8.0f;
            rec->state = 2;
        }
        break;
    case 2:  // up
        if (s->y < 50.0f) {
            rec->speed = 3.0f;
            rec->state = 3;
        }
        break;
    case 3:  // upper loop, to the left and down
        cir_turn(rec);
        if (rec->angle >= 87.0f && rec->angle <= 93.0f) {
            rec->angle = 90.0f;
            rec->speed = 6.0f;
            rec->state = 4;
        }
        break;
    case 4:  // down and out
        if (s->y > 240.0f)
            s->type = SP_DELETE;
        break;
    default:
        break;
    }
    // It flies in whole degrees.
    const auto heading = static_cast<int32_t>(rec->angle);
    // The fraction is cut off for the step only: an angle of 88.6 flies as 88, while rec->angle
    // keeps its fraction for the next turn step.
    enemy_step(s, static_cast<double>(heading) * DEG_TO_RAD, rec->speed);
    s->frame = heading_frame(picture_degrees(rec->angle, 10));
}

// Score and health grow with the level: L = 2 gives 75 points and 3 health. The row spans x = -20
// to 260.
void rwingx_add(int32_t L)
{
    for (int32_t i = 0; i < 8; i++) {
        SPRITE *s = flyer_sprite(SP_EN_RWINGX, rwingx_move);
        s->x = static_cast<float>(-20 + 40 * i);
        s->y = -50.0f;
        auto *rec = static_cast<RWINGX *>(safe_malloc(sizeof(RWINGX)));
        rec->score = 25 * L + 25;
        rec->health = L + 1;
        rec->angle = 270;
        rec->speed = 0.5f;
        rec->state = 0;
        rec->timer = 20.0f;
        rec->strength = L;
        s->data = rec;
        s->frame = heading_frame(270);
    }
}

// At frame_factor 1 a member rises from y = -50 to -60, then sinks to about 41 and hovers there.
// Each case only sets heading and speed; the shared step at the end moves the sprite, so speed 0
// is what makes it hover.
void rwingx_move(SPRITE *s)
{
    auto *rec = static_cast<RWINGX *>(s->data);
    switch (rec->state) {
    case 0:  // rise
        if (rec->timer > 0.0f) {
            rec->timer -= frame_factor;
        } else {
            rec->speed = 1.0f;
            rec->timer = 100.0f;
            rec->angle = 90;
            rec->state = 1;
        }
        break;
    case 1:  // descend
        if (rec->timer > 0.0f) {
            rec->timer -= frame_factor;
        } else {
            rec->speed = 0.0f;
            rec->timer = 60.0f;
            rec->state = 2;
        }
        break;
    case 2:  // hover, then aim at where the ship is, in whole degrees
        if (rec->timer > 0.0f) {
            rec->timer -= frame_factor;
        } else {
            const double a = std::atan2(static_cast<double>(player->y) - static_cast<double>(s->y),
                                        static_cast<double>(player->x) - static_cast<double>(s->x));
            // atan2 can be negative, so 360 is added before the cut to whole degrees: -90 becomes
            // 270, and 180 becomes 540 and then 180 again.
            rec->angle = static_cast<int32_t>(a * RAD_TO_DEG + 360.0) % 360;
            rec->speed = static_cast<float>(rec->strength + 4);
            rec->timer = 50.0f;
            rec->state = 3;
        }
        break;
    case 3:  // dive; one aimed upward never gets this low
        if (s->y >= 90.0f) {
            if (rec->strength != 0)
                enemy_shot_add(s, static_cast<float>(rec->strength + 3));
            // Reversing the integer heading makes the retreat follow the dive's line exactly, 2
            // pixels per unit faster.
            rec->angle = (rec->angle + 180) % 360;
            rec->speed = static_cast<float>(rec->strength + 6);
            rec->state = 4;
        }
        break;
    case 4:  // back the way it came
        if (enemy_off_screen(s))
            s->type = SP_DELETE;
        break;
    default:
        break;
    }
    enemy_step(s, static_cast<double>(rec->angle) * DEG_TO_RAD, rec->speed);
    s->frame = heading_frame(rec->angle);
}

// The first six enter from the left at heading 10, the other six from the right at 170, the
// mirrored course. All start at the same point of their side, and the random speed is what pulls
// them apart.
void zatak_add(int32_t L)
{
    for (int32_t i = 0; i < 12; i++) {
        SPRITE *s = flyer_sprite(SP_EN_ZATAK, zatak_move);
        s->x = i <= 5 ? static_cast<float>(-s->w) : 320.0f;
        s->y = 50.0f;
        auto *rec = static_cast<ZATAK *>(safe_malloc(sizeof(ZATAK)));
        rec->score = 25;
        rec->health = 1;
        rec->angle = i <= 5 ? 10.0f : 170.0f;
        // From 0 up to 4 pixels per frame unit.
        rec->speed = static_cast<float>(std::rand()) * 0x1p-29f;
        rec->state = 0;
        rec->timer = 0.0f;
        rec->strength = L;
        s->data = rec;
        s->frame = heading_frame(picture_degrees(rec->angle, 10));
    }
}

// Ends the turn: snaps the heading to straight down, fires if strength is not 0, and moves on to
// state 4 so that this happens once per flyer.
static void zatak_fire(SPRITE *s, ZATAK *rec)
{
    rec->angle = 90.0f;
    if (rec->strength != 0)
        enemy_bshoot_add(s, static_cast<float>(rec->strength + 5));
    rec->state = 4;
}

void zatak_move(SPRITE *s)
{
    auto *rec = static_cast<ZATAK *>(s->data);
    // Runs on in every state, but only the glide reads it.
    rec->timer += frame_factor;
    switch (rec->state) {
    case 0:  // glide in
        if (rec->timer >= 40.0f)
            rec->state = 1;
        break;
    case 1:  // brake
        // Braking takes 50 units per pixel of speed, so a flyer starting at 2 covers about 80
        // pixels gliding and 100 more before it stops after another 100 units.
        rec->speed = static_cast<float>(static_cast<double>(rec->speed) + static_cast<double>(frame_factor) * -0.02);
        if (rec->speed <= 0.0f) {
            rec->speed = 0.0f;
            rec->state = 2;
        }
        break;
    case 2:  // speed up
        // Kept: by a fixed amount each frame, whatever its length.
        rec->speed = static_cast<float>(static_cast<double>(rec->speed) + 0.3);
        // At strength 0 the limit is 6, reached after about 20 frames. The speed is capped so that
        // every flyer enters the turn equally fast.
        if (rec->speed >= static_cast<float>(rec->strength + 6)) {
            rec->speed = static_cast<float>(rec->strength + 6);
            rec->state = 3;
        }
        break;
    case 3:  // turn down
        // The entry side is told by the angle alone: 10 climbs and 170 falls towards 90. The tests
        // are one-sided, so a large step cannot jump past them; at frame_factor 1 both sides
        // finish on the 27th step.
        if (rec->angle < 90.0f) {
            rec->angle += 3.0f * frame_factor;
            if (rec->angle >= 89.0f)
                zatak_fire(s, rec);
        } else {
            rec->angle += -3.0f * frame_factor;
            if (rec->angle <= 91.0f)
                zatak_fire(s, rec);
        }
        break;
    default:  // 4: straight down until the age limit takes it
        break;
    }
    enemy_step(s, static_cast<double>(rec->angle) * DEG_TO_RAD, rec->speed);
    s->frame = heading_frame(picture_degrees(rec->angle, 10));
}
