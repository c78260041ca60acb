// Player weapons: the main weapon's volleys, the firebomb ring, the shield balls and shot_hit.
#include "player/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/font.h"
#include "core/pacing.h"
#include "core/support.h"
#include "effects/bonus.h"
#include "effects/particle.h"
#include "player/homing.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "sprite/sides.h"
#include "sprite/sprite.h"

// Creates the player's shots and moves them until they hit or leave. The volley functions go
// through volley and shot_add, which take the sprite's picture, record and mover from a SHOT_KIND;
// the movers then advance the sprite and pass it to shot_hit. That sends a hit either to a
// registered handler or to the enemy's own health. Removal here is only a mark, the type
// SP_DELETE. The firebomb and the shield read the global player, so the ship must exist before
// they are used.
int32_t killray_toggle = 0;

namespace {

// The enemies whose hits are their own, by sprite type: one for each boss.
struct HIT_HANDLER {
    int32_t type;
    SHOT_HIT_FN hit;
};
// A slot is empty while its hit is null; shot_hit_handler fills them from the front.
std::array<HIT_HANDLER, 4> hit_handlers{};

}  // namespace

void weapon_reset()
{
    killray_toggle = 0;
    hit_handlers = {};
}

namespace {

constexpr int SHOT_PRIORITY = 8;

struct SHOT_KIND {
    int32_t type;
    // Null for the killray, whose picture shot_add takes from killray_image.
    const char *image;
    int frames;
    int8_t anim_speed;
    int32_t damage;
    float speed;
    void (*mover)(SPRITE *s);
};

constexpr SHOT_KIND plasma = {SP_PL_PLASMA, "plasma.png", 1, 0, 1, 12.0f, shot_move};
constexpr SHOT_KIND fireray = {SP_PL_FIRERAY, "fireball1.png", 11, 1, 2, 12.0f, shot_move};
constexpr SHOT_KIND killray = {SP_PL_KILLRAY, nullptr, 12, 0, 6, 5.0f, killray_move};
constexpr SHOT_KIND firebomb = {SP_PL_FIREBOMB, "fireball.png", 1, 0, 2, 3.0f, firebomb_move};

constexpr int FIREBOMB_SHOTS = 71;
constexpr int FIREBOMB_ANGLE_STEP = 5;

constexpr int SHIELD_BALLS = 8;
constexpr int SHIELD_FRAMES = 18;
constexpr int32_t SHIELD_RADIUS = 40;
constexpr float SHIELD_ANGLE_SPEED = 5.0f;
// More than any enemy or boss part has.
constexpr int32_t SHIELD_DAMAGE = 1000000;

// Compared with the distance flown since the last frame change: at speed 5 and frame_factor 1 the
// sum goes 5, 10, 15, 20, 25, and only 25 is above 20, so the picture grows on every fifth call.
constexpr float KILLRAY_GROW = 20.0f;
constexpr int KILLRAY_LAST_FRAME = 11;

// One shot's place in a volley, relative to the shot centred on the ship's top edge.
struct VOLLEY_SHOT {
    int dx;
    int dy;
    // In degrees, with y growing downwards: 270 is straight up, 265 leans left and 275 leans
    // right.
    int32_t angle;
};

constexpr std::array<VOLLEY_SHOT, 1> single = {{{0, 20, 270}}};
constexpr std::array<VOLLEY_SHOT, 2> twin = {{{-5, 20, 270}, {5, 20, 270}}};
constexpr std::array<VOLLEY_SHOT, 4> quad = {{{-15, 25, 265}, {-5, 20, 270}, {5, 20, 270}, {15, 25, 275}}};

const char *killray_image()
{
    if (killray_toggle == 0) {
        killray_toggle = 1;
        return "killray-b.png";
    }
    killray_toggle = 0;
    return "killray-r.png";
}

SPRITE *shot_add(const SHOT_KIND &kind, float x, float y, int32_t angle)
{
    SPRITE *s = sprite_add_file(kind.image ? kind.image : killray_image(), kind.frames, SHOT_PRIORITY);
    s->type = kind.type;
    // Assigned, not added as in player_add, so this is the only flag a shot keeps.
    s->flags = SF_VISIBLE;
    s->anim_speed = kind.anim_speed;
    s->x = x;
    s->y = y;
    s->mover = kind.mover;
    auto *shot = static_cast<PL_SHOT *>(safe_malloc(sizeof(PL_SHOT)));
    shot->damage = kind.damage;
    shot->angle = angle;
    shot->speed = kind.speed;
    shot->anim_time = 0.0f;
    s->data = shot;
    return s;
}

template <size_t N>
void volley(SPRITE *ship, const SHOT_KIND &kind, const std::array<VOLLEY_SHOT, N> &shots)
{
    for (const VOLLEY_SHOT &v : shots) {
        // Made at 0, 0 first, because centring needs the width and height of the loaded picture.
        // For a ship at x 100 and 40 wide with a shot 8 wide, xc is 116 and the twin shots start
        // at 111 and 121.
        SPRITE *s = shot_add(kind, 0.0f, 0.0f, v.angle);
        const float xc = ship->x + ship->w / 2 - s->w / 2;
        const float y0 = ship->y - s->h;
        s->x = xc + v.dx;
        s->y = y0 + v.dy;
    }
}

// Double precision, stored as float.
void shot_fly(SPRITE *s, const PL_SHOT *shot)
{
    const SIN_COS a = sin_cos(shot->angle * DEG_TO_RAD);
    s->x = static_cast<float>(s->x + a.cos * shot->speed * frame_factor);
    s->y = static_cast<float>(s->y + a.sin * shot->speed * frame_factor);
}

void shot_leave_or_hit(SPRITE *s)
{
    // Only the top edge is tested, as the volleys' angles all point up. A shot that has left is
    // marked and no longer tested for hits.
    if (s->y < -10.0) {
        s->type = SP_DELETE;
    } else {
        shot_hit(s, 1, 0);
    }
}

void shield_place(SPRITE *s, const PL_SHIELD_BALL *ball)
{
    const SIN_COS a = sin_cos(ball->angle * DEG_TO_RAD);
    const float cx = player->x + player->w / 2;
    const float cy = player->y + player->h / 2;
    s->x = static_cast<float>(cx + a.cos * ball->radius - s->w / 2);
    s->y = static_cast<float>(cy + a.sin * ball->radius - s->h / 2);
    // One frame for each 10 degrees, so the 18 frames play twice in a turn: 175 gives 17, 185
    // gives 18 and wraps to 0.
    s->frame = static_cast<int32_t>(ball->angle * 0.1) % SHIELD_FRAMES;
}


}  // namespace

