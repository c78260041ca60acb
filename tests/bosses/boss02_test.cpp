// Boss 2: entry and patrol cycle, banking, spiral volleys, the chain arms, hits, damage and destruction,
// and the stage moving on once it is shot down.
#include "bosses/boss02.h"

#include <utility>

#include "effects/particle.h"
#include "platform/clock.h"
#include "player/pickup.h"
#include "player/weapon.h"
#include "stage/stage.h"
#include "tests/player/play_world.h"

namespace {

// The size of one animation frame, not of the whole picture. Positions below derive from it:
// centred on x 160 the body's corner is at 160 - 88 = 72, which is also the expected home_x.
constexpr int BODY_W = 176;
constexpr int BODY_H = 160;
constexpr int SEGMENT_SIZE = 12;
constexpr int EX_SIZE = 48;

// The frames lie side by side in one surface, so w is the width of a single frame: nine body
// frames of 176 make a picture 1584 pixels wide.
struct BOSS_PICTURE {
    const char *file;
    int frames;
    int w;
    int h;
    uint8_t red;
};

// Solid pictures, so the whole box collides; the damaged body in its own colour.
constexpr BOSS_PICTURE boss_pictures[] = {
    {"boss02_v2.png", 9, BODY_W, BODY_H, 100},
    {"boss02_v2x.png", 9, BODY_W, BODY_H, 220},
    {"boss02_w.png", 36, SEGMENT_SIZE, SEGMENT_SIZE, 160},
};

// Puts the pictures in the cache under the file names that the tests later pass to play_surface,
// so a sprite's img can be compared by pointer. play_install comes first, and the boss pictures
// are added to what it set up.
void boss_install()
{
    play_install();
    for (const BOSS_PICTURE &f : boss_pictures) {
        SDL_Surface *s = play_blank(f.w * f.frames, f.h);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, f.red, 120, 90));
        play_cache_put(f.file, s);
    }
}

// The cast is unchecked, so pass body sprites only. The record belongs to one sprite: after the
// change to the damaged picture the new body has a record of its own, and this must be called
// again on the new sprite.
BOSS2 *rec(SPRITE *body)
{
    return static_cast<BOSS2 *>(body->data);
}

// Valid for the first segment of an arm only; the other 29 carry no record and their data is null.
CHAIN_HEAD *head_rec(SPRITE *head)
{
    return static_cast<CHAIN_HEAD *>(head->data);
}

// The newest body sprite, also one already marked for removal.
SPRITE *newest_body()
{
    // Goes by picture instead of by type, because a destroyed body has type SP_DELETE and
    // created_type no longer lists it. Of several matches the highest id wins, which takes ids to
    // grow with creation; with no body in the list the result is null.
    SPRITE *found = nullptr;
    for (SPRITE *s = sprites; s != nullptr; s = s->next) {
        const bool body = s->img == play_surface("boss02_v2.png") || s->img == play_surface("boss02_v2x.png");
        if (body && (found == nullptr || s->id > found->id))
            found = s;
    }
    return found;
}

// Controllers carry no type, so they are told apart by their work function. An empty list gives 0.
int count_controllers(void (*work)(CONTROLLER *))
{
    int n = 0;
    for (CONTROLLER *c = controllers; c != nullptr; c = c->next)
        n += c->work == work ? 1 : 0;
    return n;
}

// A player shot of the given damage, standing still unless it gets a mover.
SPRITE *plasma_at(float x, float y, int32_t damage)
{
    return player_shot("plasma.png", x, y, damage, 12.0f);
}

// Each test starts with the boss pictures cached and a ship that does not move. Tests then drive
// the boss either by calling its functions directly or by running sprite_work and controller_work,
// which lets them count single steps.
class Boss02Test : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        boss_install();
        // The ship stands aside: these tests run the world's pass without it.
        player->mover = nullptr;
        player->x = 0.0f;
        player->y = 0.0f;
    }

    // Returns the last body listed under the boss's type, which is the one just added. A body
    // marked SP_DELETE is not in that list, so earlier ones that were destroyed do not get in the
    // way.
    SPRITE *add_body(int32_t strength = 0)
    {
        boss02_add(strength);
        return created_type(SP_EN_BOSS02).back();
    }
};

