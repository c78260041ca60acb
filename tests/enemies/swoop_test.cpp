// Tests of the swooping flyers: the MING triangle and the GREETER column, their turns, shots and bonuses.
#include "enemies/swoop.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "tests/enemies/world.h"

namespace {

// These tests drive the MING and GREETER waves by hand, calling their movers one frame at a time
// and checking position, heading, picture and shots against worked-out values. Each test builds a
// wave, fetches its sprites in creation order and reads the record behind each sprite, whose state
// counts up as the flight moves from phase to phase. The drop tests work through the formation
// controller instead, which has to run once while members survive and again after they are gone.
// Side and bonus kind carry over from one GREETER wave to the next, so tests that depend on them
// set them first.
constexpr int MING_W = 24;

class Swoopers : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The shared fixture list has no ming.png, so it is added here. Its 36 frames cover a full
        // circle at 10 degrees each, which is where the expected frame numbers below come from.
        fixture_picture({"ming.png", 36, MING_W, MING_W});  // the art direction's size
    }
};

// The waves a program run has made so far decide where GREETERs come from and what they drop: the
// values the program starts with (every test of the world puts them back when it ends).
TEST_F(Swoopers, GreeterGlobalsStartWithTheLeftEdgeAndTheSpeedBonus)
{
    EXPECT_EQ(greeter_side, 0);
    EXPECT_EQ(greeter_bonus, SP_BONUS_SPEED);
}

TEST_F(Swoopers, MingTriangleHasItsPointDownward)
{
    ming_add(2);
    const auto wave = created(SP_EN_MING);
    ASSERT_EQ(wave.size(), 10u);
    // Rows lie 24 apart going up, and each row starts 12 further left than the one below it. A
    // side of 0 marks the centre line x 160, 1 the members left of it and 2 those right of it; it
    // decides which way a member turns later.
    const struct {
        float x, y;
        int32_t side;
    } places[] = {{160, -30, 0}, {148, -54, 1},  {172, -54, 2},  {136, -78, 1},  {160, -78, 0},
                  {184, -78, 2}, {124, -102, 1}, {148, -102, 1}, {172, -102, 2}, {196, -102, 2}};
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(controllers->count, 10);
    // The controller's data begins with the sprite ids in creation order, so it can be compared
    // with the wave index by index.
    const auto *ids = static_cast<const int32_t *>(controllers->data);
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ids[i], wave[i]->id);
        EXPECT_EQ(wave[i]->x, places[i].x);
        EXPECT_EQ(wave[i]->y, places[i].y);
        EXPECT_EQ(wave[i]->priority, 4);
        EXPECT_EQ(wave[i]->frames, 36);
        EXPECT_EQ(wave[i]->anim_speed, 0);
        EXPECT_EQ(wave[i]->flags, SF_COLLIDE | SF_VISIBLE);
        const auto *rec = rec_of<MING>(wave[i]);
        EXPECT_EQ(rec->side, places[i].side);
        EXPECT_EQ(rec->score, 25);
        EXPECT_EQ(rec->health, 1);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->angle, 90.0f);
        EXPECT_EQ(rec->speed, 6.0f);
        EXPECT_EQ(rec->strength, 2);
    }
}

