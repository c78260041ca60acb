// Tests of the orbiting waves: the EYEFO ring, its rotating rockets and the CUBE spiral.
#include "enemies/orbit.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "stage/enemy_kinds.h"
#include "tests/enemies/world.h"

namespace {

using Orbits = WorldTest;

size_t count_of(int32_t type)
{
    return sprites_of_type(type).size();
}

// The formation column tells the two waves apart: EYEFO leaves a controller behind to watch its
// ring, CUBE leaves none. Sprites and controllers are both cleared before each case, because the
// counts and the null check are absolute.
TEST_F(Orbits, LevelKeywordsCreateTheWaves)
{
    struct CASE {
        const char *name;
        int32_t type;
        bool formation;
    };
    for (const CASE &c : {CASE{"EYEFO", SP_EN_EYEFO, true}, CASE{"CUBE", SP_EN_CUBE, false}}) {
        SCOPED_TRACE(c.name);
        sprite_remove_all(SP_ENEMY);
        controller_remove_all();
        EXPECT_TRUE(enemy_add(c.name, 2));
        EXPECT_EQ(count_of(c.type), 16u);
        EXPECT_EQ(sprite_count(SP_ENEMY), 16);
        EXPECT_EQ(controllers != nullptr, c.formation);
    }
}

// A strength changes nothing in the starting layout, so 0 and 9 are checked against the same
// values; only the strength field differs.
TEST_F(Orbits, EyefoRingStartsSmallAboveTheScreenAndIsPlacedInItsFirstFrame)
{
    for (const int32_t L : {0, 9}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY);
        controller_remove_all();
        eyefo_add(L);
        const auto ring = created(SP_EN_EYEFO);
        ASSERT_EQ(ring.size(), 16u);
        std::vector<int32_t> ids;
        for (int i = 0; i < 16; i++) {
            SCOPED_TRACE(i);
            SPRITE *s = ring[i];
            EXPECT_EQ(s->anim_speed, 2);
            // Eye 15 wraps round to picture 0, the same as eye 0.
            EXPECT_EQ(s->frame, i % 15);
            EXPECT_EQ(s->priority, 4);
            EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
            const auto *rec = rec_of<EYEFO>(s);
            EXPECT_EQ(rec->score, 10);
            EXPECT_EQ(rec->health, 1);
            EXPECT_EQ(rec->radius, 10.0);
            EXPECT_EQ(rec->shrinking, 0);
            // Steps of 22 degrees put the last eye at 330, so 30 degrees stay open between it and
            // eye 0.
            EXPECT_EQ(rec->angle, 22.0 * i);
            EXPECT_EQ(rec->timer, 0.0);
            EXPECT_EQ(rec->center_x, 160.0);
            EXPECT_EQ(rec->center_y, -100.0);
            EXPECT_EQ(rec->strength, L);
            ids.push_back(s->id);
        }
        ASSERT_NE(controllers, nullptr);
        // The formation's data is read as a plain int32_t array: the sprite ids of the sixteen
        // eyes come first, in order of creation, and index 18 holds the bonus type to drop.
        const auto *slots = static_cast<int32_t *>(controllers->data);
        EXPECT_EQ(controllers->count, 16);
        EXPECT_EQ(std::vector<int32_t>(slots, slots + 16), ids);
        EXPECT_EQ(slots[18], SP_BONUS_EXTRA);
    }
    // The first frame grows the ring, turns it and places every eye before the centre moves.
    frame_factor = 1.5f;
    sprite_remove_all(SP_ENEMY);
    eyefo_add(0);
    const auto ring = created(SP_EN_EYEFO);
    sprite_work(SP_ENEMY);
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        // With a frame factor of 1.5 the turn is 5 * 1.5 = 7.5 degrees and the radius 10 + 1.5 =
        // 11.5. The eyes are placed around the old centre at -100, and only then does the centre
        // move to -98.5. The sums are done in double and cut to float last, which is what lets the
        // comparison be exact.
        const double a = (22.0 * i + 7.5) * 0.017453292519943295;
        EXPECT_EQ(ring[i]->x, static_cast<float>(std::cos(a) * 11.5 + 160.0));
        EXPECT_EQ(ring[i]->y, static_cast<float>(std::sin(a) * 11.5 - 100.0));
        EXPECT_EQ(rec_of<EYEFO>(ring[i])->center_y, -98.5);
        EXPECT_EQ(rec_of<EYEFO>(ring[i])->timer, 1.5);
    }
}

