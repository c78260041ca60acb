// Backgrounds: the tiles' scroll and placement for 240- and 100-pixel pictures, the fade, the clouds
// with their draws, drift and wrap, and tearing down.
#include "stage/background.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/player/play_world.h"

namespace {

// The fixture tile's colours as the screen holds them.
uint32_t red()
{
    return rgb(255, 0, 0);
}

uint32_t green()
{
    return rgb(0, 255, 0);
}

uint32_t grey()
{
    return rgb(128, 128, 128);
}

// Painted over the screen before the background draws, so a pixel that is still white is one the
// background did not touch.
uint32_t white()
{
    return rgb(255, 255, 255);
}

class BackgroundTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // A background still standing from earlier is torn down first, so that a test's own
        // bg_init starts with none.
        if (bg_type >= 0) {
            bg_destroy();
        }
        SDL_FillRect(screen, nullptr, white());
    }
    void TearDown() override
    {
        // The reverse order of SetUp: bg_destroy runs while what PlayTest set up is still in
        // place.
        if (bg_type >= 0) {
            bg_destroy();
        }
        PlayTest::TearDown();
    }

    // Finds the cache entry by surface pointer, not by name; -1 means no entry holds that surface.
    // The counts are compared with one taken at the start of the test, not with a fixed number.
    static int32_t cache_refcount(const char *file)
    {
        SDL_Surface *s = play_surface(file);
        for (BMP_CACHE *e = bmp_cache; e; e = e->next) {
            if (e->surface == s) {
                return e->refcount;
            }
        }
        return -1;
    }

    // The first screen row, from the top, whose pixel in column x has the colour.
    static int first_row(int x, uint32_t colour)
    {
        for (int y = 0; y < SCREEN_H; y++) {
            if (screen_pixel(x, y) == colour) {
                return y;
            }
        }
        return -1;
    }
};

TEST_F(BackgroundTest, TallTilesStartBelowTheScreenTopAndCoverItAfterOneFrame)
{
    bg_init(BG_TILED, 1);
    EXPECT_EQ(bg_type, BG_TILED);
    EXPECT_EQ(bg_image, play_surface("back1.jpg"));
    EXPECT_EQ(bg_scroll, 320.0f);
    EXPECT_EQ(bg_fade, 0.0f);

    // At full fade the tiles are drawn opaque, so their colours can be compared exactly.
    bg_fade = 255.0f;
    bg_work();
    // The scroll gains 1 and, being at or above the tile height, loses that height once: 320 + 1 -
    // 240 = 81.
    EXPECT_EQ(bg_scroll, 81.0f);
    // rows at -159 and 81, one column
    EXPECT_EQ(first_row(10, red()), 81);
    EXPECT_EQ(screen_pixel(10, 80), grey());
    EXPECT_EQ(screen_pixel(10, 0), grey());
    EXPECT_EQ(screen_pixel(0, 0), green());
    EXPECT_EQ(screen_pixel(0, 82), green());
    // A picture 100 pixels wide would show its next green left edge here; this one does not repeat
    // at that column.
    EXPECT_EQ(screen_pixel(100, 82), grey());

    bg_work();
    EXPECT_EQ(bg_scroll, 82.0f);
    EXPECT_EQ(first_row(10, red()), 82);
    // 82 + 157 = 239, the last scroll before the wrap. One more step makes 240, which equals the
    // tile height and so becomes 0.
    for (int i = 0; i < 157; i++) {
        bg_work();
    }
    EXPECT_EQ(bg_scroll, 240.0f - 1.0f);
    bg_work();
    EXPECT_EQ(bg_scroll, 0.0f);
    EXPECT_EQ(first_row(10, red()), 0);
}

