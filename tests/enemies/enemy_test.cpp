// Tests of the enemy framework: chances, enemy shots, formations and level text banners.
#include "enemies/enemy.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "effects/bonus.h"
#include "tests/enemies/world.h"

namespace {

using EnemyFramework = WorldTest;

// The type is SP_EN_CRUSHER whatever picture is given; the picture matters because shots are
// centred by the size of the firing sprite. Mover and data record are not set here.
SPRITE *fixture_enemy(float x, float y, const char *image = "crusher.png", int frames = 15)
{
    SPRITE *s = sprite_add_file(image, frames, 4);
    s->type = SP_EN_CRUSHER;
    s->flags = SF_COLLIDE | SF_VISIBLE;
    s->x = x;
    s->y = y;
    return s;
}

EN_SHOT *shot_record(SPRITE *s)
{
    return static_cast<EN_SHOT *>(s->data);
}

// Seeding twice with 77 replays the sequence: the first value predicts the answer, and the second
// must be what rand gives next, which proves exactly one draw even for zero or negative n. For
// those n the modulus becomes 1, so the remainder is 0 and the answer true.
TEST_F(EnemyFramework, OneInDrawsOnceAndCountsZeroOrNegativeAsCertain)
{
    for (const int32_t n : {100, 10, 1, 0, -10, -1000}) {
        SCOPED_TRACE(n);
        std::srand(77);
        const int first = std::rand();
        const int second = std::rand();
        std::srand(77);
        EXPECT_EQ(one_in(n), first % (n > 0 ? n : 1) == 0);
        EXPECT_EQ(std::rand(), second);
    }
}

// From (100, 50) to the ship at (200, 150) it is 100 on both axes, a heading of 45 degrees. The
// start lies half the firing sprite less half the shot further in, 12 - 3 = 9, at (109, 59).
TEST_F(EnemyFramework, ShotStartsCentredOnTheFiringSpriteAndAimsCornerToCorner)
{
    SPRITE *from = fixture_enemy(100.0f, 50.0f);
    player->x = 200.0f;
    player->y = 150.0f;
    enemy_shot_add(from, 2.5f);
    const auto shots = sprites_of_type(SP_EN_SHOT_KUGEL);
    ASSERT_EQ(shots.size(), 1u);
    SPRITE *shot = shots[0];
    EXPECT_EQ(shot->x, 100.0f + (12 - 3));
    EXPECT_EQ(shot->y, 50.0f + (12 - 3));
    EXPECT_EQ(shot->priority, 4);
    EXPECT_EQ(shot->flags & (SF_COLLIDE | SF_VISIBLE), SF_COLLIDE | SF_VISIBLE);
    EXPECT_EQ(shot->mover, enemy_shot_move);
    EXPECT_FLOAT_EQ(shot_record(shot)->angle, static_cast<float>(std::atan2(100.0, 100.0)));
    EXPECT_EQ(shot_record(shot)->speed, 2.5f);

    enemy_shot_move(shot);
    EXPECT_NEAR(shot->x, 109.0 + 2.5 * std::cos(M_PI / 4), 1e-4);
    EXPECT_NEAR(shot->y, 59.0 + 2.5 * std::sin(M_PI / 4), 1e-4);
}

// The heading must come from the positions of the two sprites, not from the centred start of the
// shot: equal y values then give exactly 0, and y can be compared without a tolerance. Ten moves
// at speed 3 add 30 to x.
TEST_F(EnemyFramework, ShotLevelWithTheShipFliesHorizontallyWhateverTheHeights)
{
    SPRITE *from = fixture_enemy(40.0f, player->y, "iris.png", 11);
    enemy_shot_add(from, 3.0f);
    SPRITE *shot = sprites_of_type(SP_EN_SHOT_KUGEL).at(0);
    const float y = shot->y;
    for (int i = 0; i < 10; i++)
        enemy_shot_move(shot);
    EXPECT_EQ(shot->y, y);
    EXPECT_NEAR(shot->x, 40.0f + 13.0f + 30.0f, 1e-3);
}

// The edges themselves are inside: 320 and 240 stay, 320.01 and 240.01 go. Speed 0 keeps the shot
// where the case puts it, so the bounds alone decide.
TEST_F(EnemyFramework, ShotBoundsAreTheFixedScreenRectangle)
{
    struct CASE {
        float x, y;
        bool removed;
    };
    const CASE cases[] = {
        {320.0f, 100.0f, false}, {320.01f, 100.0f, true}, {0.0f, 100.0f, false}, {-0.01f, 100.0f, true},
        {100.0f, 240.0f, false}, {100.0f, 240.01f, true}, {100.0f, 0.0f, false}, {100.0f, -0.01f, true},
    };
    SPRITE *from = fixture_enemy(100.0f, 100.0f);
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        enemy_shot_add(from, 0.0f);
        SPRITE *shot = sprites_of_type(SP_EN_SHOT_KUGEL).at(0);
        shot->x = c.x;
        shot->y = c.y;
        enemy_shot_move(shot);
        EXPECT_EQ(shot->type == SP_DELETE, c.removed);
        // Without this a shot that stayed inside could be the one at(0) finds in the next case.
        sprite_remove(shot);
    }
}

