// Tests of the divers and mines: DRAGER, BADGUY, XEV, MINE and the mine fragments through their states.
#include "enemies/diver.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "enemies/enemy.h"
#include "tests/enemies/world.h"

namespace {

using Divers = WorldTest;

TEST_F(Divers, DragerPairStartsAtBothSides)
{
    drager_add(4);
    const auto irises = created(SP_EN_DRAGER);
    ASSERT_EQ(irises.size(), 2u);
    EXPECT_EQ(irises[0]->x, 90.0f);
    EXPECT_EQ(irises[1]->x, 390.0f);
    for (SPRITE *s : irises) {
        EXPECT_EQ(s->y, -30.0f);
        EXPECT_EQ(s->priority, 4);
        EXPECT_EQ(s->anim_speed, 0);
        EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
        const auto *rec = rec_of<DRAGER>(s);
        EXPECT_EQ(rec->score, 15);
        EXPECT_EQ(rec->health, 3);
        EXPECT_EQ(rec->delay, 5);
        EXPECT_EQ(rec->strength, 4);
    }
}

TEST_F(Divers, DragerOpensAndClosesEveryFiveFramesWhateverTheFrameFactor)
{
    for (const float ff : {1.0f, 0.5f, 2.5f}) {
        SCOPED_TRACE(ff);
        frame_factor = ff;
        // The pair of the previous round has to go, so that at(0) picks a sprite made under the
        // new frame factor.
        sprite_remove_all(SP_ENEMY);
        drager_add(0);
        SPRITE *s = created(SP_EN_DRAGER).at(0);
        for (int t = 1; t <= 45; t++) {
            // Sinking does scale with the frame factor; putting y back keeps it out of a test that
            // is only about pictures.
            s->y = 0.0f;
            drager_move(s);
            // The integer division holds each picture for five calls: t = 4 still gives 0, t = 5
            // to 9 give 1, t = 14 gives 2.
            const int k = (t / 5) % 20;
            ASSERT_EQ(s->frame, k <= 10 ? k : 20 - k) << "frame " << t;
        }
    }
}

TEST_F(Divers, DragerSinksDriftsTowards240AndLeavesAtTheBottom)
{
    drager_add(0);
    const auto irises = created(SP_EN_DRAGER);
    SPRITE *right = irises[1];
    for (int k = 1; k <= 117; k++) {
        for (SPRITE *s : irises)
            drager_move(s);
        // The right iris drifts 0.6 a call: 390 - 0.6 * 116 = 320.4 is still beyond the right
        // edge, and one call later 319.8 is inside it.
        if (k == 116) {
            EXPECT_GT(right->x, 320.0f);
        }
    }
    EXPECT_LT(right->x, 320.0f);
    EXPECT_NEAR(irises[0]->x, 90.0 + 0.6 * 117, 1e-3);
    EXPECT_NEAR(right->y, -30.0 + 1.5 * 117, 1e-3);

    // At exactly 240 the drift still goes right, to 240.6; from there it goes left again, so an
    // iris that has arrived keeps swaying by one step around 240.
    right->x = 240.0f;
    drager_move(right);
    EXPECT_NEAR(right->x, 240.6f, 1e-4);
    drager_move(right);
    EXPECT_NEAR(right->x, 240.0f, 1e-4);

    // One step of 1.5 lands on 240 exactly, which the iris survives; the call after that marks it
    // for deletion.
    right->y = 238.5f;
    drager_move(right);
    EXPECT_EQ(right->type, SP_EN_DRAGER);
    drager_move(right);
    EXPECT_EQ(right->type, SP_DELETE);
}

TEST_F(Divers, BadguyWaveDrawsColumnThenHeightThenSpeed)
{
    frame_factor = 1.25f;
    const int32_t L = 2;
    // The list holds the values the wave is about to draw, three for each of ten members, so
    // nothing else may call rand between this line and badguy_add.
    const auto r = draws(99, 30);
    badguy_add(L);
    const auto wave = created(SP_EN_BADGUY);
    ASSERT_EQ(wave.size(), 10u);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        const int rx = r[3 * i] % 40;
        // Five columns, used twice over by i % 5. With rx = 7 they are 7, 313, 227, 107 and 347.
        const int x[] = {rx, 320 - rx, rx + 220, rx + 100, rx + 340};
        EXPECT_EQ(wave[i]->x, static_cast<float>(x[i % 5]));
        EXPECT_EQ(wave[i]->y, static_cast<float>(r[3 * i + 1] % 40 - 90));
        const auto *rec = rec_of<BADGUY>(wave[i]);
        // The comparison is exact, so the factors stand in an order that gives the same float
        // rounding. For L = 2 the largest draw gives 199 * 1.25 * 5 * 0.01 = 12.4375; a draw of 0
        // gives a diver that does not move by itself.
        EXPECT_EQ(rec->speed, static_cast<float>(r[3 * i + 2] % 200) * 1.25f * static_cast<float>(L + 3) * 0.01f);
        EXPECT_EQ(rec->score, 15);
        EXPECT_EQ(rec->health, 1);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->target_x, 160);
        EXPECT_EQ(rec->target_y, 212);
        EXPECT_EQ(wave[i]->anim_speed, 3);
    }
}

