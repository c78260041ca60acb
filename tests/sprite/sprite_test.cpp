// Sprite list: insertion order, ids, the pass with animation, movers and the age limit, removal
// during the pass, and drawing onto the dummy screen.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "render/blit.h"
#include "tests/sprite/sprite_world.h"

namespace {

// Exercises the sprite list from creation to drawing: tests put sprites with small pictures on it,
// run sprite_work or sprite_display with a type mask, then compare the list, the sprites' fields
// or the pixels of the screen. The list ascends in priority with the newest first among equals,
// and both passes walk it from the front, so the order of creation matters in many expectations.
// Movers capture nothing and report through file-level or static variables, which a test resets
// before its pass. Sprites made here start with flags 0, so drawing tests must set SF_VISIBLE
// themselves.
SPRITE *add(int priority, int32_t type = SP_ETC, int frames = 1, int w = 4, int h = 4, uint16_t colour = WHITE)
{
    SPRITE *s = sprite_add(make_picture(w * frames, h, colour), frames, priority, 0);
    s->type = type;
    return s;
}

using SpriteList = SpriteWorld;

TEST_F(SpriteList, InsertsInFrontOfFirstEqualOrHigherPriority)
{
    SPRITE *a = add(4);
    SPRITE *b = add(8);
    SPRITE *c = add(4);
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{c, a, b}));

    // 9 meets no equal or higher priority and goes to the end, 0 goes in front of everything, and
    // 5 passes both fours and stops in front of the 8.
    SPRITE *top = add(9);
    SPRITE *bottom = add(0);
    SPRITE *middle = add(5);
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{bottom, c, a, middle, b, top}));
}

TEST_F(SpriteList, FirstSpriteOfTheProgramHasIdZero)
{
    // The id counter runs on from test to test within a process, so the very first id can only be
    // checked when no sprite was made before.
    if (next_sprite_id != 0)
        GTEST_SKIP() << "sprites were made earlier in this process";
    EXPECT_EQ(add(4)->id, 0);
}

TEST_F(SpriteList, IdsCountUpAndAreNeverReused)
{
    const int first = next_sprite_id;
    SPRITE *a = add(4);
    SPRITE *b = add(4);
    EXPECT_EQ(a->id, first);
    EXPECT_EQ(b->id, first + 1);
    sprite_remove(b);
    // The list holds one sprite again, but the id of the removed one stays retired, so a lookup by
    // an old id can never hit a newer sprite.
    EXPECT_EQ(add(4)->id, first + 2);
    EXPECT_EQ(sprite_get_by_id(first), a);
    EXPECT_EQ(sprite_get_by_id(first + 1), nullptr);
    EXPECT_EQ(sprite_get_by_id(-1), nullptr);
}

TEST_F(SpriteList, CreationDefaults)
{
    SDL_Surface *pic = make_picture(60, 7, WHITE);
    SPRITE *s = sprite_add(pic, 6, 3, 0);
    EXPECT_EQ(s->img, pic);
    // The picture is a strip of frames side by side: 60 pixels over 6 frames make each one 10
    // wide, while the height is taken whole.
    EXPECT_EQ(s->w, 10);
    EXPECT_EQ(s->h, 7);
    EXPECT_EQ(s->frames, 6);
    EXPECT_EQ(s->priority, 3);
    EXPECT_EQ(s->alpha, 255);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(s->anim_speed, 0);
    EXPECT_EQ(s->anim_count, 0.0f);
    EXPECT_EQ(s->ticks, 0);
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->mover, nullptr);
    ASSERT_NE(s->cmap, nullptr);
    EXPECT_EQ(s->cmap->img, pic);
    EXPECT_EQ(s->cmap->frames, 6);

    // The last argument shows up in the flags as SF_OWNSURFACE and nothing else; with 0 they
    // stayed empty above.
    EXPECT_EQ(sprite_add(pic, 6, 3, 1)->flags, SF_OWNSURFACE);
}