TEST_F(Orbits, EyefoRingPulsesBetweenTenAndOneHundredFiftyAndTurnsFiveDegrees)
{
    eyefo_add(0);
    // The last eye starts at 330 degrees, so its angle passes 360 already in frame 6 and the wrap
    // to 0 is tested early and often.
    SPRITE *s = created(SP_EN_EYEFO).at(15);
    const auto *rec = rec_of<EYEFO>(s);
    double angle = 22.0 * 15;
    for (int frame = 1; frame <= 400; frame++) {
        eyefo_move(s);
        angle += 5.0;
        if (angle >= 360.0)
            angle -= 360.0;
        ASSERT_EQ(rec->angle, angle) << "frame " << frame;
        // Up to 151, down to 10, up again.
        const double radius = frame <= 141 ? 10.0 + frame : frame <= 282 ? 292.0 - frame : frame - 272.0;
        // The turning frames belong to both slopes: frame 141 gives 10 + 141 = 151 and frame 282
        // gives 292 - 282 = 10. Frame 283 is 283 - 272 = 11, on the way up again.
        ASSERT_EQ(rec->radius, radius) << "frame " << frame;
        // The flag flips in the very frame that reaches the limit, so it is already 1 at radius
        // 151 and already 0 at radius 10.
        ASSERT_EQ(rec->shrinking, frame >= 141 && frame < 282 ? 1 : 0) << "frame " << frame;
    }
}

TEST_F(Orbits, EyefoCentreRestsJustAbove200WhateverTheFrameFactorThenRises)
{
    for (const float ff : {1.0f, 0.7f, 2.5f, 3.0f}) {
        SCOPED_TRACE(ff);
        sprite_remove_all(SP_ENEMY);
        eyefo_add(0);
        SPRITE *s = created(SP_EN_EYEFO).at(0);
        const auto *rec = rec_of<EYEFO>(s);
        frame_factor = ff;
        // The centre has 300 units to go from -100 to 200, so by a timer of 300 it has come to
        // rest at any of these factors.
        while (rec->timer < 300.0)
            eyefo_move(s);
        const double rest = rec->center_y;
        EXPECT_LT(rest, 200.0);
        // The centre takes no step that would bring it to 200, so it rests less than about one
        // step short: at factor 1 at 199, at 2.5 at -100 + 119 * 2.5 = 197.5. The extra 0.01 lets
        // a rest of exactly 200 - ff pass the strict comparison and absorbs rounding.
        EXPECT_GT(rest, 200.0 - ff - 0.01);
        // The check comes after the timer test, so a timer of exactly 600 must still find the
        // centre at rest. The call that takes the timer past 600 is also the first one that lifts
        // the centre.
        for (;;) {
            eyefo_move(s);
            if (rec->timer > 600.0)
                break;
            ASSERT_EQ(rec->center_y, rest);
        }
        // Rising: the centre goes up by the frame_factor every frame.
        EXPECT_EQ(rec->center_y, rest - ff);
        eyefo_move(s);
        EXPECT_EQ(rec->center_y, rest - 2.0 * ff);
    }
    EXPECT_EQ(count_of(SP_EN_ROCKET), 0u);
}

// Each case sets the record by hand to a rising ring and runs one frame. Visibility must follow
// from where the eye itself is placed, not from the centre, and must be worked out anew each
// frame, as the last case shows by starting hidden.
TEST_F(Orbits, RisenEyefoIsHiddenOnlyWhileWhollyAboveTheScreen)
{
    eyefo_add(0);
    SPRITE *s = created(SP_EN_EYEFO).at(0);
    auto *rec = rec_of<EYEFO>(s);
    struct CASE {
        const char *what;
        double y;  // where the eye is placed this frame
        bool was_visible;
        bool visible;
    };
    const double w = s->w;
    // The limit is y = -w: one pixel below it the eye is still drawn, one pixel above it is not.
    const CASE cases[] = {
        {"low on a wide ring whose centre is above the screen", 67.0, true, true},
        {"bottom row at the screen's top", -w + 1.0, true, true},
        {"just wholly above", -w - 1.0, true, false},
        {"swung back down onto the screen", 20.0, false, true},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        s->flags = static_cast<uint8_t>(c.was_visible ? SF_COLLIDE | SF_VISIBLE : SF_COLLIDE);
        rec->timer = 700.0;
        rec->radius = 150.0;
        rec->shrinking = 1;
        rec->angle = 85.0;  // 90 after this frame's turn: the eye sits straight below the centre
        // The radius shrinks from 150 to 149 before the eye is placed, and at 90 degrees the whole
        // radius points down, so the eye lands at centre + 149. For y = 67 the centre is at -82.
        const double centre = c.y - 149.0;
        rec->center_y = centre;
        eyefo_move(s);
        EXPECT_EQ(s->y, static_cast<float>(c.y));
        EXPECT_EQ(rec->center_y, centre - 1.0);
        EXPECT_EQ((s->flags & SF_VISIBLE) != 0, c.visible);
        // Hiding clears only the visible flag; the eye stays a live sprite, since its ring can
        // swing it back into view.
        EXPECT_EQ(s->type, SP_EN_EYEFO);
    }
}

