// Bitmap fonts: text sizes, glyph lookup by byte, copied pixels and transparent gaps.
#include "core/font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/data_dir.h"
#include "core/state.h"
#include "render/blit.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

struct FontSize {
    int w;
    int h;
    int glyphs;
    const char *file;
};

constexpr FontSize font_sizes[FONT_COUNT] = {
    {17, 15, 55, "font01.png"}, {16, 16, 45, "font02.png"}, {18, 33, 103, "font04.png"},
    {17, 15, 55, "font05.png"}, {16, 14, 51, "font06.png"}, {8, 8, 63, "font07.bmp"},
};

uint16_t pixel(SDL_Surface *s, int x, int y)
{
    return static_cast<const uint16_t *>(s->pixels)[y * s->pitch / 2 + x];
}

// The fixture fonts: every pixel tells which glyph it belongs to, and a diagonal pattern of
// black pixels in each glyph shows that black stays transparent.
bool fixture_black(int x, int y)
{
    return (x + y) % 4 == 0;
}

SDL_Color fixture_colour(int glyph, int x, int y)
{
    return {static_cast<Uint8>((1 + glyph % 31) << 3), static_cast<Uint8>((1 + (3 * x + y) % 63) << 2),
            static_cast<Uint8>((1 + glyph / 31) << 3), 0};
}

uint16_t fixture_pixel(int glyph, int x, int y)
{
    if (fixture_black(x, y))
        return 0;
    const SDL_Color c = fixture_colour(glyph, x, y);
    return static_cast<uint16_t>(SDL_MapRGB(screen->format, c.r, c.g, c.b));
}

// Writes a font image of `glyphs` glyphs; IMG_Load goes by the contents, so a BMP serves for
// every name.
void write_fixture_font(const std::string &path, int w, int h, int glyphs)
{
    SurfacePtr s(SDL_CreateRGBSurface(SDL_SWSURFACE, w * glyphs, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0));
    for (int g = 0; g < glyphs; g++)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const SDL_Color c = fixture_black(x, y) ? SDL_Color{0, 0, 0, 0} : fixture_colour(g, x, y);
                SDL_Rect r = {static_cast<Sint16>(g * w + x), static_cast<Sint16>(y), 1, 1};
                SDL_FillRect(s.get(), &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
            }
    ASSERT_EQ(SDL_SaveBMP(s.get(), path.c_str()), 0) << SDL_GetError();
}

// Cell `cell` of a rendered text holds glyph `glyph` of the fixture font, or nothing for -1.
void expect_cell(SDL_Surface *text, int cell, int font, int glyph)
{
    const FONT &f = fonts[font];
    SDL_LockSurface(text);
    int differences = 0;
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++)
            if (pixel(text, cell * f.w + x, y) != (glyph < 0 ? 0 : fixture_pixel(glyph, x, y)))
                differences++;
    SDL_UnlockSurface(text);
    EXPECT_EQ(differences, 0) << "cell " << cell << " against glyph " << glyph;
}

// Fonts of the generated data directory.
class Fonts : public DisplayTest {
protected:
    void SetUp() override { font_init(); }
};

