// Bitmap fonts: text sizes, glyph lookup by byte, copied pixels and transparent gaps.
#include "frontend/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "core/support.h"
#include "tests/support/harness.h"

namespace {

// glyphs is the number of cells side by side in the image.
struct FontSize {
    int w;
    int h;
    int glyphs;
    const char *file;
};

// The row number is the font id, because the tests index this table and fonts[] with the same
// number. A font's image must be w * glyphs wide: 17 * 55 = 935 pixels for the first row.
constexpr FontSize font_sizes[FONT_COUNT] = {
    {17, 15, 55, "font01.png"}, {16, 16, 45, "font02.png"}, {18, 33, 103, "font04.png"},
    {17, 15, 55, "font05.png"}, {16, 14, 51, "font06.png"}, {8, 8, 63, "font07.bmp"},
};

// Works on 16-bit surfaces only. The pitch is in bytes, so half of it is the row step in pixels,
// padding included. The caller locks the surface first, and x and y must lie inside it.
uint16_t pixel(SDL_Surface *s, int x, int y)
{
    return static_cast<const uint16_t *>(s->pixels)[y * s->pitch / 2 + x];
}

// Compares cell `cell` of the rendered text with glyph `glyph` of the font image.
void expect_glyph(SDL_Surface *text, int cell, int font, int glyph)
{
    const FONT &f = fonts[font];
    // The text surface is flagged for RLE, and SDL may keep such pixels encoded after a blit;
    // locking makes them readable as a plain array.
    SDL_LockSurface(text);
    SDL_LockSurface(f.surface);
    int differences = 0;
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++)
            if (pixel(text, cell * f.w + x, y) != pixel(f.surface, glyph * f.w + x, y))
                differences++;
    SDL_UnlockSurface(f.surface);
    SDL_UnlockSurface(text);
    EXPECT_EQ(differences, 0) << "cell " << cell << " against glyph " << glyph;
}

// Counts the non-zero pixels in columns x0 to x0 + w - 1 over the full height. Zero is the colour
// key of rendered text, so the result is the number of pixels a blit would draw.
int lit_pixels(SDL_Surface *s, int x0, int w)
{
    SDL_LockSurface(s);
    int n = 0;
    for (int y = 0; y < s->h; y++)
        for (int x = x0; x < x0 + w; x++)
            n += pixel(s, x, y) != 0;
    SDL_UnlockSurface(s);
    return n;
}

class Fonts : public DisplayTest {
protected:
    void SetUp() override { font_init(); }
};

TEST_F(Fonts, TableAndImagesMatch)
{
    for (int id = 0; id < FONT_COUNT; id++) {
        SCOPED_TRACE(id);
        const FONT &f = fonts[id];
        EXPECT_STREQ(f.filename, font_sizes[id].file);
        EXPECT_EQ(f.w, font_sizes[id].w);
        EXPECT_EQ(f.h, font_sizes[id].h);
        // A character's position in the set is also its cell in the image, so the set's length has
        // to equal the cell count.
        EXPECT_EQ(static_cast<int>(std::strlen(f.charset)), font_sizes[id].glyphs);
        ASSERT_NE(f.surface, nullptr);
        // The image ends with the last listed glyph, so a missing character copies nothing.
        EXPECT_EQ(f.surface->w, f.w * font_sizes[id].glyphs);
        EXPECT_GE(f.surface->h, f.h);
        EXPECT_EQ(f.surface->flags & SDL_SRCCOLORKEY, 0u);
    }
}

