// The renderer's picture loader: every picture of the game and pictures of other depths read into the
// same RGB565 pixels, size and key and alpha flags as classic SDL's conversion to the display format gives.
#include "render/picture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/state.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Each row is found through the pitch and only its w pixels are copied, so padding bytes at the
// row ends stay out and surfaces of different pitch can be compared. It reads 16 bits a pixel,
// whatever the surface's depth.
std::vector<uint16_t> pixels(SDL_Surface *s)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < s->h; y++) {
        const auto *row = reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// A BMP of the given depth with a palette or masks, every pixel different.
std::string written_bmp(int depth)
{
    // The odd width gives rows of 37 or 111 bytes, neither a multiple of 4, so a reader that
    // ignores the padding of BMP rows gets skewed pictures.
    SurfacePtr s(depth == 8 ? SDL_CreateRGBSurface(SDL_SWSURFACE, 37, 11, 8, 0, 0, 0, 0)
                            : SDL_CreateRGBSurface(SDL_SWSURFACE, 37, 11, 24, 0xff0000, 0x00ff00, 0x0000ff, 0));
    if (depth == 8) {
        SDL_Color colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = SDL_Color{static_cast<Uint8>(i * 7), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 13), 0};
        SDL_SetColors(s.get(), colours, 0, 256);
    }
    uint32_t v = 77;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            // The product wraps at 32 bits, as unsigned arithmetic may. The bytes below are taken
            // from bit 8 upwards, because the lowest bits of such a generator repeat after a few
            // steps.
            v = v * 1664525u + 1013904223u;
            auto *p = static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            for (int b = 0; b < s->format->BytesPerPixel; b++)
                p[b] = static_cast<uint8_t>(v >> (8 + 8 * b));
        }
    const std::string path = ::testing::TempDir() + "/picture_" + std::to_string(depth) + ".bmp";
    SDL_SaveBMP(s.get(), path.c_str());
    return path;
}

// SDL_DisplayFormat converts to the format of the current video mode, so the comparison needs a
// display to be set up.
class PictureLoad : public DisplayTest {};

TEST_F(PictureLoad, ReadsAsTheLibraryConvertsToTheDisplayFormat)
{
    if (!classic_sdl())
        GTEST_SKIP() << "only classic SDL 1.2 is the reference";
    std::vector<std::string> files = {written_bmp(8), written_bmp(24)};
    for (const auto &e : fs::directory_iterator(QORV_TEST_DATA_DIR)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".bmp")
            files.push_back(e.path().string());
    }
    // Two of the files are the BMPs written above, so at least 49 must come from the data
    // directory; a wrong or empty directory fails here instead of passing with little compared.
    ASSERT_GT(files.size(), 50u);
    constexpr uint32_t shown = SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        // Starts as the opposite of the expected result, so the loader has to set it itself.
        bool read = false;
        SDL_Surface *ours = picture_load(file.c_str(), read);
        ASSERT_TRUE(read && ours);
        SDL_Surface *decoded = IMG_Load(file.c_str());
        ASSERT_TRUE(decoded);
        SurfacePtr theirs(SDL_DisplayFormat(decoded));
        SDL_FreeSurface(decoded);
        // Checked before pixels() is used, which would misread any other depth.
        ASSERT_EQ(theirs->format->BitsPerPixel, 16);
        EXPECT_EQ(ours->w, theirs->w);
        EXPECT_EQ(ours->h, theirs->h);
        EXPECT_EQ(pixels(ours), pixels(theirs.get()));
        EXPECT_EQ(ours->flags & shown, theirs->flags & shown);
        EXPECT_EQ(ours->format->colorkey, theirs->format->colorkey);
        EXPECT_EQ(ours->format->alpha, theirs->format->alpha);
        picture_free(ours);
    }
}

TEST_F(PictureLoad, MissingOrDamagedFilesAreNotRead)
{
    const std::string damaged = ::testing::TempDir() + "/damaged.png";
    FILE *f = std::fopen(damaged.c_str(), "wb");
    ASSERT_TRUE(f);
    // The first four bytes are those of a real PNG signature and the rest is not, so a glance at
    // the start of the file is not enough to reject it.
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    for (const std::string &file : {damaged, ::testing::TempDir() + "/absent.png"}) {
        bool read = true;
        EXPECT_EQ(picture_load(file.c_str(), read), nullptr) << file;
        EXPECT_FALSE(read);
        EXPECT_STRNE(picture_error(), "");
    }
}

TEST(PictureCreate, IsBlackAndPlain)
{
    SDL_Surface *s = picture_create(5, 3);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format->BitsPerPixel, 16);
    // Six green bits in the middle tell 5-6-5 from a 5-5-5 layout.
    EXPECT_EQ(s->format->Gmask, 0x07e0u);
    EXPECT_EQ(s->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA), 0u);
    EXPECT_EQ(pixels(s), std::vector<uint16_t>(15, 0));
    picture_free(s);
}

}  // namespace
