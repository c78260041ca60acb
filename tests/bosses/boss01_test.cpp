// The block boss on both bosses that use it: creation, the entry and V swing, volleys and fans, shielded hits,
// damage, destruction; and boss 1 destroyed by real shots moving the stage on to level 2.

#include <cmath>

#include "platform/clock.h"
#include "stage/background.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/bosses/block_world.h"

namespace {

// Puts both block bosses through the same checks, reached through the pointers in
// BLOCK_UNDER_TEST. Most tests call the core's mover by hand, one call standing for one frame,
// then look at the parts, the boss's variables and the sprites created. create() already makes the
// first call, so run(n) after it ends on call n + 1. Tests that check colours or delays seed rand,
// draw the expected numbers and seed it again before the hit. BossStageTest goes through
// stage_work instead, with its own level scripts and a clock moved by hand.
TEST_P(BlockTest, CreationMakesSixStillPartsAndMarksTheBossActive)
{
    const char *places[] = {"lo", "mo", "ro", "lu", "mu", "ru"};
    boss().add(3);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
    const std::vector<SPRITE *> parts = created_type(boss().type);
    ASSERT_EQ(parts.size(), 6u);
    for (int i = 0; i < BLOCK_PARTS; i++) {
        SCOPED_TRACE(i);
        SPRITE *s = part(i);
        EXPECT_EQ(s, parts[i]);  // created in index order
        EXPECT_EQ(s->img, play_surface((std::string(boss().prefix) + "-" + places[i] + ".png").c_str()));
        EXPECT_EQ(s->frames, 2);
        EXPECT_EQ(s->priority, 4);
        EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
        EXPECT_EQ(s->anim_speed, 0);
        EXPECT_EQ(s->frame, 0);
        // One mover serves all six parts: the core's places the other five along with itself.
        EXPECT_EQ(s->mover, i == PART_CORE ? boss().move : nullptr);
        const BOSS_PART *rec = part_of(s);
        // 500 * (strength + 1), here 500 * 4.
        EXPECT_EQ(rec->score, 2000);
        EXPECT_EQ(rec->health, 40);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->damaged, 0);
        EXPECT_EQ(rec->strength, 3);
    }
}

TEST_P(BlockTest, PlacingPutsTheRowsSideBySideAndTheBottomRowUnderTheTop)
{
    boss().add(0);
    boss().place(-31, 5);
    // Column i % 3 starts 48 further right each time: -31, 17, 65. Parts 3 to 5 stand 40 lower, at
    // 5 + 40 = 45.
    const float xs[] = {-31, 17, 65};
    for (int i = 0; i < BLOCK_PARTS; i++) {
        EXPECT_EQ(part(i)->x, xs[i % 3]) << i;
        EXPECT_EQ(part(i)->y, i < 3 ? 5.0f : 45.0f) << i;
    }
}

TEST_P(BlockTest, TheFirstStepCentresTheBlockAboveTheScreen)
{
    create(0);
    EXPECT_EQ(part_of(part(PART_CORE))->state, 1);
    EXPECT_EQ(*boss().x, 88.0f);  // 160 - 144 / 2
    EXPECT_EQ(*boss().y, -100.0f);
    EXPECT_EQ(part(0)->x, 88.0f);
    // Part 5 is the right end of the bottom row: 88 + 2 * 48 = 184, and -100 + 40 = -60.
    EXPECT_EQ(part(5)->x, 184.0f);
    EXPECT_EQ(part(5)->y, -60.0f);
    EXPECT_EQ(*boss().volleys, 4);
    EXPECT_EQ(*boss().fire_wait, 44.0f);  // the first step already counts down
}

TEST_P(BlockTest, PlacingTruncatesTowardZero)
{
    frame_factor = 0.5f;
    create(0);
    run(1);
    EXPECT_EQ(*boss().y, -99.5f);
    // The block itself keeps the half pixel. Cut toward zero, -99.5 gives -99, where rounding down
    // would give -100.
    EXPECT_EQ(part(0)->y, -99.0f);
}