TEST_F(Swoopers, MingDescendsThenFansOutFiringOnceEachAtTheEndOfItsTurn)
{
    struct CASE {
        int member;
        int32_t L;
        // For member 0 at L 5 the step is 9: from y -30, 25 steps reach 195 and 26 reach 204, so
        // the value is 26.
        int descent;  // steps at L + 4 before the frame that reaches y 200
        // A quarter circle at 4 degrees a frame takes 22.5 frames, so 23 with the last one cut
        // short at the exact heading. Centre members keep 90 degrees and are through in one frame.
        int turn;     // frames in the turn, firing in the last
        float heading;
        int frame;
    };
    const CASE cases[] = {
        {0, 5, 26, 1, 90.0f, 9}, {4, 5, 31, 1, 90.0f, 9}, {1, 5, 29, 23, 180.0f, 18},
        {2, 5, 29, 23, 0.0f, 0}, {0, 0, 58, 1, 90.0f, 9}, {9, 0, 76, 23, 0.0f, 0},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.member << " L " << c.L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        controller_remove_all();
        ming_add(c.L);
        SPRITE *s = created(SP_EN_MING).at(c.member);
        auto *rec = rec_of<MING>(s);
        const float y0 = s->y;
        float y_before = y0;
        int descent = 0;
        // The bound of 1000 only keeps a mover that never changes state from hanging the test.
        for (; rec->state == 0 && descent < 1000; descent++) {
            y_before = s->y;
            ming_move(s);
        }
        // The frame that reaches y 200 already runs the state that follows.
        EXPECT_EQ(descent - 1, c.descent);
        // y_before is the height at the start of the frame that left state 0, so it holds the full
        // descent without that frame's own step at the new speed.
        EXPECT_EQ(y_before, y0 + static_cast<float>(c.descent * (c.L + 4)));
        EXPECT_EQ(rec->speed, 5.0f);
        // Counting starts at 1 because the frame that ended the descent has already done the first
        // step of the turn.
        int turn = 1;
        for (; rec->state == 1 && turn < 1000; turn++)
            ming_move(s);
        EXPECT_EQ(turn, c.turn);
        EXPECT_EQ(rec->state, 2);
        EXPECT_EQ(rec->angle, c.heading);
        EXPECT_EQ(s->frame, c.frame);
        const auto shots = kugels();
        ASSERT_EQ(shots.size(), c.L > 0 ? 1u : 0u);
        if (c.L > 0) {
            EXPECT_EQ(rec_of<EN_SHOT>(shots[0])->speed, 7.0f);
        }
        // Off the screen it is hidden, but stays in the list and keeps flying.
        for (int f = 0; f < 100; f++)
            ming_move(s);
        EXPECT_FALSE(s->flags & SF_VISIBLE);
        EXPECT_NE(s->type, SP_DELETE);
        EXPECT_EQ(kugels().size(), shots.size());
    }
}

TEST_F(Swoopers, MingTurnsScaleWithTheFrameFactor)
{
    ming_add(0);
    SPRITE *s = created(SP_EN_MING).at(2);
    auto *rec = rec_of<MING>(s);
    // Changed only after the wave is built, and not put back here: the fixture's SetUp sets it to
    // 1 again for the next test.
    frame_factor = 1.5f;
    // Exactly 200 is enough to start the turn. The heading then drops by 4 * 1.5 = 6 degrees to
    // 84, the step is 5 * 1.5 = 7.5 along that new heading, and 84 / 10 gives frame 8.
    s->y = 200.0f;
    ming_move(s);
    EXPECT_EQ(rec->state, 1);
    EXPECT_EQ(rec->angle, 84.0f);
    EXPECT_NEAR(s->x, 172.0 + std::cos(84.0 * DEG_TO_RAD) * 7.5, 1e-4);
    EXPECT_EQ(s->frame, 8);
}

TEST_F(Swoopers, MingFormationDropsAWeaponWhenItsLastMemberIsGone)
{
    ming_add(1);
    const auto wave = created(SP_EN_MING);
    for (int i = 1; i < 10; i++)
        sprite_remove(wave[i]);
    wave[0]->x = 77.5f;
    wave[0]->y = 201.9f;
    // This pass runs while the last member is still there, at the position the bonus has to use.
    // Both coordinates lose their fraction and x gains 20: 77.5 becomes 97 and 201.9 becomes 201.
    controller_work();
    sprite_remove(wave[0]);
    controller_work();
    EXPECT_EQ(controllers, nullptr);
    const auto bonus = sprites_of_type(SP_BONUS_WEAPON);
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]->x, 97.0f);
    EXPECT_EQ(bonus[0]->y, 201.0f);
}