// Fonts of a fixture data directory whose glyphs are known pixel by pixel.
class FixtureFonts : public DisplayTest {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("qorv_fonts_" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const FontSize &f : font_sizes)
            write_fixture_font((dir / f.file).string(), f.w, f.h, f.glyphs);
        use_data_dir(dir.string());
        font_init();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(Fonts, TableAndImagesMatch)
{
    for (int id = 0; id < FONT_COUNT; id++) {
        SCOPED_TRACE(id);
        const FONT &f = fonts[id];
        EXPECT_STREQ(f.filename, font_sizes[id].file);
        EXPECT_EQ(f.w, font_sizes[id].w);
        EXPECT_EQ(f.h, font_sizes[id].h);
        EXPECT_EQ(static_cast<int>(std::strlen(f.charset)), font_sizes[id].glyphs);
        ASSERT_NE(f.surface, nullptr);
        // The image ends with the last listed glyph, so a missing character copies nothing.
        EXPECT_EQ(f.surface->w, f.w * font_sizes[id].glyphs);
        EXPECT_GE(f.surface->h, f.h);
        EXPECT_EQ(f.surface->flags & SDL_SRCCOLORKEY, 0u);
    }
}

TEST_F(FixtureFonts, CharacterSetsByteForByte)
{
    EXPECT_STREQ(fonts[FONT_01].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+-.:'\"x/=><*()!?@_ ");
    EXPECT_STREQ(fonts[FONT_05].charset, fonts[FONT_01].charset);
    EXPECT_STREQ(fonts[FONT_02].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,:!?[]/-1234567890");
    EXPECT_STREQ(fonts[FONT_06].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ,-./0123456789:<>?'()@!# ");
    const char *set3 = fonts[FONT_04].charset;
    EXPECT_EQ(std::string(set3, 63), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@");
    EXPECT_EQ(std::string(set3 + 63, 17), "(){},.-;:_#*+?=!\"");
    const unsigned char tail[] = {0xA7, '$',  '%',  '&', '/',  0xF6, 0xE4, 0xFC, 0xD6, 0xC4, 0xDC, 0xB5,
                                  '^',  0xB0, '\'', '`', 0xB4, 0xDF, '\\', '<',  '>',  '|',  ' '};
    ASSERT_EQ(std::strlen(set3 + 80), sizeof tail);
    EXPECT_EQ(std::memcmp(set3 + 80, tail, sizeof tail), 0);
    for (int n = 0; n < 63; n++)
        EXPECT_EQ(static_cast<unsigned char>(fonts[FONT_07].charset[n]), 32 + n);
}

TEST_F(FixtureFonts, TextSurfaceHasScreenFormatAndBlackKey)
{
    SurfacePtr s(font_render("QORV", FONT_06));
    EXPECT_EQ(s->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(s->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(s->format->Gmask, screen->format->Gmask);
    EXPECT_EQ(s->format->Bmask, screen->format->Bmask);
    EXPECT_NE(s->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(s->format->colorkey, 0u);
    // The font images themselves stay without a key.
    for (const FONT &f : fonts)
        EXPECT_EQ(f.surface->flags & SDL_SRCCOLORKEY, 0u);
}

TEST_F(FixtureFonts, RenderedSizeIsLengthTimesGlyph)
{
    const char *texts[] = {"A", "SCORE: 120", "abc", "\xDF\xB5", "HELLO WORLD 1234567890"};
    for (int id = 0; id < FONT_COUNT; id++)
        for (const char *text : texts) {
            SurfacePtr s(font_render(text, id));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->w, static_cast<int>(std::strlen(text)) * font_sizes[id].w) << id << " " << text;
            EXPECT_EQ(s->h, font_sizes[id].h);
        }
}

TEST_F(FixtureFonts, EmptyTextHasNoWidth)
{
    SurfacePtr s(font_render("", FONT_04));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 0);
    EXPECT_EQ(s->h, 33);

    SDL_FillRect(screen, nullptr, 0x1234);
    const uint64_t before = surface_hash(screen);
    font_print("", FONT_07, 10, 10);
    EXPECT_EQ(surface_hash(screen), before);
}

TEST_F(FixtureFonts, GlyphsComeFromTheirPlaceInTheSet)
{
    struct Case {
        int font;
        const char *text;
        std::vector<int> glyphs;
    };
    const Case cases[] = {
        // Set 1 orders its digits 1 to 9, then 0.
        {FONT_01, "A0 1Z", {0, 35, 54, 26, 25}},  {FONT_05, "x\"'@_", {42, 41, 40, 52, 53}},
        {FONT_02, "Z.-09", {25, 26, 34, 44, 43}}, {FONT_04, "Aaz9@!|", {0, 26, 51, 61, 62, 78, 101}},
        {FONT_06, "?:'# ", {43, 40, 44, 49, 50}}, {FONT_07, " B^0", {0, 'B' - 32, '^' - 32, '0' - 32}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SurfacePtr s(font_render(c.text, c.font));
        for (size_t j = 0; j < c.glyphs.size(); j++)
            expect_cell(s.get(), static_cast<int>(j), c.font, c.glyphs[j]);
    }
}

TEST_F(FixtureFonts, IsoBytesOfSet3MatchSingleBytes)
{
    // Sharp s, micro, O with diaeresis as ISO 8859-1 bytes, then sharp s in UTF-8, whose two
    // bytes are not in the set.
    SurfacePtr s(font_render("\xDF\xB5\xD6\xC3\x9F", FONT_04));
    expect_cell(s.get(), 0, FONT_04, 97);
    expect_cell(s.get(), 1, FONT_04, 91);
    expect_cell(s.get(), 2, FONT_04, 88);
    expect_cell(s.get(), 3, FONT_04, -1);
    expect_cell(s.get(), 4, FONT_04, -1);
}

TEST_F(FixtureFonts, MissingGlyphLeavesTransparentGap)
{
    struct Case {
        int font;
        const char *text;
        int gap;
    };
    // Lower case outside FONT_04, the blank of FONT_02 and braces in FONT_07 are not in their
    // sets; each text starts with glyph 0 and ends with glyph 1.
    const Case cases[] = {{FONT_01, "AxaB", 2}, {FONT_02, "A B", 1}, {FONT_06, "AqB", 1}, {FONT_07, " {!", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SurfacePtr s(font_render(c.text, c.font));
        expect_cell(s.get(), 0, c.font, 0);
        expect_cell(s.get(), c.gap, c.font, -1);
        expect_cell(s.get(), c.gap + 1, c.font, 1);
    }
}

TEST_F(FixtureFonts, PrintDrawsLitPixelsAndLeavesBlackOut)
{
    const uint16_t backdrop = 0x1234;
    SDL_FillRect(screen, nullptr, backdrop);
    font_print("W", FONT_07, 100, 50);
    SDL_LockSurface(screen);
    int differences = 0;
    for (int y = -1; y <= 8; y++)
        for (int x = -1; x <= 8; x++) {
            const bool inside = x >= 0 && x < 8 && y >= 0 && y < 8;
            const uint16_t glyph = inside ? fixture_pixel('W' - 32, x, y) : 0;
            if (pixel(screen, 100 + x, 50 + y) != (glyph != 0 ? glyph : backdrop))
                differences++;
        }
    SDL_UnlockSurface(screen);
    EXPECT_EQ(differences, 0);
}

TEST_F(Fonts, GeneratedGlyphsAreCopied)
{
    // The generated images: a listed character has something to show, a missing one nothing.
    SurfacePtr b(font_render("Ba", FONT_07));
    SDL_LockSurface(b.get());
    int lit_b = 0;
    int lit_a = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            lit_b += pixel(b.get(), x, y) != 0;
            lit_a += pixel(b.get(), 8 + x, y) != 0;
        }
    SDL_UnlockSurface(b.get());
    EXPECT_GT(lit_b, 0);
    EXPECT_EQ(lit_a, 0);
}

}  // namespace

TEST_F(FixtureFonts, PrintedTextsMatchFreshRendersWhileTextsComeAndGo)
{
    // Repeats, changes of one character, the same text in another font and more texts than are kept at once.
    std::vector<std::pair<int, std::string>> prints = {{FONT_07, "SCORE: 000100"}, {FONT_07, "SCORE: 000100"},
                                                       {FONT_07, "SCORE: 000200"}, {FONT_01, "SCORE: 000200"},
                                                       {FONT_07, "SCORE: 000100"}};
    for (int i = 0; i < 12; i++)
        prints.emplace_back(FONT_07, "LINE " + std::to_string(i));
    prints.emplace_back(FONT_07, "SCORE: 000200");
    prints.emplace_back(FONT_01, "SCORE: 000200");
    prints.emplace_back(FONT_07, "LINE 11");
    for (const auto &[font, text] : prints) {
        SCOPED_TRACE(text);
        SDL_FillRect(screen, nullptr, 0x1234);
        SurfacePtr fresh(font_render(text.c_str(), font));
        SDL_Rect at = {7, 30, 0, 0};
        render_blit(fresh.get(), nullptr, screen, &at);
        const uint64_t expected = surface_hash(screen);
        SDL_FillRect(screen, nullptr, 0x1234);
        font_print(text.c_str(), font, 7, 30);
        EXPECT_EQ(surface_hash(screen), expected);
    }
}
