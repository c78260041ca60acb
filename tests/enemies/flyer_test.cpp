// Tests of the turning flyers: CURVER, CIR, RWINGX and ZATAK through their legs, turns, shots and pictures.
#include "enemies/flyer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "tests/enemies/world.h"

namespace {

// Start places and exit edges depend on the picture width, so the expectations are worked out from
// the same number as the picture.
constexpr int RWINGX_W = 20;

class Flyers : public WorldTest {
protected:
    // The base class builds the world first; the picture has to be in place before a test adds a
    // wave, since the flyers take their size from it.
    void SetUp() override
    {
        WorldTest::SetUp();
        fixture_picture({"rwingx.png", 37, RWINGX_W, RWINGX_W});  // the art direction's size
    }
};

TEST_F(Flyers, PictureFollowsTheHeadingInStepsOfTenDegrees)
{
    curver_add(0);
    SPRITE *s = created(SP_EN_CURVER).at(0);
    auto *rec = rec_of<CURVER>(s);
    // In state 8, the last leg, the heading is left as it is, so the angle set below is the one
    // that is drawn.
    rec->state = 8;
    const struct {
        float angle;
        // The heading is cut to whole degrees, then turned by 270 and divided by ten: 99.9 gives
        // 369, less 360 is 9, picture 0; 100 gives picture 1; 359.5 gives 629, less 360 is 269,
        // picture 26.
        int frame;
    } cases[] = {{0.0f, 27}, {90.0f, 0},  {180.0f, 9},  {270.0f, 18}, {360.0f, 27},
                 {99.9f, 0}, {100.0f, 1}, {359.5f, 26}, {45.0f, 31}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        rec->angle = c.angle;
        curver_move(s);
        EXPECT_EQ(s->frame, c.frame);
    }
}

TEST_F(Flyers, CurverFileStartsLeftOfTheScreenAsAFormation)
{
    curver_add(3);
    const auto file = created(SP_EN_CURVER);
    ASSERT_EQ(file.size(), 10u);
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(controllers->count, 10);
    EXPECT_EQ(controllers->next, nullptr);
    // The controller's data is an array of sprite ids, one for each member in the order of
    // creation.
    const auto *ids = static_cast<const int32_t *>(controllers->data);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        SPRITE *s = file[i];
        EXPECT_EQ(ids[i], s->id);
        // Members follow each other at half a picture width, from -10 for the first to -100 for
        // the tenth.
        EXPECT_EQ(s->x, -static_cast<float>(i + 1) * RWINGX_W / 2);
        EXPECT_EQ(s->y, 50.0f);
        EXPECT_EQ(s->priority, 4);
        EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
        EXPECT_EQ(s->anim_speed, 0);
        EXPECT_EQ(s->frames, 37);
        const auto *rec = rec_of<CURVER>(s);
        EXPECT_EQ(rec->score, 25);
        EXPECT_EQ(rec->health, 3);
        EXPECT_EQ(rec->angle, 0.0f);
        EXPECT_EQ(rec->speed, 7.0f);
        EXPECT_EQ(rec->turn, 8.0f);
        EXPECT_EQ(rec->left_x, 50.0f);
        EXPECT_EQ(rec->right_x, 250.0f);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->strength, 3);
    }
}