TEST_F(Swoopers, GreeterWavesEnterFromAlternateCornersHeadingForTheirTurnPoint)
{
    greeter_side = 0;
    // 296 is the 320 pixel width less one 24 pixel picture. The side flips between 0 and -1 with
    // each wave, so three waves starting from 0 leave it at -1.
    for (const float x : {0.0f, 296.0f, 0.0f}) {
        SCOPED_TRACE(x);
        sprite_remove_all(SP_ENEMY);
        controller_remove_all();
        greeter_add(4);
        const auto column = created(SP_EN_GREETER);
        ASSERT_EQ(column.size(), 5u);
        ASSERT_NE(controllers, nullptr);
        EXPECT_EQ(controllers->count, 5);
        EXPECT_EQ(controllers->work, greeter_formation_work);
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE(i);
            SPRITE *s = column[i];
            EXPECT_EQ(s->x, x);
            EXPECT_EQ(s->y, static_cast<float>(-MING_W * i));
            EXPECT_EQ(s->frames, 36);
            EXPECT_EQ(s->anim_speed, 0);
            EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
            const auto *rec = rec_of<GREETER>(s);
            EXPECT_EQ(rec->score, 5);
            EXPECT_EQ(rec->health, 1);
            EXPECT_EQ(rec->state, 0);
            EXPECT_EQ(rec->strength, 4);
            EXPECT_EQ(rec->turn_y, 156.0f);
            EXPECT_EQ(rec->speed, 5.0f);
            // GREETER angles are in radians, unlike the degrees of MING. Each member aims from its
            // own start at the point (160, 156), so those further up the column fly more steeply.
            EXPECT_EQ(rec->angle, static_cast<float>(std::atan2(156.0 + 24.0 * i, 160.0 - x)));
        }
    }
    EXPECT_EQ(greeter_side, -1);
}

TEST_F(Swoopers, GreeterTurnsAtItsLineTowardTheTopMiddleAndHidesAboveTheScreen)
{
    greeter_add(0);
    SPRITE *s = created(SP_EN_GREETER).at(0);
    auto *rec = rec_of<GREETER>(s);
    s->x = 100.0f;
    s->y = 155.9f;
    greeter_move(s);
    EXPECT_EQ(rec->state, 0);
    // The call before has moved the sprite, so x is set again to make the expected heading exact.
    s->x = 100.0f;
    s->y = 156.0f;
    greeter_move(s);
    EXPECT_EQ(rec->state, 1);
    EXPECT_EQ(rec->speed, 7.0f);
    // The new heading runs from (100, 156) to the top middle (160, 0), and the frame that turns
    // already moves 7 along it.
    const auto a = static_cast<float>(std::atan2(-156.0, 60.0));
    EXPECT_EQ(rec->angle, a);
    // About 291 degrees, up and to the right.
    EXPECT_EQ(s->frame, 29);
    EXPECT_NEAR(s->x, 100.0 + std::cos(static_cast<double>(a)) * 7.0, 1e-4);
    EXPECT_NEAR(s->y, 156.0 + std::sin(static_cast<double>(a)) * 7.0, 1e-4);
    float y_before = s->y;
    for (int f = 0; (s->flags & SF_VISIBLE) && f < 100; f++) {
        y_before = s->y;
        greeter_move(s);
    }
    // Hidden in the first frame that begins above the screen.
    EXPECT_FALSE(s->flags & SF_VISIBLE);
    EXPECT_LT(y_before, -24.0f);
    // A frame moves it by 7 at most, so the first start above -24 cannot lie beyond -31.
    EXPECT_GE(y_before, -24.0f - 7.0f);
    EXPECT_NE(s->type, SP_DELETE);
    EXPECT_TRUE(kugels().empty());
}

TEST_F(Swoopers, GreeterSweepsInFromItsCornerAndPicturesItsHeading)
{
    greeter_side = 0;
    greeter_add(0);
    SPRITE *s = created(SP_EN_GREETER).at(0);
    auto *rec = rec_of<GREETER>(s);
    const float a = rec->angle;
    // atan2(156, 160): about 44 degrees.
    greeter_move(s);
    EXPECT_EQ(s->frame, 4);
    int f = 1;
    while (rec->state == 0 && f < 100) {
        greeter_move(s);
        f++;
    }
    // The steps until y 156, then the frame that turns.
    EXPECT_EQ(f, static_cast<int>(std::ceil(156.0 / (5.0 * std::sin(static_cast<double>(a))))) + 1);
    EXPECT_NEAR(s->x, 160.0, 5.0);
}

