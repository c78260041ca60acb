// The generated pictures of both episodes: every file the game loads is there, cuts into its frames, and keyed
// sprites stay visible on the RGB565 display.
#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {
struct Expected {
    const char *file;
    int frames;
};

// Names and frame counts as the game's modules load them (fonts are checked with the fonts).
constexpr Expected expected[] = {
    {"12side.png", 19},
    {"quandrel.png", 1},
    {"badguy.png", 9},
    {"bgpanel.png", 3},
    {"bgpanel2.png", 1},
    {"bonus_f.png", 16},
    {"bonus_p.png", 16},
    {"bonus_s.png", 16},
    {"bonus_h.png", 9},
    {"bonus_x.png", 16},
    {"boss01-lo.png", 2},
    {"boss01-lu.png", 2},
    {"boss01-mo.png", 2},
    {"boss01-mu.png", 2},
    {"boss01-ro.png", 2},
    {"boss01-ru.png", 2},
    {"boss02_v2.png", 9},
    {"boss02_v2x.png", 9},
    {"boss02_w.png", 36},
    {"boss03-lo.png", 2},
    {"boss03-lu.png", 2},
    {"boss03-mo.png", 2},
    {"boss03-mu.png", 2},
    {"boss03-ro.png", 2},
    {"boss03-ru.png", 2},
    {"bshoot.png", 18},
    {"coin.png", 20},
    {"crusher.png", 15},
    {"cshoot.png", 18},
    {"cube.png", 16},
    {"ex.png", 29},
    {"eyefo.png", 15},
    {"fireball.png", 1},
    {"fireball1.png", 11},
    {"firebomb.png", 1},
    {"grounder.png", 9},
    {"iris.png", 11},
    {"homing.png", 20},
    {"qorv.png", 1},
    {"killray-b.png", 12},
    {"killray-r.png", 12},
    {"kugel.png", 1},
    {"moon.jpg", 1},
    {"plasma.png", 1},
    {"plasmaball.png", 11},
    {"plus1000.png", 1},
    {"rotating_rocket.png", 20},
    {"rwingx.png", 37},
    {"ship-med.png", 11},
    {"speed.png", 1},
    {"tr_blue.png", 6},
    {"tr_red.png", 6},
    {"tr_green.png", 6},
    {"target.png", 1},
    {"weapon.png", 1},
    {"extra.png", 1},
    {"energy.png", 1},
    {"plate.png", 1},
    {"ming.png", 36},
    {"tshoot.png", 6},
    {"protectball.png", 11},
    {"back1.jpg", 1},
    {"back2.jpg", 1},
    {"back3.jpg", 1},
    {"back4.jpg", 1},
    {"back5.jpg", 1},
    {"wolke01_1.png", 1},
    {"wolke02_1.png", 1},
    {"wolke03_1.png", 1},
    {"wolke01_2.png", 1},
    {"wolke02_2.png", 1},
    {"wolke03_2.png", 1},
    {"wolke01_3.png", 1},
    {"wolke02_3.png", 1},
    {"wolke03_3.png", 1},
    {"wolke01_4.png", 1},
    {"wolke02_4.png", 1},
    {"wolke03_4.png", 1},
    {"wolke01_5.png", 1},
    {"wolke02_5.png", 1},
    {"wolke03_5.png", 1},
};

bool is_jpeg(const std::string &f)
{
    return f.size() > 4 && f.compare(f.size() - 4, 4, ".jpg") == 0;
}

uint32_t pixel(SDL_Surface *s, int x, int y)
{
    const uint8_t *p = static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const uint16_t *>(p);
    case 3:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default:
        return *reinterpret_cast<const uint32_t *>(p);
    }
}