// One member flown alone at frame_factor 1 through its four turns and out.
TEST_F(Flyers, CurverSnakesDownAndUpFiringAtTheEndOfEachTurn)
{
    for (const int32_t L : {0, 2}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        // The formation of the previous round is dropped with its sprites, or it would find its
        // members gone and leave a bonus.
        controller_remove_all();
        curver_add(L);
        SPRITE *s = created(SP_EN_CURVER).at(0);
        auto *rec = rec_of<CURVER>(s);
        curver_move(s);
        // The first member starts at -10 and flies 7 to the right.
        EXPECT_FLOAT_EQ(s->x, -3.0f);
        EXPECT_EQ(s->y, 50.0f);

        std::vector<float> y_after_turn;
        std::vector<int> turn_frames;
        int frames_in_turn = 0;
        int shots = 0;
        float lowest = s->y;
        for (int f = 0; f < 600 && (s->flags & SF_VISIBLE); f++) {
            // Even states are the straight legs and odd states the turns, which is what the tests
            // of before % 2 below rely on.
            const int32_t before = rec->state;
            const auto shots_before = kugels().size();
            curver_move(s);
            lowest = std::max<float>(lowest, s->y);
            if (before % 2 == 1) {
                frames_in_turn++;
                // A shot may appear only in the very call that ends a turn, and at strength 0 not
                // even then.
                ASSERT_EQ(kugels().size(), shots_before + (rec->state != before && L > 0 ? 1 : 0));
            } else {
                ASSERT_EQ(kugels().size(), shots_before);
            }
            if (rec->state != before) {
                ASSERT_EQ(rec->state, before + 1);
                if (before % 2 == 1) {
                    y_after_turn.push_back(s->y);
                    turn_frames.push_back(frames_in_turn);
                    frames_in_turn = 0;
                    // Indexed by turn, since states 1, 3, 5 and 7 halve to 0, 1, 2 and 3. The
                    // second turn ends at 360 and the fourth at 0, the same heading stored in two
                    // ways.
                    const float heading[] = {180.0f, 360.0f, 180.0f, 0.0f};
                    EXPECT_EQ(rec->angle, heading[before / 2]);
                }
            }
            shots = static_cast<int>(kugels().size());
        }
        EXPECT_EQ(rec->state, 8);
        EXPECT_FALSE(s->flags & SF_VISIBLE);
        // Hidden once it is past the edge, then one more step.
        EXPECT_GT(s->x, 327.0f);
        EXPECT_LE(s->x, 334.0f);
        // 180 degrees at 8 a frame: the 23rd step overshoots and is held at the turn's end.
        EXPECT_EQ(turn_frames, (std::vector<int>{23, 23, 23, 23}));
        ASSERT_EQ(y_after_turn.size(), 4u);
        // A turn at 7 pixels and 8 degrees a frame has a diameter of about 2 * 7 / 0.14 = 100
        // pixels, so each one shifts the flyer by 100: two down and then two up, back to the
        // starting height.
        const float expected[] = {150.0f, 250.0f, 150.0f, 50.0f};
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(y_after_turn[k], expected[k], 3.0f) << k;
        EXPECT_NEAR(lowest, 250.0f, 3.0f);
        EXPECT_EQ(shots, L > 0 ? 4 : 0);
        for (SPRITE *shot : kugels())
            EXPECT_EQ(rec_of<EN_SHOT>(shot)->speed, 5.0f);
    }
}

TEST_F(Flyers, CurverTurnsScaleWithTheFrameFactor)
{
    curver_add(0);
    SPRITE *s = created(SP_EN_CURVER).at(0);
    auto *rec = rec_of<CURVER>(s);
    frame_factor = 2.5f;
    rec->state = 1;
    s->x = 250.0f;
    curver_move(s);
    // 8 degrees and 7 pixels, both times 2.5, give 20 and 17.5. The turn is made before the step,
    // so the flyer already moves along the new heading.
    EXPECT_EQ(rec->angle, 20.0f);
    EXPECT_NEAR(s->x, 250.0 + std::cos(20.0 * DEG_TO_RAD) * 17.5, 1e-4);
    EXPECT_NEAR(s->y, 50.0 + std::sin(20.0 * DEG_TO_RAD) * 17.5, 1e-4);
    EXPECT_EQ(s->frame, 29);
    rec->state = 3;
    // The second turn runs downward from 180. 15 - 20 would pass 0, so the heading is held there,
    // stored as 360, and the next leg begins.
    rec->angle = 15.0f;
    curver_move(s);
    EXPECT_EQ(rec->angle, 360.0f);
    EXPECT_EQ(rec->state, 4);
}

TEST_F(Flyers, CurverFormationDropsAWeaponWhereItsLastMemberWas)
{
    curver_add(1);
    const auto file = created(SP_EN_CURVER);
    for (int i = 0; i < 9; i++)
        sprite_remove(file[i]);
    // With nine members gone the controller still sees the tenth and notes its place, which the
    // drop below needs.
    controller_work();
    EXPECT_EQ(sprite_count(SP_BONUS), 0);
    sprite_remove(file[9]);
    controller_work();
    EXPECT_EQ(controllers, nullptr);
    const auto bonus = sprites_of_type(SP_BONUS_WEAPON);
    ASSERT_EQ(bonus.size(), 1u);
    // No mover has run, so the tenth member is still at its start, x = -100.
    EXPECT_EQ(bonus[0]->x, -100.0f + 20.0f);
    EXPECT_EQ(bonus[0]->y, 50.0f);
}