TEST_F(EnemyFramework, BshootFrameShowsTheLineOfFlight)
{
    // The 18 pictures stand 10 degrees apart, picture 9 is horizontal, and opposite headings share
    // one. With the heading brought into 0 to 360, the table follows (whole tens + 9) modulo 18:
    // 45 gives 4 + 9 = 13, 135 gives 13 + 9 = 22 and so 4, -15 counts as 345 and gives 43, so 7.
    struct CASE {
        double degrees;
        int32_t frame;
    };
    // Headings are floats: straight up and straight left come out a hair beyond -90 and 180 degrees, boss 1's
    // fan at 20, 40, 80, 140 and 160 degrees a hair short, and all still show their own pictures; a tenth of a
    // degree short of a step is the picture beside it.
    const CASE cases[] = {{0, 9},    {180, 9}, {-180, 9}, {90, 0},   {-90, 0},  {270, 0},  {45, 13},
                          {-135, 13}, {135, 4}, {15, 10},  {105, 1},  {-15, 7},  {20, 11}, {40, 13},
                          {60, 15},   {80, 17}, {100, 1},  {120, 3},  {140, 5},  {160, 7}, {-90.1, 17},
                          {179.9, 8}, {-0.1, 8}, {19.9, 10}};
    for (const CASE &c : cases)
        EXPECT_EQ(bshoot_frame(static_cast<float>(c.degrees * DEG_TO_RAD)), c.frame) << c.degrees;
}

// Every picture of a heading follows the same rule: within float noise of a picture's step the step counts,
// on either side of it; beyond the noise the degrees are truncated.
TEST(PictureDegrees, AHeadingWithinNoiseOfAStepIsThatStep)
{
    struct CASE {
        double degrees;
        int32_t step;
        int32_t whole;
    };
    // Truncation goes toward zero, so -9.99 gives -9, and the result is not wrapped, so a hair
    // under 360 gives 360. The step decides where snapping happens: 54 is 3 * 18.
    const CASE cases[] = {{39.9999995, 10, 40}, {40.0000005, 10, 40}, {39.99, 10, 39},   {40.5, 10, 40},
                          {53.9999999, 18, 54}, {53.99, 18, 53},       {89.99999, 10, 90}, {-10.0000001, 10, -10},
                          {-9.9999999, 10, -10}, {-9.99, 10, -9},      {0.0000001, 10, 0}, {359.9999999, 10, 360}};
    for (const CASE &c : cases)
        EXPECT_EQ(picture_degrees(c.degrees, c.step), c.whole) << c.degrees << " in steps of " << c.step;
    // Radians as the movers keep them, plus 360.
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(heading_degrees(static_cast<float>(k * 20 * DEG_TO_RAD), 10), 360 + 20 * k) << k;
    EXPECT_EQ(heading_degrees(static_cast<float>(-90 * DEG_TO_RAD), 18), 270);
}

TEST_F(EnemyFramework, BshootAimsAndTurnsItsPicture)
{
    struct CASE {
        float ship_x, ship_y;
        int32_t frame;
    };
    // From (100, 100) these ship positions give headings of 0, 90, 45 and 180 degrees.
    const CASE cases[] = {{250.0f, 100.0f, 9}, {100.0f, 200.0f, 0}, {200.0f, 200.0f, 13}, {0.0f, 100.0f, 9}};
    SPRITE *from = fixture_enemy(100.0f, 100.0f);
    for (const CASE &c : cases) {
        player->x = c.ship_x;
        player->y = c.ship_y;
        enemy_bshoot_add(from, 1.0f);
        SPRITE *shot = sprites_of_type(SP_EN_SHOT_BSHOOT).at(0);
        EXPECT_EQ(shot->frames, 18);
        // A new shot still shows picture 0; its mover turns it on the first call.
        EXPECT_EQ(shot->frame, 0);
        EXPECT_EQ(shot->x, 100.0f + (12 - 4));
        enemy_bshoot_move(shot);
        EXPECT_EQ(shot->frame, c.frame) << c.ship_x << "," << c.ship_y;
        sprite_remove(shot);
    }
}