TEST_F(Boss02Test, TheBodyStartsCentredJustAboveTheScreen)
{
    SPRITE *body = add_body(7);
    EXPECT_EQ(created_type(SP_EN_BOSS02).size(), 1u);
    EXPECT_EQ(body->img, play_surface("boss02_v2.png"));
    EXPECT_EQ(body->priority, 4);
    EXPECT_EQ(body->frames, 9);
    // Frame 4 is the middle of the nine frames 0 to 8, the level position from which the body
    // banks four frames either way.
    EXPECT_EQ(body->frame, 4);
    EXPECT_EQ(body->anim_speed, 0);
    EXPECT_EQ(body->flags & (SF_COLLIDE | SF_VISIBLE), SF_COLLIDE | SF_VISIBLE);
    EXPECT_EQ(body->mover, boss02_move);
    EXPECT_FLOAT_EQ(body->x, 160.0f - BODY_W / 2);
    // At y -160 the lower edge of the 160 pixel high body lies exactly on the screen's top edge.
    EXPECT_FLOAT_EQ(body->y, -static_cast<float>(BODY_H));
    const BOSS2 *b = rec(body);
    EXPECT_EQ(b->score, 2000);
    EXPECT_EQ(b->health, 120);
    EXPECT_EQ(b->damaged, 0);
    EXPECT_EQ(b->state, 0);
    EXPECT_EQ(b->bank_wait, 0.0f);
    EXPECT_EQ(b->home_x, 72);
    EXPECT_EQ(b->strength, 7);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
}

// Calls the mover directly, so one call is one frame, and notes the call on which the state
// changes. A change comes one call after the last step or the last unit of a pause: the 130 steps
// of the entry give 131, and a pause of 100 begun at 132 ends at 233. The cycle returns to state
// 1, not 0, so the entry from above is not repeated.
TEST_F(Boss02Test, OneCycleEntersEachStateOnTheFrameItsTestPasses)
{
    SPRITE *body = add_body();
    BOSS2 *b = rec(body);
    struct ENTRY {
        int32_t state;
        int frame;
        float x;
    };
    std::vector<ENTRY> entered;
    int32_t last = b->state;
    // 628 is the call on which state 1 comes round again. That state acts on the call after it is
    // entered, so the volley of a second cycle is not yet among the controllers counted below.
    for (int f = 1; f <= 628; f++) {
        boss02_move(body);
        if (b->state != last) {
            entered.push_back({b->state, f, body->x});
            last = b->state;
        }
    }
    // y -160 to 100 in 130 steps of 2; x 72 to -2, back to 72, on to 144 and back to 72; pauses of 100 and 20.
    const ENTRY expected[] = {{1, 131, 72.0f}, {2, 132, 72.0f},   {3, 233, 72.0f},   {4, 271, -2.0f},
                              {5, 292, -2.0f}, {6, 330, 72.0f},   {7, 431, 72.0f},   {8, 432, 72.0f},
                              {9, 533, 72.0f}, {10, 570, 144.0f}, {11, 591, 144.0f}, {1, 628, 72.0f}};
    // Has to stop the test on a wrong count, since the loop below indexes expected with the same
    // i.
    ASSERT_EQ(entered.size(), std::size(expected));
    for (size_t i = 0; i < entered.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entered[i].state, expected[i].state);
        EXPECT_EQ(entered[i].frame, expected[i].frame);
        EXPECT_FLOAT_EQ(entered[i].x, expected[i].x);
    }
    EXPECT_FLOAT_EQ(body->y, 100.0f);
    // Two volleys and one pair of arms per cycle while the body is intact.
    EXPECT_EQ(count_controllers(boss02_spiral_work), 2);
    // Nothing runs the controllers in this test, so those created during the cycle are all still
    // in the list and can be counted at the end. Two arms of 30 segments give the 60 sprites.
    EXPECT_EQ(count_controllers(boss02_chain_work), 2);
    EXPECT_EQ(created_type(SP_EN_SHOT_CHAIN).size(), 60u);
}

TEST_F(Boss02Test, ADamagedBodySendsArmsWithItsFirstVolley)
{
    SPRITE *body = add_body();
    // State 1 is set by hand to skip the entry; the single call after it does the work of that
    // state and sets the pause of 100.
    rec(body)->state = 1;
    boss02_move(body);
    EXPECT_EQ(count_controllers(boss02_spiral_work), 1);
    EXPECT_EQ(count_controllers(boss02_chain_work), 0);
    EXPECT_EQ(rec(body)->timer, 100.0f);

    // Without this the first volley's controller would still be in the list and the second count
    // would be 2.
    controller_remove_all();
    rec(body)->damaged = 1;
    // The first call has moved the state on, so it must be put back before the same step can be
    // tried with the damaged flag set.
    rec(body)->state = 1;
    boss02_move(body);
    EXPECT_EQ(count_controllers(boss02_spiral_work), 1);
    EXPECT_EQ(count_controllers(boss02_chain_work), 2);
}

