// Tests of the column and grid formations: the CRUSHER row, the PROBALL column and the PLASMABALL grid.
#include "enemies/formation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "stage/enemy_kinds.h"
#include "tests/enemies/world.h"

namespace {

using Formations = WorldTest;

// The ids a formation controller watches and the bonus it drops (see formation_add).
std::vector<int32_t> watched_ids(CONTROLLER *c)
{
    // The data begins with one int32 id per member, in slot order. The ids are copied out, so the
    // result does not depend on the controller afterwards.
    const auto *slots = static_cast<int32_t *>(c->data);
    return {slots, slots + c->count};
}

// The bonus type lies two slots past the ids: at index 12 for ten members, at index 26 for 24.
int32_t formation_bonus(CONTROLLER *c)
{
    return static_cast<int32_t *>(c->data)[c->count + 2];
}

// Keeps the order of the wave, so comparing the result with watched_ids also checks which slot
// each member has.
std::vector<int32_t> ids_of(const std::vector<SPRITE *> &wave)
{
    std::vector<int32_t> ids;
    for (SPRITE *s : wave)
        ids.push_back(s->id);
    return ids;
}

TEST_F(Formations, LevelKeywordsCreateTheWaves)
{
    struct CASE {
        const char *name;
        int32_t type;
        size_t members;
        bool formation;
    };
    for (const CASE &c : {CASE{"CRUSHER", SP_EN_CRUSHER, 10, true}, CASE{"PROBALL", SP_EN_PROBALL, 24, true},
                          CASE{"PLASMABALL", SP_EN_PLASMABALL, 24, false}}) {
        SCOPED_TRACE(c.name);
        sprite_remove_all(SP_ENEMY);
        // Controllers are not sprites and have to be cleared separately; one left over from the
        // PROBALL case would make PLASMABALL seem to have a formation.
        controller_remove_all();
        EXPECT_TRUE(enemy_add(c.name, 2));
        EXPECT_EQ(sprites_of_type(c.type).size(), c.members);
        EXPECT_EQ(sprite_count(SP_ENEMY), static_cast<int>(c.members));
        EXPECT_EQ(controllers != nullptr, c.formation);
    }
}

// The row spans x 10 to 235, with its ends at y 0 and its two middle members 40 higher. anim_speed
// runs from -5 to 4, so member 5 has 0 and those left of it negative values. At L 4 the score is
// 50 and the health 5.
TEST_F(Formations, CrusherRowLeadsWithItsOuterMembers)
{
    for (const int32_t L : {0, 4, 9}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY);
        controller_remove_all();
        crusher_add(L);
        const auto row = created(SP_EN_CRUSHER);
        ASSERT_EQ(row.size(), 10u);
        const float y[] = {0, -10, -20, -30, -40, -40, -30, -20, -10, 0};
        for (int i = 0; i < 10; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row[i]->x, static_cast<float>(10 + 25 * i));
            EXPECT_EQ(row[i]->y, y[i]);
            EXPECT_EQ(row[i]->anim_speed, i - 5);
            EXPECT_EQ(row[i]->frame, i);
            EXPECT_EQ(row[i]->priority, 4);
            EXPECT_EQ(row[i]->flags, SF_COLLIDE | SF_VISIBLE);
            EXPECT_EQ(row[i]->mover, crusher_move);
            const auto *rec = rec_of<CRUSHER>(row[i]);
            EXPECT_EQ(rec->score, 10 * L + 10);
            EXPECT_EQ(rec->health, L + 1);
            EXPECT_EQ(rec->up, 0);
            EXPECT_EQ(rec->bounces, 0);
            EXPECT_EQ(rec->strength, L);
        }
        ASSERT_NE(controllers, nullptr);
        EXPECT_EQ(controllers->next, nullptr);
        EXPECT_EQ(controllers->work, formation_work);
        EXPECT_EQ(watched_ids(controllers), ids_of(row));
        EXPECT_EQ(formation_bonus(controllers), SP_BONUS_COIN);
    }
}

