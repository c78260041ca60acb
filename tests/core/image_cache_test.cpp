// The image cache: shared, counted pictures, their collection and the preload list.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/support.h"
#include "sprite/colmap.h"
#include "tests/core/core_test.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Each test works on an empty cache of its own; the pictures the program holds (the fonts, a
// screen's pictures) come back after it, untouched.
class ImageCache : public DisplayTest {
protected:
    void SetUp() override
    {
        use_data_dir(QORV_TEST_DATA_DIR);
        program_cache = bmp_cache;
        bmp_cache = nullptr;
        // Also forgets the index into the program's entries.
        bmp_collect();
    }
    void TearDown() override
    {
        cache_reset();
        bmp_cache = program_cache;
    }

    BMP_CACHE *program_cache = nullptr;
};

TEST_F(ImageCache, SameFileTwiceSharesOneCountedSurface)
{
    SDL_Surface *a = loadbmp("badguy.png");
    SDL_Surface *b = loadbmp("badguy.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_EQ(cache_size(), 1);
    EXPECT_STREQ(bmp_cache->name, (std::string(QORV_TEST_DATA_DIR) + "/badguy.png").c_str());
    EXPECT_EQ(bmp_cache->refcount, 2);
    EXPECT_EQ(a->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(a->format->Rmask, screen->format->Rmask);

    unloadbmp_by_surface(a);
    EXPECT_EQ(bmp_cache->refcount, 1);
    unloadbmp_by_name("badguy.png");
    EXPECT_EQ(bmp_cache->refcount, 0);

    // The count stays at zero and the surface stays cached; the warning is not printed.
    CaptureStdout();
    unloadbmp_by_surface(a);
    unloadbmp_by_name("badguy.png");
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_EQ(cache_size(), 1);
    EXPECT_EQ(bmp_cache->refcount, 0);
    EXPECT_EQ(bmp_cache->surface, a);

    // Reused from the cache after falling to zero.
    EXPECT_EQ(loadbmp("badguy.png"), a);
    EXPECT_EQ(bmp_cache->refcount, 1);
}

// The cache converts pictures to the display's format partly by itself: every picture of the data
// directory comes out as the library's own conversion makes it, pixel for pixel, flags and clip alike.
TEST_F(ImageCache, PicturesComeOutAsTheLibraryConvertsThem)
{
    int pictures = 0;
    for (const auto &entry : fs::directory_iterator(QORV_TEST_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".jpg")
            continue;
        SCOPED_TRACE(name);
        SDL_Surface *ours = loadbmp(name.c_str());
        SDL_Surface *read = IMG_Load(entry.path().c_str());
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(read, nullptr);
        SDL_Surface *theirs = SDL_DisplayFormat(read);
        SDL_FreeSurface(read);
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(ours->w, theirs->w);
        ASSERT_EQ(ours->h, theirs->h);
        EXPECT_EQ(ours->flags, theirs->flags);
        EXPECT_EQ(ours->format->BitsPerPixel, theirs->format->BitsPerPixel);
        EXPECT_EQ(ours->format->Rmask, theirs->format->Rmask);
        EXPECT_EQ(ours->format->Gmask, theirs->format->Gmask);
        EXPECT_EQ(ours->format->Bmask, theirs->format->Bmask);
        EXPECT_EQ(ours->clip_rect.w, theirs->clip_rect.w);
        EXPECT_EQ(ours->clip_rect.h, theirs->clip_rect.h);
        const size_t row = size_t(ours->w) * ours->format->BytesPerPixel;
        int rows_differing = 0;
        for (int y = 0; y < ours->h; y++)
            rows_differing += std::memcmp(static_cast<const uint8_t *>(ours->pixels) + y * ours->pitch,
                                          static_cast<const uint8_t *>(theirs->pixels) + y * theirs->pitch, row) != 0;
        EXPECT_EQ(rows_differing, 0);
        SDL_FreeSurface(theirs);
        pictures++;
    }
    EXPECT_GT(pictures, 80);
}

// A picture the game made is found by its file name before the file of that name, even once the file's
// picture has been looked up, and is owned and collected as a loaded one.
TEST_F(ImageCache, PutPictureShadowsTheFileAndIsCollectedAtZero)
{
    SDL_Surface *file = loadbmp("badguy.png");
    SDL_Surface *made = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(made, nullptr);
    bmp_put("badguy.png", made, 0);
    ASSERT_EQ(cache_size(), 2);
    EXPECT_EQ(bmp_cache->surface, made);
    EXPECT_STREQ(bmp_cache->name, (std::string(QORV_TEST_DATA_DIR) + "/badguy.png").c_str());
    const uint32_t read = bmp_files_read;
    EXPECT_EQ(loadbmp("badguy.png"), made);
    EXPECT_EQ(bmp_files_read, read);
    EXPECT_EQ(bmp_cache->refcount, 1);
    unloadbmp_by_name("badguy.png");
    EXPECT_EQ(bmp_cache->refcount, 0);

    // The file's picture is still in use; the made one at zero goes.
    bmp_collect();
    ASSERT_EQ(cache_size(), 1);
    EXPECT_EQ(bmp_cache->surface, file);
    EXPECT_EQ(loadbmp("badguy.png"), file);
}

TEST_F(ImageCache, NewEntriesGoToTheHead)
{
    SDL_Surface *a = loadbmp("coin.png");
    SDL_Surface *b = loadbmp("cube.png");
    ASSERT_NE(a, b);
    ASSERT_EQ(cache_size(), 2);
    EXPECT_EQ(bmp_cache->surface, b);
    EXPECT_EQ(bmp_cache->next->surface, a);
}

TEST_F(ImageCache, UnloadingUnknownImagesChangesNothing)
{
    SDL_Surface *a = loadbmp("coin.png");
    CaptureStdout();
    unloadbmp_by_name("x.png");
    unloadbmp_by_surface(screen);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_EQ(cache_size(), 1);
    EXPECT_EQ(cache_entry(a)->refcount, 1);
}

TEST_F(ImageCache, CollectFreesUnusedEntriesAndTheirSurfaces)
{
    SDL_Surface *kept = loadbmp("coin.png");
    SDL_Surface *dropped = loadbmp("cube.png");
    SDL_Surface *kept2 = loadbmp("ex.png");
    unloadbmp_by_surface(dropped);
    // An extra hold on the surface shows the collection's SDL_FreeSurface without freeing it.
    dropped->refcount++;

    bmp_collect();
    ASSERT_EQ(cache_size(), 2);
    EXPECT_EQ(bmp_cache->surface, kept2);
    EXPECT_EQ(bmp_cache->next->surface, kept);
    EXPECT_EQ(dropped->refcount, 1);
    SDL_FreeSurface(dropped);

    // Collected images are read again on their next use.
    SDL_Surface *again = loadbmp("cube.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bmp_cache->surface, again);
    EXPECT_EQ(bmp_cache->refcount, 1);
}

TEST_F(ImageCache, AFileIsTheCurrentDataDirectorysAfterEveryChangeAndCollection)
{
    // Another directory whose badguy.png is a different picture under the same name.
    const std::string other = copy_data_dir("other_pictures");
    fs::copy_file(fs::path(QORV_TEST_DATA_DIR) / "coin.png", fs::path(other) / "badguy.png",
                  fs::copy_options::overwrite_existing);
    SDL_Surface *here = loadbmp("badguy.png");
    use_data_dir(other);
    SDL_Surface *there = loadbmp("badguy.png");
    EXPECT_NE(there, here);
    EXPECT_EQ(there->w, loadbmp("coin.png")->w);
    EXPECT_EQ(cache_entry(there)->name, other + "/badguy.png");
    use_data_dir(QORV_TEST_DATA_DIR);
    EXPECT_EQ(loadbmp("badguy.png"), here);
    EXPECT_EQ(cache_entry(here)->refcount, 2);

    // Collected, the next load reads the file again and is found by later ones.
    unloadbmp_by_name("badguy.png");
    unloadbmp_by_name("badguy.png");
    bmp_collect();
    EXPECT_EQ(cache_entry(here), nullptr);
    SDL_Surface *again = loadbmp("badguy.png");
    EXPECT_EQ(loadbmp("badguy.png"), again);
    EXPECT_EQ(cache_entry(again)->refcount, 2);
}

// A picture the collection frees takes its collision masks with it (a later picture at its address
// must not find them); masks of a picture still in use stay found.
TEST_F(ImageCache, CollectedPicturesTakeTheirMasksWithThem)
{
    SDL_Surface *dropped = loadbmp("cube.png");
    sprite_remove_colmap(sprite_get_colmap(dropped, 16));
    SDL_Surface *held = loadbmp("coin.png");
    COLMAP_CACHE *kept = sprite_get_colmap(held, 20);
    sprite_remove_colmap(kept);
    unloadbmp_by_surface(dropped);

    bmp_collect();
    for (const COLMAP_CACHE *c = colmaps; c != nullptr; c = c->next)
        EXPECT_NE(c->img, dropped);
    const uint32_t built = colmap_builds;
    EXPECT_EQ(sprite_get_colmap(held, 20), kept);
    EXPECT_EQ(colmap_builds, built);
    sprite_remove_colmap(kept);
}

TEST_F(ImageCache, PreloadCachesTheListWithCountZero)
{
    // Expected order, newest first: the reverse of the start-up list.
    constexpr std::array<const char *, 78> list = {
        "12side.png",     "quandrel.png",  "badguy.png",          "bgpanel.png",   "bgpanel2.png",  "bonus_f.png",
        "bonus_p.png",    "bonus_s.png",   "bonus_h.png",         "bonus_x.png",   "boss01-lo.png", "boss01-lu.png",
        "boss01-mo.png",  "boss01-mu.png", "boss01-ro.png",       "boss01-ru.png", "boss02_v2.png", "boss02_v2x.png",
        "boss03-lo.png",  "boss03-lu.png", "boss03-mo.png",       "boss03-mu.png", "boss03-ro.png", "boss03-ru.png",
        "bshoot.png",     "coin.png",      "crusher.png",         "cshoot.png",    "cube.png",      "ex.png",
        "eyefo.png",      "fireball.png",  "fireball1.png",       "firebomb.png",  "font01.png",    "font02.png",
        "font04.png",     "font05.png",    "font07.bmp",          "grounder.png",  "iris.png",      "homing.png",
        "qorv.png",       "killray-b.png", "killray-r.png",       "kugel.png",     "moon.jpg",      "plasma.png",
        "plasmaball.png", "plus1000.png",  "rotating_rocket.png", "rwingx.png",    "ship-med.png",  "speed.png",
        "tr_blue.png",    "tr_red.png",    "tr_green.png",        "target.png",    "weapon.png",    "wolke01_1.png",
        "wolke02_1.png",  "wolke03_1.png", "wolke01_2.png",       "wolke02_2.png", "wolke03_2.png", "wolke01_3.png",
        "wolke02_3.png",  "wolke03_3.png", "wolke01_4.png",       "wolke02_4.png", "wolke03_4.png", "back1.jpg",
        "back2.jpg",      "back3.jpg",     "back4.jpg",           "ming.png",      "tshoot.png",    "protectball.png",
    };
    const std::string dir = copy_data_dir("preload");
    use_data_dir(dir);
    bmp_preload();

    ASSERT_EQ(cache_size(), 78);
    BMP_CACHE *e = bmp_cache;
    for (int i = 77; i >= 0; i--, e = e->next) {
        EXPECT_EQ(std::string(e->name), dir + "/" + list[i]);
        EXPECT_EQ(e->refcount, 0) << e->name;
        EXPECT_NE(e->surface, nullptr);
    }

    // Later loads come from the cache, not from the file.
    fs::remove(fs::path(dir) / "moon.jpg");
    BMP_CACHE *moon = bmp_cache;
    while (std::string(moon->name) != dir + "/moon.jpg")
        moon = moon->next;
    EXPECT_EQ(loadbmp("moon.jpg"), moon->surface);
    EXPECT_EQ(moon->refcount, 1);
    EXPECT_EQ(cache_size(), 78);
}

// Start-up also prepares the pictures the preload list leaves out, but one that is missing ends the game
// only where it is first used, with the same line as any missing picture.
TEST_F(ImageCache, PicturesPreparedBeyondThePreloadFailOnlyOnFirstUse)
{
    constexpr std::array<const char *, 8> beyond = {"boss02_w.png",  "energy.png",    "extra.png",
                                                    "wolke01_5.png", "wolke02_5.png", "wolke03_5.png",
                                                    "back5.jpg",     "plate.png"};
    const std::string dir = copy_data_dir("beyond_preload");
    for (const char *file : beyond)
        ASSERT_TRUE(fs::remove(fs::path(dir) / file)) << file;
    use_data_dir(dir);
    bmp_preload();
    sprite_pictures_preload();
    for (const char *file : beyond) {
        for (BMP_CACHE *e = bmp_cache; e; e = e->next)
            EXPECT_NE(std::string(e->name), dir + "/" + file);
        const std::string path = dir + "/" + file;
        EXPECT_EXIT(
            {
                stdout_to_stderr();
                loadbmp(file);
            },
            ExitedWithCode(1), "^FATAL: cant load image " + path + ": .+\n$");
    }
    // The pictures that are there are ready as before.
    EXPECT_NE(loadbmp("ship-med.png"), nullptr);
    unloadbmp_by_name("ship-med.png");
}

TEST_F(ImageCache, PathLongerThan49CharactersLoads)
{
    const std::string dir = copy_data_dir("a_folder_name_long_enough_to_pass_the_old_49_character_limit");
    use_data_dir(dir);
    const std::string path = dir + "/badguy.png";
    ASSERT_GT(path.size(), 49u);
    SDL_Surface *s = loadbmp("badguy.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(bmp_cache->name), path);
    unloadbmp_by_name("badguy.png");
    EXPECT_EQ(bmp_cache->refcount, 0);
}

TEST_F(ImageCache, PathTooLongForTheNameIsCutAndCannotLoad)
{
    const std::string file(400, 'n');
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            loadbmp(file.c_str());
        },
        ExitedWithCode(1), "^FATAL: cant load image [^\n]*/n+\n$");
}

TEST_F(ImageCache, MissingFileIsFatal)
{
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            loadbmp("no_such_image.png");
        },
        ExitedWithCode(1), "^FATAL: cant load image .*/_episode1/no_such_image\\.png: .+\n$");
}