TEST_F(BackgroundTest, LowTilesLeaveTheTopUncoveredForTwoFramesAndRepeatAcross)
{
    bg_init(BG_TILED, 2);
    bg_fade = 255.0f;
    // One tile height comes off per frame: 321 - 100 = 221, 222 - 100 = 122, 123 - 100 = 23. The
    // topmost row of tiles lies 100 above the scroll, at 121, 22 and -77; the last is given as 0
    // because it begins off the screen.
    const float scrolls[] = {221.0f, 122.0f, 23.0f};
    const int tops[] = {121, 22, 0};
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        // At full fade the screen is not cleared before the tiles, so fresh white shows what this
        // frame alone left uncovered.
        SDL_FillRect(screen, nullptr, white());
        bg_work();
        EXPECT_EQ(bg_scroll, scrolls[frame]);
        EXPECT_EQ(first_row(10, white()), frame < 2 ? 0 : -1);
        // Tiles 100 wide put a green left edge at each of these columns. The row below the top is
        // read, because a tile's first row is red.
        for (const int x : {0, 100, 200, 300}) {
            EXPECT_EQ(screen_pixel(x, tops[frame] + 1), green()) << x;
            EXPECT_EQ(screen_pixel(x + 10, tops[frame] + 1), grey()) << x;
        }
        if (frame < 2) {
            EXPECT_EQ(screen_pixel(10, tops[frame] - 1), white());
            EXPECT_EQ(screen_pixel(10, tops[frame]), red());
        }
    }
    EXPECT_EQ(screen_pixel(10, 23), red());  // the row at -77 ends at 22
    EXPECT_EQ(screen_pixel(10, 22), grey());
}

TEST_F(BackgroundTest, FadeFillsBlackUnderTheRisingAlphaFor43Frames)
{
    bg_init(BG_TILED, 2);
    // A frame adds 6 times frame_factor to the fade, and its whole part becomes the picture's
    // alpha.
    bg_work();
    EXPECT_EQ(bg_fade, 6.0f);
    EXPECT_EQ(bg_image->format->alpha, 6);
    EXPECT_EQ(screen_pixel(10, 0), 0u);    // filled black above the tiles
    EXPECT_EQ(screen_pixel(10, 121), 0u);  // red at alpha 6 is still black in 16 bits
    // With the frame above these make 42 frames: 42 * 6 = 252.
    for (int frame = 2; frame <= 42; frame++) {
        bg_work();
    }
    EXPECT_EQ(bg_fade, 252.0f);
    EXPECT_EQ(bg_image->format->alpha, 252);
    bg_work();
    EXPECT_EQ(bg_fade, 258.0f);  // one frame beyond 255
    // The alpha is capped at once although the fade stands at 258; the fade itself comes down to
    // 255 in the next frame.
    EXPECT_EQ(bg_image->format->alpha, 255);
    bg_work();
    EXPECT_EQ(bg_fade, 255.0f);

    // A new start puts the fade back to 0 and the scroll to 320, so one step of 2.5 frames can be
    // read directly: 2.5 * 6 = 15, and 322.5 - 100 = 222.5, which is still more than a tile
    // height.
    bg_destroy();
    bg_init(BG_TILED, 2);
    frame_factor = 2.5f;
    bg_work();
    EXPECT_EQ(bg_fade, 15.0f);
    EXPECT_EQ(bg_scroll, 320.0f + 2.5f - 100.0f);  // one tile height a frame
}

TEST_F(BackgroundTest, BlackKindsFillTheScreenAndNoneDrawsNothing)
{
    bg_init(BG_BLACK, 1);
    EXPECT_EQ(bg_image, nullptr);
    bg_work();
    EXPECT_EQ(first_row(10, white()), -1);
    EXPECT_EQ(screen_pixel(319, 239), 0u);
    bg_destroy();
    EXPECT_EQ(bg_type, BG_NONE);

    // Without a background both calls must do nothing: bg_work leaves the white alone, and a
    // second bg_destroy keeps BG_NONE.
    SDL_FillRect(screen, nullptr, white());
    bg_work();
    bg_destroy();
    EXPECT_EQ(screen_pixel(10, 10), white());
    EXPECT_EQ(bg_type, BG_NONE);

    bg_init(BG_BLANK, 1);
    bg_work();
    EXPECT_EQ(screen_pixel(10, 10), 0u);
}