TEST_F(Boss02Test, ItBanksOneFrameEveryThreeFrameUnitsAndLevelsOutInThePauses)
{
    SPRITE *body = add_body();
    BOSS2 *b = rec(body);
    body->y = 100.0f;
    // Sets the state and makes n calls, collecting the frame after each. The timer of 20 outlasts
    // the 15 calls in the pause states 4 and 10. Frame and bank_wait are not reset, so each run
    // starts from the bank in which the last one ended.
    auto run = [&](int32_t state, int n) {
        b->state = state;
        b->timer = 20.0f;
        std::vector<int32_t> frames;
        for (int i = 0; i < n; i++) {
            boss02_move(body);
            frames.push_back(body->frame);
        }
        return frames;
    };
    // The frame changes on calls 3, 6, 9 and 12, then stays at 0, the end of the range. In 15
    // calls x goes from 72 to 42, well short of -2, so the state does not change during the run.
    EXPECT_EQ(run(3, 15), (std::vector<int32_t>{4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(run(4, 15), (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4}));
    // The run in state 3 left x at 42. Back at 72, the run to the right gets to 102 and stays
    // below its turning point at 144.
    body->x = 72.0f;
    EXPECT_EQ(run(9, 15), (std::vector<int32_t>{4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 8}));
    EXPECT_EQ(run(10, 15), (std::vector<int32_t>{8, 8, 7, 7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4, 4}));

    // Longer frames bank sooner: 1.5 + 1.5 reaches the 3 frame units.
    frame_factor = 1.5f;
    // Starts the wait afresh, so the sums are 1.5 on the first call and 3 on the second, and the
    // frames change on calls 2 and 4.
    b->bank_wait = 0.0f;
    body->x = 144.0f;
    EXPECT_EQ(run(11, 4), (std::vector<int32_t>{4, 3, 3, 2}));
}

TEST_F(Boss02Test, AVolleyFiresTwentyThreeShotsOneTurnAroundFromTheBodysCentre)
{
    SPRITE *body = add_body();
    body->x = 72.0f;
    body->y = 100.0f;
    boss02_spiral_add(body);
    std::vector<int> fired_at;
    size_t shots = 0;
    // The limit of 300 only keeps a volley that never ends from hanging the test; the controller
    // is expected to go on call 264. The call numbers of shots are stored as they are, and the
    // call on which the controller vanishes is stored negated, so one list holds both.
    for (int f = 1; f <= 300 && controllers != nullptr; f++) {
        controller_work();
        const size_t now = created_type(SP_EN_SHOT_BSHOOT).size();
        if (now != shots)
            fired_at.push_back(f);
        shots = now;
        if (controllers == nullptr)
            fired_at.push_back(-f);
    }
    // Ten frame units of wait, then a shot; the wait starts again at 10 with the shot.
    ASSERT_EQ(fired_at.size(), 24u);
    for (int k = 0; k < 23; k++)
        EXPECT_EQ(fired_at[k], 11 + 11 * k);
    // The 24th turn, at 11 + 253 = 264, fires nothing and removes the controller. The shots thus
    // run from 15 to 345 degrees, and none is fired at 360.
    EXPECT_EQ(fired_at[23], -(11 + 11 * 23));

    const std::vector<SPRITE *> fired = created_type(SP_EN_SHOT_BSHOOT);
    ASSERT_EQ(fired.size(), 23u);
    for (int k = 0; k < 23; k++) {
        SCOPED_TRACE(k);
        SPRITE *s = fired[k];
        EXPECT_EQ(s->img, play_surface("bshoot.png"));
        EXPECT_EQ(s->priority, 5);
        EXPECT_EQ(s->frames, 18);
        EXPECT_EQ(s->frame, 0);
        EXPECT_EQ(s->flags & (SF_COLLIDE | SF_VISIBLE), SF_COLLIDE | SF_VISIBLE);
        EXPECT_EQ(s->mover, enemy_bshoot_move);
        // The shot's corner on the body's centre.
        EXPECT_FLOAT_EQ(s->x, 72.0f + BODY_W / 2);
        EXPECT_FLOAT_EQ(s->y, 100.0f + BODY_H / 2);
        const auto *r = static_cast<EN_SHOT *>(s->data);
        // Compared exactly, so the expected value is computed in double and narrowed to float at
        // the end. For k = 5 it is 15 * 6 = 90 degrees, straight down because y grows downward.
        EXPECT_EQ(r->angle, static_cast<float>((15.0 * (k + 1)) * 0.017453292519943295));
        EXPECT_EQ(r->speed, 7.0f);
    }
    // Straight down is the sixth shot: it flies down and shows the vertical picture.
    sprite_work(0xff00);
    EXPECT_EQ(fired[5]->frame, 0);
    // Needs a tolerance because the cosine of a float 90 degrees is not exactly zero. The y of 187
    // is the centre at 180 plus one step of speed 7.
    EXPECT_NEAR(fired[5]->x, 160.0f, 1e-4);
    EXPECT_FLOAT_EQ(fired[5]->y, 187.0f);
}

TEST_F(Boss02Test, AVolleyEndsAtItsNextShotOnceTheBodyIsGone)
{
    SPRITE *body = add_body();
    body->y = 60.0f;
    boss02_spiral_add(body);
    for (int f = 0; f < 11; f++)
        controller_work();
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT).size(), 1u);
    // Marks the body as a removal would, and the pass after it takes the sprite out of the list.
    // The controller looks for its body only when a shot is due: it survives the ten calls of
    // waiting and goes on the eleventh without firing.
    body->type = SP_DELETE;
    sprite_work(0xff00);
    for (int f = 0; f < 10; f++)
        controller_work();
    EXPECT_NE(controllers, nullptr);
    controller_work();
    EXPECT_EQ(controllers, nullptr);
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT).size(), 1u);
}