TEST_F(Orbits, EveryEyeOfARisingRingOnTheScreenStaysVisible)
{
    eyefo_add(0);
    const auto ring = created(SP_EN_EYEFO);
    int hidden_frames = 0;
    for (int frame = 0; frame < 1000; frame++) {
        for (SPRITE *s : ring) {
            eyefo_move(s);
            const bool hidden = (s->flags & SF_VISIBLE) == 0;
            // Only one direction is asserted: an eye on the screen must not be hidden. The count
            // of hidden frames keeps the test from passing on a ring that never left.
            if (s->y >= -s->w) {
                ASSERT_FALSE(hidden) << "frame " << frame << " y " << s->y;
            }
            hidden_frames += hidden;
        }
    }
    EXPECT_GT(hidden_frames, 0);  // the ring did rise away and its eyes went
}

TEST_F(Orbits, EyefoLaunchesRocketsWithOneInThousandMinusHundredL)
{
    // L 10 lies beyond the strength range: its chance counts as certain.
    for (const int32_t L : {0, 1, 9, 10}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY);
        eyefo_add(L);
        SPRITE *s = created(SP_EN_EYEFO).at(3);
        // L 0 never launches, L 1 has a chance of 1 in 900 and L 9 of 1 in 100. L 10 would make
        // the divisor 1000 - 1000 = 0, so it counts as 1 and launches in each frame.
        const int n = L == 0 ? 0 : L < 10 ? 1000 - 100 * L : 1;
        // One value for each of the 400 frames and one more, which is compared at the end with the
        // next draw.
        const auto r = draws(21, 401);
        size_t rockets = 0;
        int next = 0;
        for (int frame = 0; frame < 400; frame++) {
            eyefo_move(s);
            // The test on n comes first so that no value is used up for L 0, where the eye must
            // not draw at all.
            if (n != 0 && r[next++] % n == 0) {
                rockets++;
                // From the eye's corner where it was just placed.
                SPRITE *rocket = sprites_of_type(SP_EN_ROCKET).at(0);
                // Index 0 has to be the newest rocket: at L 10 one is added in each frame, and the
                // older ones keep the corners of earlier frames.
                ASSERT_EQ(rocket->x, s->x);
                ASSERT_EQ(rocket->y, s->y);
            }
            ASSERT_EQ(count_of(SP_EN_ROCKET), rockets) << "frame " << frame;
        }
        // If the eye had drawn more or less than once a frame, or at all with L 0, the generator
        // would now be at another value.
        EXPECT_EQ(std::rand(), r[next]);
        if (L == 9) {
            EXPECT_GT(rockets, 0u);
        }
    }
}