TEST_F(Formations, CrusherBouncesDownUpDownThenLeavesAtFourPixelsAFrame)
{
    crusher_add(0);
    SPRITE *s = created(SP_EN_CRUSHER).at(0);
    auto *rec = rec_of<CRUSHER>(s);
    // Keeps the value rand gives next; meeting it again at the end proves that no move drew one.
    const int before = draws(5, 1)[0];
    // At L 0: 3 pixels a frame unit, turns past 200 and below 50.
    struct LEG {
        int frames;
        float y;
        int32_t up;
        int32_t bounces;
    };
    // 66 steps of 3 reach 198; the next gives 201, past 200, and turns the crusher up. 50 steps
    // bring it to 51 and one more to 48, below 50, which turns it down. bounces counts the turns
    // at the bottom, not the one at the top. The second bottom turn, after 169 frames in all,
    // starts the departure.
    for (const LEG &leg : {LEG{66, 198, 0, 0}, LEG{1, 201, 1, 1}, LEG{50, 51, 1, 1}, LEG{1, 48, 0, 1},
                           LEG{50, 198, 0, 1}, LEG{1, 201, 1, 2}}) {
        for (int k = 0; k < leg.frames; k++)
            crusher_move(s);
        EXPECT_EQ(s->y, leg.y);
        EXPECT_EQ(rec->up, leg.up);
        EXPECT_EQ(rec->bounces, leg.bounces);
    }
    // Leaving ignores the frame_factor and the strength.
    frame_factor = 2.5f;
    crusher_move(s);
    EXPECT_EQ(s->y, 197.0f);
    // 55 steps of 4 take 197 to -23, where the crusher still shows; the next, at -27, hides it. It
    // is hidden, not deleted, so its formation still counts it.
    for (int k = 0; k < 55; k++)
        crusher_move(s);
    EXPECT_EQ(s->y, -23.0f);
    EXPECT_TRUE(s->flags & SF_VISIBLE);
    crusher_move(s);
    EXPECT_EQ(s->y, -27.0f);
    EXPECT_FALSE(s->flags & SF_VISIBLE);
    EXPECT_EQ(s->type, SP_EN_CRUSHER);
    // L 0 never draws for a shot.
    EXPECT_EQ(std::rand(), before);
    EXPECT_EQ(sprite_count(SP_EN_SHOT), 0);
}

TEST_F(Formations, CrusherShootsWithOneInHundredMinusTenLAtLPlusThree)
{
    // L 10 lies beyond the strength range: its chance counts as certain.
    for (const int32_t L : {1, 5, 9, 10}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        crusher_add(L);
        SPRITE *s = created(SP_EN_CRUSHER).at(0);
        // One in 90 at L 1, one in 50 at L 5 and one in 10 at L 9; at L 10 the formula would give
        // 0.
        const int n = L < 10 ? 100 - 10 * L : 1;
        // 30 values for 30 frames and one spare: finding the spare next proves exactly one draw a
        // frame, also in frames that shoot.
        const auto r = draws(33, 31);
        size_t shots = 0;
        for (int k = 0; k < 30; k++) {
            // Calling the mover directly leaves the shots where they start, so none can leave the
            // screen and spoil the count.
            crusher_move(s);
            if (r[k] % n == 0)
                shots++;
            ASSERT_EQ(sprites_of_type(SP_EN_SHOT_KUGEL).size(), shots) << "frame " << k;
        }
        EXPECT_EQ(std::rand(), r[30]);
        for (SPRITE *shot : sprites_of_type(SP_EN_SHOT_KUGEL))
            EXPECT_EQ(rec_of<EN_SHOT>(shot)->speed, static_cast<float>(L + 3));
        // Makes sure the speed check above had a shot to look at.
        if (L == 9) {
            EXPECT_GT(shots, 0u);
        }
    }
}

// All ten members vanish in the same pass, so the controller uses what it noted in frame 1000:
// slot 0 at x 10, y -3123. The coin appears 20 to the right, at 30, and its height is not brought
// back to the screen.
TEST_F(Formations, UnshotCrusherRowDropsItsCoinAboveTheScreenWhenTheAgeLimitTakesIt)
{
    crusher_add(0);
    const auto row = created(SP_EN_CRUSHER);
    for (int frame = 1; frame <= 1000; frame++) {
        stage_frame();
        ASSERT_EQ(static_cast<int>(sprites_of_type(SP_EN_CRUSHER).size()), 10) << "frame " << frame;
        ASSERT_EQ(sprite_count(SP_BONUS), 0) << "frame " << frame;
    }
    for (SPRITE *s : row)
        EXPECT_FALSE(s->flags & SF_VISIBLE);
    // Member 0 bounced for 169 frames and rose 4 pixels in each of the other 831.
    EXPECT_EQ(row[0]->y, 201.0f - 4.0f * 831.0f);
    stage_frame();
    EXPECT_EQ(static_cast<int>(sprites_of_type(SP_EN_CRUSHER).size()), 0);
    const auto coins = sprites_of_type(SP_BONUS_COIN);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->x, 30.0f);
    EXPECT_EQ(coins[0]->y, -3123.0f);
    EXPECT_EQ(controllers, nullptr);
}