TEST_F(Flyers, CirColumnZigzagsDownFromAboveTheScreen)
{
    cir_add(4);
    const auto column = created(SP_EN_CIR);
    ASSERT_EQ(column.size(), 24u);
    EXPECT_EQ(controllers, nullptr);
    for (int i = 0; i < 24; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column[i]->x, i % 2 == 0 ? 30.0f : 50.0f);
        // The first member starts at the top edge and each one after it 20 higher, so the last
        // begins at -460.
        EXPECT_EQ(column[i]->y, -20.0f * static_cast<float>(i));
        EXPECT_EQ(column[i]->flags, SF_COLLIDE | SF_VISIBLE);
        const auto *rec = rec_of<CIR>(column[i]);
        EXPECT_EQ(rec->score, 25);
        EXPECT_EQ(rec->health, 1);
        EXPECT_EQ(rec->angle, 90.0f);
        EXPECT_EQ(rec->speed, 6.0f);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->strength, 4);
    }
}

struct CIR_LEG {
    int32_t state;
    int frames;
};

// The states one CIR passes through and how many frames each lasts, until it is removed.
std::vector<CIR_LEG> fly_cir(SPRITE *s)
{
    auto *rec = rec_of<CIR>(s);
    std::vector<CIR_LEG> legs;
    for (int f = 0; f < 2000 && s->type != SP_DELETE; f++) {
        // A call is counted under the state it starts in, so the one that changes the state still
        // belongs to the old leg. Removal ends the last leg.
        if (legs.empty() || legs.back().state != rec->state)
            legs.push_back({rec->state, 0});
        legs.back().frames++;
        cir_move(s);
    }
    return legs;
}

TEST_F(Flyers, CirLoopsRightAndUpThenLeftAndDownAndLeavesAtTheBottom)
{
    // A high strength is used on purpose: the checks at the end show that even then no shot of
    // either kind is fired.
    cir_add(9);
    SPRITE *s = created(SP_EN_CIR).at(0);
    auto *rec = rec_of<CIR>(s);
    float right = s->x;
    float top = 1000.0f;
    std::vector<float> speeds;
    std::vector<CIR_LEG> legs;
    for (int f = 0; f < 2000 && s->type != SP_DELETE; f++) {
        if (legs.empty() || legs.back().state != rec->state) {
            legs.push_back({rec->state, 0});
            // Speeds are noted as each leg begins: 6 on the way down, 3 in both loops, 8 on the
            // climb and 6 again at the end.
            speeds.push_back(rec->speed);
        }
        legs.back().frames++;
        cir_move(s);
        right = std::max<float>(right, s->x);
        // Only from state 2, the climb, onward, so that the first descent does not count toward
        // the highest point.
        if (rec->state >= 2)
            top = std::min<float>(top, s->y);
    }
    ASSERT_EQ(legs.size(), 5u);
    // Down 201 pixels at 6, 89 turns of 2 degrees until 272 falls in the window, the same at the top.
    EXPECT_EQ(legs[0].frames, 35);
    // The heading falls by 2 degrees a call: 90 - 178 = -88, which is stored as 272.
    EXPECT_EQ(legs[1].frames, 89);
    EXPECT_EQ(legs[3].frames, 89);
    EXPECT_EQ(speeds, (std::vector<float>{6.0f, 3.0f, 8.0f, 3.0f, 6.0f}));
    EXPECT_EQ(rec->angle, 90.0f);
    EXPECT_GT(s->y, 240.0f);
    // The loops have a radius of about 3 / (2 pi / 180) = 86 pixels.
    EXPECT_NEAR(right, 30.0f + 2 * 86.0f, 4.0f);
    EXPECT_NEAR(top, 50.0f - 86.0f, 6.0f);
    EXPECT_NEAR(s->x, 30.0f, 4.0f);
    EXPECT_TRUE(kugels().empty());
    EXPECT_TRUE(sprites_of_type(SP_EN_SHOT_BSHOOT).empty());
}

TEST_F(Flyers, CirTurnLargerThanTheWindowCanCircleAgain)
{
    cir_add(0);
    SPRITE *s = created(SP_EN_CIR).at(0);
    // 11 degrees a step: 274 and then 263 on the first round, 271 on the second.
    frame_factor = 5.5f;
    const auto legs = fly_cir(s);
    ASSERT_GE(legs.size(), 2u);
    EXPECT_EQ(legs[1].state, 1);
    // 49 * 11 = 539 degrees, and 90 - 539 + 720 = 271. The sixteenth step gives 274 and the
    // seventeenth 263, on either side of the window, so a second round is needed.
    EXPECT_EQ(legs[1].frames, 49);
}

