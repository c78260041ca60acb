// Bonus items, picture captions and floating texts: set-up, placement, falling, fading, lifetimes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/effects/effects_world.h"

namespace {

using BonusItems = EffectsWorld;

// Follows bonus items, picture captions and floating texts from creation to removal. Each add call
// puts its sprite at the head of the sprites list, where the tests pick it up and check its
// fields. They then move it, either through its mover directly, which just marks a finished sprite
// SP_DELETE, or through sprite_work, which also removes it in the same pass. Movement and fading
// scale with frame_factor, so some tests change it to check uneven steps.
TEST_F(BonusItems, EachTypeGetsItsPictureAnimationAndFallSpeed)
{
    struct Case {
        int type;
        const char *file;
        int frames;
        int anim_speed;
    };
    for (Case c : {Case{SP_BONUS_WEAPON, "bonus_p.png", 16, 3}, Case{SP_BONUS_SPEED, "bonus_s.png", 16, 2},
                   Case{SP_BONUS_COIN, "coin.png", 20, 3}, Case{SP_BONUS_FIREBOMB, "bonus_f.png", 16, 3},
                   Case{SP_BONUS_EXTRA, "bonus_x.png", 16, 3}, Case{SP_BONUS_ENERGY, "bonus_h.png", 9, 2}}) {
        // The same seed is set twice so the test can repeat the draw made inside bonus_add. This
        // holds while the fall speed uses the first rand() after seeding.
        srand(c.type);
        bonus_add(100, 50, c.type);
        srand(c.type);
        // Integer division gives whole speeds from 1 to 4: a remainder of 250 becomes 2 + 1 = 3.
        const float expected_speed = static_cast<float>((rand() % 400) / 100 + 1);

        SPRITE *s = sprites;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type, c.type);
        EXPECT_EQ(s->img, effect_picture(c.file)) << c.file;
        EXPECT_EQ(s->frames, c.frames) << c.file;
        EXPECT_EQ(s->anim_speed, c.anim_speed) << c.file;
        EXPECT_EQ(s->priority, 7);
        EXPECT_EQ(s->flags, SF_VISIBLE | SF_COLLIDE);
        EXPECT_EQ(s->mover, bonus_move);
        const float speed = static_cast<const BONUS *>(s->data)->fall_speed;
        EXPECT_EQ(speed, expected_speed) << c.file;
        EXPECT_TRUE(speed == 1.0f || speed == 2.0f || speed == 3.0f || speed == 4.0f) << speed;
        sprite_remove(s);
    }
}

TEST_F(BonusItems, PlacedRightOfTheEnemyUnlessNearTheRightEdge)
{
    struct Case {
        int x, y;
        float item_x;
    };
    // Below 300 the item goes 20 to the right, from 300 on 10 to the left: 299 gives 319 and 300
    // gives 290. y is passed on unchanged, even when negative.
    for (Case c : {Case{299, 10, 319.0f}, Case{300, 10, 290.0f}, Case{0, -20, 20.0f}, Case{-30, 239, -10.0f},
                   Case{350, 0, 340.0f}}) {
        bonus_add(c.x, c.y, SP_BONUS_COIN);
        EXPECT_EQ(sprites->x, c.item_x) << c.x;
        EXPECT_EQ(sprites->y, static_cast<float>(c.y)) << c.x;
        sprite_remove(sprites);
    }
}

TEST_F(BonusItems, UnknownTypeMakesNothingAndDrawsNoNumber)
{
    // The values just outside both ends of the bonus range, and a valid sprite type that is no
    // bonus.
    for (int type : {SP_BONUS_WEAPON - 1, SP_BONUS_ENERGY + 1, int{SP_ETC}}) {
        srand(3);
        bonus_add(10, 10, type);
        const int next = rand();
        srand(3);
        // After the same seed the first number must match, which shows bonus_add drew none.
        EXPECT_EQ(next, rand());
        EXPECT_EQ(sprites, nullptr);
    }
}

TEST_F(BonusItems, FallsAndLeavesBelowTheScreenInTheSameMove)
{
    bonus_add(100, 0, SP_BONUS_WEAPON);
    SPRITE *s = sprites;
    auto *b = static_cast<BONUS *>(s->data);
    // Replaces the random speed so the positions below are exact.
    b->fall_speed = 1.0f;
    s->y = 239.5f;
    s->x = 7.0f;
    bonus_move(s);
    EXPECT_EQ(s->y, 240.5f);
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_EQ(s->x, 7.0f);

    // The mover marks removal by overwriting the type, and the sprite is still allocated because
    // sprite_work has not run, so it can be put back for the next case.
    s->type = SP_BONUS_WEAPON;
    s->y = 239.0f;
    bonus_move(s);
    EXPECT_EQ(s->y, 240.0f);
    EXPECT_EQ(s->type, SP_BONUS_WEAPON) << "exactly 240 is still on the screen";

    // 3.0 at half a frame moves 1.5, from -100 to -98.5.
    b->fall_speed = 3.0f;
    frame_factor = 0.5f;
    s->y = -100.0f;
    sprite_work(0xff00);
    EXPECT_EQ(s->y, -98.5f) << "no edge but the bottom removes it";
}