TEST_F(Orbits, RocketAimsAtTheShipAndShowsItsHeading)
{
    eyefo_add(0);
    SPRITE *eye = created(SP_EN_EYEFO).at(0);
    struct CASE {
        float ship_x;
        float ship_y;
        float angle;
        int32_t frame;
    };
    // The ship's corner at (160, 212); the eye's corner is moved around it. Straight up shows picture 15,
    // though the float heading lies a hair beyond -90 degrees.
    const CASE cases[] = {
        {160.0f, 100.0f, static_cast<float>(M_PI / 2), 5}, {100.0f, 212.0f, 0.0f, 0},
        {220.0f, 212.0f, static_cast<float>(M_PI), 10},    {160.0f, 250.0f, static_cast<float>(-M_PI / 2), 15},
        {100.0f, 152.0f, static_cast<float>(M_PI / 4), 2}, {220.0f, 152.0f, static_cast<float>(3 * M_PI / 4), 7},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ship_x << ", " << c.ship_y);
        // Only the rockets are removed; the eye is moved and used again by the next case.
        sprite_remove_all_type(SP_EN_ROCKET);
        eye->x = c.ship_x;
        eye->y = c.ship_y;
        rocket_add(eye);
        SPRITE *s = sprites_of_type(SP_EN_ROCKET).at(0);
        EXPECT_EQ(s->x, c.ship_x);
        EXPECT_EQ(s->y, c.ship_y);
        EXPECT_EQ(s->priority, 4);
        EXPECT_EQ(s->frames, 20);
        EXPECT_EQ(s->anim_speed, 0);
        EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
        EXPECT_EQ(s->mover, rocket_move);
        const auto *rec = rec_of<ROCKET>(s);
        EXPECT_EQ(rec->score, 5);
        EXPECT_EQ(rec->health, 1);
        // Screen y grows downwards, so a ship straight below gives +90 degrees and picture 90 / 18
        // = 5, and one straight above gives -90, which counts as 270 and picture 15. Headings
        // between two pictures round down: 45 / 18 = 2.5 shows picture 2.
        EXPECT_FLOAT_EQ(rec->angle, c.angle);
        EXPECT_EQ(rec->speed, 2.0f);
        EXPECT_EQ(rec->life, 200.0f);
        EXPECT_EQ(rec->retarget, 10.0f);
        EXPECT_EQ(s->frame, c.frame);
    }
    // Twenty pictures of 18 degrees: 17.9 degrees still shows the first, 18.1 the second.
    EXPECT_EQ(rocket_frame(static_cast<float>(17.9 * M_PI / 180)), 0);
    EXPECT_EQ(rocket_frame(static_cast<float>(18.1 * M_PI / 180)), 1);
    EXPECT_EQ(rocket_frame(static_cast<float>(-0.1 * M_PI / 180)), 19);
    // Negative headings count from 360: -0.1 is 359.9 and shows the last picture, -90.1 is 269.9
    // and shows 14. The allowance that keeps a float -90 on picture 15 must therefore stay below a
    // tenth of a degree.
    EXPECT_EQ(rocket_frame(static_cast<float>(-90.1 * M_PI / 180)), 14);
}

TEST_F(Orbits, RocketFliesStraightAndTurnsInPlaceEveryTenFrameUnits)
{
    struct CASE {
        float ff;
        int straight;  // frames of flight before the frame of the new aim
    };
    // The new aim comes in the frame that uses up the 10 units, so the straight flight is one
    // frame shorter than 10 / ff: 10 - 1, 4 - 1 and 20 - 1.
    for (const CASE &c : {CASE{1.0f, 9}, CASE{2.5f, 3}, CASE{0.5f, 19}}) {
        SCOPED_TRACE(c.ff);
        sprite_remove_all(SP_ENEMY);
        frame_factor = c.ff;
        // The pass before left the ship at x 260. It is put back straight below the eye before the
        // launch, because the rocket takes its heading when it is created.
        player->x = 160.0f;
        player->y = 212.0f;
        eyefo_add(0);
        SPRITE *eye = created(SP_EN_EYEFO).at(0);
        eye->x = 160.0f;
        eye->y = 20.0f;
        rocket_add(eye);
        SPRITE *s = sprites_of_type(SP_EN_ROCKET).at(0);
        auto *rec = rec_of<ROCKET>(s);
        // The ship moves away; the rocket keeps its heading straight down until it aims again.
        player->x = 260.0f;
        for (int k = 0; k < c.straight; k++)
            rocket_move(s);
        EXPECT_EQ(s->x, 160.0f);
        // A speed of 2 is scaled by the frame factor: nine frames at factor 1 end at 20 + 18 = 38,
        // three frames at 2.5 at 35.
        EXPECT_NEAR(s->y, 20.0 + 2.0 * c.ff * c.straight, 1e-4);
        EXPECT_EQ(s->frame, 5);
        const float y = s->y;
        // The frame that aims only turns: the position stays, the countdown starts again at 10 and
        // the picture follows the new heading. At factor 1 that is atan2(174, 100), about 60
        // degrees, so picture 3.
        rocket_move(s);
        EXPECT_EQ(s->x, 160.0f);
        EXPECT_EQ(s->y, y);
        EXPECT_EQ(rec->retarget, 10.0f);
        EXPECT_EQ(rec->angle, static_cast<float>(std::atan2(212.0 - static_cast<double>(y), 100.0)));
        EXPECT_EQ(s->frame, rocket_frame(rec->angle));
        EXPECT_LT(s->frame, 5);
        rocket_move(s);
        EXPECT_GT(s->x, 160.0f);
    }
}