// Ball 0 stands just above the screen and ball 23 at -24 times the height, so they enter one after
// another. The lowest bit of the index picks the side. Score and health are the same at both
// strengths, while the speed is 5 at L 0 and 8 at L 3.
TEST_F(Formations, ProballColumnStandsAboveTheMiddleOneBallApart)
{
    for (const int32_t L : {0, 3}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY);
        controller_remove_all();
        proball_add(L);
        const auto column = created(SP_EN_PROBALL);
        ASSERT_EQ(column.size(), 24u);
        for (int i = 0; i < 24; i++) {
            SCOPED_TRACE(i);
            SPRITE *s = column[i];
            EXPECT_EQ(s->x, static_cast<float>(160 - s->w / 2));
            EXPECT_EQ(s->y, static_cast<float>(-s->h - i * s->h));
            EXPECT_EQ(s->frame, i % 11);
            EXPECT_EQ(s->anim_speed, 3);
            EXPECT_EQ(s->frames, 11);
            EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
            const auto *rec = rec_of<PROBALL>(s);
            EXPECT_EQ(rec->score, 10);
            EXPECT_EQ(rec->health, 2);
            EXPECT_EQ(rec->state, 0);
            EXPECT_EQ(rec->side, i & 1);
            EXPECT_EQ(rec->speed, static_cast<float>(L + 5));
            EXPECT_EQ(rec->strength, L);
        }
        ASSERT_NE(controllers, nullptr);
        EXPECT_EQ(watched_ids(controllers), ids_of(column));
        EXPECT_EQ(formation_bonus(controllers), SP_BONUS_EXTRA);
    }
}

// Two neighbours cover both sides: ball 0 runs left, ball 1 right. The states are 0 drop, 1
// sideways, 2 climb and 3 dive; looping on the state keeps the test free of the picture's height.
TEST_F(Formations, ProballDropsRunsSidewaysClimbsAndDivesAcross)
{
    proball_add(0);
    const auto column = created(SP_EN_PROBALL);
    for (const int i : {0, 1}) {
        SCOPED_TRACE(i);
        SPRITE *s = column[i];
        auto *rec = rec_of<PROBALL>(s);
        const float start_x = s->x;
        while (rec->state == 0)
            proball_move(s);
        // At speed 5 the ball passes 250 by less than one step, and y is not set back; it runs
        // sideways at the height it reached.
        EXPECT_GE(s->y, 250.0f);
        EXPECT_LT(s->y, 255.0f);
        EXPECT_EQ(rec->speed, 2.0f);
        EXPECT_EQ(s->x, start_x);
        const float low_y = s->y;
        // Sideways the speed grows by 0.1 a frame.
        proball_move(s);
        // The comparison is exact, so the sum is formed in double and then rounded to float;
        // adding two floats might differ in the last bit.
        EXPECT_EQ(rec->speed, static_cast<float>(2.0 + 0.1));
        EXPECT_EQ(s->x, i == 0 ? start_x - rec->speed : start_x + rec->speed);
        while (rec->state == 1)
            proball_move(s);
        EXPECT_EQ(s->x, i == 0 ? 10.0f : static_cast<float>(310 - s->w));
        EXPECT_EQ(s->y, low_y);
        EXPECT_EQ(rec->speed, 3.0f);
        const float edge_x = s->x;
        while (rec->state == 2)
            proball_move(s);
        EXPECT_EQ(s->y, 0.0f);
        EXPECT_EQ(s->x, edge_x);
        EXPECT_EQ(rec->speed, 2.0f);
        proball_move(s);
        EXPECT_EQ(rec->speed, static_cast<float>(2.0 + 0.2));
        // The speed grows before the step is taken, so the first dive step from y 0 is already
        // 2.2, down and across alike.
        EXPECT_EQ(s->y, rec->speed);
        EXPECT_EQ(s->x, i == 0 ? edge_x + rec->speed : edge_x - rec->speed);
        while (s->y < 240.0f) {
            EXPECT_TRUE(s->flags & SF_VISIBLE);
            proball_move(s);
        }
        // Diagonal: as far across as down, toward the other side.
        EXPECT_NEAR(std::fabs(s->x - edge_x), s->y, 1e-3);
        EXPECT_FALSE(s->flags & SF_VISIBLE);
        // Past 240 the ball is hidden but keeps its state and type, so it still counts as a
        // member.
        EXPECT_EQ(rec->state, 3);
        proball_move(s);
        EXPECT_FALSE(s->flags & SF_VISIBLE);
        EXPECT_EQ(s->type, SP_EN_PROBALL);
    }
}