// Calls the hit handler directly, one row per case. Reaching 40 or less on an undamaged body
// scores 2000 and replaces it; reaching 0 or less scores 2000 and destroys it. A single large hit
// does both, hence 4000. 120 - 79 = 41 does neither, and a body already damaged is not replaced
// again.
TEST_F(Boss02Test, HitsTakeTheShotsDamageAndDamageAtFortyDestroyAtZero)
{
    struct CASE {
        const char *name;
        int32_t damaged;  // the body's state before the hit
        int32_t health;
        int32_t damage;
        int32_t health_after;
        // A new sprite with the damaged picture has taken over, and the one that was hit is marked
        // for removal.
        bool replaced;
        bool destroyed;
        int32_t score;
    };
    const CASE cases[] = {
        {"leaves 41", 0, 120, 79, 41, false, false, 0},
        {"leaves exactly 40", 0, 120, 80, 40, true, false, 2000},
        {"fresh body to 0 at once", 0, 120, 120, 0, true, true, 4000},
        {"fresh body below 0", 0, 120, 150, -30, true, true, 4000},
        {"damaged body survives", 1, 40, 39, 1, false, false, 0},
        {"damaged body to 0", 1, 40, 40, 0, false, true, 2000},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the bodies, explosions and shots of the previous case, which the counts below
        // would otherwise include. The boss mode needs no reset, as boss02_add makes it active
        // again.
        sprite_remove_all(SP_ENEMY | SP_ETC | SP_PL_SHOT);
        p->score = 0;
        SPRITE *body = add_body();
        body->y = 50.0f;
        rec(body)->damaged = c.damaged;
        rec(body)->health = c.health;
        SPRITE *shot = plasma_at(100.0f, 120.0f, c.damage);
        boss02_hit(body, shot);
        const std::vector<SPRITE *> bodies = created_type(SP_EN_BOSS02);
        EXPECT_EQ(body->type == SP_DELETE, c.replaced || c.destroyed);
        ASSERT_EQ(bodies.size(), c.destroyed ? 0u : 1u);
        // When a fresh body is destroyed at once, the replacement is marked for removal too and
        // bodies is empty, so it has to be found by its picture. No sprite pass has run since the
        // hit, so marked sprites and their records can still be read.
        SPRITE *now = c.replaced ? newest_body() : body;
        if (!c.destroyed) {
            EXPECT_EQ(bodies.front(), now);
        }
        EXPECT_EQ(rec(now)->health, c.health_after);
        EXPECT_EQ(rec(now)->damaged, c.damaged == 1 || c.replaced ? 1 : 0);
        EXPECT_EQ(now->type, c.destroyed ? SP_DELETE : SP_EN_BOSS02);
        EXPECT_EQ(p->score, c.score);
        EXPECT_EQ(p->bossmode, c.destroyed ? BOSS_DEFEATED : BOSS_ACTIVE);
        // The small one at the shot, 25 large ones for the damage and 25 for the destruction.
        const size_t large = (c.replaced ? 25u : 0u) + (c.destroyed ? 25u : 0u);
        EXPECT_EQ(created_type(SP_ETC).size(), 1u + large);
        // The handler leaves the shot as it was; removing it is not its job.
        EXPECT_EQ(shot->type, SP_PL_PLASMA);
    }
}