TEST_F(SpriteList, AddLeavesTheColourKeyAlone)
{
    // Made straight through SDL without a colour key, so a key found afterwards could only come
    // from sprite_add.
    SDL_Surface *pic = keep_picture(SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xf800, 0x07e0, 0x001f, 0));
    sprite_add(pic, 1, 4, 0);
    EXPECT_EQ(pic->flags & SDL_SRCCOLORKEY, 0u);
}

TEST_F(SpriteList, AddFileKeysTheSharedImageEveryTime)
{
    SDL_Surface *pic = cache_picture("kugel.png", 6, 6, WHITE);
    SPRITE *a = sprite_add_file("kugel.png", 1, 4);
    a->type = SP_EN_SHOT_KUGEL;
    EXPECT_EQ(a->img, pic);

    // Spoils the key of the image both sprites share. Adding the file a second time must set it
    // back to 0 even though the image is already loaded.
    SDL_SetColorKey(pic, SDL_SRCCOLORKEY, 5);
    SPRITE *b = sprite_add_file("kugel.png", 1, 4);
    b->type = SP_EN_SHOT_KUGEL;
    EXPECT_EQ(pic->format->colorkey, 0u);
    EXPECT_NE(pic->flags & SDL_SRCCOLORKEY, 0u);
    // Same image and same number of frames: the two sprites share one collision map instead of
    // building a second.
    EXPECT_EQ(a->cmap, b->cmap);
}

TEST_F(SpriteList, CountAndRemoveByMaskOrType)
{
    add(4, SP_EN_EYEFO);
    add(4, SP_EN_XEV);
    add(4, SP_EN_SHOT_KUGEL);
    add(7, SP_BONUS_COIN);
    add(8, SP_PL_SHIELD);
    add(8, SP_PL_SHIELD);
    add(8, SP_PL_PLASMA);
    EXPECT_EQ(sprite_count(SP_ENEMY), 2);
    EXPECT_EQ(sprite_count(SP_ENEMY | SP_EN_SHOT), 3);
    EXPECT_EQ(sprite_count(0xff00), 7);

    // Removal by type wants the exact type, so both shields go but the plasma shot, which falls
    // under the same SP_PL_SHOT mask, stays. The mask removal below then leaves that shot and the
    // enemy shot, hence 2.
    sprite_remove_all_type(SP_PL_SHIELD);
    EXPECT_EQ(sprite_count(SP_PL_SHOT), 1);
    sprite_remove_all(SP_ENEMY | SP_BONUS);
    EXPECT_EQ(sprite_count(0xff00), 2);
    sprite_remove_all(0xff00);
    EXPECT_EQ(sprites, nullptr);
}

TEST_F(SpriteList, RemovingTwiceOrAStrangerChangesNothing)
{
    SPRITE *a = add(4);
    SPRITE *b = add(4);
    sprite_remove(a);
    sprite_remove(a);
    SPRITE stranger{};
    sprite_remove(&stranger);
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{b}));
    // b has a picture, and so a collision map, of its own. Its single reference shows that neither
    // the repeated removal nor the stranger released a map that was not theirs.
    EXPECT_EQ(b->cmap->refcount, 1);
}