// Each frame in the sweep draws once when L is not 0, the frame of the turn included; none after it.
TEST_F(Swoopers, GreeterFiresByChanceOnlyWhileSweepingIn)
{
    for (const int32_t L : {0, 9}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        controller_remove_all();
        greeter_add(L);
        SPRITE *s = created(SP_EN_GREETER).at(0);
        auto *rec = rec_of<GREETER>(s);
        // Seeded after greeter_add, so that nothing drawn while building the wave can shift the
        // sequence. The draws are recorded, then the same seed replays them for the mover.
        std::srand(3);
        std::vector<int> r;
        for (int i = 0; i < 200; i++)
            r.push_back(std::rand());
        std::srand(3);
        size_t used = 0;
        size_t expected_shots = 0;
        for (int f = 0; f < 60; f++) {
            // Read before the move, because the turning frame changes the state yet still draws.
            const bool sweeping = rec->state == 0;
            if (sweeping && L != 0) {
                expected_shots += r[used] % 10 == 0 ? 1 : 0;
                used++;
            }
            greeter_move(s);
            ASSERT_EQ(kugels().size(), expected_shots) << "frame " << f;
        }
        EXPECT_EQ(rec->state, 1);
        // The next value matches only if the mover took exactly as many draws as were counted,
        // which also shows that nothing is drawn after the turn.
        EXPECT_EQ(std::rand(), r[used]);
        if (L != 0) {
            // Guards against a seed that yields no shot at all, which would leave the speed check
            // below with nothing to test.
            EXPECT_GT(expected_shots, 0u);
            for (SPRITE *shot : kugels())
                EXPECT_EQ(rec_of<EN_SHOT>(shot)->speed, 12.0f);
        }
    }
}

TEST_F(Swoopers, GreeterFormationsDropEachBonusKindInTurn)
{
    greeter_bonus = SP_BONUS_SPEED;
    // Six kinds, with the first repeated to show that the cycle wraps; that seventh wave leaves
    // the coin as the next kind.
    const int32_t order[] = {SP_BONUS_SPEED,  SP_BONUS_COIN,   SP_BONUS_FIREBOMB, SP_BONUS_EXTRA,
                             SP_BONUS_ENERGY, SP_BONUS_WEAPON, SP_BONUS_SPEED};
    for (const int32_t type : order) {
        SCOPED_TRACE(type);
        sprite_remove_all(SP_ENEMY | SP_BONUS);
        greeter_add(1);
        const auto column = created(SP_EN_GREETER);
        column[3]->x = 40.9f;
        column[3]->y = 12.2f;
        sprite_remove(column[0]);
        sprite_remove(column[1]);
        sprite_remove(column[2]);
        // With two members left nothing drops yet. The bonus later appears where column[3] stood,
        // the earlier of the two survivors, not at column[4]: 40.9 becomes 40 + 20 = 60.
        controller_work();
        EXPECT_EQ(sprite_count(SP_BONUS), 0);
        sprite_remove(column[3]);
        sprite_remove(column[4]);
        controller_work();
        EXPECT_EQ(controllers, nullptr);
        const auto bonus = sprites_of_type(type);
        ASSERT_EQ(bonus.size(), 1u);
        EXPECT_EQ(sprite_count(SP_BONUS), 1);
        EXPECT_EQ(bonus[0]->x, 60.0f);
        EXPECT_EQ(bonus[0]->y, 12.0f);
    }
    EXPECT_EQ(greeter_bonus, SP_BONUS_COIN);
}

TEST_F(Swoopers, AgeLimitEndsBothWavesAndTheirFormationsDrop)
{
    greeter_bonus = SP_BONUS_EXTRA;
    ming_add(0);
    greeter_add(0);
    // Flying off the screen only hides these sprites, so this long run shows that they do leave
    // the list in the end.
    for (int f = 0; f < 1001; f++)
        stage_frame();
    controller_work();
    EXPECT_EQ(sprite_count(SP_ENEMY), 0);
    EXPECT_EQ(controllers, nullptr);
    EXPECT_EQ(sprites_of_type(SP_BONUS_WEAPON).size(), 1u);
    EXPECT_EQ(sprites_of_type(SP_BONUS_EXTRA).size(), 1u);
    // Only the GREETER formation moves the cycle on, by one kind; the MING weapon drop leaves it
    // alone.
    EXPECT_EQ(greeter_bonus, SP_BONUS_ENERGY);
}

}  // namespace
