// Swooping flyers: the MING triangle and the GREETER column, saucers that fly by heading.
#include "enemies/swoop.h"

#include <array>
#include <cmath>

#include "core/pacing.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

// Builds two waves of saucers from one picture strip and flies them by heading. The add functions
// create a formation controller, give each sprite a record and register its id with the
// controller; the movers then steer by changing the record's angle, step the sprite along it and
// choose the picture from it. MING keeps its angle in degrees, GREETER in radians. greeter_bonus
// and greeter_side outlive a wave, so successive GREETER waves switch sides and change their drop.
int32_t greeter_bonus = SP_BONUS_SPEED;
int32_t greeter_side = 0;

void swoop_reset()
{
    greeter_bonus = SP_BONUS_SPEED;
    greeter_side = 0;
}

// "ming.png" picture k shows heading 10k degrees.
static int32_t ming_frame(int32_t degrees)
{
    // 95 gives picture 9 and 370 wraps to picture 1. The heading must not be negative: % keeps the
    // sign, so -20 would give -2.
    return degrees % 360 / 10 % 36;
}

static SPRITE *saucer_sprite(int32_t type, void (*mover)(SPRITE *))
{
    return enemy_sprite("ming.png", 36, type, 0, mover);
}

namespace {

// A member's place in the triangle: offsets in whole and half widths from x 160, rows of heights below y -30.
struct MING_PLACE {
    int32_t widths;
    int32_t half_widths;
    int32_t rows;
    int32_t side;
};

// The rows hold 1, 2, 3 and 4 members with the tip lowest, so the tip leads the way down. Rows
// with an even count sit half a width off centre.
constexpr std::array<MING_PLACE, 10> ming_places = {{
    {0, 0, 0, 0},
    {0, -1, 1, 1},
    {0, 1, 1, 2},
    {-1, 0, 2, 1},
    {0, 0, 2, 0},
    {1, 0, 2, 2},
    {-1, -1, 3, 1},
    {0, -1, 3, 1},
    {0, 1, 3, 2},
    {1, 1, 3, 2},
}};

}  // namespace

void ming_add(int32_t L)
{
    CONTROLLER *c = formation_add(10, SP_BONUS_WEAPON);
    for (int32_t i = 0; i < 10; i++) {
        const MING_PLACE &place = ming_places[i];
        SPRITE *s = saucer_sprite(SP_EN_MING, ming_move);
        // With a sprite 32 wide, the place {-1, -1, 3, 1} gives x = 160 - 32 - 16 = 112.
        s->x = static_cast<float>(160 + place.widths * s->w + place.half_widths * (s->w / 2));
        s->y = static_cast<float>(-30 - place.rows * s->h);
        auto *rec = static_cast<MING *>(safe_malloc(sizeof(MING)));
        rec->score = 25;
        rec->health = 1;
        rec->state = 0;
        rec->angle = 90.0f;
        rec->speed = static_cast<float>(L + 4);
        rec->side = place.side;
        rec->strength = L;
        s->data = rec;
        s->frame = ming_frame(90);
        formation_set_member(c, i, s->id);
    }
}

// Moving on to state 2 is what limits a member to one shot; with strength 0 the state still
// changes but nothing is fired.
static void ming_fire(SPRITE *s, MING *rec)
{
    rec->state = 2;
    if (rec->strength > 0)
        enemy_shot_add(s, static_cast<float>(rec->strength + 2));
}

void ming_move(SPRITE *s)
{
    auto *rec = static_cast<MING *>(s->data);
    // The states follow on within one frame: the middle members fire as soon as they reach y 200.
    if (rec->state == 0 && s->y >= 200.0f) {
        rec->state = 1;
        rec->speed = 5.0f;
    }
    if (rec->state == 1) {
        if (rec->side == 1) {
            // A quarter turn from straight down (90) to left (180) takes 22.5 frame units. The
            // angle is clamped because a step may overshoot.
            rec->angle += 4.0f * frame_factor;
            if (rec->angle >= 180.0f) {
                rec->angle = 180.0f;
                ming_fire(s, rec);
            }
        } else if (rec->side == 2) {
            rec->angle += -4.0f * frame_factor;
            if (rec->angle <= 0.0f) {
                rec->angle = 0.0f;
                ming_fire(s, rec);
            }
        } else {
            ming_fire(s, rec);
        }
    }
    // Tested in state 2 alone, because members start above the screen and would otherwise be
    // hidden on their way in.
    if (rec->state == 2 && enemy_off_screen(s))
        s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
    enemy_step(s, static_cast<double>(rec->angle) * DEG_TO_RAD, rec->speed);
    s->frame = ming_frame(picture_degrees(rec->angle, 10));
}

// The picture of a heading in radians, by the same rule as MING's.
static int32_t greeter_frame(float angle)
{
    return ming_frame(heading_degrees(angle, 10));
}

void greeter_add(int32_t L)
{
    CONTROLLER *c = formation_add(5, greeter_bonus);
    c->work = greeter_formation_work;
    for (int32_t i = 0; i < 5; i++) {
        SPRITE *s = saucer_sprite(SP_EN_GREETER, greeter_move);
        s->x = greeter_side != 0 ? static_cast<float>(320 - s->w) : 0.0f;
        s->y = static_cast<float>(-i * s->h);
        auto *rec = static_cast<GREETER *>(safe_malloc(sizeof(GREETER)));
        rec->score = 5;
        rec->health = 1;
        rec->state = 0;
        rec->strength = L;
        rec->turn_y = static_cast<float>(180 - s->h);
        rec->speed = 5.0f;
        // Each member heads from its own start for the point (160, 180 - h).
        rec->angle =
            static_cast<float>(std::atan2(static_cast<double>(rec->turn_y - s->y), static_cast<double>(160.0f - s->x)));
        s->data = rec;
        s->frame = greeter_frame(rec->angle);
        formation_set_member(c, i, s->id);
    }
    // Flips between 0 and -1, so test it against zero, not against 1.
    greeter_side = ~greeter_side;
}

void greeter_move(SPRITE *s)
{
    auto *rec = static_cast<GREETER *>(s->data);
    if (rec->state == 0) {
        if (s->y >= rec->turn_y) {
            // Out through the top middle of the screen.
            rec->angle = static_cast<float>(std::atan2(static_cast<double>(-s->y), static_cast<double>(160.0f - s->x)));
            rec->state = 1;
            rec->speed = 7.0f;
        }
        // Strength 3 passes 70 to one_in; strength must stay below 10, where the argument would
        // reach 0.
        if (rec->strength != 0 && one_in(100 - 10 * rec->strength))
            enemy_shot_add(s, static_cast<float>(rec->strength + 3));
    } else if (rec->state == 1 && s->y < static_cast<float>(-s->h)) {
        // Not tested in state 0: the later members of the column start higher than this limit.
        s->flags &= static_cast<uint8_t>(~SF_VISIBLE);
    }
    enemy_step(s, rec->angle, rec->speed);
    s->frame = greeter_frame(rec->angle);
}

void greeter_formation_work(CONTROLLER *c)
{
    if (formation_track(c))
        return;
    // The current bonus is handed over first, and only then moved on for the next wave.
    formation_end(c, greeter_bonus);
    greeter_bonus += 1;
    // Wraps from the energy bonus to the weapon bonus; this relies on the kinds having consecutive
    // values.
    if (greeter_bonus == SP_BONUS_ENERGY + 1)
        greeter_bonus = SP_BONUS_WEAPON;
}