TEST_F(Boss02Test, TheDamagedPictureTakesOverTheBodyWithItsWholeRecord)
{
    SPRITE *old = add_body();
    // A fraction shows two things below: the new body takes over x exactly, while the explosions
    // sit on whole pixels.
    old->x = 10.75f;
    old->y = 100.0f;
    old->frame = 2;
    old->flags |= SF_DITHER;
    BOSS2 *b = rec(old);
    // These values differ from those of a new boss, so a record that was set up again instead of
    // copied would show. Health 45 less 6 gives 39, just past the limit of 40.
    b->state = 5;
    b->timer = 7.5f;
    b->bank_wait = 2.0f;
    b->health = 45;
    boss02_spiral_add(old);

    // Draws the numbers in advance, then sets the same seed so that the hit gets the same
    // sequence: one for the colour of the small burst and 25 for the delays of the large ones. An
    // extra rand call anywhere in the hit would shift the expected values.
    std::srand(1);
    std::vector<int> draws;
    for (int i = 0; i < 26; i++)
        draws.push_back(std::rand());
    std::srand(1);
    SPRITE *shot = plasma_at(30.0f, 150.0f, 6);
    boss02_hit(old, shot);

    EXPECT_EQ(old->type, SP_DELETE);
    SPRITE *body = newest_body();
    ASSERT_NE(body, old);
    EXPECT_EQ(body->img, play_surface("boss02_v2x.png"));
    EXPECT_EQ(body->priority, 4);
    EXPECT_EQ(body->frames, 9);
    EXPECT_EQ(body->flags, old->flags);
    EXPECT_EQ(body->frame, 2);
    EXPECT_EQ(body->type, SP_EN_BOSS02);
    EXPECT_EQ(body->mover, boss02_move);
    EXPECT_EQ(body->x, 10.75f);
    EXPECT_EQ(body->y, 100.0f);
    // The record must be a copy. The old sprite is still in the list, waiting for removal, and
    // must not share its data with the new one.
    ASSERT_NE(body->data, old->data);
    const BOSS2 *nb = rec(body);
    EXPECT_EQ(nb->score, 2000);
    EXPECT_EQ(nb->health, 39);
    EXPECT_EQ(nb->damaged, 1);
    EXPECT_EQ(nb->state, 5);
    EXPECT_EQ(nb->timer, 7.5f);
    EXPECT_EQ(nb->bank_wait, 2.0f);
    EXPECT_EQ(nb->home_x, 72);
    EXPECT_EQ(p->score, 2000);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);

    // The small burst at the shot's corner, then the grid column by column, each top to bottom.
    const std::vector<SPRITE *> ex = created_type(SP_ETC);
    ASSERT_EQ(ex.size(), 26u);
    const char *small[] = {"tr_blue.png", "tr_red.png", "tr_green.png"};
    EXPECT_EQ(ex[0]->img, play_surface(small[draws[0] % 3]));
    EXPECT_FLOAT_EQ(ex[0]->x, 30.0f - 12.0f);
    EXPECT_FLOAT_EQ(ex[0]->y, 150.0f - 12.0f);
    for (int i = 0; i < 25; i++) {
        SCOPED_TRACE(i);
        SPRITE *e = ex[1 + i];
        EXPECT_EQ(e->img, play_surface("ex.png"));
        // The corner is cut to a whole number before half the picture is taken off. For i = 7,
        // column 1 and row 2, x is 50.75 cut to 50, less 24, so 26, and y is 100 + 80 - 24 = 156.
        EXPECT_FLOAT_EQ(e->x, static_cast<float>(static_cast<int>(10.75f + 40 * (i / 5)) - EX_SIZE / 2));
        EXPECT_FLOAT_EQ(e->y, static_cast<float>(100 + 40 * (i % 5) - EX_SIZE / 2));
        EXPECT_EQ(static_cast<EXPLOSION *>(e->data)->delay, static_cast<float>(draws[1 + i] % 40));
    }

    // The running volley followed the old sprite and ends at its next shot; the next one follows the new body.
    sprite_work(0xff00);
    for (int f = 0; f < 11; f++)
        controller_work();
    EXPECT_EQ(controllers, nullptr);
    EXPECT_TRUE(created_type(SP_EN_SHOT_BSHOOT).empty());
    boss02_spiral_add(body);
    for (int f = 0; f < 11; f++)
        controller_work();
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT).size(), 1u);
}