// A rendered text belongs to its text sprite: whichever way the sprite goes (marked dead for the
// pass, removed, swept with the list at a game over or a quit), its surface goes with it, once.
// A surface of a sprite's own that is not a text (a menu item's, shared by its layers) stays.
TEST_F(SpriteList, TextSurfacesGoWithTheirSpritesByAnyPath)
{
    struct Way {
        const char *what;
        void (*remove)(SPRITE *);
    };
    // Each entry takes the sprite off the list by another route. The last ignores its argument,
    // which works because the sprite under test is the only one on the list.
    const Way ways[] = {
        {"marked dead", [](SPRITE *s) { s->type = SP_DELETE; sprite_work(0xff00); }},
        {"removed", [](SPRITE *s) { sprite_remove(s); }},
        {"swept with the list", [](SPRITE *) { sprite_remove_all(0xff00); }},
    };
    for (const Way &way : ways) {
        for (const bool text : {true, false}) {
            SCOPED_TRACE(std::string(way.what) + (text ? ", text" : ", not a text"));
            SDL_Surface *img = make_picture(8, 8, WHITE);
            // A hold of the test's own, to see whether the engine let its one go.
            img->refcount++;
            SPRITE *s = sprite_add(img, 1, 5, 1);
            s->type = SP_ETC;
            if (text)
                s->flags |= SF_TEXT;
            way.remove(s);
            EXPECT_EQ(sprites, nullptr);
            // With the extra hold the count starts at 2. A text gives up one reference and leaves
            // 1; releasing it twice would leave 0. Without SF_TEXT both remain, and the test then
            // returns its own hold, so that either way one reference is left.
            EXPECT_EQ(img->refcount, text ? 1 : 2);
            if (!text)
                SDL_FreeSurface(img);
        }
    }
}

// One animation run. The size of expected also sets how many passes are made, and start is the
// frame before the first of them.
struct AnimCase {
    int anim_speed;
    float factor;
    int frames;
    int start;
    std::vector<int> expected;  // the frame after each pass
};

// GoogleTest finds this by the argument's type and uses it to describe a failing case in words
// instead of raw bytes; it has to stay in the same namespace as AnimCase.
void PrintTo(const AnimCase &c, std::ostream *os)
{
    *os << "speed " << c.anim_speed << " factor " << c.factor << " frames " << c.frames << " from " << c.start;
}

class Animation : public SpriteWorld, public ::testing::WithParamInterface<AnimCase> {};

TEST_P(Animation, StepsByFrameUnitsAndDropsTheRemainder)
{
    const AnimCase &c = GetParam();
    SPRITE *s = add(4, SP_ETC, c.frames);
    s->anim_speed = static_cast<int8_t>(c.anim_speed);
    s->frame = c.start;
    frame_factor = c.factor;
    std::vector<int> seen;
    for (size_t i = 0; i < c.expected.size(); i++) {
        sprite_work(0xff00);
        seen.push_back(s->frame);
    }
    EXPECT_EQ(seen, c.expected);
}

// Each pass adds the factor to a counter, and the frame steps once the counter reaches the size of
// the speed, then it restarts at zero. Speed 3 at factor 2 counts 2, 4 and steps, then again 2, 4:
// a step every second pass. Carrying the left-over 1 would step on the third pass already. A
// negative speed runs backwards and wraps from frame 0 to the last: speed -2 at factor 1.5 steps
// on every second pass, 1, 0, 0, 3.
INSTANTIATE_TEST_SUITE_P(Cases, Animation,
                         ::testing::Values(AnimCase{3, 1.0f, 6, 0, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
                                           AnimCase{3, 2.0f, 6, 0, {0, 1, 1, 2, 2, 3}},
                                           AnimCase{-1, 1.0f, 6, 0, {5, 4, 3}}, AnimCase{-2, 1.5f, 4, 1, {1, 0, 0, 3}},
                                           AnimCase{1, 1.0f, 3, 1, {2, 0, 1}}, AnimCase{2, 0.5f, 5, 0, {0, 0, 0, 1}}));

TEST_F(SpriteList, PassOutsideTheMaskAgesButNeitherAnimatesNorMoves)
{
    // Static so that the mover, which cannot capture, can reach it; set to zero separately because
    // a static keeps its value if the test is run again in the same process.
    static int moved;
    moved = 0;
    SPRITE *s = add(4, SP_EN_EYEFO, 6);
    s->anim_speed = 1;
    s->mover = [](SPRITE *) { moved++; };
    sprite_work(SP_MENUTEXT);
    sprite_work(SP_MENUTEXT);
    EXPECT_EQ(s->ticks, 2);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(s->anim_count, 0.0f);
    EXPECT_EQ(moved, 0);
    // At speed 1 a single pass inside the mask is enough for a step. The two before it left no
    // trace in anim_count, so the frame is 1 and not further on.
    sprite_work(SP_ENEMY);
    EXPECT_EQ(s->frame, 1);
    EXPECT_EQ(moved, 1);
}

TEST_F(SpriteList, DeadSpritesGoWhateverTheMask)
{
    SPRITE *dead = add(4, SP_EN_EYEFO);
    SPRITE *text = add(6, SP_MENUTEXT);
    dead->type = SP_DELETE;
    sprite_work(SP_MENUTEXT);
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{text}));
}