TEST_F(Orbits, RocketLivesTwoHundredFrameUnits)
{
    for (const float ff : {1.0f, 2.5f}) {
        SCOPED_TRACE(ff);
        sprite_remove_all(SP_ENEMY);
        frame_factor = ff;
        eyefo_add(0);
        rocket_add(created(SP_EN_EYEFO).at(0));
        SPRITE *s = sprites_of_type(SP_EN_ROCKET).at(0);
        // 200 frames at factor 1 and 80 at 2.5. The frames in which the rocket only turns count
        // towards its life too.
        const int frames = static_cast<int>(200.0f / ff);
        for (int k = 1; k < frames; k++) {
            rocket_move(s);
            ASSERT_EQ(s->type, SP_EN_ROCKET) << "frame " << k;
        }
        rocket_move(s);
        // The rocket is marked by its type and not freed in its own move, so the pointer can still
        // be read here.
        EXPECT_EQ(s->type, SP_DELETE);
    }
}

TEST_F(Orbits, UnshotEyefoRingDropsItsExtraWhereEyeZeroWasLast)
{
    eyefo_add(0);
    const auto ring = created(SP_EN_EYEFO);
    int last_x = 0;
    int last_y = 0;
    for (int frame = 1; frame <= 1000; frame++) {
        stage_frame();
        // Eye zero's place is copied after each frame, because the frame that removes the ring
        // leaves nothing to read. The cut to whole pixels matches the whole-pixel position
        // expected of the bonus.
        last_x = static_cast<int>(ring[0]->x);
        last_y = static_cast<int>(ring[0]->y);
        ASSERT_EQ(count_of(SP_BONUS_EXTRA), 0u);
    }
    for (SPRITE *s : ring)
        EXPECT_FALSE(s->flags & SF_VISIBLE);
    // The centre rested at 199 and rose by 1 in each of the frames 601 to 1000.
    EXPECT_EQ(rec_of<EYEFO>(ring[0])->center_y, 199.0 - 400.0);
    // Frame 1001 passes the age limit: the whole ring goes at once, and in the same frame the
    // controller drops its bonus and removes itself.
    stage_frame();
    EXPECT_EQ(count_of(SP_EN_EYEFO), 0u);
    const auto extras = sprites_of_type(SP_BONUS_EXTRA);
    ASSERT_EQ(extras.size(), 1u);
    // The bonus appears 20 to the right of the eye's last place, but 10 to the left of it from x
    // 300 on.
    EXPECT_EQ(extras[0]->x, static_cast<float>(last_x >= 300 ? last_x - 10 : last_x + 20));
    EXPECT_EQ(extras[0]->y, static_cast<float>(last_y));
    EXPECT_EQ(controllers, nullptr);
}