TEST_F(Boss02Test, ArmsAreThirtySegmentsEachFromTheBodysUnderside)
{
    SPRITE *body = add_body();
    body->x = 50.0f;
    body->y = 20.0f;
    boss02_arms_add(body);
    ASSERT_EQ(count_controllers(boss02_chain_work), 2);
    const std::vector<SPRITE *> segs = created_type(SP_EN_SHOT_CHAIN);
    ASSERT_EQ(segs.size(), 60u);
    // Newest first: the right arm's controller leads the list.
    CONTROLLER *right = controllers;
    // created_type lists sprites in the order of creation, while the controller list has the
    // newest first. So the left arm is segments 0 to 29 but the second controller.
    CONTROLLER *left = controllers->next;
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        CONTROLLER *c = side == 0 ? left : right;
        EXPECT_EQ(c->count, 30);
        const auto *ids = static_cast<int32_t *>(c->data);
        for (int k = 0; k < 30; k++) {
            SPRITE *s = segs[side * 30 + k];
            // The controller knows its segments by id, head first, and not by pointer.
            EXPECT_EQ(ids[k], s->id);
            EXPECT_EQ(s->img, play_surface("boss02_w.png"));
            EXPECT_EQ(s->frames, 36);
            EXPECT_EQ(s->priority, 5);
            EXPECT_EQ(s->flags & (SF_COLLIDE | SF_VISIBLE), SF_COLLIDE | SF_VISIBLE);
            // The whole arm starts stacked on one point: 38 right and 135 below the body's corner
            // on the left, 139 and 138 on the right.
            EXPECT_FLOAT_EQ(s->x, side == 0 ? 88.0f : 189.0f);
            EXPECT_FLOAT_EQ(s->y, side == 0 ? 155.0f : 158.0f);
            // Only the head moves by itself. The other segments have neither mover nor record and
            // are placed by the arm's controller.
            EXPECT_EQ(s->mover, k == 0 ? boss02_arm_move : nullptr);
            EXPECT_EQ(s->data != nullptr, k == 0);
        }
        const CHAIN_HEAD *h = head_rec(segs[side * 30]);
        EXPECT_EQ(h->side, side);
        EXPECT_EQ(h->phase, 0);
    }
}