void plasma_fire(SPRITE *ship)
{
    volley(ship, plasma, single);
}

void plasma_2x_fire(SPRITE *ship)
{
    volley(ship, plasma, twin);
}

void plasma_4x_fire(SPRITE *ship)
{
    volley(ship, plasma, quad);
}

void fireray_fire(SPRITE *ship)
{
    volley(ship, fireray, single);
}

void fireray_2x_fire(SPRITE *ship)
{
    volley(ship, fireray, twin);
}

void fireray_4x_fire(SPRITE *ship)
{
    volley(ship, fireray, quad);
}

void killray_fire(SPRITE *ship)
{
    volley(ship, killray, single);
}

// Must stay in the order of the WP_ values and of weapon_cooldown, as player_fire uses one index
// for both tables.
const std::array<VOLLEY_FN, WEAPON_LEVELS> volleys = {
    plasma_fire, plasma_2x_fire, plasma_4x_fire, fireray_fire, fireray_2x_fire, fireray_4x_fire, killray_fire,
};

void firebomb_fire()
{
    const float x = player->x + player->w / 2;
    const float y = player->y + player->h / 2;
    for (int i = 0; i < FIREBOMB_SHOTS; i++) {
        shot_add(firebomb, x, y, i * FIREBOMB_ANGLE_STEP);
    }
}

void shield_add()
{
    for (int i = 0; i < SHIELD_BALLS; i++) {
        SPRITE *s = sprite_add_file("cshoot.png", SHIELD_FRAMES, SHOT_PRIORITY);
        s->type = SP_PL_SHIELD;
        s->flags = SF_VISIBLE;
        s->mover = shield_move;
        auto *ball = static_cast<PL_SHIELD_BALL *>(safe_malloc(sizeof(PL_SHIELD_BALL)));
        // Multiplied before dividing, so the balls stand 45 degrees apart, from 0 to 315.
        ball->angle = static_cast<float>(i * 360 / SHIELD_BALLS);
        ball->radius = SHIELD_RADIUS;
        ball->angle_speed = SHIELD_ANGLE_SPEED;
        s->data = ball;
        // On its orbit at once, so it is drawn there before it first moves.
        shield_place(s, ball);
    }
}

