// The player ship: its creation, steering, firing, banking and the hit and respawn cycle.
#include "core/support.h"
#include "player/player.h"

#include <algorithm>
#include <cstdlib>

#include "core/difficulty.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "effects/particle.h"
#include "player/homing.h"
#include "player/pickup.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/sprite.h"

namespace {

// Creates the ship and carries its state from one mover call to the next. player_add builds the
// sprite with its PLAYER record and sets the global player, so it must run before player_data or
// player_score_add. player_move then acts on the status: steering, with firing and banking inside
// it, comes before the collision check, and PL_HIT leads through player_hit_step to PL_RESPAWN.
// Waits and times shrink by frame_factor, so they do not count calls.
constexpr int SHIP_PRIORITY = 8;
constexpr uint8_t ALPHA_OPAQUE = 255;
constexpr uint8_t ALPHA_INVULNERABLE = 80;

bool held(int key)
{
    return keys[keymap[key]] != 0;
}

// The death bursts and the losses of a hit; the ship respawns where it was.
void player_hit_step(SPRITE *s, PLAYER *p)
{
    sound_play(SND_SHIPDST);
    explosion_add(static_cast<int>(s->x + 5), static_cast<int>(s->y + 5), 0, rand() % 3 + 1);
    explosion_add(static_cast<int>(s->x + 5), static_cast<int>(s->y + 20), 0, rand() % 3 + 1);
    explosion_add(static_cast<int>(s->x + 20), static_cast<int>(s->y + 5), 0, rand() % 3 + 1);
    explosion_add(static_cast<int>(s->x + 20), static_cast<int>(s->y + 20), 0, rand() % 3 + 1);
    // player_steer returns at once for an invisible ship, so the flag must be set for the
    // respawned ship to move again.
    s->flags |= SF_VISIBLE;
    // A hit costs difficulty + 2 weapon levels: at difficulty 1 the killray (6) drops to the
    // fireray (3), and 4X plasma (2) would reach -1 but stops at 0. The floor keeps the value a
    // valid index into volleys and weapon_cooldown.
    p->weapon = std::max(p->weapon - difficulty - 2, 0);
    p->invul_time = PLAYER_INVUL_TIME;
    p->status = PL_RESPAWN;
    if (p->speed > PLAYER_START_SPEED) {
        p->speed--;
    }
}

void player_fire(SPRITE *s, PLAYER *p)
{
    if (p->weapon_wait <= 0) {
        sound_play(SND_SHOT);
        volleys[p->weapon](s);
        p->weapon_wait = weapon_cooldown[p->weapon];
    }
    // The extra weapon keeps its own pace, whatever the main weapon's cooldown.
    if (p->extra_wait <= 0) {
        if (p->extra == EX_HOMING) {
            homing_fire(s);
            p->extra_wait = EXTRA_FIRE_WAIT;
        } else if (p->extra == EX_HLASER) {
            hlaser_fire(s);
            p->extra_wait = EXTRA_FIRE_WAIT;
        }
    }
}

void player_bank(SPRITE *s, PLAYER *p, int d)
{
    // With frame_factor 1 a change sets 2, the next two calls only count down, and the third
    // changes the frame again.
    if (p->bank_time > 0) {
        p->bank_time -= frame_factor;
        return;
    }
    p->bank_time = PLAYER_BANK_TIME;
    if (d == -1) {
        if (s->frame > 0) {
            s->frame--;
        }
    } else if (d == 1) {
        if (s->frame < SHIP_FRAMES - 1) {
            s->frame++;
        }
    } else if (s->frame > SHIP_FRAME_LEVEL) {
        s->frame--;
    } else if (s->frame < SHIP_FRAME_LEVEL) {
        s->frame++;
    }
}

}  // namespace

PLAYER *player_data()
{
    return static_cast<PLAYER *>(player->data);
}

void player_score_add(int32_t points)
{
    PLAYER *p = player_data();
    // Summed in 64 bits, since an int32 sum would overflow before std::min could cap it.
    p->score = static_cast<int32_t>(std::min<int64_t>(int64_t(p->score) + points, INT32_MAX));
}