using Captions = EffectsWorld;

TEST_F(Captions, RiseAndFadeFor86Frames)
{
    float_image_add(10, 100, "weapon.png");
    SPRITE *s = sprites;
    EXPECT_EQ(s->img, effect_picture("weapon.png"));
    EXPECT_EQ(s->frames, 1);
    EXPECT_EQ(s->priority, 7);
    EXPECT_EQ(s->flags, SF_VISIBLE);
    EXPECT_EQ(s->type, SP_ETC);
    EXPECT_EQ(s->alpha, 255);
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->x, 10.0f);

    // Keeps the id because the sprite may be gone after sprite_work; looking it up tells without
    // reading through s.
    const int id = s->id;
    // 3 alpha and 1 pixel per frame: 85 frames take 255 to 0 and y from 100 to 15. Reaching 0 does
    // not end a caption; the next step, which would go below it, does.
    for (int i = 0; i < 85; i++)
        sprite_work(0xff00);
    ASSERT_EQ(sprite_get_by_id(id), s);
    EXPECT_EQ(s->alpha, 0);
    EXPECT_EQ(s->y, 15.0f);
    sprite_work(0xff00);
    EXPECT_EQ(sprite_get_by_id(id), nullptr);
}

TEST_F(Captions, AtAlphaThreeItIsDrawnOnceAtAlphaZero)
{
    fill_screen(BLUE);
    float_image_add(20, 30, "extra.png");
    SPRITE *s = sprites;
    const int id = s->id;
    s->alpha = 3;
    sprite_work(0xff00);
    ASSERT_EQ(sprite_get_by_id(id), s);
    EXPECT_EQ(s->alpha, 0);
    EXPECT_EQ(s->y, 29.0f);
    sprite_display(0xff00);
    EXPECT_EQ(pixel16(screen, 20, 29), BLUE) << "drawn, but at alpha 0";
    sprite_work(0xff00);
    EXPECT_EQ(sprite_get_by_id(id), nullptr);
}

TEST_F(Captions, FasterFramesFadeInBiggerSteps)
{
    // A step is now 3 * 2.5 = 7.5 alpha and 2.5 pixels.
    frame_factor = 2.5f;
    float_image_add(0, 0, "weapon.png");
    SPRITE *s = sprites;
    float_image_move(s);
    EXPECT_EQ(s->alpha, 247);  // 255 - 7.5, truncated
    EXPECT_EQ(s->y, -2.5f);
    // 7 - 7.5 is below zero, so the caption is marked for removal and its alpha stays as it was.
    s->alpha = 7;
    float_image_move(s);
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_EQ(s->alpha, 7);
}

using FloatingTexts = EffectsWorld;

TEST_F(FloatingTexts, SinkAndFadeFor85Frames)
{
    float_text_add(30, 40, "150", FONT_07);
    SPRITE *s = sprites;
    EXPECT_EQ(s->w, 3 * 8);
    EXPECT_EQ(s->h, 8);
    EXPECT_EQ(s->priority, 7);
    EXPECT_EQ(s->flags, SF_VISIBLE | SF_TEXT | SF_OWNSURFACE);
    EXPECT_EQ(s->type, SP_ETC);
    EXPECT_EQ(s->alpha, 255);
    EXPECT_EQ(s->mover, float_text_move);
    EXPECT_EQ(static_cast<const FLOAT_TEXT *>(s->data)->fade, 255.0f);

    // 84 steps of 3 leave 255 - 252 = 3, and 2 pixels each move y from 40 to 208. Calling the
    // mover directly keeps the sprite readable after it is marked.
    for (int i = 0; i < 84; i++)
        float_text_move(s);
    EXPECT_EQ(s->alpha, 3);
    EXPECT_EQ(s->y, 208.0f);
    EXPECT_NE(s->type, SP_DELETE);
    float_text_move(s);
    EXPECT_EQ(s->y, 210.0f);
    EXPECT_EQ(s->alpha, 0);
    // Unlike a caption, a text ends on the step that reaches 0, one frame earlier.
    EXPECT_EQ(s->type, SP_DELETE);
}

TEST_F(FloatingTexts, NegativeFadeShowsAsZeroAndTheTextIsGoneInThatPass)
{
    frame_factor = 2.0f;
    float_text_add(0, 0, "homing laser", FONT_04);
    SPRITE *s = sprites;
    const int id = s->id;
    // Steps of 6 leave 255 - 252 = 3 after 42 passes; the 43rd takes the fade to -3 and removes
    // the text.
    for (int i = 0; i < 42; i++)
        sprite_work(0xff00);
    ASSERT_EQ(sprite_get_by_id(id), s);
    EXPECT_EQ(s->alpha, 3);
    sprite_work(0xff00);
    EXPECT_EQ(sprite_get_by_id(id), nullptr);
}

}  // namespace
