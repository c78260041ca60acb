// Divers and mines: DRAGER irises, BADGUY and XEV divers, and the MINE that bursts into fragments.
#include "enemies/diver.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

// Heading toward a target point: single-precision differences, double atan2, kept as float.
static float heading_to(const SPRITE *s, int32_t target_x, int32_t target_y)
{
    // Screen y grows downward, so a target straight below gives +pi/2. Exactly on the target the
    // angle is 0, a heading to the right.
    return static_cast<float>(std::atan2(static_cast<double>(static_cast<float>(target_y) - s->y),
                                         static_cast<double>(static_cast<float>(target_x) - s->x)));
}

void drager_add(int32_t L)
{
    for (const float x : {90.0f, 390.0f}) {
        SPRITE *s = enemy_sprite("iris.png", 11, SP_EN_DRAGER, 0, drager_move);
        s->x = x;
        s->y = -30.0f;
        auto *rec = static_cast<DRAGER *>(safe_malloc(sizeof(DRAGER)));
        rec->score = 15;
        rec->health = 3;
        rec->closing = 0;
        rec->delay = 5;
        rec->count = 0;
        rec->strength = L;
        s->data = rec;
    }
}

void drager_move(SPRITE *s)
{
    auto *rec = static_cast<DRAGER *>(s->data);
    // Kept: the iris counts plain frames, whatever the frame_factor.
    rec->count += 1;
    // With a delay of 5 the picture steps on every fifth call, up to 10 and back to 0, the ends of
    // the 11 pictures. A full opening and closing takes 20 steps, or 100 calls.
    if (rec->count == rec->delay) {
        rec->count = 0;
        if (rec->closing) {
            s->frame -= 1;
            if (s->frame == 0)
                rec->closing = 0;
        } else {
            s->frame += 1;
            if (s->frame == 10)
                rec->closing = 1;
        }
    }
    s->y = static_cast<float>(static_cast<double>(s->y) + 1.5 * static_cast<double>(frame_factor));
    // Both irises drift toward x = 240 as they fall. At a factor of 1 the fall from -30 to 240
    // takes 180 frames, in which the left one gets from 90 to about 198 and the right one from 390
    // to about 282.
    if (s->x > 240.0f)
        s->x = static_cast<float>(static_cast<double>(s->x) + -0.6 * static_cast<double>(frame_factor));
    else
        s->x = static_cast<float>(static_cast<double>(s->x) + 0.6 * static_cast<double>(frame_factor));
    if (s->y > 240.0f)
        s->type = SP_DELETE;
}

void badguy_add(int32_t L)
{
    for (int i = 0; i < 10; i++) {
        SPRITE *s = enemy_sprite("badguy.png", 9, SP_EN_BADGUY, 3, badguy_move);
        int x = 0;
        // Ten sprites over five bands puts two in each. The default band, 340 to 379, starts
        // beyond the right edge of the 320-pixel screen.
        switch (i % 5) {
        case 0:
            x = std::rand() % 40;
            break;
        case 1:
            x = 320 - std::rand() % 40;
            break;
        case 2:
            x = std::rand() % 40 + 220;
            break;
        case 3:
            x = std::rand() % 40 + 100;
            break;
        default:
            x = std::rand() % 40 + 340;
            break;
        }
        s->x = static_cast<float>(x);
        // Starts 51 to 90 pixels above the screen. The order of the draws, x then y then speed, is
        // part of the game's random sequence: moving or adding one changes what later draws give,
        // and recorded sessions no longer match.
        s->y = static_cast<float>(std::rand() % 40 - 90);
        auto *rec = static_cast<BADGUY *>(safe_malloc(sizeof(BADGUY)));
        rec->score = 5 * L + 5;
        rec->health = 1;
        rec->state = 0;
        // The player's position is taken once, at creation, so the dive does not follow a player
        // who moves away. The player must exist by now.
        rec->target_x = static_cast<int32_t>(player->x);
        rec->target_y = static_cast<int32_t>(player->y);
        // A draw of 150 with L = 1 and a factor of 1 gives 150 * 4 * 0.01 = 6 pixels a call.
        rec->speed = static_cast<float>(std::rand() % 200) * frame_factor * static_cast<float>(L + 3) * 0.01f;
        rec->strength = L;
        s->data = rec;
    }
}

void badguy_move(SPRITE *s)
{
    auto *rec = static_cast<BADGUY *>(s->data);
    // Compares with where the player is now, not with the stored target, so a sprite that starts
    // level with the player or to the right turns on its first call. State 1 is final, which keeps
    // the turn and its shot from happening twice.
    if (rec->state == 0 && (s->x >= player->x || s->y > 400.0f)) {
        rec->state = 1;
        s->anim_speed = -3;
        // A point past the left edge, at the player's height at this moment; the sprite is deleted
        // on the way, once its full width is off the screen.
        rec->target_x = -100;
        rec->target_y = static_cast<int32_t>(player->y);
        if (rec->strength > 0)
            enemy_shot_add(s, static_cast<float>(rec->strength + 1));
        rec->speed = static_cast<float>(static_cast<double>(frame_factor) * 6.0);
    }
    if (s->x <= static_cast<float>(-s->w))
        s->type = SP_DELETE;
    // The speed already holds the frame_factor of the frame in which it was set.
    const float a = heading_to(s, rec->target_x, rec->target_y);
    const SIN_COS t = sin_cos(static_cast<double>(a));
    s->x = static_cast<float>(static_cast<double>(s->x) + t.cos * static_cast<double>(rec->speed));
    s->y = static_cast<float>(static_cast<double>(s->y) + t.sin * static_cast<double>(rec->speed));
}