TEST_F(Formations, ProballTurnsUpAtTheEdgeItTouchesExactly)
{
    proball_add(0);
    const auto column = created(SP_EN_PROBALL);
    // Frame factor 0 keeps the ball where it is: only the edge tests decide.
    frame_factor = 0.0f;
    struct CASE {
        int i;
        float x;
        bool climbs;
    };
    const float right = static_cast<float>(310 - column[1]->w);
    // Reaching the edge counts as touching it: 10 climbs, 10.001 does not. A ball past it, at 9.5,
    // is set back to 10.
    for (const CASE &c : {CASE{0, 10.0f, true}, CASE{0, 10.001f, false}, CASE{0, 9.5f, true}, CASE{1, right, true},
                          CASE{1, right - 0.01f, false}, CASE{1, right + 3.0f, true}}) {
        SCOPED_TRACE(testing::Message() << c.i << " at " << c.x);
        SPRITE *s = column[c.i];
        auto *rec = rec_of<PROBALL>(s);
        rec->state = 1;
        rec->speed = 2.0f;
        s->x = c.x;
        proball_move(s);
        EXPECT_EQ(rec->state, c.climbs ? 2 : 1);
        EXPECT_EQ(s->x, c.climbs ? (c.i == 0 ? 10.0f : right) : c.x);
        // The speed grows to 2.1 even at frame factor 0, so the gain is per call and not scaled by
        // the factor.
        EXPECT_EQ(rec->speed, c.climbs ? 3.0f : static_cast<float>(2.0 + 0.1));
    }
}

TEST_F(Formations, ProballColumnSplitsIntoTwoStreamsInTheOrderItFell)
{
    const int before = draws(8, 1)[0];
    proball_add(2);
    const auto column = created(SP_EN_PROBALL);
    std::vector<int> climbed(24, -1);
    for (int frame = 0; frame < 600; frame++) {
        stage_frame();
        for (int i = 0; i < 24; i++)
            if (climbed[i] < 0 && rec_of<PROBALL>(column[i])->state >= 2)
                climbed[i] = frame;
    }
    for (int i = 0; i < 24; i++) {
        SCOPED_TRACE(i);
        ASSERT_GE(climbed[i], 0);
        // Balls two apart share a side, so each is compared with the one before it in its own
        // stream; equal frames are allowed.
        if (i >= 2) {
            EXPECT_GE(climbed[i], climbed[i - 2]);
        }
        EXPECT_EQ(rec_of<PROBALL>(column[i])->state, 3);
        EXPECT_FALSE(column[i]->flags & SF_VISIBLE);
    }
    // A protect ball never shoots and the formation's bonus waits for the age limit.
    EXPECT_EQ(sprite_count(SP_EN_SHOT | SP_BONUS), 0);
    // This has to come before the column runs out, since a dropped bonus draws its fall speed from
    // the same generator.
    EXPECT_EQ(std::rand(), before);
    for (int frame = 600; frame < 1001; frame++)
        stage_frame();
    EXPECT_EQ(static_cast<int>(sprites_of_type(SP_EN_PROBALL).size()), 0);
    EXPECT_EQ(sprites_of_type(SP_BONUS_EXTRA).size(), 1u);
}