void shot_move(SPRITE *s)
{
    shot_fly(s, static_cast<PL_SHOT *>(s->data));
    shot_leave_or_hit(s);
}

void killray_move(SPRITE *s)
{
    auto *shot = static_cast<PL_SHOT *>(s->data);
    shot_fly(s, shot);
    shot->anim_time += shot->speed * frame_factor;
    if (shot->anim_time > KILLRAY_GROW && s->frame < KILLRAY_LAST_FRAME) {
        shot->anim_time = 0.0f;
        s->frame++;
    }
    shot_leave_or_hit(s);
}

void firebomb_move(SPRITE *s)
{
    shot_fly(s, static_cast<PL_SHOT *>(s->data));
    // The ring flies in all directions, so all four sides are tested, unlike in shot_leave_or_hit.
    if (s->x < 0 || s->x > 320.0 || s->y < 0 || s->y > 240.0) {
        s->type = SP_DELETE;
    } else {
        shot_hit(s, 1, 0);
    }
}

void shield_move(SPRITE *s)
{
    auto *ball = static_cast<PL_SHIELD_BALL *>(s->data);
    ball->angle += ball->angle_speed * frame_factor;
    // Keeps the angle within one turn: 358 + 5 becomes 3.
    if (ball->angle > 360.0) {
        ball->angle -= 360.0f;
    }
    shield_place(s, ball);
    // The ball survives its hits and sweeps up enemy shots, so it can hit again in each call.
    shot_hit(s, 0, 1);
    // The balls live by the timer that player_steer runs down, not by the extra field.
    if (player_data()->extra_time <= 0) {
        s->type = SP_DELETE;
    }
}

int32_t shot_damage(const SPRITE *shot)
{
    // Every shot record but the shield ball's begins with its damage.
    return shot->type == SP_PL_SHIELD ? SHIELD_DAMAGE : *static_cast<const int32_t *>(shot->data);
}

void shot_hit_handler(int32_t type, SHOT_HIT_FN hit)
{
    for (HIT_HANDLER &h : hit_handlers) {
        // Since slots fill from the front, a type already registered is found before the first
        // empty slot and so never takes two.
        if (h.hit == nullptr || h.type == type) {
            h = {type, hit};
            return;
        }
    }
}

void shot_hit(SPRITE *shot, int remove_on_hit, int sweep)
{
    if (sweep) {
        // At most one enemy shot goes per call, and the search for an enemy still follows.
        SPRITE *en_shot = sprite_collide(shot, SP_EN_SHOT);
        if (en_shot) {
            sound_play(SND_FOEDST);
            en_shot->type = SP_DELETE;
        }
    }
    SPRITE *enemy = sprite_collide(shot, SP_ENEMY);
    if (!enemy) {
        return;
    }
    // Read while the type still tells what the record is: shot_damage knows a shield ball by its
    // type, which SP_DELETE would overwrite.
    const int32_t damage = shot_damage(shot);
    if (shot->type == SP_PL_HOMING) {
        // The missile's marker is a sprite of its own and must be removed along with it.
        static_cast<HOMING_MISSILE *>(shot->data)->marker->type = SP_DELETE;
    }
    if (remove_on_hit) {
        shot->type = SP_DELETE;
    }
    for (const HIT_HANDLER &h : hit_handlers) {
        if (h.hit != nullptr && enemy->type == h.type) {
            // The handler takes over the whole hit, including any sound and score. With
            // remove_on_hit the shot arrives already marked SP_DELETE, though its record is still
            // attached.
            h.hit(enemy, shot);
            return;
        }
    }
    // An enemy type without a handler must carry an ENEMY record in its data.
    auto *e = static_cast<ENEMY *>(enemy->data);
    e->health -= damage;
    if (e->health <= 0) {
        sound_play(SND_FOEDST);
        explosion_add(static_cast<int>(enemy->x), static_cast<int>(enemy->y + 5), 0, rand() % 3 + 1);
        player_score_add(e->score);
        // Room for the longest int32, 11 characters with its sign, and the terminator.
        char text[16];
        snprintf(text, sizeof(text), "%d", e->score);
        float_text_add(static_cast<int>(enemy->x), static_cast<int>(enemy->y), text, FONT_07);
        enemy->type = SP_DELETE;
    }
}
