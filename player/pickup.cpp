// Player collisions and pickups: what the ship does with the first sprite that touches it.
#include "player/pickup.h"

#include <cstdlib>

#include "core/font.h"
#include "effects/bonus.h"
#include "effects/particle.h"
#include "player/player.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"

// Settles one touched sprite per call: player_collide takes what sprite_collide returns for the
// mask and switches on its type. Bonuses change the PLAYER record held in the ship's data or add
// score, and float a text or picture at the bonus's position. An extra is drawn at random by
// extra_pickup, while types without a case of their own go to ship_hit and cost a life.
static void extra_pickup(PLAYER *p, int bx, int by)
{
    // Kept: a running shield ends at once, even if the draw gives the shield again.
    sprite_remove_all_type(SP_PL_SHIELD);
    // The draw gives 1 to 3, so a rand() of 7 makes 7 % 3 + 1 = 2; whatever is neither shield nor
    // laser lands in the default as missiles.
    p->extra = std::rand() % 3 + 1;
    switch (p->extra) {
    case EX_SHIELD:
        p->extra_time = 800.0f;
        shield_add();
        float_text_add(bx, by, "shield", FONT_04);
        break;
    case EX_HLASER:
        p->extra_time = 1000.0f;
        float_text_add(bx, by, "homing laser", FONT_04);
        break;
    default:
        p->extra_time = 800.0f;
        float_text_add(bx, by, "homing missiles", FONT_04);
        break;
    }
    float_image_add(bx, by, "extra.png");
}

static void ship_hit(SPRITE *ship, PLAYER *p, SPRITE *other)
{
    p->status = PL_HIT;
    // The blast is placed from the other sprite's position, not the ship's.
    explosion_add(static_cast<int>(other->x + 5), static_cast<int>(other->y + 5), 0.0f, std::rand() % 3 + 1);
    p->explode = 0;
    // Ramming gives no points.
    other->type = SP_DELETE;
    // Only the visible bit goes; the ship's sprite and its record stay.
    ship->flags &= ~SF_VISIBLE;
    p->lives -= 1;
}

void player_collide(SPRITE *ship, int mask)
{
    SPRITE *other = sprite_collide(ship, mask);
    if (other == nullptr)
        return;
    auto *p = static_cast<PLAYER *>(ship->data);
    const int bx = static_cast<int>(other->x);
    const int by = static_cast<int>(other->y);
    switch (other->type) {
    case SP_BONUS_WEAPON:
        sound_play(SND_BONUS);
        // Taken at WP_KILLRAY it gives WP_4X_FIRERAY.
        if (p->weapon <= 5)
            p->weapon += 1;
        else
            p->weapon = 5;
        float_image_add(bx, by, "weapon.png");
        break;
    case SP_BONUS_SPEED:
        sound_play(SND_BONUS);
        // A speed of 5 still rises to 6; from 6 on the pickup pays points instead.
        if (p->speed <= 5) {
            p->speed += 1;
            float_image_add(bx, by, "speed.png");
        } else {
            player_score_add(1000);
            float_image_add(bx, by, "plus1000.png");
        }
        break;
    case SP_BONUS_COIN:
        sound_play(SND_BONUS);
        player_score_add(1000);
        float_image_add(bx, by, "plus1000.png");
        break;
    case SP_BONUS_FIREBOMB:
        sound_play(SND_BONUS);
        firebomb_fire();
        float_image_add(bx, by, "firebomb.png");
        break;
    case SP_BONUS_EXTRA:
        sound_play(SND_BONUS);
        extra_pickup(p, bx, by);
        break;
    case SP_BONUS_ENERGY:
        sound_play(SND_EXTEND);
        // Eight lives become nine, and nine is the most this pickup gives.
        if (p->lives <= 8) {
            p->lives += 1;
            float_image_add(bx, by, "energy.png");
        } else {
            player_score_add(1000);
            float_image_add(bx, by, "plus1000.png");
        }
        break;
    case SP_EN_BOSS01:
    case SP_EN_BOSS02:
    case SP_EN_BOSS03:
        // Touching a boss hurts neither the ship nor the boss.
        return;
    default:
        ship_hit(ship, p, other);
        return;
    }
    // Only the bonus cases get here, since bosses and hits return earlier.
    other->type = SP_DELETE;
}