TEST_F(BackgroundTest, CloudsDrawTheirPlacesAndDriftInLayerOrder)
{
    struct Expected {
        const char *image;
        int priority;
        float speed;
        int x, y;
        float drift;
    };
    const char *images[] = {"wolke03_2.png", "wolke02_2.png", "wolke01_2.png"};
    const int counts[] = {5, 2, 1};
    const int priorities[] = {0, 2, 3};
    const float speeds[] = {1.0f, 2.0f, 3.0f};
    std::vector<Expected> expected;
    // The expected values replay the random generator from the same seed. Each cloud takes x, y
    // and drift in this order, so an extra or swapped draw in bg_init would shift the clouds that
    // follow.
    srand(11);
    for (int layer = 0; layer < 3; layer++) {
        const int w = play_surface(images[layer])->w;
        for (int i = 0; i < counts[layer]; i++) {
            // The range is -w to 319 - w: a cloud 64 wide starts between -64 and 255.
            const int x = rand() % 320 - w;
            const int y = rand() % 240;
            // Hundredths from 0 to 0.99, computed in double and then narrowed; the exact float
            // comparison below relies on the same calculation.
            const float drift = static_cast<float>((rand() % 100) * 0.01);
            expected.push_back({images[layer], priorities[layer], speeds[layer], x, y, drift});
        }
    }
    // Read before bg_init, as the clouds must take consecutive ids from here on, in layer order.
    const int32_t first_id = next_sprite_id;
    srand(11);
    bg_init(BG_CLOUDS, 2);
    EXPECT_EQ(bg_image, play_surface("back2.jpg"));
    ASSERT_EQ(created_type(SP_ETC).size(), 8u);
    for (int i = 0; i < CLOUD_COUNT; i++) {
        SCOPED_TRACE(i);
        const SPRITE *s = sprite_get_by_id(clouds[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, first_id + i);
        const auto *c = static_cast<CLOUD *>(s->data);
        EXPECT_EQ(s->img, play_surface(expected[i].image));
        EXPECT_EQ(s->frames, 1);
        EXPECT_EQ(s->priority, expected[i].priority);
        EXPECT_EQ(s->flags, SF_VISIBLE);
        EXPECT_EQ(s->type, SP_ETC);
        EXPECT_EQ(s->mover, cloud_move);
        EXPECT_EQ(s->alpha, 0);
        EXPECT_EQ(s->x, expected[i].x);
        EXPECT_EQ(s->y, expected[i].y);
        EXPECT_EQ(c->speed, expected[i].speed);
        EXPECT_EQ(c->drift, expected[i].drift);
    }
}

TEST_F(BackgroundTest, CloudWrapsToTheTopByItsWidthWithFreshDrawsAndShows)
{
    bg_init(BG_CLOUDS, 2);
    SPRITE *far = sprite_get_by_id(clouds[0]);
    auto *c = static_cast<CLOUD *>(far->data);
    ASSERT_EQ(far->w, 64);

    // 10 + speed 1 + drift 0.5 = 11.5, well short of the wrap.
    c->drift = 0.5f;
    far->y = 10.0f;
    cloud_move(far);
    EXPECT_FLOAT_EQ(far->y, 11.5f);
    EXPECT_EQ(far->alpha, 0);

    // 239.9 + 1.1 = 241 is beyond 240, so the cloud goes back by 240 plus its width of 64, to -63.
    // The sum is not exact in float, hence the tolerance below.
    c->speed = 1.1f;
    c->drift = 0.0f;
    far->y = 239.9f;
    // The wrap draws the drift first and then x, unlike bg_init, so the replay has to keep that
    // order.
    srand(3);
    const float drift = static_cast<float>((rand() % 100) * 0.01);
    const int x = rand() % 320 - 64;
    srand(3);
    cloud_move(far);
    EXPECT_NEAR(far->y, -63.0f, 1e-4);
    EXPECT_EQ(far->alpha, 200);
    EXPECT_EQ(c->drift, drift);
    EXPECT_EQ(far->x, x);

    far->y = 240.0f;
    c->speed = 0.0f;
    c->drift = 0.0f;
    cloud_move(far);
    EXPECT_EQ(far->y, 240.0f);  // only beyond 240 wraps
}

TEST_F(BackgroundTest, NewCloudsShowOnlyAfterTheirFirstWrap)
{
    bg_init(BG_CLOUDS, 1);
    std::vector<int> wrapped_at(CLOUD_COUNT, -1);
    for (int frame = 1; frame <= 240; frame++) {
        sprite_work(0xff00);
        for (int i = 0; i < CLOUD_COUNT; i++) {
            const SPRITE *s = sprite_get_by_id(clouds[i]);
            // -1 stands for not wrapped yet. Until then the alpha must stay 0; the first frame
            // that shows 200 is recorded, and the cloud is not checked after that.
            if (wrapped_at[i] < 0 && s->alpha == 200) {
                wrapped_at[i] = frame;
            } else if (wrapped_at[i] < 0) {
                ASSERT_EQ(s->alpha, 0);
            }
        }
    }
    for (int i = 0; i < CLOUD_COUNT; i++) {
        EXPECT_GT(wrapped_at[i], 0) << i;
    }
}

TEST_F(BackgroundTest, DestroyMarksTheCloudsAndGivesThePictureBack)
{
    const int32_t refs = cache_refcount("back1.jpg");
    bg_init(BG_CLOUDS, 1);
    EXPECT_EQ(cache_refcount("back1.jpg"), refs + 1);
    // The pointers are collected while the ids still lead to the clouds. bg_destroy only marks the
    // sprites SP_DELETE, so their type can be read until sprite_work takes them out.
    std::vector<SPRITE *> cloud_sprites;
    for (const int32_t id : clouds) {
        cloud_sprites.push_back(sprite_get_by_id(id));
    }
    bg_destroy();
    EXPECT_EQ(bg_type, BG_NONE);
    EXPECT_EQ(bg_image, nullptr);
    EXPECT_EQ(cache_refcount("back1.jpg"), refs);
    for (const SPRITE *s : cloud_sprites) {
        EXPECT_EQ(s->type, SP_DELETE);
    }
    sprite_work(0xff00);
    EXPECT_TRUE(created_type(SP_ETC).empty());

    // Two further starts with one destroy between them must end one above the first count, not
    // two: bg_destroy gives back what bg_init took.
    bg_init(BG_TILED, 1);
    EXPECT_EQ(cache_refcount("back1.jpg"), refs + 1);
    bg_destroy();
    bg_init(BG_TILED, 1);
    EXPECT_EQ(bg_image, play_surface("back1.jpg"));
    EXPECT_EQ(cache_refcount("back1.jpg"), refs + 1);
}

TEST_F(BackgroundTest, DestroyAfterTheSpritesWereRemovedLeavesNewSpritesAlone)
{
    bg_init(BG_CLOUDS, 1);
    sprite_remove_all(0xff00);  // leaving a game from the pause menu
    // The clouds array still holds the ids of the removed sprites. As many new sprites are made as
    // there were clouds, since they may get the freed memory, and bg_destroy must not take them
    // for its own.
    std::vector<SPRITE *> fresh;
    for (int i = 0; i < CLOUD_COUNT; i++) {
        fresh.push_back(enemy_block(10.0f * i, 0.0f, 1, 1));
    }
    bg_destroy();
    for (const SPRITE *s : fresh) {
        EXPECT_EQ(s->type, SP_EN_CRUSHER);
    }
    EXPECT_EQ(bg_type, BG_NONE);
}

TEST_F(BackgroundTest, UnknownKindIsFatal)
{
    for (const int kind : {4, -1}) {
        // The statement runs in a child process and only its standard error is matched, so
        // standard output is sent there before bg_init runs.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                bg_init(kind, 1);
            },
            ::testing::ExitedWithCode(1), "FATAL: unknown BG_TYPE: " + std::to_string(kind));
    }
}

}  // namespace