// One swing at a given strength and frame factor. At strength 0 and factor 1, call 1 places the
// block, 130 calls bring it in (131), 40 halt it (171), 50 settle it (221), 30 halt it again
// (251), and four legs of 60 end at 311, 371, 431 and 491.
struct SWING_CASE {
    int32_t strength;
    float factor;
    // The mover call after which each state begins: 2 (halt) to 8, then 4 again.
    std::array<int, 8> starts;
    // 80 + 60 * (strength + 1). A leg has 60 / factor calls of (strength + 1) * factor pixels, so
    // the factor cancels out; strength 1 gives 80 + 120 = 200.
    float low_y;   // the bottom of the V
    // The block goes sideways twice as fast as down, 120 * (strength + 1) from the middle at 88.
    // Strength 1 reaches 88 - 240 = -152 and 88 + 240 = 328.
    float left_x;  // its two ends
    float right_x;
};

// Entry 130 pixels, settle 50 at (strength + 1) * factor per call; pauses and legs last 40, 30 and 60 / factor.
const SWING_CASE swing_cases[] = {
    {0, 1.0f, {131, 171, 221, 251, 311, 371, 431, 491}, 140.0f, -32.0f, 208.0f},
    {1, 1.0f, {66, 106, 131, 161, 221, 281, 341, 401}, 200.0f, -152.0f, 328.0f},
    {0, 2.0f, {66, 86, 111, 126, 156, 186, 216, 246}, 140.0f, -32.0f, 208.0f},
};

TEST_P(BlockTest, EntersSettlesAndSwingsInAVWhoseSizeGrowsWithStrength)
{
    for (const SWING_CASE &c : swing_cases) {
        SCOPED_TRACE(c.strength * 10 + c.factor);
        sprite_remove_all(0xff00);
        player_add();
        frame_factor = c.factor;
        create(c.strength);
        const int32_t states[] = {2, 3, 4, 5, 6, 7, 8, 4};
        const float ys[] = {30.0f, 30.0f, 80.0f, 80.0f, c.low_y, 80.0f, c.low_y, 80.0f};
        const float xs[] = {88.0f, 88.0f, 88.0f, 88.0f, c.left_x, 88.0f, c.right_x, 88.0f};
        int calls = 1;
        for (int k = 0; k < 8; k++) {
            SCOPED_TRACE(k);
            // Stops one call short of the change: for a start of 131, create() made one call and
            // this makes 129. The old state here and the new one a call later pin the change to
            // that exact call.
            run(c.starts[k] - 1 - calls);
            calls = c.starts[k] - 1;
            EXPECT_NE(part_of(part(PART_CORE))->state, states[k]);
            run(1);
            calls++;
            EXPECT_EQ(part_of(part(PART_CORE))->state, states[k]);
            EXPECT_EQ(*boss().y, ys[k]);
            EXPECT_EQ(*boss().x, xs[k]);
        }
        // The last state begins with the block back at 88, 80, so this part is at 88 + 96 and 80 +
        // 40.
        EXPECT_EQ(part(PART_BOTTOM_RIGHT)->x, 184.0f);
        EXPECT_EQ(part(PART_BOTTOM_RIGHT)->y, 120.0f);
    }
}

TEST_P(BlockTest, ThePausesLeaveTheBlockWhereItIs)
{
    create(0);
    run(130);
    ASSERT_EQ(part_of(part(PART_CORE))->state, 2);
    part(0)->x = 1.0f;  // placing would put it back
    // The halt lasts 40 calls at factor 1, so after 39 the block has not begun to settle and
    // nothing has placed the parts again.
    run(39);
    EXPECT_EQ(part(0)->x, 1.0f);
    EXPECT_EQ(*boss().timer, 39.0f);
}