TEST_F(SpriteList, AgeLimitTakesOldEnemiesButNotBossesOrMenuTexts)
{
    struct Case {
        int priority;
        int32_t type;
        bool removed;
    };
    // Type and priority both count. The ordinary enemies and enemy shots at 4 and 5 go, bosses at
    // the same priorities stay, and so does a menu text at 5. The enemies at 0 and 1 stay as well.
    const std::vector<Case> cases = {
        {4, SP_EN_EYEFO, true},    {4, SP_EN_SHOT_KUGEL, true}, {5, SP_EN_SHOT_CHAIN, true}, {4, SP_EN_BOSS01, false},
        {4, SP_EN_BOSS02, false},  {5, SP_EN_BOSS03, false},    {5, SP_MENUTEXT, false},     {1, SP_EN_GROUNDER, false},
        {0, SP_EN_BGPANEL, false}, {7, SP_BONUS_WEAPON, false}, {8, SP_PLAYER, false},       {6, SP_ETC, false},
    };
    std::vector<SPRITE *> made;
    for (const Case &c : cases)
        made.push_back(add(c.priority, c.type));
    // Ids are noted beforehand because a removed sprite must not be read through its pointer;
    // looking up its id gives null instead.
    std::vector<int> ids;
    for (SPRITE *s : made)
        ids.push_back(s->id);

    // The pause menu's pass moves only its texts; everything else still ages.
    for (int i = 0; i < 1000; i++)
        sprite_work(SP_MENUTEXT);
    EXPECT_EQ(sprite_count(0xff00), static_cast<int>(cases.size()));
    EXPECT_EQ(made[0]->ticks, 1000);

    // The limit is exceeded, not reached: at 1000 ticks everything is still there, and pass 1001
    // takes the old enemies.
    sprite_work(SP_MENUTEXT);
    for (size_t i = 0; i < cases.size(); i++) {
        SPRITE *s = sprite_get_by_id(ids[i]);
        EXPECT_EQ(s == nullptr, cases[i].removed) << "case " << i;
        if (s) {
            // Sprites that are spared start again from 0 at the limit, so their ticks do not grow
            // without end.
            EXPECT_EQ(s->ticks, 0) << "case " << i;
        }
    }
}

// Movers that show the pass staying correct when the list changes under it.
std::vector<int> visited;
// Set by upheaval_move while the pass runs, so that the test can name the two sprites born in it.
SPRITE *far_ahead;
SPRITE *behind;

void record_move(SPRITE *s)
{
    visited.push_back(s->id);
}

// Needs a sprite with a neighbour on both sides, which the third of five has. It records itself
// first, then removes both neighbours and itself and adds one sprite on each side of the pass.
void upheaval_move(SPRITE *s)
{
    visited.push_back(s->id);
    SPRITE *before = nullptr;
    // The sprites are linked forwards only, so the predecessor has to be found by walking from the
    // head. It must be found before anything is removed.
    for (SPRITE *p = sprites; p && p != s; p = p->next)
        before = p;
    SPRITE *after = s->next;
    sprite_remove(after);   // the sprite the pass was going to visit next
    sprite_remove(before);  // already visited
    sprite_remove(s);
    // Still ours until the pass ends.
    s->x = 99.0f;
    // Priority 6 lands behind the last sprite, where the pass has yet to come; priority 0 lands at
    // the head, which it has already left.
    far_ahead = add(6);
    far_ahead->mover = record_move;
    behind = add(0);
    behind->mover = record_move;
}

