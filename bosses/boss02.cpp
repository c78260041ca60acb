// Boss 2: the body's entry and sideways patrol, its banking, the spiral volleys and its hit handler.
#include "bosses/boss02.h"

#include <cstdlib>

#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "effects/particle.h"
#include "enemies/enemy.h"
#include "player/player.h"
#include "player/weapon.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

namespace {

constexpr int BODY_PRIORITY = 4;
constexpr float ENTRY_Y = 100.0f;
constexpr float BODY_SPEED = 2.0f;
constexpr float HOLD_TIME = 100.0f;
constexpr float EDGE_TIME = 20.0f;
constexpr float BANK_STEP_TIME = 3.0f;
// The last frame from which bank_right still steps, so the body banks as far as frame 8.
constexpr int32_t BANK_RIGHT_LIMIT = 7;

constexpr float SPIRAL_WAIT = 10.0f;
constexpr float SPIRAL_STEP = 15.0f;
constexpr float SPIRAL_LAST = 345.0f;
constexpr float SPIRAL_SPEED = 7.0f;
constexpr int SHOT_PRIORITY = 5;
constexpr int SHOT_FRAMES = 18;

// The grid of large explosions over the body: five by five, 40 pixels apart.
constexpr int BLAST_STEP = 40;
// Offsets 0, 40, 80, 120 and 160 in both directions give 25 explosions.
constexpr int BLAST_LAST = 160;
constexpr int BLAST_DELAYS = 40;

enum : int32_t {
    B2_ENTER = 0,
    B2_VOLLEY = 1,
    B2_HOLD_MIDDLE = 2,
    B2_TO_LEFT = 3,
    B2_HOLD_LEFT = 4,
    B2_LEFT_BACK = 5,
    B2_HOLD_BACK = 6,
    B2_ARMS = 7,
    B2_HOLD_ARMS = 8,
    B2_TO_RIGHT = 9,
    B2_HOLD_RIGHT = 10,
    B2_RIGHT_BACK = 11,
};

BOSS2 *body_record(SPRITE *s)
{
    return static_cast<BOSS2 *>(s->data);
}

// One bank step of `dir` once the wait has reached its time.
void bank_step(SPRITE *body, BOSS2 *b, int32_t dir)
{
    // The wait is shared by both directions and carries over when the body turns. It grows only
    // while a step is still possible.
    b->bank_wait += frame_factor;
    if (b->bank_wait >= BANK_STEP_TIME) {
        body->frame += dir;
        b->bank_wait = 0.0f;
    }
}

void level_out(SPRITE *body, BOSS2 *b)
{
    // Steps one frame at a time towards the level picture from either side and leaves the wait
    // alone once it is reached.
    if (body->frame <= BOSS2_FRAME_LEVEL - 1)
        bank_step(body, b, 1);
    else if (body->frame >= BOSS2_FRAME_LEVEL + 1)
        bank_step(body, b, -1);
}

void bank_left(SPRITE *body, BOSS2 *b)
{
    if (body->frame > 0)
        bank_step(body, b, -1);
}

void bank_right(SPRITE *body, BOSS2 *b)
{
    if (body->frame <= BANK_RIGHT_LIMIT)
        bank_step(body, b, 1);
}

// A pause: true once the timer has run out (tested before this frame's countdown).
bool hold(SPRITE *body, BOSS2 *b)
{
    // With a frame factor of 1, a timer of 100 gives 100 frames of pause and the next state is
    // chosen on the 101st. The body levels out meanwhile, because it does not move sideways.
    if (b->timer <= 0.0f)
        return true;
    b->timer -= frame_factor;
    level_out(body, b);
    return false;
}

void blast(SPRITE *body)
{
    for (int dx = 0; dx <= BLAST_LAST; dx += BLAST_STEP) {
        for (int dy = 0; dy <= BLAST_LAST; dy += BLAST_STEP) {
            explosion_add(static_cast<int>(body->x + dx), static_cast<int>(body->y + dy),
                          static_cast<float>(std::rand() % BLAST_DELAYS), EXPL_EX);
        }
    }
}

// The damaged picture takes the body's place; movement, timers and patrol go on from the copied record.
SPRITE *body_damage(SPRITE *old)
{
    SPRITE *body = sprite_add_file("boss02_v2x.png", BOSS2_FRAMES, BODY_PRIORITY);
    body->flags = old->flags;
    body->anim_speed = old->anim_speed;
    body->frame = old->frame;
    // The type has to be copied before the old body is marked for deletion below, or the new one
    // would be marked as well.
    body->type = old->type;
    body->mover = old->mover;
    body->x = old->x;
    body->y = old->y;
    auto *b = static_cast<BOSS2 *>(safe_malloc(sizeof(BOSS2)));
    *b = *body_record(old);
    // Set after the copy, which would otherwise bring back the old 0 and let the change of picture
    // happen again.
    b->damaged = 1;
    body->data = b;
    old->type = SP_DELETE;
    return body;
}

}  // namespace