TEST_P(BlockTest, ThreeAimedVolleysFromTheLowerCornersThenAFanFromTheBottomMiddle)
{
    player->x = 100.0f;
    player->y = 200.0f;
    create(0);
    run(43);  // 44 calls
    EXPECT_TRUE(created(SP_EN_SHOT).empty());
    // Call 45 brings the wait of 45 down to 0 and fires the first volley.
    run(1);
    std::vector<SPRITE *> shots = created(SP_EN_SHOT);
    ASSERT_EQ(shots.size(), 2u);
    for (int k = 0; k < 2; k++) {
        const SPRITE *from = part(k == 0 ? PART_BOTTOM_LEFT : PART_BOTTOM_RIGHT);
        SCOPED_TRACE(k);
        EXPECT_EQ(shots[k]->type, SP_EN_SHOT_KUGEL);
        EXPECT_EQ(shots[k]->x, from->x + 21.0f);
        EXPECT_EQ(shots[k]->y, from->y + 17.0f);
        const auto *rec = static_cast<EN_SHOT *>(shots[k]->data);
        // The aim runs from the part's x and y to the ship's x and y, without the 21 and 17 added
        // to the shot's start.
        EXPECT_EQ(rec->angle, static_cast<float>(std::atan2(200.0 - from->y, 100.0 - from->x)));
        EXPECT_EQ(rec->speed, 5.0f);
    }
    run(90);  // volleys two and three
    EXPECT_EQ(created(SP_EN_SHOT).size(), 6u);
    // The counter starts at 4. The volleys on calls 45, 90 and 135 are aimed and leave 1; the one
    // on call 180 is the fan and sets it back to 4.
    EXPECT_EQ(*boss().volleys, 1);
    run(44);
    EXPECT_EQ(created(SP_EN_SHOT).size(), 6u);
    run(1);
    const std::vector<SPRITE *> fan = created_type(SP_EN_SHOT_BSHOOT);
    ASSERT_EQ(fan.size(), 10u);
    EXPECT_EQ(created_type(SP_EN_SHOT_KUGEL).size(), 6u);
    EXPECT_EQ(*boss().volleys, 4);
    for (int k = 0; k < 10; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fan[k]->x, part(PART_BOTTOM_MIDDLE)->x);
        EXPECT_EQ(fan[k]->y, part(PART_BOTTOM_MIDDLE)->y);
        EXPECT_EQ(fan[k]->img, play_surface("bshoot.png"));
        EXPECT_EQ(fan[k]->frames, 18);
        EXPECT_EQ(fan[k]->priority, 4);
        EXPECT_EQ(fan[k]->flags, SF_COLLIDE | SF_VISIBLE);
        EXPECT_EQ(fan[k]->mover, enemy_bshoot_move);
        const auto *rec = static_cast<EN_SHOT *>(fan[k]->data);
        // Ten shots from 0 to 180 degrees in steps of 20, held in radians. As y grows down the
        // screen, the angles in between point downwards.
        EXPECT_EQ(rec->angle, static_cast<float>(k * 20 * 0.017453292519943295));
        EXPECT_EQ(rec->speed, 6.0f);
    }
    // Each shot shows its own line of flight, from straight right through straight down to straight left.
    const int32_t pictures[10] = {9, 11, 13, 15, 17, 1, 3, 5, 7, 9};
    // Each step of 20 degrees moves on two of the 18 pictures: (9 + 2k) % 18, so k = 5 gives 19 %
    // 18 = 1. The pictures cover half a turn, which is why flying right and flying left both show
    // 9.
    for (int k = 0; k < 10; k++) {
        fan[k]->mover(fan[k]);
        EXPECT_EQ(fan[k]->frame, pictures[k]) << k;
    }
    run(180);  // three aimed volleys again, then the next fan
    EXPECT_EQ(created_type(SP_EN_SHOT_KUGEL).size(), 12u);
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT).size(), 20u);
}