TEST_F(SpriteList, MoverRemovesSuccessorPredecessorAndItself)
{
    visited.clear();
    std::vector<SPRITE *> s;
    for (int priority = 1; priority <= 5; priority++) {
        s.push_back(add(priority));
        s.back()->mover = record_move;
    }
    s[2]->mover = upheaval_move;
    // Copied before the pass, because these three sprites are gone after it.
    const int b = s[1]->id, c = s[2]->id, d = s[3]->id;

    sprite_work(0xff00);

    // Sprites 1 to 3 run; the third removes 4, so the pass must go on to 5 and then reaches the
    // new 6. The second sprite is listed since it ran before it was removed, while d never ran and
    // behind was added too late.
    EXPECT_EQ(visited, (std::vector<int>{s[0]->id, b, c, s[4]->id, far_ahead->id}));
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{behind, s[0], s[4], far_ahead}));
    for (int gone : {b, c, d})
        EXPECT_EQ(sprite_get_by_id(gone), nullptr);

    visited.clear();
    sprite_work(0xff00);
    // Only now does the sprite added at the head get its turn, and it comes first.
    EXPECT_EQ(visited, (std::vector<int>{behind->id, s[0]->id, s[4]->id, far_ahead->id}));
}

int first_ball_id;

// Pushes two numbers: 1 if the first ball can no longer be found by its id, then how many balls
// are still counted.
void finder_move(SPRITE *)
{
    visited.push_back(sprite_get_by_id(first_ball_id) == nullptr ? 1 : 0);
    visited.push_back(sprite_count(SP_PL_SHIELD));
}

void ship_move(SPRITE *)
{
    sprite_remove_all_type(SP_PL_SHIELD);
}

TEST_F(SpriteList, ShipRemovesEveryShieldBallDuringThePass)
{
    visited.clear();
    std::vector<SPRITE *> balls;
    for (int i = 0; i < 8; i++) {
        balls.push_back(add(8, SP_PL_SHIELD));
        balls.back()->mover = record_move;
    }
    first_ball_id = balls[0]->id;
    SPRITE *ship = add(8, SP_PLAYER);  // newest of its priority: just in front of the balls
    ship->mover = ship_move;
    SPRITE *later = add(9, SP_ETC);
    later->mover = finder_move;

    sprite_work(0xff00);

    // Both entries come from finder_move. A ball that still moved would have put its id in front
    // of them, and one that was merely marked as dead but still counted would change the 0.
    EXPECT_EQ(visited, (std::vector<int>{1, 0})) << "no ball moved, and none can be found afterwards";
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{ship, later}));
}

TEST_F(SpriteList, OnlySpritesMadeBeyondTheNextOneAreWorkedInTheSamePass)
{
    visited.clear();
    // Static so that the maker's mover can set them without a capture.
    static SPRITE *beyond;
    static SPRITE *between;
    SPRITE *maker = add(4);
    SPRITE *next = add(6);
    next->mover = record_move;
    maker->mover = [](SPRITE *self) {
        self->mover = nullptr;
        beyond = add(7);
        beyond->mover = record_move;
        between = add(5);  // between the sprite at work and the one the pass holds
        between->mover = record_move;
    };
    sprite_work(0xff00);
    // While the maker (4) is at work the pass already holds next (6). The new 7 goes in behind
    // that one and is reached, with one tick to show for it; the new 5 goes in before it and is
    // passed over, leaving its ticks at 0.
    EXPECT_EQ(visited, (std::vector<int>{next->id, beyond->id}));
    EXPECT_EQ(beyond->ticks, 1);
    EXPECT_EQ(between->ticks, 0);
    EXPECT_EQ(sprite_list(), (std::vector<SPRITE *>{maker, between, next, beyond}));
}

using SpriteDrawing = SpriteWorld;