// A diver at or right of the ship's x gives up its old target in the same call that notices it: it
// turns to state 1, aims at x -100 on the ship's height, plays its animation backwards and, with a
// strength above 0 in these cases, fires once.
TEST_F(Divers, DiverRightOfTheShipTurnsInItsFirstFrame)
{
    struct CASE {
        void (*add)(int32_t);
        int32_t type;
        int32_t L;
        int8_t anim_speed;
        int shots;
        float shot_speed;
    };
    const CASE cases[] = {
        {badguy_add, SP_EN_BADGUY, 0, -3, 0, 0.0f},
        {badguy_add, SP_EN_BADGUY, 2, -3, 1, 3.0f},
        {xev_add, SP_EN_XEV, 0, -1, 0, 0.0f},
        {xev_add, SP_EN_XEV, 1, -1, 1, 2.0f},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " L " << c.L);
        // Shots and bonus items go too, because the turn can make both and the shots are counted
        // for each case.
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_BONUS);
        frame_factor = 1.5f;
        c.add(c.L);
        SPRITE *s = created(c.type).at(0);
        s->x = 300.0f;
        s->y = 20.0f;
        // The fraction shows that the target takes the whole part of the ship's y, 180, and is not
        // rounded to 181.
        player->y = 180.6f;
        s->mover(s);
        const auto *rec = rec_of<XEV>(s);  // state and targets lie alike in both records
        EXPECT_EQ(rec->state, 1);
        EXPECT_EQ(rec->target_x, -100);
        EXPECT_EQ(rec->target_y, 180);
        EXPECT_EQ(s->anim_speed, c.anim_speed);
        const auto shots = sprites_of_type(SP_EN_SHOT_KUGEL);
        ASSERT_EQ(static_cast<int>(shots.size()), c.shots);
        if (c.shots > 0) {
            EXPECT_EQ(static_cast<EN_SHOT *>(shots[0]->data)->speed, c.shot_speed);
        }
        // Both leave at 6 pixels per frame unit toward (-100, 180).
        const double a = std::atan2(180.0 - 20.0, -100.0 - 300.0);
        // 6 pixels times the frame factor 1.5 make a step of 9, which takes the diver from 300, 20
        // to about 291.64, 23.34.
        EXPECT_NEAR(s->x, 300.0 + std::cos(a) * 9.0, 1e-3);
        EXPECT_NEAR(s->y, 20.0 + std::sin(a) * 9.0, 1e-3);
        if (c.type == SP_EN_BADGUY) {
            // The turn overwrites the speed drawn at creation with this fixed one.
            EXPECT_EQ(rec_of<BADGUY>(s)->speed, 9.0f);
        }
    }
}

TEST_F(Divers, BadguyWithoutSpeedWaitsForTheShipToPass)
{
    badguy_add(1);
    SPRITE *s = created(SP_EN_BADGUY).at(0);
    s->x = 100.0f;
    s->y = 50.0f;
    // With speed 0 the diver can't reach the ship's x by itself, so only the ship's own move can
    // set off the turn.
    rec_of<BADGUY>(s)->speed = 0.0f;
    for (int i = 0; i < 5; i++)
        badguy_move(s);
    EXPECT_EQ(s->x, 100.0f);
    EXPECT_EQ(s->y, 50.0f);
    EXPECT_EQ(rec_of<BADGUY>(s)->state, 0);
    // Equal x is enough for the turn; the ship need not be further left.
    player->x = 100.0f;
    badguy_move(s);
    EXPECT_EQ(rec_of<BADGUY>(s)->state, 1);
    EXPECT_NEAR(std::hypot(s->x - 100.0, s->y - 50.0), 6.0, 1e-4);
}

