// The six-part block boss of stages 1 and 3: entry from above, the V swing, aimed volleys and fans, shielded parts.
#include "bosses/block_boss.h"

#include <cstdlib>

#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "effects/particle.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "player/weapon.h"
#include "sprite/sprite.h"

namespace {

constexpr int PART_PRIORITY = 4;
constexpr int PART_FRAMES = 2;
constexpr int32_t FRAME_DAMAGED = 1;
constexpr int32_t PART_SCORE = 500;
// A part goes to its damaged state once 25 points are gone (40 - 25 = 15) and falls when all 40
// are.
constexpr int32_t PART_HEALTH = 40;
constexpr int32_t DAMAGED_HEALTH = 15;

// Movement states of the core's record.
enum : int32_t {
    // START to SETTLE run once per boss. After that the block loops from REST through the four
    // swing states and back to REST.
    BLOCK_START = 0,
    BLOCK_ENTER = 1,
    BLOCK_HALT = 2,
    BLOCK_SETTLE = 3,
    BLOCK_REST = 4,
    BLOCK_LEFT_DOWN = 5,
    BLOCK_LEFT_UP = 6,
    BLOCK_RIGHT_DOWN = 7,
    BLOCK_RIGHT_UP = 8,
};

constexpr float START_Y = -100.0f;
constexpr float HALT_Y = 30.0f;
constexpr float REST_Y = 80.0f;
constexpr float HALT_TIME = 40.0f;
constexpr float REST_TIME = 30.0f;
constexpr float SWING_TIME = 60.0f;

// block_fire counts this down by strength + 1 per frame unit, so the wait lasts 45 units at
// strength 0 and 22.5 at strength 1.
constexpr float VOLLEY_WAIT = 45.0f;
// Every this many volleys the aimed shots give way to a fan.
constexpr int32_t VOLLEYS_PER_FAN = 4;
constexpr float AIMED_SPEED = 5.0f;
constexpr int FAN_SHOTS = 10;
constexpr int FAN_STEP_DEGREES = 20;
constexpr float FAN_SPEED = 6.0f;

// Which part takes a hit on the core while others stand, first choice first.
constexpr std::array<int, 5> core_shields = {PART_BOTTOM_MIDDLE, PART_BOTTOM_LEFT, PART_BOTTOM_RIGHT, PART_TOP_LEFT,
                                             PART_TOP_RIGHT};

BOSS_PART *part_record(SPRITE *s)
{
    return static_cast<BOSS_PART *>(s->data);
}

bool visible(const SPRITE *s)
{
    return (s->flags & SF_VISIBLE) != 0;
}

void place_block(const BLOCK_BOSS &boss)
{
    // The globals keep the fraction and only the copy handed on is cut to whole pixels. Storing
    // the cut value back would lose every step smaller than a pixel.
    block_boss_place(boss, static_cast<int32_t>(*boss.x), static_cast<int32_t>(*boss.y));
}

// One leg of the V: dx is the sideways direction, dy the vertical one, counting the timer up or down with dy.
void swing(const BLOCK_BOSS &boss, float s, float dx, float dy)
{
    *boss.y += dy * s;
    *boss.x += dx * (2.0f * s);
    *boss.timer += dy * frame_factor;
    place_block(boss);
}

// Runs one frame of the movement held in core->state. The position and timer are the boss's
// globals, and each state that moves the block places all six parts again. Distances grow with s,
// which includes the strength, while the timer counts plain frame units, so a stronger boss covers
// more ground in the same pauses and swings.
void block_step(const BLOCK_BOSS &boss, BOSS_PART *core, float s)
{
    const BOSS_PARTS &parts = *boss.parts;
    switch (core->state) {
    case BLOCK_START:
        *boss.x = static_cast<float>(screen->w / 2 - (parts[0]->w + parts[1]->w + parts[2]->w) / 2);
        *boss.y = START_Y;
        // The sprites get their first position here, not in block_boss_add. This step also resets
        // the firing globals, which may still hold the values of an earlier boss.
        place_block(boss);
        *boss.volleys = VOLLEYS_PER_FAN;
        *boss.fire_wait = VOLLEY_WAIT;
        core->state = BLOCK_ENTER;
        break;
    case BLOCK_ENTER:
        *boss.y += s;
        place_block(boss);
        if (*boss.y >= HALT_Y) {
            *boss.timer = 0.0f;
            core->state = BLOCK_HALT;
        }
        break;
    case BLOCK_HALT:
        *boss.timer += frame_factor;
        if (*boss.timer >= HALT_TIME)
            core->state = BLOCK_SETTLE;
        break;
    case BLOCK_SETTLE:
        *boss.y += s;
        place_block(boss);
        if (*boss.y >= REST_Y) {
            *boss.timer = 0.0f;
            core->state = BLOCK_REST;
        }
        break;
    case BLOCK_REST:
        *boss.timer += frame_factor;
        if (*boss.timer >= REST_TIME) {
            *boss.timer = 0.0f;
            core->state = BLOCK_LEFT_DOWN;
        }
        break;
    case BLOCK_LEFT_DOWN:
        // Over 60 frame units at strength 0 the block goes about 60 pixels down and 120 to the
        // left; at strength 1 about 120 and 240.
        swing(boss, s, -1.0f, 1.0f);
        if (*boss.timer >= SWING_TIME)
            core->state = BLOCK_LEFT_UP;
        break;
    case BLOCK_LEFT_UP:
        // The timer is not cleared at the turn. It counts back from where the leg down left it, so
        // the block returns over the same path to the top of the V.
        swing(boss, s, 1.0f, -1.0f);
        if (*boss.timer <= 0.0f)
            core->state = BLOCK_RIGHT_DOWN;
        break;
    case BLOCK_RIGHT_DOWN:
        swing(boss, s, 1.0f, 1.0f);
        if (*boss.timer >= SWING_TIME)
            core->state = BLOCK_RIGHT_UP;
        break;
    case BLOCK_RIGHT_UP:
        swing(boss, s, -1.0f, -1.0f);
        if (*boss.timer <= 0.0f)
            core->state = BLOCK_REST;
        break;
    default:
        break;
    }
}

// A half circle of bullets from straight right through straight down to straight left.
void fan_fire(const SPRITE *from)
{
    // k runs from 0 to 9, so the angles are 0, 20 and so on up to 180 degrees, both ends included.
    // The count and the step have to change together to keep the half circle.
    for (int k = 0; k < FAN_SHOTS; k++) {
        SPRITE *shot = sprite_add_file("bshoot.png", 18, 4);
        shot->flags |= SF_COLLIDE | SF_VISIBLE;
        shot->type = SP_EN_SHOT_BSHOOT;
        shot->mover = enemy_bshoot_move;
        shot->x = from->x;
        shot->y = from->y;
        auto *rec = static_cast<EN_SHOT *>(safe_malloc(sizeof(EN_SHOT)));
        rec->angle = static_cast<float>(k * FAN_STEP_DEGREES * DEG_TO_RAD);
        rec->speed = FAN_SPEED;
        shot->data = rec;
    }
}

void block_fire(const BLOCK_BOSS &boss, float s)
{
    const BOSS_PARTS &parts = *boss.parts;
    *boss.fire_wait -= s;
    if (*boss.fire_wait > 0.0f)
        return;
    *boss.fire_wait = VOLLEY_WAIT;
    // Counting down from 4, the volleys that leave 3, 2 and 1 are aimed and the one that reaches 0
    // is the fan.
    if (--*boss.volleys == 0) {
        // From where the bottom middle part is, standing or not.
        fan_fire(parts[PART_BOTTOM_MIDDLE]);
        *boss.volleys = VOLLEYS_PER_FAN;
        return;
    }
    // Only the two bottom corner parts aim, and each falls silent once it is shot away. With both
    // gone, only the fan is left.
    if (visible(parts[PART_BOTTOM_LEFT]))
        enemy_shot_add(parts[PART_BOTTOM_LEFT], AIMED_SPEED);
    if (visible(parts[PART_BOTTOM_RIGHT]))
        enemy_shot_add(parts[PART_BOTTOM_RIGHT], AIMED_SPEED);
}

// The part that takes a hit on part i: the bottom row shields the top row.
int hit_target(const BOSS_PARTS &parts, int i)
{
    switch (i) {
    case PART_TOP_LEFT:
        return visible(parts[PART_BOTTOM_LEFT]) ? PART_BOTTOM_LEFT : PART_TOP_LEFT;
    case PART_TOP_RIGHT:
        return visible(parts[PART_BOTTOM_RIGHT]) ? PART_BOTTOM_RIGHT : PART_TOP_RIGHT;
    // The core is hit only when the other five parts are gone, so it falls last. Its mover drives
    // the whole block and therefore has to outlast them.
    case PART_CORE:
        for (int shield : core_shields)
            if (visible(parts[shield]))
                return shield;
        return PART_CORE;
    default:
        return i;
    }
}

void big_explosion(const SPRITE *s, float delay)
{
    explosion_add(static_cast<int>(s->x + static_cast<float>(s->w / 2)),
                  static_cast<int>(s->y + static_cast<float>(s->h / 2)), delay, EXPL_EX);
}

}  // namespace