TEST_P(BlockTest, VolleysComeFasterWithStrength)
{
    create(2);
    run(13);  // 14 calls leave 45 - 42
    EXPECT_TRUE(created(SP_EN_SHOT).empty());
    // The wait falls by strength + 1 a call, so call 15 takes off the last 3 and the volley comes
    // after 45 / 3 calls.
    run(1);
    EXPECT_EQ(created(SP_EN_SHOT).size(), 2u);
}

TEST_P(BlockTest, FallenCornersStopTheirShotsButTheFanStillLeavesTheFallenMiddle)
{
    create(0);
    hide({PART_BOTTOM_LEFT});
    run(44);
    ASSERT_EQ(created(SP_EN_SHOT).size(), 1u);
    EXPECT_EQ(created(SP_EN_SHOT)[0]->x, part(PART_BOTTOM_RIGHT)->x + 21.0f);
    hide({PART_BOTTOM_RIGHT, PART_BOTTOM_MIDDLE});
    // Volleys two and three find no corner standing and fire nothing, yet they still count, so the
    // fan comes on call 180 as usual.
    run(90);
    EXPECT_EQ(created(SP_EN_SHOT).size(), 1u);
    run(45);
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT).size(), 10u);
    EXPECT_EQ(created_type(SP_EN_SHOT_BSHOOT)[0]->x, part(PART_BOTTOM_MIDDLE)->x);
}

struct SHIELD_CASE {
    int hit;                  // the part the shot touched
    std::vector<int> fallen;  // parts no longer visible
    int taker;                // the part that loses the hit points
};

// A top corner is shielded by the part right below it and by no other. The core hands its hits to
// the first part still visible in the order 4, 3, 5, 0, 2, and takes them itself once those five
// are gone. With 3, 0 and 2 fallen, part 4 still takes them.
TEST_P(BlockTest, TheBottomRowShieldsTheTopAndTheCoreFallsLast)
{
    const SHIELD_CASE cases[] = {
        {PART_CORE, {}, PART_BOTTOM_MIDDLE},
        {PART_CORE, {4}, PART_BOTTOM_LEFT},
        {PART_CORE, {4, 3}, PART_BOTTOM_RIGHT},
        {PART_CORE, {4, 3, 5}, PART_TOP_LEFT},
        {PART_CORE, {4, 3, 5, 0}, PART_TOP_RIGHT},
        {PART_CORE, {4, 3, 5, 0, 2}, PART_CORE},
        {PART_CORE, {3, 0, 2}, PART_BOTTOM_MIDDLE},
        {PART_TOP_LEFT, {}, PART_BOTTOM_LEFT},
        {PART_TOP_LEFT, {3}, PART_TOP_LEFT},
        {PART_TOP_LEFT, {4, 5}, PART_BOTTOM_LEFT},
        {PART_TOP_RIGHT, {}, PART_BOTTOM_RIGHT},
        {PART_TOP_RIGHT, {5}, PART_TOP_RIGHT},
        {PART_BOTTOM_LEFT, {}, PART_BOTTOM_LEFT},
        {PART_BOTTOM_MIDDLE, {}, PART_BOTTOM_MIDDLE},
        {PART_BOTTOM_RIGHT, {3, 4}, PART_BOTTOM_RIGHT},
    };
    for (const SHIELD_CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << "hit " << c.hit << ", " << c.fallen.size() << " fallen");
        sprite_remove_all(0xff00);
        player_add();
        create(0);
        for (int i : c.fallen)
            hide({i});
        hit(c.hit, 3);
        // Looks at all six parts, so a hit that also cost a second part something would show: 40 -
        // 3 = 37 for the taker, 40 for the rest.
        for (int i = 0; i < BLOCK_PARTS; i++)
            EXPECT_EQ(part_of(part(i))->health, i == c.taker ? 37 : 40) << i;
    }
}