TEST_F(Divers, BadguyDivesAtTheOldShipPositionWithItsOwnSpeed)
{
    badguy_add(0);
    SPRITE *s = created(SP_EN_BADGUY).at(0);
    s->x = 10.0f;
    s->y = 12.0f;
    auto *rec = rec_of<BADGUY>(s);
    rec->speed = 2.5f;
    player->x = 250.0f;
    frame_factor = 3.0f;  // ignored: the speed holds the frame_factor of its creation
    badguy_move(s);
    // The target is where the ship stood at creation, 160, 212, not the 250 set above. The legs
    // are 150 and 200, so the direction is 0.6, 0.8 and a step of 2.5 ends at 11.5, 14.
    const double a = std::atan2(212.0 - 12.0, 160.0 - 10.0);
    EXPECT_NEAR(s->x, 10.0 + std::cos(a) * 2.5, 1e-4);
    EXPECT_NEAR(s->y, 12.0 + std::sin(a) * 2.5, 1e-4);
    EXPECT_EQ(rec->state, 0);
}

TEST_F(Divers, DiversLeaveAtTheLeftEdgeByTheirOwnWidth)
{
    struct CASE {
        void (*add)(int32_t);
        int32_t type;
    };
    for (const CASE &c : {CASE{badguy_add, SP_EN_BADGUY}, CASE{xev_add, SP_EN_XEV}}) {
        SCOPED_TRACE(c.type);
        sprite_remove_all(SP_ENEMY | SP_BONUS);
        c.add(0);
        SPRITE *s = created(c.type).at(0);
        auto *rec = rec_of<XEV>(s);  // state and targets lie alike in both records
        // State 1 is set by hand so that the turn does not replace the target given below.
        rec->state = 1;
        rec->target_x = 1000;  // heading right: the test is made before the step
        rec->target_y = 0;
        // A tenth of a pixel short of its full width the diver stays; at exactly -w, the case
        // further down, it is deleted although its target lies to the right.
        s->x = static_cast<float>(-s->w) + 0.1f;
        s->mover(s);
        EXPECT_NE(s->type, SP_DELETE);
        s->x = static_cast<float>(-s->w);
        s->mover(s);
        EXPECT_EQ(s->type, SP_DELETE);
    }
}

TEST_F(Divers, XevWaveDrawsSideThenPlaceThenHeight)
{
    const auto r = draws(1234, 9);
    xev_add(3);
    const auto wave = created(SP_EN_XEV);
    ASSERT_EQ(wave.size(), 3u);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // The first draw picks one of three places and the second shifts the diver inside it: k =
        // 1 with rx = 12 gives x = 308. The third sets a height from -50 to -31, above the screen.
        const int k = r[3 * i] % 3;
        const int rx = r[3 * i + 1] % 20;
        const int x[] = {rx, 320 - rx, rx + 170};
        EXPECT_EQ(wave[i]->x, static_cast<float>(x[k]));
        EXPECT_EQ(wave[i]->y, static_cast<float>(r[3 * i + 2] % 20 - 50));
        EXPECT_EQ(wave[i]->frames, 15);
        EXPECT_EQ(wave[i]->anim_speed, 1);
        const auto *rec = rec_of<XEV>(wave[i]);
        EXPECT_EQ(rec->score, 5);
        EXPECT_EQ(rec->health, 1);
        EXPECT_EQ(rec->strength, 3);
    }
}

TEST_F(Divers, XevDropsARandomBonusWhenItTurnsAndOnlyThen)
{
    xev_add(0);
    SPRITE *s = created(SP_EN_XEV).at(0);
    s->x = 150.7f;
    s->y = 60.2f;
    // With the ship to the right of 150.7 the first call only flies on and must leave no bonus.
    player->x = 200.0f;
    xev_move(s);
    EXPECT_EQ(sprite_count(SP_BONUS), 0);
    player->x = 100.0f;
    // Seeded only now, so that the first value drawn in the turning call is the one that chooses
    // among six consecutive bonus types.
    const auto r = draws(5, 1);
    // The item is placed from the position before the step, cut to whole pixels, so both values
    // are saved ahead of the call.
    const float x = s->x;
    const float y = s->y;
    xev_move(s);
    const auto items = sprites_of_type(SP_BONUS_WEAPON + r[0] % 6);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->x, static_cast<float>(static_cast<int>(x) + 20));
    EXPECT_EQ(items[0]->y, static_cast<float>(static_cast<int>(y)));
    EXPECT_EQ(sprite_count(SP_EN_SHOT), 0);
    // The turn happens once; twenty more calls in state 1 must not add a second item.
    for (int i = 0; i < 20; i++)
        xev_move(s);
    EXPECT_EQ(sprite_count(SP_BONUS), 1);
}

