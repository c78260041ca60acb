// Boss 2's chain arms: thirty segments trailing a head that curls below the body and then lashes out.
#include <array>
#include <cmath>
#include <cstdlib>

#include "bosses/boss02.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "enemies/enemy.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

namespace {

constexpr int SEGMENT_PRIORITY = 5;

// Where the arms leave the body's underside, left arm first.
struct ARM_ROOT {
    int dx;
    int dy;
};
constexpr std::array<ARM_ROOT, 2> arm_roots = {{{38, 135}, {139, 138}}};

// The phases run in this order and never go back. Start and aim each last one call, the curl lasts
// until its timer runs out, and the dash lasts until the head leaves the screen area.
enum : int32_t {
    ARM_START = 0,
    ARM_CURL = 1,
    ARM_AIM = 2,
    ARM_DASH = 3,
};

constexpr float CURL_TIME = 100.0f;
constexpr float CURL_SPEED = 4.0f;
constexpr float CURL_START_ANGLE = 90.0f;
constexpr float CURL_TURN = 5.0f;
constexpr int32_t DASH_ANGLE_MIN = 45;
constexpr int32_t DASH_ANGLE_RANGE = 90;
constexpr float DASH_SPEED = 12.0f;
// How far off the screen the head may fly before the arm ends.
constexpr float OFF_SCREEN = 100.0f;

}  // namespace

void boss02_arms_add(SPRITE *body)
{
    for (int32_t side = 0; side < 2; side++) {
        CONTROLLER *c = controller_add();
        c->count = CHAIN_SEGMENTS;
        // Ids are kept rather than pointers, so the controller can notice on each call that a
        // segment has gone. Slot 0 must be the head, because boss02_chain_work copies outward from
        // it.
        auto *ids = static_cast<int32_t *>(safe_malloc(CHAIN_SEGMENTS * sizeof(int32_t)));
        c->data = ids;
        c->work = boss02_chain_work;
        const float x = body->x + static_cast<float>(arm_roots[side].dx);
        const float y = body->y + static_cast<float>(arm_roots[side].dy);
        // All segments start stacked on the root. They unfold as the head moves away, one more
        // segment leaving the root with each pass of boss02_chain_work.
        for (int32_t k = 0; k < CHAIN_SEGMENTS; k++) {
            SPRITE *seg = sprite_add_file("boss02_w.png", CHAIN_FRAMES, SEGMENT_PRIORITY);
            seg->type = SP_EN_SHOT_CHAIN;
            seg->flags |= SF_COLLIDE | SF_VISIBLE;
            seg->x = x;
            seg->y = y;
            if (k == 0) {
                auto *head = static_cast<CHAIN_HEAD *>(safe_malloc(sizeof(CHAIN_HEAD)));
                *head = CHAIN_HEAD{side, ARM_START, 0.0f, 0.0f, 0.0f};
                seg->data = head;
                seg->mover = boss02_arm_move;
            }
            ids[k] = seg->id;
        }
    }
}

void boss02_chain_work(CONTROLLER *c)
{
    auto *ids = static_cast<int32_t *>(c->data);
    std::array<SPRITE *, CHAIN_SEGMENTS> segs{};
    bool whole = true;
    for (int32_t k = 0; k < CHAIN_SEGMENTS; k++) {
        segs[k] = sprite_get_by_id(ids[k]);
        whole = whole && segs[k] != nullptr;
    }
    // An arm exists only as a whole: if any id no longer resolves, the remaining segments are
    // marked for deletion and the controller ends. This is also how the tail goes once the head
    // has flown off.
    if (!whole) {
        for (SPRITE *s : segs) {
            if (s != nullptr)
                s->type = SP_DELETE;
        }
        controller_remove(c);
        return;
    }
    // Runs from tail to head so that each segment takes the place its predecessor had before this
    // pass. With x values 10, 20, 30 the result is 10, 10, 20; counting upwards would put all of
    // them on 10 at once.
    for (int32_t k = CHAIN_SEGMENTS - 1; k >= 1; k--) {
        segs[k]->frame = segs[k - 1]->frame;
        segs[k]->x = segs[k - 1]->x;
        segs[k]->y = segs[k - 1]->y;
    }
}

void boss02_arm_move(SPRITE *head)
{
    auto *h = static_cast<CHAIN_HEAD *>(head->data);
    switch (h->phase) {
    case ARM_START:
        h->timer = CURL_TIME;
        h->speed = CURL_SPEED;
        h->angle = CURL_START_ANGLE;
        h->phase = ARM_CURL;
        break;
    case ARM_CURL:
        // The two arms curl in opposite senses.
        h->angle += (h->side == 0 ? CURL_TURN : -CURL_TURN) * frame_factor;
        // At 5 degrees per frame unit, 100 units turn the head by about 500 degrees, nearly one
        // and a half circles.
        h->timer -= frame_factor;
        if (h->timer <= 0.0f)
            h->phase = ARM_AIM;
        break;
    case ARM_AIM:
        // The remainder is 0 to 89, so the dash angle is 45 to 134 degrees; a random value of 100
        // gives 45 + 10 = 55. The dash phase leaves it unchanged, so the head flies straight.
        h->angle = static_cast<float>(DASH_ANGLE_MIN + std::rand() % DASH_ANGLE_RANGE);
        h->speed = DASH_SPEED;
        h->phase = ARM_DASH;
        break;
    default:
        break;
    }
    // The right arm turns downwards through 0, so -5 becomes 355. One correction is enough for
    // steps smaller than a full circle.
    if (h->angle < 0.0f)
        h->angle += 360.0f;
    if (h->angle > 360.0f)
        h->angle -= 360.0f;
    enemy_step(head, static_cast<double>(h->angle) * DEG_TO_RAD, h->speed);
    // Adding 270 shifts the picture by 27 frames and keeps the sum in range for the remainder: if
    // picture_degrees gives 90, 360 / 10 = 36 wraps to frame 0.
    head->frame = ((picture_degrees(h->angle, 10) + 270) / 10) % CHAIN_FRAMES;
    if (head->x < -OFF_SCREEN || head->x > SCREEN_W + OFF_SCREEN || head->y < -OFF_SCREEN ||
        head->y > SCREEN_H + OFF_SCREEN)
        head->type = SP_DELETE;
}