TEST_F(Orbits, CubeSpiralStartsFarOutsideWithAGapOfThirtyDegrees)
{
    for (const int32_t L : {0, 6}) {
        SCOPED_TRACE(L);
        sprite_remove_all(SP_ENEMY);
        cube_add(L);
        EXPECT_EQ(controllers, nullptr);
        const auto cubes = created(SP_EN_CUBE);
        ASSERT_EQ(cubes.size(), 16u);
        for (int i = 0; i < 16; i++) {
            SCOPED_TRACE(i);
            SPRITE *s = cubes[i];
            EXPECT_EQ(s->anim_speed, 1);
            EXPECT_EQ(s->frame, i);
            EXPECT_EQ(s->frames, 16);
            EXPECT_EQ(s->flags, SF_COLLIDE | SF_VISIBLE);
            const auto *rec = rec_of<CUBE>(s);
            // Score and health grow with the strength: L 0 gives 15 points and 1 hit, L 6 gives
            // 105 points and 7 hits.
            EXPECT_EQ(rec->score, 15 * L + 15);
            EXPECT_EQ(rec->health, L + 1);
            EXPECT_EQ(rec->radius, 350.0f);
            EXPECT_EQ(rec->angle, static_cast<float>(22 * i));
            EXPECT_EQ(rec->shrinking, 0);
            EXPECT_EQ(rec->timer, 0);
            EXPECT_EQ(rec->strength, L);
            // Already on its ring, so that the first frame's chances are not drawn from the screen's corner.
            EXPECT_EQ(s->x, static_cast<float>(std::cos(22.0 * i * DEG_TO_RAD) * 350.0 + 160.0));
            EXPECT_EQ(s->y, static_cast<float>(std::sin(22.0 * i * DEG_TO_RAD) * 350.0 + 120.0));
        }
    }
    // The first frame: the pulse passes 150 at once, the ring turns back 3 degrees, every cube is placed.
    const auto cubes = created(SP_EN_CUBE);
    // The loop above left the L 6 wave in place. Its cubes draw random chances in this frame, so
    // the seed is fixed to make each run the same.
    std::srand(2);
    sprite_work(SP_ENEMY);
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const auto *rec = rec_of<CUBE>(cubes[i]);
        EXPECT_EQ(rec->radius, 351.0f);
        // A cube starts out growing, so 350 becomes 351 first; that is past 150, and the pulse
        // turns inwards from the next frame.
        EXPECT_EQ(rec->shrinking, 1);
        // Cube 0 goes from 0 to -3, which is kept as 357.
        EXPECT_EQ(rec->angle, i == 0 ? 357.0f : static_cast<float>(22 * i - 3));
        EXPECT_EQ(rec->timer, 1);
        const double a = static_cast<double>(rec->angle) * 0.017453292519943295;
        EXPECT_EQ(cubes[i]->x, static_cast<float>(std::cos(a) * 351.0 + 160.0));
        EXPECT_EQ(cubes[i]->y, static_cast<float>(std::sin(a) * 351.0 + 120.0));
    }
}

TEST_F(Orbits, CubeSpiralsInPulsesAndFliesApartAfterFiveHundredFrames)
{
    cube_add(0);
    SPRITE *s = created(SP_EN_CUBE).at(4);
    const auto *rec = rec_of<CUBE>(s);
    // From frame 1 the radius is 352 - frame, so 10 comes at frame 342. It then grows to 151 at
    // 483, since 150 itself does not turn it, and shrinks to 135 at 499. Leaving adds 2 a frame
    // whatever the shrinking flag says: 137 at 500 and 137 + 2 * 106 = 349 at 606.
    struct STOP {
        int frame;
        float radius;
        int32_t shrinking;
    };
    // In to 10 by frame 342, out past 150 at frame 483, then leaving from frame 500 at 2 a frame.
    int frame = 0;
    for (const STOP &stop : {STOP{341, 11.0f, 1}, STOP{342, 10.0f, 0}, STOP{482, 150.0f, 0}, STOP{483, 151.0f, 1},
                             STOP{499, 135.0f, 1}, STOP{500, 137.0f, 1}, STOP{606, 349.0f, 1}}) {
        while (frame < stop.frame) {
            cube_move(s);
            frame++;
        }
        SCOPED_TRACE(frame);
        EXPECT_EQ(rec->radius, stop.radius);
        EXPECT_EQ(rec->shrinking, stop.shrinking);
        EXPECT_EQ(rec->timer, frame);
        // The distance from the centre is checked because it does not depend on how far the ring
        // has turned.
        EXPECT_NEAR(std::hypot(s->x - 160.0, s->y - 120.0), stop.radius, 1e-3);
        EXPECT_EQ(s->type, SP_EN_CUBE);
    }
    // Leaving draws nothing and turns no further.
    const float angle = rec->angle;
    // The generator is left at the start of this sequence, so the value must still be next in line
    // after the move. The same move takes the radius past 350, and that deletes the cube.
    const int before = draws(4, 1)[0];
    cube_move(s);
    EXPECT_EQ(rec->radius, 351.0f);
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_EQ(rec->angle, angle);
    EXPECT_EQ(std::rand(), before);
}