void boss02_add(int32_t strength)
{
    shot_hit_handler(SP_EN_BOSS02, boss02_hit);
    SPRITE *body = sprite_add_file("boss02_v2.png", BOSS2_FRAMES, BODY_PRIORITY);
    body->flags |= SF_COLLIDE | SF_VISIBLE;
    body->frame = BOSS2_FRAME_LEVEL;
    body->type = SP_EN_BOSS02;
    body->anim_speed = 0;
    body->mover = boss02_move;
    body->x = static_cast<float>(SCREEN_W / 2 - body->w / 2);
    // Starts just above the screen, so the whole body slides into view.
    body->y = static_cast<float>(-body->h);
    auto *b = static_cast<BOSS2 *>(safe_malloc(sizeof(BOSS2)));
    b->score = BOSS2_SCORE;
    b->health = BOSS2_HEALTH;
    b->damaged = 0;
    b->state = B2_ENTER;
    b->timer = 0.0f;
    b->bank_wait = 0.0f;
    // The patrol returns to this x between its trips to the left and right edges.
    b->home_x = static_cast<int32_t>(body->x);
    b->strength = strength;
    body->data = b;
    player_data()->bossmode = BOSS_ACTIVE;
}

// One round of the patrol is a volley in the middle, a trip to the left edge and back, a second
// spiral, the arms, then a trip to the right edge and back to the first volley. Entry happens
// once. The moving states test the position before they step, so the body may pass a limit by up
// to one step.
void boss02_move(SPRITE *body)
{
    BOSS2 *b = body_record(body);
    const float step = BODY_SPEED * frame_factor;
    switch (b->state) {
    case B2_ENTER:
        if (body->y >= ENTRY_Y)
            b->state = B2_VOLLEY;
        else
            body->y += step;
        break;
    // Lasts a single frame. An undamaged body fires only the spiral here, a damaged one adds the
    // arms.
    case B2_VOLLEY:
        boss02_spiral_add(body);
        if (b->damaged == 1)
            boss02_arms_add(body);
        b->timer = HOLD_TIME;
        b->state = B2_HOLD_MIDDLE;
        break;
    case B2_HOLD_MIDDLE:
        if (hold(body, b))
            b->state = B2_TO_LEFT;
        break;
    case B2_TO_LEFT:
        // The body has to pass the edge, not just touch it: at exactly 0 it takes one more step.
        if (body->x < 0.0f) {
            b->timer = EDGE_TIME;
            b->state = B2_HOLD_LEFT;
        } else {
            body->x -= step;
            bank_left(body, b);
        }
        break;
    case B2_HOLD_LEFT:
        if (hold(body, b))
            b->state = B2_LEFT_BACK;
        break;
    case B2_LEFT_BACK:
        if (body->x >= static_cast<float>(b->home_x)) {
            boss02_spiral_add(body);
            b->timer = HOLD_TIME;
            b->state = B2_HOLD_BACK;
        } else {
            body->x += step;
            bank_right(body, b);
        }
        break;
    case B2_HOLD_BACK:
        if (hold(body, b))
            b->state = B2_ARMS;
        break;
    case B2_ARMS:
        boss02_arms_add(body);
        b->timer = HOLD_TIME;
        b->state = B2_HOLD_ARMS;
        break;
    case B2_HOLD_ARMS:
        if (hold(body, b))
            b->state = B2_TO_RIGHT;
        break;
    case B2_TO_RIGHT:
        if (body->x >= static_cast<float>(SCREEN_W - body->w)) {
            b->timer = EDGE_TIME;
            b->state = B2_HOLD_RIGHT;
        } else {
            body->x += step;
            bank_right(body, b);
        }
        break;
    case B2_HOLD_RIGHT:
        if (hold(body, b))
            b->state = B2_RIGHT_BACK;
        break;
    case B2_RIGHT_BACK:
        // No timer is set here because B2_VOLLEY sets its own.
        if (body->x <= static_cast<float>(b->home_x)) {
            b->state = B2_VOLLEY;
        } else {
            body->x -= step;
            bank_left(body, b);
        }
        break;
    default:
        break;
    }
}