// Follows the heads through their phases: 0 sets the start values, 1 curls, 2 picks the direction
// of the dash and 3 flies on. The body is marked for removal at the start, which shows that arms
// already sent out go on without it.
TEST_F(Boss02Test, AnArmCurlsBelowTheBodyTrailingItsHeadThenLashesOutAndVanishes)
{
    SPRITE *body = add_body();
    body->x = 50.0f;
    body->y = 20.0f;
    boss02_arms_add(body);
    body->type = SP_DELETE;
    const std::vector<SPRITE *> segs = created_type(SP_EN_SHOT_CHAIN);
    SPRITE *lhead = segs[0];
    SPRITE *rhead = segs[30];

    // The first frame points the heads straight down; each segment then follows the one before it.
    play_frame();
    EXPECT_EQ(head_rec(lhead)->phase, 1);
    EXPECT_EQ(head_rec(lhead)->angle, 90.0f);
    EXPECT_EQ(head_rec(lhead)->speed, 4.0f);
    EXPECT_EQ(head_rec(lhead)->timer, 100.0f);
    EXPECT_EQ(lhead->frame, 0);
    EXPECT_NEAR(lhead->x, 88.0f, 1e-4);
    EXPECT_FLOAT_EQ(lhead->y, 159.0f);
    EXPECT_FLOAT_EQ(segs[1]->y, 159.0f);
    EXPECT_FLOAT_EQ(segs[2]->y, 155.0f);
    // Kept because the next frame must hand exactly this position to segment 2. A move travels
    // down the arm by one segment a frame, so segment 29 is still at its root after two.
    const float seg1_y = segs[1]->y;
    play_frame();
    // The heads turn 5 degrees a frame in opposite directions. The picture follows in steps of
    // ten: (95 + 270) / 10 = 36, which wraps to 0, and (85 + 270) / 10 = 35.
    EXPECT_EQ(head_rec(lhead)->angle, 95.0f);
    EXPECT_EQ(head_rec(rhead)->angle, 85.0f);
    EXPECT_EQ(lhead->frame, 0);
    EXPECT_EQ(rhead->frame, 35);
    EXPECT_EQ(segs[31]->frame, 35);
    EXPECT_EQ(segs[1]->x, lhead->x);
    EXPECT_EQ(segs[1]->y, lhead->y);
    EXPECT_EQ(segs[2]->y, seg1_y);
    EXPECT_FLOAT_EQ(segs[29]->y, 155.0f);

    // It curls for 100 frame units and stays near the body until then.
    for (int f = 3; f <= 101; f++) {
        SCOPED_TRACE(f);
        play_frame();
        for (SPRITE *head : {lhead, rhead}) {
            const float a = head_rec(head)->angle;
            EXPECT_GE(a, 0.0f);
            EXPECT_LE(a, 360.0f);
            EXPECT_EQ(head->frame, ((static_cast<int>(a) + 270) / 10) % 36);
            EXPECT_GT(head->y, 20.0f);
            EXPECT_LT(head->y, 240.0f + 100.0f);
        }
    }
    EXPECT_EQ(head_rec(lhead)->phase, 2);
    EXPECT_EQ(head_rec(lhead)->timer, 0.0f);
    EXPECT_EQ(head_rec(lhead)->angle, 230.0f);  // 90 + 500, less 360
    EXPECT_EQ(head_rec(rhead)->angle, 310.0f);  // 90 - 500, plus 360 twice

    // The dash: a random downward direction for each head, the right arm's head drawing first (it is
    // the newer sprite and comes first in the pass).
    std::srand(1);
    // The order of the two draws matters: the first belongs to the right head. The remainder of 90
    // plus 45 gives 45 to 134 degrees, always downward.
    const int r1 = std::rand();
    const int r2 = std::rand();
    std::srand(1);
    play_frame();
    EXPECT_EQ(head_rec(rhead)->angle, static_cast<float>(45 + r1 % 90));
    EXPECT_EQ(head_rec(lhead)->angle, static_cast<float>(45 + r2 % 90));
    EXPECT_EQ(head_rec(lhead)->speed, 12.0f);
    EXPECT_EQ(head_rec(lhead)->phase, 3);

    // Off the screen by more than 100 pixels the head goes, and with it the whole arm.
    int frames = 0;
    // The limit of 60 ends the loop even if an arm never leaves; the check after it then fails.
    while (!created_type(SP_EN_SHOT_CHAIN).empty() && frames < 60) {
        play_frame();
        frames++;
    }
    EXPECT_LT(frames, 40);
    EXPECT_TRUE(created_type(SP_EN_SHOT_CHAIN).empty());
    EXPECT_EQ(controllers, nullptr);
}

TEST_F(Boss02Test, OnlyASweepingShotRemovesASegmentAndWithItTheArm)
{
    SPRITE *body = add_body();
    body->x = 50.0f;
    body->y = 20.0f;
    boss02_arms_add(body);
    body->type = SP_DELETE;
    sprite_work(0xff00);
    const std::vector<SPRITE *> segs = created_type(SP_EN_SHOT_CHAIN);
    SPRITE *target = segs[10];  // left arm, still at its root
    // Moved away from the stacked segments so that the shots below touch this one. No controller
    // pass has run, so nothing has pulled it back in line.
    target->x = 20.0f;
    target->y = 40.0f;

    SPRITE *plasma = plasma_at(22.0f, 40.0f, 1);
    shot_hit(plasma, 1, 0);
    EXPECT_EQ(plasma->type, SP_PL_PLASMA);
    EXPECT_EQ(target->type, SP_EN_SHOT_CHAIN);

    SPRITE *ball = sprite_add_file("cshoot.png", 18, 8);
    ball->type = SP_PL_SHIELD;
    ball->flags = SF_VISIBLE;
    ball->x = 20.0f;
    ball->y = 40.0f;
    shot_hit(ball, 0, 1);
    EXPECT_EQ(target->type, SP_DELETE);
    // The hit only marks the segment. The sprite pass, the controllers and a second sprite pass
    // then run in turn, after which the left arm has gone with its controller and the 30 segments
    // of the right arm remain.
    sprite_work(0xff00);
    controller_work();
    EXPECT_EQ(count_controllers(boss02_chain_work), 1);
    sprite_work(0xff00);
    const std::vector<SPRITE *> rest = created_type(SP_EN_SHOT_CHAIN);
    ASSERT_EQ(rest.size(), 30u);
    EXPECT_EQ(rest.front()->mover, boss02_arm_move);
    EXPECT_EQ(head_rec(rest.front())->side, 1);
}