TEST_F(Formations, PlasmaballGridDrawsFrameThenSpeedForEachBall)
{
    // 24 balls with two draws each use 48 values; the 49th must be what rand gives next.
    const auto r = draws(1, 49);
    plasmaball_add(7);
    const auto grid = created(SP_EN_PLASMABALL);
    ASSERT_EQ(grid.size(), 24u);
    EXPECT_EQ(controllers, nullptr);
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 6; col++) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            // Ball k takes values 2k and 2k + 1: row 1, column 2 is ball 8, with values 16 and 17.
            const int k = 6 * row + col;
            SPRITE *s = grid[k];
            EXPECT_EQ(s->frame, r[2 * k] % 11);
            EXPECT_EQ(s->anim_speed, 1);
            EXPECT_EQ(s->x, static_cast<float>(40 + 35 * col));
            EXPECT_EQ(s->y, static_cast<float>(-s->w - 20 * col - 50 * row));
            const auto *rec = rec_of<PLASMABALL>(s);
            // The factor brings a 31-bit draw into the range 0 to 1, so speeds run from 3 up to 6;
            // a draw in the middle of the range gives 4.5.
            EXPECT_EQ(rec->speed, (static_cast<float>(r[2 * k + 1]) * 0x1p-31f + 1.0f) * 3.0f);
            EXPECT_GE(rec->speed, 3.0f);
            EXPECT_LT(rec->speed, 6.0f);
            // Later rows start higher and also stop higher, at 200, 160, 120 and 80.
            EXPECT_EQ(rec->target_y, 200 - 40 * row);
            EXPECT_EQ(rec->state, 0);
            EXPECT_EQ(rec->score, 25);
            EXPECT_EQ(rec->health, 2);
            EXPECT_EQ(rec->strength, 7);
        }
    }
    EXPECT_EQ(std::rand(), r[48]);
}

TEST_F(Formations, PlasmaballLandsOnItsRowAndBobsFiveShrinkingSwings)
{
    plasmaball_add(0);
    SPRITE *s = created(SP_EN_PLASMABALL).at(0);
    auto *rec = rec_of<PLASMABALL>(s);
    // Replaces the drawn speed so the landing can be counted: 190.5, 194.5, 198.5, and then 202.5
    // would pass the row and is set to 200.
    rec->speed = 4.0f;
    s->y = 190.5f;
    plasmaball_move(s);
    EXPECT_EQ(s->y, 194.5f);
    plasmaball_move(s);
    plasmaball_move(s);
    EXPECT_EQ(s->y, 200.0f);
    EXPECT_EQ(rec->state, 1);
    EXPECT_EQ(rec->swings, 0);
    EXPECT_EQ(rec->dir, 0);
    EXPECT_EQ(rec->angle, 0.0f);

    // The largest distance from the row in each half swing, and the frames until the ball leaves it.
    std::vector<int> amplitudes;
    int32_t dir = 0;
    int32_t swings = 0;
    double widest = 0.0;
    int frames = 0;
    while (rec->state == 1) {
        plasmaball_move(s);
        frames++;
        ASSERT_LT(frames, 400);
        // A change of dir or swings ends a half swing. It is tested before widest is updated, so
        // the frame of the change counts for the new half. The last half ends with the state
        // instead and is added after the loop.
        if (rec->dir != dir || rec->swings != swings) {
            amplitudes.push_back(static_cast<int>(std::lround(widest)));
            dir = rec->dir;
            swings = rec->swings;
            widest = 0.0;
        }
        widest = std::max(widest, std::fabs(s->y - 200.0));
    }
    amplitudes.push_back(static_cast<int>(std::lround(widest)));
    // The height is 7 less swings, which goes up at each change from rising to falling: the first
    // rise has 7, the first fall and the second rise 6, the fifth fall 2.
    EXPECT_EQ(amplitudes, (std::vector<int>{7, 6, 6, 5, 5, 4, 4, 3, 3, 2}));
    EXPECT_EQ(rec->swings, 5);
    EXPECT_EQ(rec->dir, 1);
    EXPECT_LT(rec->angle, 0.4f);
    // 21 frames for the first rise from 0, 22 for each later half swing (the falls end at -0.3, the
    // rises start there) and 20 for the fifth fall down to 0.3.
    EXPECT_EQ(frames, 21 + 8 * 22 + 20);
}

// In state 2 one call adds 50 to the target and leaves y alone: 190 becomes 240 and the ball
// stays, 191 becomes 241 and it goes. Falling resumes with the next call, 77 to 82, at the old
// speed.
TEST_F(Formations, PlasmaballStepsDownFiftyUntilItsRowPassesTheBottom)
{
    plasmaball_add(0);
    SPRITE *s = created(SP_EN_PLASMABALL).at(0);
    auto *rec = rec_of<PLASMABALL>(s);
    struct CASE {
        int32_t target_y;
        bool leaves;
    };
    for (const CASE &c : {CASE{80, false}, CASE{190, false}, CASE{191, true}, CASE{200, true}}) {
        SCOPED_TRACE(c.target_y);
        rec->state = 2;
        rec->target_y = c.target_y;
        rec->speed = 5.0f;
        // The case before may have left SP_DELETE here.
        s->type = SP_EN_PLASMABALL;
        s->y = 77.0f;
        plasmaball_move(s);
        EXPECT_EQ(rec->target_y, c.target_y + 50);
        EXPECT_EQ(s->type, c.leaves ? SP_DELETE : SP_EN_PLASMABALL);
        EXPECT_EQ(s->y, 77.0f);
        if (!c.leaves) {
            EXPECT_EQ(rec->state, 0);
            plasmaball_move(s);
            EXPECT_EQ(s->y, 82.0f);
            EXPECT_EQ(rec->speed, 5.0f);
        }
    }
}