void boss02_hit(SPRITE *body, SPRITE *shot)
{
    explosion_add(static_cast<int>(shot->x), static_cast<int>(shot->y), 0, 1 + std::rand() % 3);
    BOSS2 *b = body_record(body);
    b->health -= shot_damage(shot);
    // The flag lets this happen once. The score is paid here and again when the body is destroyed,
    // and one strong hit can bring both.
    if (b->health <= BOSS2_DAMAGED_HEALTH && b->damaged == 0) {
        blast(body);
        // Both pointers must move to the new body, since the lines below would otherwise test and
        // delete the one already replaced.
        body = body_damage(body);
        b = body_record(body);
        player_score_add(b->score);
    }
    if (b->health > 0)
        return;
    blast(body);
    body->type = SP_DELETE;
    player_data()->bossmode = BOSS_DEFEATED;
    player_score_add(b->score);
}

void boss02_spiral_add(SPRITE *body)
{
    CONTROLLER *c = controller_add();
    auto *sp = static_cast<SPIRAL *>(safe_malloc(sizeof(SPIRAL)));
    // The spiral outlives the frame that starts it, and the body may be replaced or destroyed
    // meanwhile. Keeping the id instead of a pointer lets each shot look the body up again.
    sp->boss_id = body->id;
    sp->angle = 0.0f;
    sp->wait = SPIRAL_WAIT;
    c->data = sp;
    c->work = boss02_spiral_work;
}

// Fires one shot each time the wait runs out. With 10 units between shots, the spiral takes longer
// than the 100 units of the pause, so it goes on while the body patrols, and each shot leaves from
// where the body is then.
void boss02_spiral_work(CONTROLLER *c)
{
    auto *sp = static_cast<SPIRAL *>(c->data);
    if (sp->wait > 0.0f) {
        sp->wait -= frame_factor;
        return;
    }
    SPRITE *body = sprite_get_by_id(sp->boss_id);
    sp->wait = SPIRAL_WAIT;
    // The angle grows before it is tested, so the shots go from 15 to 345 degrees, 23 in all. The
    // next step gives 360 and ends the spiral.
    sp->angle += SPIRAL_STEP;
    if (sp->angle > SPIRAL_LAST || body == nullptr) {
        // Nothing may touch the controller or its record after this, hence the return.
        controller_remove(c);
        return;
    }
    SPRITE *shot = sprite_add_file("bshoot.png", SHOT_FRAMES, SHOT_PRIORITY);
    shot->flags |= SF_COLLIDE | SF_VISIBLE;
    shot->type = SP_EN_SHOT_BSHOOT;
    shot->mover = enemy_bshoot_move;
    shot->frame = 0;
    shot->x = body->x + static_cast<float>(body->w / 2);
    shot->y = body->y + static_cast<float>(body->h / 2);
    auto *rec = static_cast<EN_SHOT *>(safe_malloc(sizeof(EN_SHOT)));
    rec->angle = static_cast<float>(static_cast<double>(sp->angle) * DEG_TO_RAD);
    rec->speed = SPIRAL_SPEED;
    shot->data = rec;
}