TEST_P(BlockTest, AHitBurstsAtTheShotInAColourDrawnByRand)
{
    create(0);
    srand(1);
    // Drawn ahead, then the seed is set again so that the two hits meet the same numbers in the
    // same order. Another rand() call between them would shift the second colour.
    const int r1 = rand();
    const int r2 = rand();
    srand(1);
    SPRITE *shot = still_shot(130.0f, -70.5f, 2);
    boss().hit(part(PART_CORE), shot);
    still_shot(-3.7f, 10.0f, 2);
    boss().hit(part(PART_BOTTOM_LEFT), created_type(SP_PL_PLASMA).back());
    const std::vector<SEEN_EXPLOSION> seen = explosions();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, 1 + r1 % 3);
    EXPECT_EQ(seen[0].cx, 130);
    // Cut toward zero: -70.5 becomes -70, and -3.7 in the second hit becomes -3.
    EXPECT_EQ(seen[0].cy, -70);
    EXPECT_EQ(seen[1].type, 1 + r2 % 3);
    EXPECT_EQ(seen[1].cx, -3);
    // The shot touched the core, but the bottom middle shields it and pays the 2 points.
    EXPECT_EQ(part_of(part(PART_BOTTOM_MIDDLE))->health, 38);
    EXPECT_EQ(part_of(part(PART_BOTTOM_LEFT))->health, 38);
    EXPECT_EQ(p->score, 0);
    EXPECT_EQ(part(PART_BOTTOM_MIDDLE)->frame, 0);
}

TEST_P(BlockTest, FifteenHitPointsLeftDamagesTheWholeBlockForGood)
{
    create(0);
    // 40 - 24 = 16 is one point above the limit, so nothing but the hit's own burst appears. The
    // next point leaves 15 and adds a large burst at the part's centre.
    hit(PART_BOTTOM_LEFT, 24);
    EXPECT_EQ(part_of(part(PART_BOTTOM_LEFT))->damaged, 0);
    EXPECT_EQ(explosions().size(), 1u);
    hit(PART_BOTTOM_LEFT, 1);
    EXPECT_EQ(part_of(part(PART_BOTTOM_LEFT))->damaged, 1);
    std::vector<SEEN_EXPLOSION> seen = explosions();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].type, EXPL_EX);
    EXPECT_EQ(seen[2].cx, 88 + 24);  // the part's centre
    EXPECT_EQ(seen[2].cy, -60 + 20);
    EXPECT_EQ(seen[2].delay, 0.0f);
    for (int i = 0; i < BLOCK_PARTS; i++)
        EXPECT_EQ(part(i)->frame, 1) << i;
    for (int i = 0; i < BLOCK_PARTS; i++)
        part(i)->frame = 0;
    hit(PART_BOTTOM_LEFT, 1);  // every later hit on it puts them back on the damaged frame
    // Just the hit's own burst is new: a part gives its damage burst once.
    EXPECT_EQ(explosions().size(), 4u);
    for (int i = 0; i < BLOCK_PARTS; i++)
        EXPECT_EQ(part(i)->frame, 1) << i;
    // All six parts show the damaged frame, but the mark is kept for each part alone, so the
    // others can still give their own damage burst.
    EXPECT_EQ(part_of(part(PART_BOTTOM_MIDDLE))->damaged, 0);
}

TEST_P(BlockTest, APartAtZeroFallsGivesItsScoreAndItsSpriteStays)
{
    create(1);
    hit(PART_BOTTOM_RIGHT, 40);  // from 40 to 0 at once: the damage and the death burst together
    const std::vector<SEEN_EXPLOSION> seen = explosions();
    ASSERT_EQ(seen.size(), 3u);
    for (int k = 1; k < 3; k++) {
        EXPECT_EQ(seen[k].type, EXPL_EX);
        EXPECT_EQ(seen[k].cx, 184 + 24);
        EXPECT_EQ(seen[k].cy, -60 + 20);
    }
    SPRITE *fallen = part(PART_BOTTOM_RIGHT);
    // A fallen part loses its visibility and nothing else. Its sprite has to stay, because the
    // parts array still points to it and the fan starts from the bottom middle's place even after
    // that part fell.
    EXPECT_EQ(fallen->flags, SF_COLLIDE);
    EXPECT_EQ(fallen->type, boss().type);
    // 500 * (strength + 1) for one part at strength 1.
    EXPECT_EQ(p->score, 1000);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
    EXPECT_EQ(part(PART_TOP_LEFT)->frame, 1);
    hit(PART_TOP_RIGHT, 5);  // no longer shielded
    EXPECT_EQ(part_of(part(PART_TOP_RIGHT))->health, 35);
}