TEST_F(Divers, MineDrawsPlaceThenTarget)
{
    const auto r = draws(42, 3);
    mine_add(3);
    SPRITE *s = created(SP_EN_MINE).at(0);
    // The range is -10 to 319. The targets below run from 50 to 319 across and from 50 to 349
    // down.
    EXPECT_EQ(s->x, static_cast<float>(r[0] % 330 - 10));
    EXPECT_EQ(s->y, -40.0f);
    const auto *rec = rec_of<MINE>(s);
    EXPECT_EQ(rec->target_x, r[1] % 270 + 50);
    EXPECT_EQ(rec->target_y, r[2] % 300 + 50);
    EXPECT_EQ(rec->state, 0);
    EXPECT_EQ(rec->score, 30);
    EXPECT_EQ(rec->health, 5);
    EXPECT_EQ(s->anim_speed, 1);
}

// Makes a mine with a chosen place and target in place of the drawn ones. It returns the first
// mine found, so a caller that loops must clear older mines before calling again.
SPRITE *mine_at(float x, float y, int32_t tx, int32_t ty, int32_t L = 0)
{
    mine_add(L);
    SPRITE *s = created(SP_EN_MINE).at(0);
    s->x = x;
    s->y = y;
    rec_of<MINE>(s)->target_x = tx;
    rec_of<MINE>(s)->target_y = ty;
    return s;
}

TEST_F(Divers, MineArmsInsideTheBoxAroundItsTarget)
{
    SPRITE *s = mine_at(100.0f, 90.0f, 100, 100);
    auto *rec = rec_of<MINE>(s);
    int frames = 0;
    // The limit ends the loop when the mine never arms, so a failure shows as a wrong count and
    // not as a hang.
    while (rec->state == 0 && frames < 100) {
        mine_move(s);
        frames++;
    }
    // 1.5 a frame: 99.0 after six steps.
    EXPECT_EQ(frames, 6);
    EXPECT_NEAR(s->y, 99.0f, 1e-4);
    EXPECT_EQ(rec->timer, 50);
}

TEST_F(Divers, MineOvershootsTheBoxWithLongSteps)
{
    // Steps of 2.25 from just above the box jump across it and back for good.
    frame_factor = 1.5f;
    SPRITE *s = mine_at(100.0f, 98.8f, 100, 100);
    for (int i = 0; i < 50; i++) {
        mine_move(s);
        ASSERT_EQ(rec_of<MINE>(s)->state, 0) << i;
        // The aim is taken anew in each call, so the mine jumps 98.8, 101.05, 98.8 and so on, and
        // neither point lies inside the box.
        EXPECT_NEAR(s->y, i % 2 == 0 ? 101.05f : 98.8f, 1e-3);
    }
}

TEST_F(Divers, MineTimersCountWholeFrameUnitsTruncated)
{
    struct CASE {
        float ff;
        int armed, burst;
    };
    // The timer is whole, so the fraction is lost at each call: at 1.5 it goes 50, 48, 46 and
    // needs 25 calls, at 0.7 it goes 50, 49, 48 and needs 50. At 3.0 the 17th call passes zero.
    const CASE cases[] = {{1.0f, 50, 30}, {0.7f, 50, 30}, {2.0f, 25, 15}, {1.5f, 25, 15}, {3.0f, 17, 10}};
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.ff);
        sprite_remove_all(SP_ENEMY);
        frame_factor = c.ff;
        SPRITE *s = mine_at(0.0f, 0.0f, 0, 0);
        auto *rec = rec_of<MINE>(s);
        rec->state = 1;
        rec->timer = 50;
        int frames = 0;
        while (rec->state == 1) {
            mine_move(s);
            frames++;
        }
        EXPECT_EQ(frames, c.armed);
        EXPECT_EQ(s->anim_speed, 0);
        EXPECT_EQ(rec->timer, 30);
        frames = 0;
        // The mover only marks the type, and no sprite pass runs here, so s can still be read
        // after the burst.
        while (s->type != SP_DELETE) {
            mine_move(s);
            frames++;
        }
        EXPECT_EQ(frames, c.burst);
    }
}