TEST_F(SpriteDrawing, HigherPriorityIsDrawnOnTop)
{
    fill_screen(0);
    SPRITE *top = add(8, SP_PLAYER, 1, 4, 4, GREEN);
    SPRITE *under = add(4, SP_ENEMY, 1, 4, 4, RED);
    for (SPRITE *s : {top, under}) {
        s->flags = SF_VISIBLE;
        s->x = 10.0f;
        s->y = 20.0f;
    }
    // The lower sprite now covers columns 8 to 11 and the upper one 10 to 13, so column 10 is
    // contested. The upper one was created first, so its colour there comes from priority and not
    // from age.
    under->x = 8.0f;
    sprite_display(0xff00);
    EXPECT_EQ(pixel16(screen, 8, 20), RED);
    EXPECT_EQ(pixel16(screen, 10, 20), GREEN);
    EXPECT_EQ(pixel16(screen, 13, 23), GREEN);
    EXPECT_EQ(pixel16(screen, 14, 23), 0);
}

TEST_F(SpriteDrawing, DrawsTheCurrentFrameAtTruncatedPositionsAndSkipsTheKey)
{
    fill_screen(BLUE);
    SDL_Surface *pic = make_picture(6, 3, RED);
    for (int y = 0; y < 3; y++)
        for (int x = 3; x < 6; x++)
            set_pixel16(pic, x, y, x == 4 ? 0 : GREEN);
    SPRITE *s = sprite_add(pic, 2, 4, 0);
    s->type = SP_ETC;
    s->flags = SF_VISIBLE;
    s->frame = 1;
    // Truncation goes towards zero: -0.5 becomes 0, where rounding down would give -1 and lose a
    // column, and 10.9 becomes 10. The frame thus fills columns 0 to 2 and rows 10 to 12, and the
    // last three checks look just outside it.
    s->x = -0.5f;
    s->y = 10.9f;
    sprite_display(0xff00);
    EXPECT_EQ(pixel16(screen, 0, 10), GREEN);
    EXPECT_EQ(pixel16(screen, 1, 10), BLUE) << "colour key";
    EXPECT_EQ(pixel16(screen, 2, 12), GREEN);
    EXPECT_EQ(pixel16(screen, 3, 10), BLUE);
    EXPECT_EQ(pixel16(screen, 0, 13), BLUE);
    EXPECT_EQ(pixel16(screen, 0, 9), BLUE);
}

TEST_F(SpriteDrawing, InvisibleOrUnmaskedSpritesAreNotDrawn)
{
    fill_screen(0);
    // Within the mask but with no flags, so it fails on visibility; the next one is visible but
    // fails on the mask. Each sits at a different column so that either mistake would show.
    add(4, SP_ENEMY, 1, 4, 4, RED);
    SPRITE *other = add(4, SP_ETC, 1, 4, 4, RED);
    other->flags = SF_VISIBLE;
    other->x = 10.0f;
    sprite_display(SP_ENEMY);
    EXPECT_EQ(pixel16(screen, 0, 0), 0);
    EXPECT_EQ(pixel16(screen, 10, 0), 0);
}