TEST_F(Flyers, CirStepsAlongTheWholeDegreesOfItsHeading)
{
    cir_add(0);
    SPRITE *s = created(SP_EN_CIR).at(0);
    auto *rec = rec_of<CIR>(s);
    rec->state = 4;
    // The step uses 45 degrees and not 45.9, and so does the picture: 45 + 270 = 315 gives 31.
    rec->angle = 45.9f;
    s->x = 100.0f;
    s->y = 100.0f;
    cir_move(s);
    EXPECT_NEAR(s->x, 100.0 + std::cos(45.0 * DEG_TO_RAD) * 6.0, 1e-4);
    EXPECT_NEAR(s->y, 100.0 + std::sin(45.0 * DEG_TO_RAD) * 6.0, 1e-4);
    EXPECT_EQ(s->frame, 31);
    // A negative angle after the turn gets a whole turn added.
    rec->state = 1;
    rec->angle = 1.0f;
    cir_move(s);
    // 1 - 2 = -1 becomes 359, which keeps the picture number from going negative.
    EXPECT_EQ(rec->angle, 359.0f);
    EXPECT_EQ(s->frame, 26);
}

TEST_F(Flyers, RwingxRowOfEightGrowsWithTheStrength)
{
    rwingx_add(3);
    const auto row = created(SP_EN_RWINGX);
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(controllers, nullptr);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // The row is 40 apart from -20 to 260, so the first member begins a full width left of the
        // screen.
        EXPECT_EQ(row[i]->x, static_cast<float>(-20 + 40 * i));
        EXPECT_EQ(row[i]->y, -50.0f);
        const auto *rec = rec_of<RWINGX>(row[i]);
        EXPECT_EQ(rec->score, 100);
        EXPECT_EQ(rec->health, 4);
        EXPECT_EQ(rec->angle, 270);
        EXPECT_EQ(rec->speed, 0.5f);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->timer, 20.0f);
        EXPECT_EQ(rec->strength, 3);
    }
}

TEST_F(Flyers, RwingxRisesDescendsHoversDivesFiresAndPullsBack)
{
    for (const int32_t L : {0, 2}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        rwingx_add(L);
        // Member 4 starts at x = -20 + 160 = 140, left of the ship at 160, which gives the dive
        // below its slant.
        SPRITE *s = created(SP_EN_RWINGX).at(4);
        auto *rec = rec_of<RWINGX>(s);
        for (int f = 0; f < 20; f++)
            rwingx_move(s);
        // Twenty calls at half a pixel, straight up, lead from -50 to -60. The next call changes
        // to the descent and already makes its first step of 1.
        EXPECT_EQ(s->y, -60.0f);
        EXPECT_EQ(s->frame, 18);
        EXPECT_EQ(rec->state, 0);
        rwingx_move(s);
        EXPECT_EQ(rec->state, 1);
        EXPECT_EQ(s->y, -59.0f);
        EXPECT_EQ(s->frame, 0);
        for (int f = 0; f < 101; f++)
            rwingx_move(s);
        EXPECT_EQ(rec->state, 2);
        // The first 100 of these calls bring the flyer from -59 to 41; the last one only changes
        // to the hover and does not move it.
        EXPECT_EQ(s->y, 41.0f);
        for (int f = 0; f < 60; f++)
            rwingx_move(s);
        // Sixty calls leave the flyer still hovering at the same place; the one after them aims
        // and starts the dive.
        EXPECT_EQ(rec->state, 2);
        EXPECT_EQ(s->y, 41.0f);
        EXPECT_EQ(s->x, 140.0f);

        rwingx_move(s);
        EXPECT_EQ(rec->state, 3);
        // 171 down and 20 across are 83.3 degrees, cut to 83. Adding 360 before the cut keeps the
        // result of % positive for headings above the horizon.
        const auto aim = static_cast<int32_t>(std::atan2(212.0 - 41.0, 160.0 - 140.0) * RAD_TO_DEG + 360.0) % 360;
        EXPECT_EQ(aim, 83);
        EXPECT_EQ(rec->angle, aim);
        EXPECT_EQ(rec->speed, static_cast<float>(L + 4));
        EXPECT_EQ(s->frame, (83 + 270) % 360 / 10);
        EXPECT_NEAR(s->x, 140.0 + std::cos(83.0 * DEG_TO_RAD) * (L + 4), 1e-4);

        int dive = 0;
        while (rec->state == 3 && dive < 100) {
            // Taken before the call, because the mover tests the height it starts from: the first
            // call that begins at 90 or lower ends the dive.
            const bool deep = s->y >= 90.0f;
            rwingx_move(s);
            EXPECT_EQ(rec->state, deep ? 4 : 3);
            dive++;
        }
        ASSERT_EQ(rec->state, 4);
        // Pulling back reverses the dive: 83 + 180 = 263, up and slightly left.
        EXPECT_EQ(rec->angle, 263);
        EXPECT_EQ(rec->speed, static_cast<float>(L + 6));
        const auto shots = kugels();
        ASSERT_EQ(shots.size(), L != 0 ? 1u : 0u);
        if (L != 0) {
            EXPECT_EQ(rec_of<EN_SHOT>(shots[0])->speed, 5.0f);
        }
        // dive runs on from the loop above, so 300 limits both legs together.
        while (s->type != SP_DELETE && dive < 300) {
            rwingx_move(s);
            dive++;
        }
        EXPECT_EQ(s->type, SP_DELETE);
        EXPECT_LT(s->y, -static_cast<float>(RWINGX_W));
        EXPECT_EQ(kugels().size(), shots.size());
    }
}