void block_boss_add(const BLOCK_BOSS &boss, int32_t strength)
{
    // Fills the boss's single set of part pointers in index order, so a second call replaces the
    // pointers of the first. Every part has its own health and score.
    BOSS_PARTS &parts = *boss.parts;
    for (int i = 0; i < BLOCK_PARTS; i++) {
        SPRITE *s = sprite_add_file(boss.pictures[i], PART_FRAMES, PART_PRIORITY);
        s->flags |= SF_COLLIDE | SF_VISIBLE;
        s->anim_speed = 0;
        s->type = boss.type;
        s->frame = 0;
        auto *rec = static_cast<BOSS_PART *>(safe_malloc(sizeof(BOSS_PART)));
        // At strength 1 each part is worth 500 * 2 = 1000 points.
        rec->score = PART_SCORE * (strength + 1);
        rec->health = PART_HEALTH;
        rec->state = BLOCK_START;
        rec->damaged = 0;
        rec->strength = strength;
        s->data = rec;
        parts[i] = s;
    }
    // One mover on the core moves and fires for all six parts; the others get none.
    parts[PART_CORE]->mover = boss.mover;
    player_data()->bossmode = BOSS_ACTIVE;
}

void block_boss_move(const BLOCK_BOSS &boss, SPRITE *core)
{
    BOSS_PART *rec = part_record(core);
    const float s = static_cast<float>(rec->strength + 1) * frame_factor;
    // Moving comes first because the first step sets the wait and the volley count that block_fire
    // then uses.
    block_step(boss, rec, s);
    block_fire(boss, s);
}