class GeneratedPictures : public DisplayTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(GeneratedPictures, EveryPictureLoadsCutsIntoFramesAndStaysVisible)
{
    const std::string dir = GetParam();
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.file);
        SurfacePtr loaded(IMG_Load((dir + "/" + e.file).c_str()));
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        ASSERT_EQ(loaded->w % e.frames, 0) << "width " << loaded->w;
        // The game's own conversion: RGB565, where the colour key 0 is transparency.
        SurfacePtr shown(SDL_DisplayFormat(loaded.get()));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->format->BitsPerPixel, 16);
        const bool keyed = !is_jpeg(e.file);
        const int fw = loaded->w / e.frames;
        SDL_LockSurface(loaded.get());
        std::vector<int> visible(e.frames, 0);
        int vanished = 0;
        for (int y = 0; y < loaded->h; ++y)
            for (int x = 0; x < loaded->w; ++x) {
                uint8_t r, g, b, r2, g2, b2;
                SDL_GetRGB(pixel(loaded.get(), x, y), loaded->format, &r, &g, &b);
                SDL_GetRGB(pixel(shown.get(), x, y), shown->format, &r2, &g2, &b2);
                if (r2 || g2 || b2)
                    ++visible[x / fw];
                if (keyed && (r || g || b) && (r2 < 8 || g2 < 4 || b2 < 8))
                    ++vanished;
            }
        SDL_UnlockSurface(loaded.get());
        for (int f = 0; f < e.frames; ++f)
            EXPECT_GT(visible[f], 0) << "frame " << f << " is empty";
        EXPECT_EQ(vanished, 0) << "visible pixels at or below the black threshold";
    }
}

// Boss 2's opaque pixels are its collision mask and it patrols at y = 100 with its 160 rows reaching past the
// bottom of the screen: in every banking frame, intact and damaged, the belly between the two arm roots stays
// clear so the ship has room below it to shoot up into the hull, and the picture still reaches the roots where
// the arms leave, the corners of their first segments.
TEST_P(GeneratedPictures, Boss2LeavesRoomUnderItsBellyAndReachesItsArmRoots)
{
    constexpr int frames = 9, fw = 176, fh = 160;
    constexpr int belly_x0 = 50, belly_x1 = 130, belly_y0 = 102;
    constexpr std::pair<int, int> roots[] = {{38, 135}, {139, 138}};
    for (const char *file : {"boss02_v2.png", "boss02_v2x.png"}) {
        SCOPED_TRACE(file);
        SurfacePtr loaded(IMG_Load((std::string(GetParam()) + "/" + file).c_str()));
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SurfacePtr shown(SDL_DisplayFormat(loaded.get()));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->w, frames * fw);
        ASSERT_EQ(shown->h, fh);
        for (int f = 0; f < frames; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            int in_belly = 0, hull_above = 0;
            for (int y = 0; y < fh; ++y)
                for (int x = belly_x0; x <= belly_x1; ++x) {
                    const bool opaque = pixel(shown.get(), f * fw + x, y) != 0;
                    in_belly += opaque && y >= belly_y0;
                    hull_above += opaque && y < belly_y0;
                }
            EXPECT_EQ(in_belly, 0) << "opaque pixels under the belly";
            EXPECT_GT(hull_above, (belly_x1 - belly_x0) * 60) << "too little hull to shoot at";
            for (auto [rx, ry] : roots)
                EXPECT_NE(pixel(shown.get(), f * fw + rx, ry), 0u) << "nothing at the arm root " << rx << "," << ry;
        }
    }
}

// The ship's opaque pixels are its collision mask: the two episodes' ships are the same target to hit, to within 3 %
// in every banking frame.
class ShipPictures : public DisplayTest {};

TEST_F(ShipPictures, BothEpisodesShipsAreTheSameSizeToHit)
{
    constexpr int frames = 11;
    std::vector<int> solid[2];
    const char *dirs[2] = {QORV_TEST_DATA_DIR, QORV_TEST_RUVO_DIR};
    for (int e = 0; e < 2; ++e) {
        SurfacePtr loaded(IMG_Load((std::string(dirs[e]) + "/ship-med.png").c_str()));
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SurfacePtr shown(SDL_DisplayFormat(loaded.get()));
        ASSERT_NE(shown, nullptr);
        const int fw = shown->w / frames;
        solid[e].assign(frames, 0);
        for (int y = 0; y < shown->h; ++y)
            for (int x = 0; x < shown->w; ++x)
                solid[e][static_cast<size_t>(x / fw)] += pixel(shown.get(), x, y) != 0;
    }
    for (size_t f = 0; f < frames; ++f)
        EXPECT_NEAR(solid[1][f], solid[0][f], solid[0][f] * 0.03)
            << "frame " << f << ": ruvo " << solid[1][f] << ", episode 1 " << solid[0][f];
}

INSTANTIATE_TEST_SUITE_P(BothEpisodes, GeneratedPictures, ::testing::Values(QORV_TEST_DATA_DIR, QORV_TEST_RUVO_DIR),
                         [](const auto &info) { return std::string(info.index == 0 ? "episode1" : "ruvo"); });
}  // namespace