TEST_F(Flyers, RwingxAimedUpwardNeverFires)
{
    rwingx_add(5);
    SPRITE *s = created(SP_EN_RWINGX).at(0);
    auto *rec = rec_of<RWINGX>(s);
    rec->state = 2;
    rec->timer = 0.0f;
    // The ship is up and to the right, so the flyer climbs and never gets down to 90, where it
    // would fire and turn back.
    s->x = 100.0f;
    s->y = 60.0f;
    player->x = 150.0f;
    player->y = 10.0f;
    for (int f = 0; f < 200; f++)
        rwingx_move(s);
    EXPECT_EQ(rec->state, 3);
    // Leaving over the top removes a flyer only in state 4. In state 3 it keeps going, and calling
    // the mover directly goes round the age limit of the sprite pass.
    EXPECT_LT(s->y, -1000.0f);
    EXPECT_NE(s->type, SP_DELETE);
    EXPECT_TRUE(kugels().empty());
}

TEST_F(Flyers, ZatakDrawsItsSpeedPerMemberAndEntersFromBothSides)
{
    std::srand(5);
    std::vector<int> r;
    // Twelve values for the twelve members and a thirteenth to show where the generator stands
    // after the wave.
    for (int i = 0; i < 13; i++)
        r.push_back(std::rand());
    std::srand(5);
    zatak_add(2);
    const auto wave = created(SP_EN_ZATAK);
    ASSERT_EQ(wave.size(), 12u);
    EXPECT_EQ(controllers, nullptr);
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wave[i]->x, i <= 5 ? -static_cast<float>(RWINGX_W) : 320.0f);
        EXPECT_EQ(wave[i]->y, 50.0f);
        const auto *rec = rec_of<ZATAK>(wave[i]);
        // The divisor is 2 to the power 29, so the largest 31-bit draw gives just under 4, which
        // becomes 4.0 as a float; the limit below therefore allows equality.
        EXPECT_EQ(rec->speed, static_cast<float>(static_cast<double>(r[i]) / 536870912.0));
        EXPECT_LE(rec->speed, 4.0f);
        // 10 and 170 degrees mirror each other: both sides fly inward and slightly down.
        EXPECT_EQ(rec->angle, i <= 5 ? 10.0f : 170.0f);
        EXPECT_EQ(rec->score, 25);
        EXPECT_EQ(rec->health, 1);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->timer, 0.0f);
        EXPECT_EQ(rec->strength, 2);
    }
    // One draw per member, nothing else.
    EXPECT_EQ(std::rand(), r[12]);
}