TEST_F(Formations, PlasmaballMakesThreeIndependentDrawsWhenItLeavesItsRow)
{
    struct CASE {
        bool extra;
        bool energy;
        bool shot;
    };
    // All eight combinations are tried, so an outcome that depended on another would show.
    const CASE cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
                          {true, true, false},   {true, false, true},  {false, true, true},  {true, true, true}};
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << c.energy << c.shot);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_BONUS);
        plasmaball_add(0);
        SPRITE *s = created(SP_EN_PLASMABALL).at(0);
        auto *rec = rec_of<PLASMABALL>(s);
        s->x = 140.0f;
        // Puts the ball one call before it leaves: falling, swings at 5, and an angle of 0.5 that
        // the move lowers by 0.3 to 0.2, under the limit of 0.4.
        rec->state = 1;
        rec->target_y = 160;
        rec->dir = 1;
        rec->swings = 5;
        rec->angle = 0.5f;
        // Each bonus item draws its fall speed in between.
        seed_where([&c] {
            const bool extra = std::rand() % 20 == 0;
            if (extra)
                std::rand();
            const bool energy = std::rand() % 20 == 0;
            if (energy)
                std::rand();
            const bool shot = std::rand() % 20 == 0;
            return extra == c.extra && energy == c.energy && shot == c.shot;
        });
        plasmaball_move(s);
        EXPECT_EQ(rec->state, 2);
        const int y = static_cast<int>(s->y);
        // 2 * cos 0.2 is about 1.96, so the ball stands at 161.96 and the items drop at the whole
        // number 161.
        EXPECT_EQ(y, static_cast<int>(160.0 + std::cos(static_cast<double>(static_cast<float>(0.5 - 0.3))) * 2.0));
        const auto extras = sprites_of_type(SP_BONUS_EXTRA);
        const auto energies = sprites_of_type(SP_BONUS_ENERGY);
        const auto shots = sprites_of_type(SP_EN_SHOT_BSHOOT);
        EXPECT_EQ(extras.size(), c.extra ? 1u : 0u);
        EXPECT_EQ(energies.size(), c.energy ? 1u : 0u);
        EXPECT_EQ(shots.size(), c.shot ? 1u : 0u);
        for (const auto &items : {extras, energies}) {
            for (SPRITE *b : items) {
                EXPECT_EQ(b->x, 160.0f);
                EXPECT_EQ(b->y, static_cast<float>(y));
            }
        }
        for (SPRITE *shot : shots)
            EXPECT_EQ(rec_of<EN_SHOT>(shot)->speed, 5.0f);
    }
}

TEST_F(Formations, PlasmaballBobbingBeforeTheFifthFallDrawsNothing)
{
    plasmaball_add(0);
    SPRITE *s = created(SP_EN_PLASMABALL).at(0);
    auto *rec = rec_of<PLASMABALL>(s);
    // Taken after plasmaball_add, whose own draws would otherwise use up this value.
    const int before = draws(3, 1)[0];
    struct CASE {
        int32_t dir;
        int32_t swings;
        float angle;
    };
    // Rising and falling low with four swings, and falling with five but still above 0.4.
    for (const CASE &c : {CASE{0, 4, 0.0f}, CASE{1, 4, 0.5f}, CASE{1, 5, 0.75f}}) {
        rec->state = 1;
        rec->dir = c.dir;
        rec->swings = c.swings;
        rec->angle = c.angle;
        // In the third case the angle goes from 0.75 to 0.45, just above the limit; in the second
        // it falls to 0.2, and four swings alone keep the ball on its row.
        plasmaball_move(s);
        EXPECT_EQ(rec->state, 1);
    }
    EXPECT_EQ(std::rand(), before);
    EXPECT_EQ(sprite_count(SP_EN_SHOT | SP_BONUS), 0);
}

}  // namespace