void block_boss_place(const BLOCK_BOSS &boss, int32_t x, int32_t y)
{
    const BOSS_PARTS &parts = *boss.parts;
    constexpr int ROW = BLOCK_PARTS / 2;
    // Hidden parts are placed too, which keeps the gaps in the block and gives the fan its
    // starting point after the bottom middle part has fallen.
    for (int row = 0; row < 2; row++) {
        int32_t px = x;
        for (int col = 0; col < ROW; col++) {
            SPRITE *s = parts[row * ROW + col];
            s->x = static_cast<float>(px);
            // A bottom part hangs below the top part of its own column, so the top pictures may
            // differ in height.
            s->y = static_cast<float>(row == 0 ? y : y + parts[col]->h);
            px += s->w;
        }
    }
}

void block_boss_hit(const BLOCK_BOSS &boss, SPRITE *part, SPRITE *shot)
{
    BOSS_PARTS &parts = *boss.parts;
    int i = 0;
    while (i < BLOCK_PARTS && parts[i] != part)
        i++;
    // Only a part of the boss standing now can be handed in; one left over from an earlier instance is ignored.
    if (i == BLOCK_PARTS)
        return;
    // The damage goes to the shielding part, while the small explosion below appears where the
    // shot struck.
    SPRITE *target = parts[hit_target(parts, i)];
    BOSS_PART *rec = part_record(target);
    rec->health -= shot_damage(shot);
    explosion_add(static_cast<int>(shot->x), static_cast<int>(shot->y), 0, 1 + std::rand() % 3);
    // The damaged flag makes this explosion happen once per part. A strong hit can pass this limit
    // and zero together and set off both explosions.
    if (rec->health <= DAMAGED_HEALTH && rec->damaged == 0) {
        rec->damaged = 1;
        big_explosion(target, 0);
    }
    if (rec->health <= 0) {
        big_explosion(target, 0);
        // A fallen part is hidden, not deleted, because placing, centring and the shield tests
        // still read all six pointers.
        target->flags &= static_cast<uint8_t>(~SF_VISIBLE);
        player_score_add(rec->score);
    }
    // A single damaged part switches the pictures of the whole block.
    if (rec->damaged == 1)
        for (SPRITE *s : parts)
            s->frame = FRAME_DAMAGED;
    for (const SPRITE *s : parts)
        if (visible(s))
            return;
    // Reached only when no part is visible. Marking a sprite does not free it here, so its
    // position can still be read for the explosion, delayed by 0 to 19.
    for (SPRITE *s : parts) {
        s->type = SP_DELETE;
        big_explosion(s, static_cast<float>(std::rand() % 20));
    }
    player_data()->bossmode = BOSS_DEFEATED;
}