// Positions beyond the screen's 16-bit coordinates would wrap round onto it (65546 to 10); a sprite wholly
// outside the screen is not drawn at all, one that reaches in by a pixel is.
TEST_F(SpriteDrawing, SpritesWhollyOutsideTheScreenAreNotDrawnWhereverTheyAre)
{
    struct CASE {
        float x, y;
        int seen_x, seen_y;  // the pixel that shows it, or -1
    };
    // The sprite is 4 by 4 on a screen of 320 by 240. At -4 its last column is -1 and nothing
    // shows; -3.5 truncates to -3, which leaves column 0. Likewise 320 is outside, while 319.5
    // becomes 319 and shows one column. -65526 would also wrap to 10.
    const CASE cases[] = {
        {65546.0f, 10.0f, -1, -1}, {10.0f, 65546.0f, -1, -1}, {-65526.0f, 10.0f, -1, -1}, {10.0f, -65526.0f, -1, -1},
        {1e12f, 10.0f, -1, -1},    {320.0f, 10.0f, -1, -1},   {10.0f, 240.0f, -1, -1},    {-4.0f, 10.0f, -1, -1},
        {-3.5f, 10.0f, 0, 10},     {319.5f, 10.0f, 319, 10},  {10.0f, -3.0f, 10, 0},      {10.0f, 239.0f, 10, 239},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        sprite_remove_all(0xff00);
        fill_screen(0);
        SPRITE *s = add(4, SP_ENEMY, 1, 4, 4, RED);
        s->flags = SF_VISIBLE;
        s->x = c.x;
        s->y = c.y;
        // The whole screen is compared, since a wrapped sprite could turn up anywhere and not just
        // at one expected pixel.
        const uint64_t before = surface_hash(screen);
        sprite_display(0xff00);
        if (c.seen_x < 0) {
            EXPECT_EQ(surface_hash(screen), before);
        } else {
            EXPECT_EQ(pixel16(screen, c.seen_x, c.seen_y), RED);
        }
    }
}

TEST_F(SpriteDrawing, AlphaIsSetOnTheSharedImageBeforeEachBlit)
{
    fill_screen(BLUE);
    SDL_Surface *pic = make_picture(4, 4, RED);
    SPRITE *half = sprite_add(pic, 1, 4, 0);
    SPRITE *full = sprite_add(pic, 1, 5, 0);
    for (SPRITE *s : {half, full}) {
        s->type = SP_ETC;
        s->flags = SF_VISIBLE;
    }
    // The half-transparent sprite has the lower priority and is drawn first, leaving 128 on the
    // image they share. Unless 255 is set again before the second blit, the opaque sprite would
    // come out blended too.
    half->alpha = 128;
    full->x = 8.0f;
    sprite_display(0xff00);
    // A 50 % blend of 565 pixels: half of each channel of both.
    EXPECT_TRUE(rgb565_within_one_step(pixel16(screen, 1, 1), 0x780f));
    EXPECT_EQ(pixel16(screen, 9, 1), RED);
}

// Sprites of one keyed picture, frames of it at every edge and at several alphas, against classic SDL's
// own blits of the same picture keyed and blended as sprite_display asks.
TEST_F(SpriteDrawing, KeyedSpritesDrawWhatTheLibraryDrawsAtEveryAlphaAndEdge)
{
    if (!classic_sdl())
        GTEST_SKIP() << "only classic SDL 1.2 is the reference";
    SDL_Surface *pic = make_picture(30, 8, RED);
    // A fixed start makes the generated picture the same in every run.
    uint32_t v = 99;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 30; x++) {
            v = v * 1664525u + 1013904223u;
            // Every fourth diagonal gets the key colour, so each frame has gaps in all its rows.
            set_pixel16(pic, x, y, (x + y) % 4 == 0 ? 0 : static_cast<uint16_t>(v >> 16));
        }
    render_set_colorkey(pic, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    // The reference works on a copy keyed by SDL alone, so that nothing render_set_colorkey does
    // to the first picture can influence it.
    SurfacePtr theirs(SDL_ConvertSurface(pic, pic->format, SDL_SWSURFACE));
    SDL_SetColorKey(theirs.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    const struct {
        float x, y;
        uint8_t alpha;
    } placed[] = {{10.0f, 10.0f, 255}, {100.5f, 50.0f, 200}, {-4.0f, 100.0f, 128}, {315.0f, 236.0f, 77},
                  {50.0f, -5.0f, 255}, {200.0f, 120.0f, 0},  {-20.0f, -3.0f, 255}, {-0.5f, 232.5f, 7},
                  {318.0f, -7.0f, 8},  {60.0f, 60.0f, 254}};
    // Restarts its sequence at every call, so both rounds draw over identical pixels. The noise
    // also makes a wrong blend or a missed gap visible wherever it falls.
    const auto background = [] {
        uint32_t w = 5;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++) {
                w = w * 69069u + 1;
                set_pixel16(screen, x, y, static_cast<uint16_t>(w >> 16));
            }
    };
    background();
    // Drawn in list order: the newest of equal priority first.
    for (int i = static_cast<int>(std::size(placed)) - 1; i >= 0; i--) {
        const auto &p = placed[i];
        SDL_SetAlpha(theirs.get(), SDL_SRCALPHA | SDL_RLEACCEL, p.alpha);
        // Picks the same frame as the sprites get below: entry 4 is frame 1, which starts at
        // column 10.
        SDL_Rect part{static_cast<Sint16>(i % 3 * 10), 0, 10, 8};
        // Going through int first truncates towards zero as the sprites' positions do: -0.5
        // becomes 0 and 232.5 becomes 232.
        SDL_Rect at{static_cast<Sint16>(static_cast<int>(p.x)), static_cast<Sint16>(static_cast<int>(p.y)), 0, 0};
        SDL_BlitSurface(theirs.get(), &part, screen, &at);
    }
    const uint64_t library = surface_hash(screen);
    int frame = 0;
    for (const auto &p : placed) {
        SPRITE *s = sprite_add(pic, 3, 4, 0);
        s->type = SP_ETC;
        s->flags = SF_VISIBLE;
        s->frame = frame++ % 3;
        s->x = p.x;
        s->y = p.y;
        s->alpha = p.alpha;
    }
    // Wipes out the library's drawing, so that the second hash comes from the sprites alone.
    background();
    sprite_display(0xff00);
    EXPECT_EQ(surface_hash(screen), library);
}