TEST_P(BlockTest, TheLastPartDownDestroysTheBossInStaggeredBursts)
{
    create(2);
    // The order in which the shields open: each of these parts is unshielded by the time its turn
    // comes, so each hit of 40 fells the part it names.
    for (int i : {4, 3, 5, 0, 2})
        hit(i, 40);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
    EXPECT_EQ(p->score, 5 * 1500);
    const size_t before = explosions().size();
    srand(1);
    // The order in which the last hit draws: first the colour of its burst, then one delay for
    // each closing burst. The core's damage and death bursts draw nothing.
    const int r_small = rand();
    int r_delay[6];
    for (int &r : r_delay)
        r = rand();
    srand(1);
    hit(PART_CORE, 41);
    EXPECT_EQ(p->score, 6 * 1500);
    EXPECT_EQ(p->bossmode, BOSS_DEFEATED);
    for (SPRITE *s : *boss().parts)
        EXPECT_EQ(s->type, SP_DELETE);
    const std::vector<SEEN_EXPLOSION> after = explosions();
    ASSERT_EQ(after.size(), before + 9);  // the hit's burst, damage and death of the core, six closing bursts
    EXPECT_EQ(after[before].type, 1 + r_small % 3);
    for (int i = 0; i < BLOCK_PARTS; i++) {
        SCOPED_TRACE(i);
        const SEEN_EXPLOSION &e = after[before + 3 + i];
        EXPECT_EQ(e.type, EXPL_EX);
        // create() ran just the first step, so the block still stands at 88, -100; part 5 has its
        // centre at 88 + 96 + 24 = 208 and -100 + 40 + 20 = -40.
        EXPECT_EQ(e.cx, 88 + 48 * (i % 3) + 24);
        EXPECT_EQ(e.cy, -100 + 40 * (i / 3) + 20);
        EXPECT_EQ(e.delay, static_cast<float>(r_delay[i] % 20));
    }
    // SP_DELETE is just a mark; the sprites themselves go with the next sprite_work.
    sprite_work(SP_ENEMY);
    EXPECT_TRUE(created_type(boss().type).empty());
}

TEST_P(BlockTest, AShieldBallTakesEveryHitPointAPartHas)
{
    create(0);
    SPRITE *ball = sprite_add_file("cshoot.png", 18, 8);
    // The type is what tells this sprite from a plasma shot, whose data is a different record.
    ball->type = SP_PL_SHIELD;
    ball->flags = SF_VISIBLE;
    auto *rec = static_cast<PL_SHIELD_BALL *>(safe_malloc(sizeof(PL_SHIELD_BALL)));
    *rec = PL_SHIELD_BALL{0.0f, 40, 5.0f};  // its first field would read as no damage at all
    ball->data = rec;
    boss().hit(part(PART_BOTTOM_MIDDLE), ball);
    EXPECT_LE(part_of(part(PART_BOTTOM_MIDDLE))->health, 0);
    EXPECT_FALSE(part(PART_BOTTOM_MIDDLE)->flags & SF_VISIBLE);
}