// A shot put together without enemy_bshoot_add has to work from angle and speed alone: one sprite
// pass runs its mover, which picks the picture and moves x by 2 * cos 45 degrees.
TEST_F(EnemyFramework, BossMadeBshootNeedsOnlyItsRecord)
{
    SPRITE *shot = sprite_add_file("bshoot.png", 18, 4);
    shot->type = SP_EN_SHOT_BSHOOT;
    shot->flags = SF_COLLIDE | SF_VISIBLE;
    shot->x = 50.0f;
    shot->y = 50.0f;
    shot->mover = enemy_bshoot_move;
    auto *rec = static_cast<EN_SHOT *>(safe_malloc(sizeof(EN_SHOT)));
    rec->angle = static_cast<float>(45.0 * DEG_TO_RAD);
    rec->speed = 2.0f;
    shot->data = rec;
    sprite_work(0xff00);
    EXPECT_EQ(shot->frame, 13);
    EXPECT_NEAR(shot->x, 50.0 + std::sqrt(2.0), 1e-4);
}

// members holds plain pointers in slot order; nothing clears them when a sprite is removed, so a
// removed member must not be read through them.
struct FormationWave {
    CONTROLLER *c;
    std::vector<SPRITE *> members;
};

// Members stand 30 apart across and 1 apart down, so a drop position tells which slot it came
// from: slot 1 is at (40, 21).
FormationWave formation_of(int n, int32_t bonus)
{
    FormationWave w{formation_add(n, bonus), {}};
    for (int i = 0; i < n; i++) {
        SPRITE *s = fixture_enemy(10.0f + 30.0f * static_cast<float>(i), 20.0f + static_cast<float>(i));
        formation_set_member(w.c, i, s->id);
        w.members.push_back(s);
    }
    return w;
}

TEST_F(EnemyFramework, FormationDropsItsBonusWhenTheLastMemberLeavesTheList)
{
    FormationWave w = formation_of(3, SP_BONUS_COIN);
    EXPECT_EQ(w.c->count, 3);
    EXPECT_EQ(w.c->work, formation_work);
    controller_work();
    // Hidden or retyped members still count while they are in the list.
    w.members[0]->flags = 0;
    w.members[0]->type = SP_ETC;
    sprite_remove(w.members[1]);
    controller_work();
    EXPECT_EQ(sprite_count(SP_BONUS), 0);
    EXPECT_EQ(controllers, w.c);

    sprite_remove(w.members[0]);
    // With one member left, the next controller pass notes its position. Fractions are cut toward
    // zero, 123.7 to 123 and -30.2 to -30, and the bonus appears 20 to the right.
    w.members[2]->x = 123.7f;
    w.members[2]->y = -30.2f;
    controller_work();
    EXPECT_EQ(sprite_count(SP_BONUS), 0);
    sprite_remove(w.members[2]);
    controller_work();
    EXPECT_EQ(controllers, nullptr);
    const auto bonus = sprites_of_type(SP_BONUS_COIN);
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]->x, 123.0f + 20.0f);
    EXPECT_EQ(bonus[0]->y, -30.0f);
}

// The controller has just the position from its last pass with living members, so moving member 1
// to 305 right before its removal has no effect. Of the two members alive in that pass the lower
// slot counts, at (40, 21), and the drop is at 40 + 20 = 60.
TEST_F(EnemyFramework, FormationWhoseLastTwoVanishTogetherDropsWhereTheFirstOfThemWas)
{
    FormationWave w = formation_of(3, SP_BONUS_EXTRA);
    sprite_remove(w.members[0]);
    controller_work();
    w.members[1]->x = 305.0f;
    sprite_remove(w.members[1]);
    sprite_remove(w.members[2]);
    controller_work();
    const auto bonus = sprites_of_type(SP_BONUS_EXTRA);
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]->x, 40.0f + 20.0f);
    EXPECT_EQ(bonus[0]->y, 21.0f);
    EXPECT_EQ(controllers, nullptr);
}