TEST_F(Divers, MineBurstsIntoEightFragments)
{
    SPRITE *s = mine_at(120.0f, 80.0f, 0, 0, 4);
    auto *rec = rec_of<MINE>(s);
    rec->state = 2;
    rec->timer = 1;
    mine_move(s);
    EXPECT_EQ(s->type, SP_DELETE);
    // The mine itself is already marked SP_DELETE, so its type no longer matches and only the
    // fragments are found.
    const auto parts = created(SP_EN_MINE);
    ASSERT_EQ(parts.size(), 8u);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i]->x, 120.0f);
        EXPECT_EQ(parts[i]->y, 80.0f);
        EXPECT_EQ(parts[i]->anim_speed, 2);
        EXPECT_EQ(parts[i]->priority, 4);
        EXPECT_EQ(parts[i]->mover, mine_fragment_move);
        const auto *f = rec_of<MINE_FRAGMENT>(parts[i]);
        EXPECT_EQ(f->angle, 45 * i);
        EXPECT_EQ(f->score, 50);
        EXPECT_EQ(f->health, 5);
        EXPECT_EQ(f->strength, 4);
    }
}

// Returns the one fragment with this angle in degrees and removes the other seven; null when the
// angle is not one of the multiples of 45 that a burst makes.
SPRITE *fragment(int32_t L, int32_t angle)
{
    SPRITE *mine = mine_at(150.0f, 100.0f, 0, 0, L);
    mine_burst(mine);
    // Fragments share the type SP_EN_MINE but carry a different record, so the mine must go before
    // the loop reads angles, or its MINE record would be read as a MINE_FRAGMENT.
    sprite_remove(mine);
    SPRITE *found = nullptr;
    for (SPRITE *s : created(SP_EN_MINE)) {
        if (rec_of<MINE_FRAGMENT>(s)->angle == angle)
            found = s;
        else
            sprite_remove(s);
    }
    return found;
}

TEST_F(Divers, FragmentFliesOutAndLeavesOutsideTheScreenBySize)
{
    SPRITE *s = fragment(0, 90);
    ASSERT_NE(s, nullptr);
    mine_fragment_move(s);
    EXPECT_NEAR(s->x, 150.0f, 1e-4);
    EXPECT_NEAR(s->y, 103.0f, 1e-4);
    struct CASE {
        float x, y;
        bool removed;
    };
    // The bounds are tested after the step of 3 downward: y = -23 ends at -20 and stays, y = 237.1
    // ends at 240.1 and goes. Across, -20 and 320 themselves still count as inside.
    const CASE cases[] = {{-20.0f, 100.0f, false}, {-20.1f, 100.0f, true},  {320.0f, 100.0f, false},
                          {320.1f, 100.0f, true},  {100.0f, -23.0f, false}, {100.0f, 237.1f, true}};
    auto *rec = rec_of<MINE_FRAGMENT>(s);
    rec->angle = 90;
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // An earlier case may have left the sprite marked as deleted.
        s->type = SP_EN_MINE;
        s->x = c.x;
        s->y = c.y;
        mine_fragment_move(s);
        EXPECT_EQ(s->type == SP_DELETE, c.removed);
    }
}

TEST_F(Divers, FragmentsShootByStrengthAndNeverDivideByNothing)
{
    struct CASE {
        int32_t L;
        int n;  // 1 in n; 0 for never
    };
    // The chance is one in 100 - 10 * L, never less than one in 1: L = 5 gives 50, while L = 10
    // and L = 12 both fire at every call. Strength 0 is a case of its own and never fires.
    const CASE cases[] = {{0, 0}, {1, 90}, {5, 50}, {9, 10}, {10, 1}, {12, 1}};
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        SPRITE *s = fragment(c.L, 0);
        // Forty values for the forty calls and one more to show where the generator stands
        // afterwards. Seeding comes after fragment, since making the mine draws numbers too.
        const auto r = draws(2026, 41);
        int expected = 0;
        for (int i = 0; i < 40; i++) {
            s->x = 150.0f;
            mine_fragment_move(s);
            if (c.n > 0 && r[i] % c.n == 0)
                expected++;
        }
        EXPECT_EQ(sprite_count(SP_EN_SHOT), expected);
        // One draw a frame while the fragments can shoot, none at strength 0.
        EXPECT_EQ(std::rand(), c.n > 0 ? r[40] : r[0]);
        for (SPRITE *shot : sprites_of_type(SP_EN_SHOT_KUGEL))
            EXPECT_EQ(static_cast<EN_SHOT *>(shot->data)->speed, static_cast<float>(c.L + 3));
    }
}

}  // namespace