void player_add()
{
    SPRITE *s = sprite_add_file("ship-med.png", SHIP_FRAMES, SHIP_PRIORITY);
    s->type = SP_PLAYER;
    s->flags |= SF_VISIBLE | SF_COLLIDE;
    s->anim_speed = 0;
    s->frame = SHIP_FRAME_LEVEL;
    s->x = static_cast<float>(screen->w / 2);
    s->y = static_cast<float>(screen->h - s->h);
    s->alpha = ALPHA_OPAQUE;
    s->mover = player_move;

    auto *p = static_cast<PLAYER *>(safe_malloc(sizeof(PLAYER)));
    p->lives = PLAYER_START_LIVES;
    p->score = 0;
    p->level = 1;
    p->bossmode = BOSS_NONE;
    // A new ship starts in the respawn state, so enemies cannot hit it until invul_time has run
    // out.
    p->status = PL_RESPAWN;
    p->explode = 0;
    p->invul_time = PLAYER_INVUL_TIME;
    p->bank_time = 0.0f;
    p->weapon = WP_PLASMA;
    p->speed = PLAYER_START_SPEED;
    p->extra = EX_NONE;
    p->extra_wait = 0.0f;
    p->extra_time = 0.0f;
    p->weapon_wait = 0.0f;
    s->data = p;
    player = s;
}

void player_move(SPRITE *s)
{
    auto *p = static_cast<PLAYER *>(s->data);
    switch (p->status) {
    case PL_NORMAL:
        player_steer(s);
        player_collide(s, SP_ENEMY | SP_EN_SHOT | SP_BONUS);
        break;
    case PL_RESPAWN:
        player_steer(s);
        player_collide(s, SP_BONUS);
        // Tested before the countdown: from 120 with frame_factor 1, 120 calls count down, the
        // next one restores PL_NORMAL, and enemies are checked from the call after that.
        if (p->invul_time <= 0) {
            p->status = PL_NORMAL;
            s->alpha = ALPHA_OPAQUE;
        } else {
            p->invul_time -= frame_factor;
            s->alpha = ALPHA_INVULNERABLE;
        }
        break;
    case PL_HIT:
        if (p->explode == 0) {
            player_hit_step(s, p);
        }
        break;
    default:
        break;
    }
}

void player_steer(SPRITE *s)
{
    if (!(s->flags & SF_VISIBLE)) {
        return;
    }
    auto *p = static_cast<PLAYER *>(s->data);

    // Each held key moves on its own, so several add up.
    // Kept: the bound is tested before the move and the move is not clipped, so a step may end a little
    // outside it.
    const float step = static_cast<float>(p->speed) * frame_factor;
    // The banking direction is that of the last held sideways key tested below. It is set even
    // when the edge stops the move, so the ship still banks there.
    int d = 0;
    if (held(KEY_LEFT)) {
        if (s->x > 0) {
            s->x -= step;
        }
        d = -1;
    }
    if (held(KEY_RIGHT)) {
        if (s->x < screen->w - s->w) {
            s->x += step;
        }
        d = 1;
    }
    if (held(KEY_UP)) {
        if (s->y > 0) {
            s->y -= step;
        }
    }
    if (held(KEY_DOWN)) {
        if (s->y < screen->h - s->h) {
            s->y += step;
        }
    }
    if (held(KEY_UPLEFT)) {
        // A diagonal needs room on both axes: at the top edge this key does not slide the ship
        // left.
        if (s->x > 0 && s->y > 0) {
            s->x -= step;
            s->y -= step;
        }
        d = -1;
    }
    if (held(KEY_UPRIGHT)) {
        if (s->x < screen->w - s->w && s->y > 0) {
            s->x += step;
            s->y -= step;
        }
        d = 1;
    }
    if (held(KEY_DOWNLEFT)) {
        if (s->x > 0 && s->y < screen->h - s->h) {
            s->x -= step;
            s->y += step;
        }
        d = -1;
    }
    if (held(KEY_DOWNRIGHT)) {
        if (s->x < screen->w - s->w && s->y < screen->h - s->h) {
            s->x += step;
            s->y += step;
        }
        d = 1;
    }

    // The waits run down before the fire key is read, so a weapon that becomes ready in this call
    // can fire in it.
    if (p->weapon_wait > 0) {
        p->weapon_wait -= frame_factor;
    }
    if (p->extra_wait > 0) {
        p->extra_wait -= frame_factor;
    }
    if (p->extra_time > 0) {
        p->extra_time -= frame_factor;
    } else {
        // Cleared before player_fire, so an expired extra does not fire once more. An extra given
        // without extra_time is lost here too.
        p->extra = EX_NONE;
    }

    if (held(KEY_FIRE)) {
        player_fire(s, p);
    }
    player_bank(s, p, d);
}