TEST_F(SpriteDrawing, DitherDrawsACheckerboard)
{
    fill_screen(0);
    SPRITE *s = add(4, SP_ETC, 1, 4, 2, WHITE);
    s->flags = SF_VISIBLE | SF_DITHER;
    s->alpha = 0;  // not used by the checkerboard
    s->x = 5.0f;
    s->y = 7.0f;
    sprite_display(0xff00);
    const std::vector<uint16_t> row0 = {pixel16(screen, 5, 7), pixel16(screen, 6, 7), pixel16(screen, 7, 7),
                                        pixel16(screen, 8, 7)};
    const std::vector<uint16_t> row1 = {pixel16(screen, 5, 8), pixel16(screen, 6, 8), pixel16(screen, 7, 8),
                                        pixel16(screen, 8, 8)};
    // The pattern starts solid in the upper left corner and shifts by one pixel on the next row;
    // the gaps keep the black of the background.
    EXPECT_EQ(row0, (std::vector<uint16_t>{WHITE, 0, WHITE, 0}));
    EXPECT_EQ(row1, (std::vector<uint16_t>{0, WHITE, 0, WHITE}));
}

TEST_F(SpriteDrawing, CurrentImageIsACopyOfTheFrame)
{
    SDL_Surface *pic = make_picture(8, 2, RED);
    // Frame 1 starts at column 4, so this is its pixel (0, 0), and the next one, in the key
    // colour, is its (1, 1).
    set_pixel16(pic, 4, 0, GREEN);
    set_pixel16(pic, 5, 1, 0);
    SPRITE *s = sprite_add(pic, 2, 4, 0);
    s->type = SP_ETC;
    s->frame = 1;
    // The surface returned belongs to the caller, and the pointer type frees it when the test
    // ends.
    SurfacePtr copy(sprite_getcurrimg(s));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->w, 4);
    EXPECT_EQ(copy->h, 2);
    EXPECT_EQ(copy->format->BitsPerPixel, screen->format->BitsPerPixel);
    // The copy carries the key along, so its pixels of value 0 stay transparent when it is drawn
    // in turn.
    EXPECT_NE(copy->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(copy->format->colorkey, 0u);
    EXPECT_EQ(pixel16(copy.get(), 0, 0), GREEN);
    EXPECT_EQ(pixel16(copy.get(), 1, 1), 0);
    EXPECT_EQ(pixel16(copy.get(), 3, 1), RED);
}

}  // namespace