// The tiles against classic SDL's own fill and blits of the same picture, in the same order.
TEST_F(BackgroundTest, TilesDrawWhatTheLibraryDrawsOverTheWholeScreen)
{
    if (!classic_sdl()) {
        GTEST_SKIP() << "only classic SDL 1.2 is the reference";
    }
    struct CASE {
        int tiles;
        float scroll;
        float fade;
    };
    const CASE cases[] = {
        {2, 221.0f, 6.0f},
        {2, 122.0f, 12.0f},
        {2, 23.0f, 100.0f},
        {2, 99.5f, 254.9f},
        {1, 81.0f, 200.0f},
        {1, 0.0f, 64.0f},
        // -240 + this rounds to -239 while 0 + it truncates to 0: the two rows overlap by one line.
        {1, 0.99999994f, 128.0f},
        // The upper row starts above the screen: truncated towards zero it lands a line low and overlaps
        // the row below, as in most frames of a fade-in.
        {1, 100.23571f, 30.0f},
        {2, 7.5f, 200.0f},
        // At full alpha: the uncovered top is left as it was, overlapping rows are copied in order.
        {2, 221.0f, 255.0f},
        {1, 81.0f, 255.0f},
        {1, 0.99999994f, 255.0f},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(::testing::Message() << "back" << c.tiles << " scroll " << c.scroll << " fade " << c.fade);
        bg_init(BG_TILED, c.tiles);
        // The copy carries its own alpha, so the SDL_SetAlpha below leaves bg_image for bg_draw to
        // set.
        SurfacePtr theirs(SDL_ConvertSurface(bg_image, bg_image->format, SDL_SWSURFACE));
        ASSERT_TRUE(theirs);
        // The fraction is dropped, not rounded: a fade of 254.9 draws with alpha 254.
        const auto alpha = static_cast<uint8_t>(c.fade < 255.0f ? c.fade : 255.0f);
        SDL_FillRect(screen, nullptr, white());
        // Black goes under the tiles only below full alpha. At 255 nothing is filled, so uncovered
        // rows stay white and count in the hash.
        if (alpha < 255) {
            SDL_FillRect(screen, nullptr, 0);
        }
        SDL_SetAlpha(theirs.get(), SDL_SRCALPHA, alpha);
        for (int tx = 0; tx < SCREEN_W; tx += bg_image->w) {
            // Starting one tile height above the screen covers the part that has scrolled in:
            // height 100 and scroll 23 give rows at -77, 23, 123 and 223.
            for (int ty = -bg_image->h; ty <= SCREEN_H - 1; ty += bg_image->h) {
                // The sum is truncated towards zero: -240 + 100.23571 becomes -139, not -140. SDL
                // writes the clipped rectangle back, so each blit gets a new one.
                SDL_Rect at{static_cast<Sint16>(tx), static_cast<Sint16>(static_cast<int>(ty + c.scroll)), 0, 0};
                SDL_BlitSurface(theirs.get(), nullptr, screen, &at);
            }
        }
        const uint64_t library = surface_hash(screen);
        SDL_FillRect(screen, nullptr, white());
        // Set after bg_init, which puts in 320 and 0. bg_draw is called directly because bg_work
        // would advance both values before drawing.
        bg_scroll = c.scroll;
        bg_fade = c.fade;
        bg_draw();
        EXPECT_EQ(bg_image->format->alpha, static_cast<int>(c.fade));
        EXPECT_EQ(surface_hash(screen), library);
        bg_destroy();
    }
}