TEST_F(EnemyFramework, FormationOutlivedByTheAgeLimitStillDrops)
{
    FormationWave w = formation_of(2, SP_BONUS_WEAPON);
    sprite_remove(w.members[0]);
    w.members[1]->x = 330.0f;
    w.members[1]->y = 250.0f;
    const int last_id = w.members[1]->id;
    for (int i = 0; i < 1001 && sprite_get_by_id(last_id) != nullptr; i++) {
        sprite_work(0xff00);
        controller_work();
    }
    controller_work();
    const auto bonus = sprites_of_type(SP_BONUS_WEAPON);
    ASSERT_EQ(bonus.size(), 1u);
    // 330 + 20 would be 350, but the drop is held at 320; y is kept although it lies below the
    // screen.
    EXPECT_EQ(bonus[0]->x, 320.0f);
    EXPECT_EQ(bonus[0]->y, 250.0f);
}

// Finds the banner by its mover; the text serves just the failure message. ADD_FAILURE lets the
// test run on, so callers must check for null.
SPRITE *level_text(const char *text)
{
    for (SPRITE *s = sprites; s != nullptr; s = s->next)
        if (s->mover == level_text_move)
            return s;
    ADD_FAILURE() << "no banner " << text;
    return nullptr;
}

TEST_F(EnemyFramework, LevelTextSlidesHoldsFadesAndGoes)
{
    // FONT_04 glyphs are 18 wide: five of them make 90, so the slide stops at 160 - 45.
    level_text_add("HELLO", 90);
    SPRITE *s = level_text("HELLO");
    ASSERT_NE(s, nullptr);
    // The id lets the last lines ask whether the sprite is gone without touching its pointer.
    const int id = s->id;
    EXPECT_EQ(s->type, SP_ETC);
    EXPECT_EQ(s->priority, 7);
    EXPECT_EQ(s->flags & (SF_VISIBLE | SF_TEXT | SF_COLLIDE), SF_VISIBLE | SF_TEXT);
    EXPECT_EQ(s->x, 320.0f);
    EXPECT_EQ(s->y, 90.0f);
    const auto *rec = static_cast<LEVEL_TEXT *>(s->data);
    EXPECT_EQ(rec->stop_x, 115.0f);
    EXPECT_EQ(rec->speed, 5.0f);

    int frames = 0;
    while (rec->state == LEVEL_TEXT_SLIDE) {
        sprite_work(0xff00);
        frames++;
    }
    // From 320 to 115 are 205 pixels, 41 steps of 5.
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(s->x, 115.0f);
    EXPECT_EQ(rec->timer, 40.0f);

    frames = 0;
    while (rec->state == LEVEL_TEXT_HOLD) {
        sprite_work(0xff00);
        frames++;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(s->alpha, 255);

    std::vector<int> alphas;
    while (rec->state == LEVEL_TEXT_FADE) {
        sprite_work(0xff00);
        alphas.push_back(s->alpha);
    }
    ASSERT_EQ(alphas.size(), 20u);
    // The first fade pass already lowers alpha to 245 and the twentieth leaves 55; the sprite goes
    // one pass later, not when the fade state ends.
    for (size_t i = 0; i < alphas.size(); i++)
        EXPECT_EQ(alphas[i], 245 - 10 * static_cast<int>(i));
    EXPECT_NE(sprite_get_by_id(id), nullptr);
    sprite_work(0xff00);
    EXPECT_EQ(sprite_get_by_id(id), nullptr);
}

TEST_F(EnemyFramework, LevelTextStopsWithinOneStepPastItsMark)
{
    // Four glyphs: 72 wide, the mark at 124; steps of 7.5 end at the first x at or left of it, 117.5.
    frame_factor = 1.5f;
    level_text_add("ABCD", 10);
    SPRITE *s = level_text("ABCD");
    ASSERT_NE(s, nullptr);
    const auto *rec = static_cast<LEVEL_TEXT *>(s->data);
    EXPECT_EQ(rec->stop_x, 124.0f);
    while (rec->state == LEVEL_TEXT_SLIDE)
        sprite_work(0xff00);
    EXPECT_LE(s->x, 124.0f);
    EXPECT_GT(s->x, 124.0f - 7.5f);
    // After 26 steps x is 125, still right of 124, so a 27th is needed, and the banner is not set
    // back to the mark.
    EXPECT_EQ(s->x, 320.0f - 27 * 7.5f);
}

}  // namespace