TEST_F(Orbits, CubeTimerCountsWholeFrameUnitsOnly)
{
    struct CASE {
        float ff;
        int frames_to_leave;
    };
    // The timer is a whole number and gains only the whole part of the frame factor: 2.5 counts as
    // 2 and leaves after 250 frames, 1.9 counts as 1 and needs all 500.
    for (const CASE &c : {CASE{1.0f, 500}, CASE{2.5f, 250}, CASE{1.9f, 500}}) {
        SCOPED_TRACE(c.ff);
        sprite_remove_all(SP_ENEMY);
        frame_factor = c.ff;
        cube_add(0);
        SPRITE *s = created(SP_EN_CUBE).at(0);
        const auto *rec = rec_of<CUBE>(s);
        for (int k = 1; k < c.frames_to_leave; k++)
            cube_move(s);
        // 500 / frames_to_leave is the timer's step, so one frame before leaving it stands at 498
        // for a factor of 2.5 and at 499 for the others.
        EXPECT_EQ(rec->timer, 500 - (500 / c.frames_to_leave));
        const float radius = rec->radius;
        cube_move(s);
        EXPECT_EQ(rec->timer, 500);
        // The frame that brings the timer to 500 already flies outwards, at twice the full frame
        // factor and not its whole part: 5 units at 2.5.
        EXPECT_EQ(rec->radius, radius + (c.ff + c.ff));
    }
}

TEST_F(Orbits, CubesUnderFrameFactorOneStayUntilTheAgeLimit)
{
    // The whole part of 0.9 is 0, so the timer never moves and the cubes cannot reach their
    // leaving phase. Only the age limit removes them, in frame 1001.
    frame_factor = 0.9f;
    cube_add(0);
    const auto cubes = created(SP_EN_CUBE);
    for (int frame = 1; frame <= 1000; frame++) {
        sprite_work(0xff00);
        ASSERT_EQ(count_of(SP_EN_CUBE), 16u) << "frame " << frame;
    }
    for (SPRITE *s : cubes)
        EXPECT_EQ(rec_of<CUBE>(s)->timer, 0);
    sprite_work(0xff00);
    EXPECT_EQ(count_of(SP_EN_CUBE), 0u);
}

TEST_F(Orbits, CubeDrawsForAShotFirstThenForAWeaponFromWhereItWas)
{
    struct CASE {
        bool shot;
        bool weapon;
    };
    for (const CASE &c : {CASE{false, false}, CASE{true, false}, CASE{false, true}, CASE{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.shot << c.weapon);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_BONUS);
        cube_add(0);
        SPRITE *s = created(SP_EN_CUBE).at(0);
        // The fractions tell the two positions apart: a shot keeps them, a weapon bonus is placed
        // from whole pixels.
        s->x = 100.7f;
        s->y = 50.2f;
        // The condition draws in the same order as the cube, 1 in 500 for the shot and then 1 in
        // 600 for the weapon, and draws both even when the first one hits. Any other draw between
        // here and the move would shift the outcome.
        seed_where([&c] {
            const bool shot = std::rand() % 500 == 0;
            const bool weapon = std::rand() % 600 == 0;
            return shot == c.shot && weapon == c.weapon;
        });
        cube_move(s);
        const auto shots = sprites_of_type(SP_EN_SHOT_KUGEL);
        const auto weapons = sprites_of_type(SP_BONUS_WEAPON);
        ASSERT_EQ(shots.size(), c.shot ? 1u : 0u);
        ASSERT_EQ(weapons.size(), c.weapon ? 1u : 0u);
        if (c.shot) {
            // The shot is centred on the cube's old place. The move itself puts the cube near x
            // 510, so a position worked out from 100.7 shows that the draws come before the
            // placing.
            EXPECT_EQ(shots[0]->x, 100.7f + static_cast<float>(s->w / 2 - shots[0]->w / 2));
            EXPECT_EQ(shots[0]->y, 50.2f + static_cast<float>(s->h / 2 - shots[0]->h / 2));
            EXPECT_EQ(rec_of<EN_SHOT>(shots[0])->speed, 1.0f);
        }
        if (c.weapon) {
            // 100.7 is cut to 100 and moved 20 to the right, and 50.2 is cut to 50.
            EXPECT_EQ(weapons[0]->x, 120.0f);
            EXPECT_EQ(weapons[0]->y, 50.0f);
        }
        // Placed on its ring after the draws.
        EXPECT_GT(s->x, 300.0f);
    }
}

}  // namespace
