// Explosions: placement, hidden start, picture timing under different frame factors, delays.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/effects/effects_world.h"

namespace {

using Explosions = EffectsWorld;

// The coordinates passed in are the centre: half of the 48 pixel frame is taken off, so 100, 50
// becomes 76, 26. Flags 0 and frame -1 keep the sprite unseen until its mover shows the first
// picture.
TEST_F(Explosions, CentredHiddenSprite)
{
    explosion_add(100, 50, 0.0f, EXPL_EX);
    ASSERT_NE(sprites, nullptr);
    SPRITE *s = sprites;
    EXPECT_EQ(s->img, effect_picture("ex.png"));
    EXPECT_EQ(s->frames, 29);
    EXPECT_EQ(s->priority, 7);
    EXPECT_EQ(s->type, SP_ETC);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(s->anim_speed, 0);
    EXPECT_EQ(s->frame, -1);
    EXPECT_EQ(s->x, 76.0f);
    EXPECT_EQ(s->y, 26.0f);
    EXPECT_EQ(s->mover, explosion_move);
    const auto *e = static_cast<const EXPLOSION *>(s->data);
    EXPECT_EQ(e->delay, 0.0f);
    EXPECT_EQ(e->frame_time, 2.0f);
    EXPECT_EQ(e->frame_timer, 0.0f);
}

TEST_F(Explosions, AtTheCornerItIsDrawnClipped)
{
    fill_screen(0);
    explosion_add(0, 0, 0.0f, EXPL_GREEN);
    SPRITE *s = sprites;
    EXPECT_EQ(s->x, -12.0f);
    EXPECT_EQ(s->y, -12.0f);
    // The first pass leaves the sprite hidden and the second shows frame 0; of its 24 pixels each
    // way only 0 to 11 fall on the screen.
    sprite_work(0xff00);
    sprite_work(0xff00);
    ASSERT_EQ(s->frame, 0);
    sprite_display(0xff00);
    EXPECT_EQ(pixel16(screen, 0, 0), WHITE);
    EXPECT_EQ(pixel16(screen, 11, 11), WHITE);
    EXPECT_EQ(pixel16(screen, 12, 0), 0);
}

TEST_F(Explosions, UnknownTypeMakesNothing)
{
    for (int type : {-1, 4, 99}) {
        explosion_add(10, 10, 0.0f, type);
        EXPECT_EQ(sprites, nullptr) << type;
    }
}

struct TimingCase {
    int type;
    float factor;
    float delay;
    int first_visible;  // the pass that shows frame 0
    int lifetime;       // the pass that removes it
};

// googletest finds this through the namespace of TimingCase and uses it to name the values in a
// failure.
void PrintTo(const TimingCase &c, std::ostream *os)
{
    *os << "type " << c.type << " factor " << c.factor << " delay " << c.delay;
}

class ExplosionTiming : public EffectsWorld, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ExplosionTiming, EveryPictureOnceThenGone)
{
    const TimingCase &c = GetParam();
    frame_factor = c.factor;
    explosion_add(160, 120, c.delay, c.type);
    SPRITE *s = sprites;
    const int id = s->id;
    const int frames = s->frames;
    std::vector<int> shown;
    int first_visible = 0;
    int pass = 0;
    while (sprite_get_by_id(id) && pass < 1000) {
        sprite_work(0xff00);
        pass++;
        // The pass that removes the sprite is counted, but s must not be read after it, hence the
        // lookup by id.
        if (!sprite_get_by_id(id))
            break;
        if ((s->flags & SF_VISIBLE) && first_visible == 0)
            first_visible = pass;
        // Only changes are recorded, so a picture held for several passes counts once.
        if (s->frame >= 0 && (shown.empty() || shown.back() != s->frame))
            shown.push_back(s->frame);
    }
    EXPECT_EQ(first_visible, c.first_visible);
    EXPECT_EQ(pass, c.lifetime);
    std::vector<int> all(frames);
    for (int i = 0; i < frames; i++)
        all[i] = i;
    EXPECT_EQ(shown, all) << "no picture skipped";
}

// Lifetime is the first visible pass plus passes per picture times pictures: EXPL_EX at factor 1
// gives 3 + 3 * 29 = 90, at factor 3 it gives 1 + 29 = 30. A delay of -1 behaves like 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionTiming,
    ::testing::Values(TimingCase{EXPL_EX, 1.0f, 0.0f, 3, 90}, TimingCase{EXPL_BLUE, 1.0f, 0.0f, 2, 14},
                      TimingCase{EXPL_RED, 1.0f, -1.0f, 2, 14}, TimingCase{EXPL_GREEN, 1.0f, 5.0f, 7, 19},
                      TimingCase{EXPL_EX, 2.0f, 0.0f, 2, 60}, TimingCase{EXPL_EX, 3.0f, 0.0f, 1, 30},
                      TimingCase{EXPL_BLUE, 3.0f, 0.0f, 1, 7}, TimingCase{EXPL_EX, 1.0f, 2.5f, 6, 93}));

}  // namespace