TEST_F(Flyers, ZatakGlidesBrakesSpeedsUpTurnsDownAndFires)
{
    struct CASE {
        int member;
        int32_t L;
        float turn;  // degrees a frame in the turn
    };
    for (const CASE c : {CASE{0, 2, 3.0f}, CASE{11, 2, -3.0f}, CASE{0, 0, 3.0f}}) {
        SCOPED_TRACE(testing::Message() << "member " << c.member << " L " << c.L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        zatak_add(c.L);
        SPRITE *s = created(SP_EN_ZATAK).at(c.member);
        auto *rec = rec_of<ZATAK>(s);
        // Replaces the drawn speed, so that the lengths of the glide and of the braking are known.
        rec->speed = 1.0f;
        int f = 0;
        for (; rec->state == 0; f++)
            zatak_move(s);
        EXPECT_EQ(f, 40);
        // Forty calls at speed 1 cover 40 pixels from the entry edge, measured along the slanted
        // path.
        EXPECT_NEAR(std::hypot(s->x - (c.member == 0 ? -20.0 : 320.0), s->y - 50.0), 40.0, 1e-3);
        for (f = 0; rec->state == 1 && f < 1000; f++)
            zatak_move(s);
        // Braking takes 0.02 a frame, so speed 1 lasts about 50 calls; float rounding may add or
        // save one.
        EXPECT_NEAR(f, 50, 1);
        EXPECT_EQ(rec->speed, 0.0f);
        for (f = 0; rec->state == 2 && f < 1000; f++)
            zatak_move(s);
        // 0.3 a frame up to L + 6.
        EXPECT_EQ(f, static_cast<int>(std::ceil((c.L + 6) / 0.3 - 1e-6)));
        EXPECT_EQ(rec->speed, static_cast<float>(c.L + 6));
        const float start = rec->angle;
        for (f = 0; rec->state == 3 && f < 1000; f++) {
            EXPECT_TRUE(sprites_of_type(SP_EN_SHOT_BSHOOT).empty());
            zatak_move(s);
        }
        // From either side 80 degrees remain to straight down; at 3 a call the 27th step would
        // reach 81 and is held at 90.
        EXPECT_EQ(f, 27);
        EXPECT_EQ(start, c.turn > 0 ? 10.0f : 170.0f);
        EXPECT_EQ(rec->angle, 90.0f);
        EXPECT_EQ(s->frame, 0);
        const auto shots = sprites_of_type(SP_EN_SHOT_BSHOOT);
        ASSERT_EQ(shots.size(), c.L != 0 ? 1u : 0u);
        if (c.L != 0) {
            EXPECT_EQ(rec_of<EN_SHOT>(shots[0])->speed, 7.0f);
        }
        // Straight down and far below the screen, still in the list for the age limit.
        const float x = s->x;
        for (f = 0; f < 200; f++)
            zatak_move(s);
        EXPECT_EQ(rec->state, 4);
        EXPECT_NEAR(s->x, x, 1e-3);
        EXPECT_GT(s->y, 1000.0f);
        EXPECT_EQ(s->type, SP_EN_ZATAK);
    }
}

TEST_F(Flyers, ZatakBrakesByFrameFactorButSpeedsUpByAFixedStep)
{
    zatak_add(0);
    SPRITE *s = created(SP_EN_ZATAK).at(0);
    auto *rec = rec_of<ZATAK>(s);
    frame_factor = 2.0f;
    rec->speed = 1.0f;
    rec->state = 1;
    // Braking scales with the factor: 0.02 * 2 takes 0.04 off the speed.
    zatak_move(s);
    EXPECT_EQ(rec->timer, 2.0f);
    EXPECT_EQ(rec->speed, static_cast<float>(1.0 - 0.04));
    rec->state = 2;
    rec->speed = 1.0f;
    zatak_move(s);
    // The gain is 0.3 even at factor 2, so at long frames the flyer reaches full speed later in
    // game time.
    EXPECT_EQ(rec->speed, static_cast<float>(1.0 + 0.3));
    rec->state = 3;
    rec->angle = 80.0f;
    zatak_move(s);
    // The turn does scale, 3 * 2 = 6 degrees; the next step would give 92 and is held at 90, which
    // ends the turn.
    EXPECT_EQ(rec->angle, 86.0f);
    zatak_move(s);
    EXPECT_EQ(rec->angle, 90.0f);
    EXPECT_EQ(rec->state, 4);
}

TEST_F(Flyers, AgeLimitClearsEveryWaveThroughTheSpritePass)
{
    curver_add(1);
    cir_add(1);
    rwingx_add(1);
    zatak_add(1);
    // Some of these flyers never delete themselves after leaving the screen, so only enough full
    // sprite passes, and not calls to their movers, can empty the list.
    for (int f = 0; f < 1001; f++)
        sprite_work(0xff00);
    EXPECT_EQ(sprite_count(SP_ENEMY), 0);
}

}  // namespace