void xev_add(int32_t L)
{
    for (int i = 0; i < 3; i++) {
        SPRITE *s = enemy_sprite("crusher.png", 15, SP_EN_XEV, 1, xev_move);
        // The band is drawn anew for each sprite, so all three can come from the same one, unlike
        // the badguys' fixed spread.
        const int k = std::rand() % 3;
        int x = 0;
        if (k == 0)
            x = std::rand() % 20;
        else if (k == 1)
            x = 320 - std::rand() % 20;
        else
            x = std::rand() % 20 + 170;
        s->x = static_cast<float>(x);
        s->y = static_cast<float>(std::rand() % 20 - 50);
        auto *rec = static_cast<XEV *>(safe_malloc(sizeof(XEV)));
        rec->score = 5;
        rec->health = 1;
        rec->state = 0;
        rec->target_x = static_cast<int32_t>(player->x);
        rec->target_y = static_cast<int32_t>(player->y);
        rec->strength = L;
        s->data = rec;
    }
}

void xev_move(SPRITE *s)
{
    auto *rec = static_cast<XEV *>(s->data);
    if (rec->state == 0 && (s->x >= player->x || s->y > 400.0f)) {
        rec->state = 1;
        s->anim_speed = -1;
        rec->target_x = -100;
        rec->target_y = static_cast<int32_t>(player->y);
        if (rec->strength != 0)
            enemy_shot_add(s, static_cast<float>(rec->strength + 1));
        // The item drops at the turn, not when the xev is destroyed, and the state change above
        // limits it to one. The draw picks among six consecutive bonus types.
        bonus_add(static_cast<int>(s->x), static_cast<int>(s->y), SP_BONUS_WEAPON + std::rand() % 6);
    }
    if (s->x <= static_cast<float>(-s->w))
        s->type = SP_DELETE;
    enemy_step(s, heading_to(s, rec->target_x, rec->target_y), 6.0);
}

void mine_add(int32_t L)
{
    SPRITE *s = enemy_sprite("12side.png", 19, SP_EN_MINE, 1, mine_move);
    s->x = static_cast<float>(std::rand() % 330 - 10);
    s->y = -40.0f;
    auto *rec = static_cast<MINE *>(safe_malloc(sizeof(MINE)));
    rec->score = 30;
    rec->health = 5;
    rec->state = 0;
    // The resting point lies at x 50 to 319 and y 50 to 349.
    rec->target_x = std::rand() % 270 + 50;
    rec->target_y = std::rand() % 300 + 50;
    rec->timer = 0;
    rec->strength = L;
    s->data = rec;
}

// The timer is an integer: truncation drops the fraction of every frame_factor.
static bool mine_count_down(MINE *rec)
{
    // Any fraction therefore costs a whole unit: from 50, a factor of 0.5 gives 49.5 and stores
    // 49, and a factor of 1.5 gives 48.5 and stores 48.
    rec->timer = static_cast<int32_t>(static_cast<float>(rec->timer) - frame_factor);
    return rec->timer <= 0;
}

// Flies to its resting point in state 0, waits there for 50 units in state 1 and 30 more in state
// 2, then bursts.
void mine_move(SPRITE *s)
{
    auto *rec = static_cast<MINE *>(s->data);
    switch (rec->state) {
    case 0:
        enemy_step(s, heading_to(s, rec->target_x, rec->target_y), 1.5);
        // Arrival is a box reaching one pixel to each side, since float steps seldom land exactly
        // on the point. A step of 1.5 pixels straight at the target cannot jump over it.
        if (s->x >= static_cast<float>(rec->target_x - 1) && s->x <= static_cast<float>(rec->target_x + 1) &&
            s->y >= static_cast<float>(rec->target_y - 1) && s->y <= static_cast<float>(rec->target_y + 1)) {
            rec->state = 1;
            rec->timer = 50;
        }
        break;
    case 1:
        if (mine_count_down(rec)) {
            rec->timer = 30;
            rec->state = 2;
            s->anim_speed = 0;
        }
        break;
    case 2:
        if (mine_count_down(rec)) {
            // The fragments take their position and strength from the mine, so it is only marked
            // for deletion, after the burst.
            mine_burst(s);
            s->type = SP_DELETE;
        }
        break;
    default:
        break;
    }
}

void mine_burst(SPRITE *mine)
{
    const int32_t L = static_cast<MINE *>(mine->data)->strength;
    // Eight fragments, from 0 to 315 degrees. With a strength of 2 each is worth 30 points and has
    // a health of 3.
    for (int32_t angle = 0; angle < 360; angle += 45) {
        // Fragments share SP_EN_MINE with the whole mine but carry a MINE_FRAGMENT, so the type
        // alone does not tell which record is on the data.
        SPRITE *s = enemy_sprite("12side.png", 19, SP_EN_MINE, 2, mine_fragment_move);
        s->x = mine->x;
        s->y = mine->y;
        auto *rec = static_cast<MINE_FRAGMENT *>(safe_malloc(sizeof(MINE_FRAGMENT)));
        rec->score = 10 * L + 10;
        rec->health = L + 1;
        rec->angle = angle;
        rec->strength = L;
        s->data = rec;
    }
}

void mine_fragment_move(SPRITE *s)
{
    const auto *rec = static_cast<MINE_FRAGMENT *>(s->data);
    // The argument falls from 90 at strength 1 to 70 at strength 3, so stronger fragments shoot
    // more often; at 0 they never do.
    if (rec->strength != 0 && one_in(100 - 10 * rec->strength))
        enemy_shot_add(s, static_cast<float>(rec->strength + 3));
    // The angle stays fixed in whole degrees, so each fragment flies straight; 90 is straight
    // down.
    enemy_step(s, static_cast<double>(rec->angle) * DEG_TO_RAD, 3.0);
    if (enemy_off_screen(s))
        s->type = SP_DELETE;
}