TEST_F(Fonts, CharacterSetsByteForByte)
{
    EXPECT_STREQ(fonts[FONT_01].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+-.:'\"x/=><*()!?@_ ");
    EXPECT_STREQ(fonts[FONT_05].charset, fonts[FONT_01].charset);
    EXPECT_STREQ(fonts[FONT_02].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,:!?[]/-1234567890");
    EXPECT_STREQ(fonts[FONT_06].charset, "ABCDEFGHIJKLMNOPQRSTUVWXYZ,-./0123456789:<>?'()@!# ");
    const char *set3 = fonts[FONT_04].charset;
    EXPECT_EQ(std::string(set3, 63), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@");
    EXPECT_EQ(std::string(set3 + 63, 17), "(){},.-;:_#*+?=!\"");
    // Unsigned, because values above 0x7F do not fit a signed char in a braced list. The tail
    // starts at position 80, after 63 + 17 characters, which puts 0xB5 at 91 and 0xDF at 97.
    const unsigned char tail[] = {0xA7, '$',  '%',  '&', '/',  0xF6, 0xE4, 0xFC, 0xD6, 0xC4, 0xDC, 0xB5,
                                  '^',  0xB0, '\'', '`', 0xB4, 0xDF, '\\', '<',  '>',  '|',  ' '};
    ASSERT_EQ(std::strlen(set3 + 80), sizeof tail);
    EXPECT_EQ(std::memcmp(set3 + 80, tail, sizeof tail), 0);
    for (int n = 0; n < 63; n++)
        EXPECT_EQ(static_cast<unsigned char>(fonts[FONT_07].charset[n]), 32 + n);
}

TEST_F(Fonts, RenderedSizeIsLengthTimesGlyph)
{
    // Some of these bytes are missing from some sets, yet they still take a full cell: the width
    // counts bytes, not found glyphs. "SCORE: 120" is 10 bytes, 170 pixels in FONT_01.
    const char *texts[] = {"A", "SCORE: 120", "abc", "\xDF\xB5", "HELLO WORLD 1234567890"};
    for (int id = 0; id < FONT_COUNT; id++)
        for (const char *text : texts) {
            SurfacePtr s(font_render(text, id));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->w, static_cast<int>(std::strlen(text)) * fonts[id].w) << id << " " << text;
            EXPECT_EQ(s->h, fonts[id].h);
        }
}

TEST_F(Fonts, TextSurfaceHasScreenFormatAndBlackKey)
{
    SurfacePtr s(font_render("QORV", FONT_06));
    EXPECT_EQ(s->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(s->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(s->format->Gmask, screen->format->Gmask);
    EXPECT_EQ(s->format->Bmask, screen->format->Bmask);
    EXPECT_NE(s->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_NE(s->flags & SDL_RLEACCELOK, 0u);
    EXPECT_EQ(s->format->colorkey, 0u);
}

TEST_F(Fonts, EmptyTextHasNoWidth)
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

TEST_F(Fonts, GlyphsComeFromTheirPlaceInTheSet)
{
    // set 1 orders its digits 1..9 then 0; set 5 follows ASCII.
    SurfacePtr a(font_render("A0 1", FONT_01));
    // 'A' is position 0, '0' follows 1 to 9 at 35, the blank is last at 54 and '1' comes right
    // after the 26 letters.
    expect_glyph(a.get(), 0, FONT_01, 0);
    expect_glyph(a.get(), 1, FONT_01, 35);
    expect_glyph(a.get(), 2, FONT_01, 54);
    expect_glyph(a.get(), 3, FONT_01, 26);

    SurfacePtr b(font_render("B^", FONT_07));
    expect_glyph(b.get(), 0, FONT_07, 'B' - 32);
    expect_glyph(b.get(), 1, FONT_07, '^' - 32);
    EXPECT_GT(lit_pixels(b.get(), 0, 8), 0);

    SurfacePtr c(font_render("?:", FONT_06));
    expect_glyph(c.get(), 0, FONT_06, 43);
    expect_glyph(c.get(), 1, FONT_06, 40);
}

TEST_F(Fonts, IsoBytesOfSet3MatchSingleBytes)
{
    // ß, µ and Ö as ISO 8859-1 bytes, then ß in UTF-8, whose two bytes are not in the set.
    SurfacePtr s(font_render("\xDF\xB5\xD6\xC3\x9F", FONT_04));
    expect_glyph(s.get(), 0, FONT_04, 97);
    expect_glyph(s.get(), 1, FONT_04, 91);
    expect_glyph(s.get(), 2, FONT_04, 88);
    EXPECT_GT(lit_pixels(s.get(), 0, 18), 0);
    // Cells 3 and 4, pixels 54 to 89: the two unknown bytes leave two empty cells, not one.
    EXPECT_EQ(lit_pixels(s.get(), 3 * 18, 2 * 18), 0);
}

TEST_F(Fonts, MissingGlyphLeavesTransparentGap)
{
    struct Case {
        int font;
        const char *text;
        int gap;
    };
    // Lower case outside FONT_04 and the blank of FONT_02 are not in their sets.
    const Case cases[] = {{FONT_01, "AxaB", 2}, {FONT_02, "A B", 1}, {FONT_06, "AqB", 1}, {FONT_07, "A{B", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const int w = fonts[c.font].w;
        SurfacePtr s(font_render(c.text, c.font));
        // The gap must be empty while the first and last cells are lit, which shows that the
        // characters after it kept their place. In "AxaB" the gap is cell 2, as 'x' is in the set.
        EXPECT_EQ(lit_pixels(s.get(), c.gap * w, w), 0);
        EXPECT_GT(lit_pixels(s.get(), 0, w), 0);
        EXPECT_GT(lit_pixels(s.get(), s->w - w, w), 0);
    }
}

TEST_F(Fonts, PrintDrawsLitPixelsAndLeavesBlackOut)
{
    const uint16_t backdrop = 0x1234;
    SDL_FillRect(screen, nullptr, backdrop);
    font_print("W", FONT_07, 100, 50);
    SurfacePtr text(font_render("W", FONT_07));
    SDL_LockSurface(screen);
    SDL_LockSurface(text.get());
    for (int y = -1; y <= 8; y++)
        for (int x = -1; x <= 8; x++) {
            // The loops cover the 8 by 8 cell and a one-pixel border; the border must keep the
            // backdrop and is never read from the text surface, where it would be out of range.
            const bool inside = x >= 0 && x < 8 && y >= 0 && y < 8;
            const uint16_t glyph = inside ? pixel(text.get(), x, y) : 0;
            EXPECT_EQ(pixel(screen, 100 + x, 50 + y), glyph != 0 ? glyph : backdrop) << x << "," << y;
        }
    SDL_UnlockSurface(text.get());
    SDL_UnlockSurface(screen);
}

}  // namespace