TEST_F(Boss02Test, ASegmentTouchingTheShipCostsALifeAndTheArm)
{
    SPRITE *body = add_body();
    body->x = 50.0f;
    body->y = 20.0f;
    boss02_arms_add(body);
    body->type = SP_DELETE;
    sprite_work(0xff00);
    // Over the root of the left arm at 88, 155. The right arm's root is about 100 pixels further
    // right and its 30 segments must survive.
    place_ship(82.0f, 150.0f);
    player_collide(player, SP_ENEMY | SP_EN_SHOT | SP_BONUS);
    EXPECT_EQ(p->lives, 4);
    EXPECT_EQ(p->status, PL_HIT);
    sprite_work(0xff00);
    controller_work();
    sprite_work(0xff00);
    EXPECT_EQ(created_type(SP_EN_SHOT_CHAIN).size(), 30u);
}

// The whole road through the stage: the level entry, a shot through shot_hit, the next level.
class Boss02StageTest : public Boss02Test {
protected:
    void SetUp() override
    {
        // The level files must be there before stage_start reads them in the test. TearDown goes
        // the other way round and closes them last.
        levels.open("qorv_boss02_");
        levels.write_level(1, "0|E|BOSS02|2\n");
        // A game reads every level it can reach when it starts.
        for (int level = 2; level <= 5; level++)
            levels.write_level(level, "99999|B||1\n");
        test_clock_install(1000);
        Boss02Test::SetUp();
        // The stage makes its own ship.
        sprite_remove_all(0xff00);
        // The ship's sprite has just been removed with the rest, so the old pointer must not be
        // used again.
        player = nullptr;
    }
    void TearDown() override
    {
        Boss02Test::TearDown();
        levels.close();
    }

    LEVEL_DIR levels;
};

TEST_F(Boss02StageTest, ShootingTheBossDownSetsBossDefeatedAndTheNextLevelStarts)
{
    set_state(ST_PLAYING, 0, 0);
    stage_start();
    // Fetched again after stage_start, so that the checks read the record the running stage uses.
    p = player_data();
    p->score = 0;
    test_clock_advance(28);
    stage_work();
    const std::vector<SPRITE *> bodies = created_type(SP_EN_BOSS02);
    ASSERT_EQ(bodies.size(), 1u);
    SPRITE *body = bodies.front();
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
    EXPECT_EQ(p->level, 1);

    body->y = 40.0f;
    // With 1 health left and the body not yet damaged, the shot passes both limits at once, which
    // explains the score of 4000.
    rec(body)->health = 1;
    SPRITE *shot = plasma_at(body->x + 80.0f, body->y + 100.0f, 1);
    // plasma_at gives no mover; with shot_move the shot finds the boss in the stage's own pass,
    // and the test does not call the hit handler.
    shot->mover = shot_move;
    test_clock_advance(28);
    stage_work();
    EXPECT_EQ(p->bossmode, BOSS_DEFEATED);
    EXPECT_EQ(p->score, 4000);
    EXPECT_TRUE(created_type(SP_EN_BOSS02).empty());
    EXPECT_TRUE(created_type(SP_PL_PLASMA).empty());

    // The defeat is noticed one frame later: the boss mode is cleared, the level goes up and its
    // start time is the current tick.
    test_clock_advance(28);
    stage_work();
    EXPECT_EQ(p->bossmode, BOSS_NONE);
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(stage_start_ticks, plat_ticks());
}

}  // namespace