TEST_P(BlockTest, ShotHitHandsATouchOnAPartToTheBoss)
{
    create(0);
    // Puts the core at x 148 to 196 and y 100 to 140, so the 8x8 shot at 150, 110 lies on it and
    // touches no other part.
    boss().place(100, 100);
    SPRITE *shot = still_shot(150.0f, 110.0f, 1);  // on the core
    shot_hit(shot, 1, 0);
    EXPECT_EQ(shot->type, SP_DELETE);
    EXPECT_EQ(part_of(part(PART_CORE))->health, 40);
    EXPECT_EQ(part_of(part(PART_BOTTOM_MIDDLE))->health, 39);
    EXPECT_EQ(explosions().size(), 1u);
    EXPECT_EQ(p->score, 0);  // no score text, no kill
}

TEST_P(BlockTest, TheMoverKeepsFiringWhileThePartsFall)
{
    create(0);
    // The core is hidden too, yet its mover has to run on for the block. The two lower corners
    // still stand and fire one shot each on call 45.
    hide({PART_CORE, PART_TOP_LEFT, PART_TOP_RIGHT, PART_BOTTOM_MIDDLE});
    run(44);
    EXPECT_EQ(created(SP_EN_SHOT).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothBosses, BlockTest, ::testing::Values(boss1, boss3), block_name);

// The stage loop with a level script of its own in a data directory of its own.
class BossStageTest : public PlayTest {
protected:
    void SetUp() override
    {
        // Opened before the pictures are installed, since they are stored under the current data
        // directory.
        levels.open("qorv_boss_");
        PlayTest::SetUp();
        boss_pictures_install();
        // A background left from before would otherwise still be there when the script sets its
        // own.
        if (bg_type >= 0)
            bg_destroy();
        test_clock_install(5000);
    }
    void TearDown() override
    {
        PlayTest::TearDown();
        if (bg_type >= 0)
            bg_destroy();
        levels.close();
    }
    static void frame()
    {
        test_clock_advance(28);
        stage_work();
    }

    LEVEL_DIR levels;
};

TEST_F(BossStageTest, BossOneShotDownByKillraysLeadsToLevelTwo)
{
    // The fields are time, command, name and param: BOSS01 at strength 0, due at once. In the
    // scripts below, param 1 of command B is the black background.
    levels.write_level(1, "0|E|BOSS01|0\n");
    // A game reads every level it can reach when it starts.
    for (int level = 2; level <= 5; level++)
        levels.write_level(level, "0|B||1\n");
    sprite_remove_all(0xff00);
    // stage_work returns at once unless the state is ST_PLAYING and state_init is not 1.
    set_state(ST_PLAYING, 0, 0);
    stage_start();
    // stage_start added a new player, so p is fetched again.
    p = player_data();
    frame();
    ASSERT_EQ(created_type(SP_EN_BOSS01).size(), 6u);
    EXPECT_EQ(p->bossmode, BOSS_ACTIVE);
    // Killrays rising from inside every standing part, once the block is low enough for shots to live.
    int frames = 1;
    // The limit turns a boss that never falls into a failed check below instead of an endless
    // loop. Some 130 of these frames pass while the block comes down to y 30.
    while (p->bossmode == BOSS_ACTIVE && frames < 400) {
        if (boss01_y >= 30.0f)
            for (SPRITE *s : boss01_parts)
                if (s->flags & SF_VISIBLE)
                    killray_fire(s);
        p->lives = 5;  // the boss's shots are not what this test is about
        frame();
        frames++;
    }
    ASSERT_EQ(p->bossmode, BOSS_DEFEATED);
    // stage_work looks at bossmode before it moves anything, so a defeat during this frame moves
    // the level on in the next one.
    EXPECT_EQ(p->level, 1);
    // Six parts at 500 each.
    EXPECT_EQ(p->score, 3000);
    EXPECT_TRUE(created_type(SP_EN_BOSS01).empty());
    frame();
    EXPECT_EQ(p->bossmode, BOSS_NONE);
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(stage_start_ticks, plat_ticks());
    // One frame more, because level 2 was loaded after the previous frame had gone through its
    // entries.
    frame();
    EXPECT_EQ(bg_type, BG_BLACK);  // level 2's first entry
}

}  // namespace
