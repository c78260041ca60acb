// The renderer against classic SDL 1.2's own blits and fills: the same pictures, keys, alphas, parts and
// clips on both, the same pixels and rectangles out. Only classic SDL is the reference; the SDL 2 based
// compatibility library blends differently and skips these comparisons (the renderer does not use it).
#include "render/blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/picture.h"
#include "tests/support/harness.h"

namespace {

uint16_t *row16(SDL_Surface *s, int y)
{
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
}

SDL_Surface *library_surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
}

// Fills a surface with a mix of values that changes with `seed`, with runs and single pixels of the key.
void paint(SDL_Surface *s, uint32_t seed, bool with_key)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            seed = seed * 1664525u + 1013904223u;
            uint16_t v = static_cast<uint16_t>(seed >> 16);
            if (with_key && (x % 7 == 3 || (x >= 9 && x < 13 + y % 3)))
                v = 0;
            row16(s, y)[x] = v;
        }
}

std::vector<uint16_t> pixels(SDL_Surface *s)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < s->h; y++)
        out.insert(out.end(), row16(s, y), row16(s, y) + s->w);
    return out;
}

// A picture's state, set on both sides by the same calls.
struct STATE {
    const char *name;
    uint32_t key_flag;  // 0: no key
    uint32_t alpha_flag;
};

constexpr STATE states[] = {
    {"plain", 0, 0},
    {"alpha", 0, SDL_SRCALPHA},
    {"alpha, run encoding asked", 0, SDL_SRCALPHA | SDL_RLEACCEL},
    {"keyed", SDL_SRCCOLORKEY, 0},
    {"keyed, alpha", SDL_SRCCOLORKEY, SDL_SRCALPHA},
    {"run-encoded key", SDL_SRCCOLORKEY | SDL_RLEACCEL, 0},
    {"run-encoded key, alpha", SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_SRCALPHA | SDL_RLEACCEL},
    {"run-encoded key, alpha without", SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_SRCALPHA},
    {"key, alpha with run encoding", SDL_SRCCOLORKEY, SDL_SRCALPHA | SDL_RLEACCEL},
};

// A part of a picture of 5 frames of 11 x 9 pixels drawn at a place on a 40 x 30 destination, maybe
// through a clip rectangle.
struct PLACE {
    const char *name;
    SDL_Rect part;
    int x, y;
    SDL_Rect clip;  // w 0: the whole destination
};

constexpr PLACE places[] = {
    {"whole, inside", {0, 0, 55, 9}, -10, 3, {0, 0, 0, 0}},
    {"a frame, inside", {22, 0, 11, 9}, 5, 4, {0, 0, 0, 0}},
    {"last frame at the left edge", {44, 0, 11, 9}, -4, 10, {0, 0, 0, 0}},
    {"a frame at the right edge", {11, 0, 11, 9}, 34, 2, {0, 0, 0, 0}},
    {"a frame at the top edge", {33, 0, 11, 9}, 7, -6, {0, 0, 0, 0}},
    {"a frame at the bottom edge", {0, 0, 11, 9}, 20, 26, {0, 0, 0, 0}},
    {"a frame at a corner", {22, 0, 11, 9}, -3, -5, {0, 0, 0, 0}},
    {"a frame wholly off", {22, 0, 11, 9}, 41, 3, {0, 0, 0, 0}},
    {"a part past the picture", {50, 4, 11, 9}, 3, 3, {0, 0, 0, 0}},
    {"a part starting left of and above it", {-3, -2, 11, 9}, 3, 3, {0, 0, 0, 0}},
    {"a frame through a clip", {11, 0, 11, 9}, 4, 4, {7, 6, 5, 4}},
    {"a frame beside a clip", {11, 0, 11, 9}, 4, 4, {20, 6, 5, 4}},
};

struct SIDE {
    SDL_Surface *picture;
    SDL_Surface *dst;
};

void prepare(SIDE &side, const STATE &st, uint8_t alpha, const PLACE &pl, bool ours)
{
    side.picture = ours ? picture_create(55, 9) : library_surface(55, 9);
    side.dst = ours ? picture_create(40, 30) : library_surface(40, 30);
    paint(side.picture, 7, st.key_flag != 0);
    paint(side.dst, 99 + alpha, false);
    const SDL_Rect *clip = pl.clip.w ? &pl.clip : nullptr;
    if (ours) {
        render_set_colorkey(side.picture, st.key_flag, 0);
        render_set_alpha(side.picture, st.alpha_flag, alpha);
        render_set_clip(side.dst, clip);
    } else {
        SDL_SetColorKey(side.picture, st.key_flag, 0);
        SDL_SetAlpha(side.picture, st.alpha_flag, alpha);
        SDL_SetClipRect(side.dst, clip);
    }
}

void release(SIDE &side, bool ours)
{
    if (ours) {
        picture_free(side.picture);
        picture_free(side.dst);
    } else {
        SDL_FreeSurface(side.picture);
        SDL_FreeSurface(side.dst);
    }
}

class RenderVsLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!classic_sdl())
            GTEST_SKIP() << "only classic SDL 1.2 is the reference";
    }
};

TEST_F(RenderVsLibrary, BlitsEveryStateAlphaAndPlaceAlike)
{
    for (const STATE &st : states)
        for (int alpha = 0; alpha <= 255; alpha++)
            for (const PLACE &pl : places) {
                // Every alpha with the whole picture; the other places at a spread of alphas.
                if (&pl != &places[0] && alpha % 17 != 0 && alpha != 255 && alpha != 128 && alpha != 7)
                    continue;
                SIDE theirs{}, ours{};
                prepare(theirs, st, static_cast<uint8_t>(alpha), pl, false);
                prepare(ours, st, static_cast<uint8_t>(alpha), pl, true);
                SDL_Rect part_a = pl.part, part_b = pl.part;
                SDL_Rect at_a{static_cast<Sint16>(pl.x), static_cast<Sint16>(pl.y), 0, 0};
                SDL_Rect at_b = at_a;
                SDL_BlitSurface(theirs.picture, &part_a, theirs.dst, &at_a);
                render_blit(ours.picture, &part_b, ours.dst, &at_b);
                EXPECT_EQ(pixels(theirs.dst), pixels(ours.dst)) << st.name << ", alpha " << alpha << ", " << pl.name;
                EXPECT_TRUE(at_a.x == at_b.x && at_a.y == at_b.y && at_a.w == at_b.w && at_a.h == at_b.h)
                    << st.name << ", " << pl.name;
                release(theirs, false);
                release(ours, true);
                if (HasFailure())
                    return;
            }
}

// A shared picture drawn faded by one sprite and opaque by the next, its key and alpha set before each,
// as the game's sprites do: the library's run encoding, made at the first blit, must not show.
TEST_F(RenderVsLibrary, SharedPictureThroughChangingAlphas)
{
    SDL_Surface *theirs = library_surface(55, 9);
    SDL_Surface *ours = picture_create(55, 9);
    paint(theirs, 3, true);
    paint(ours, 3, true);
    SDL_Surface *dst_a = library_surface(40, 30);
    SDL_Surface *dst_b = picture_create(40, 30);
    paint(dst_a, 5, false);
    paint(dst_b, 5, false);
    SDL_SetColorKey(theirs, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    render_set_colorkey(ours, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    const int alphas[] = {255, 100, 255, 3, 8, 128, 254, 255, 0, 77};
    int x = -8;
    for (const int a : alphas) {
        SDL_SetAlpha(theirs, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<uint8_t>(a));
        render_set_alpha(ours, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<uint8_t>(a));
        SDL_Rect part{static_cast<Sint16>((a % 5) * 11), 0, 11, 9};
        SDL_Rect part_b = part;
        SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(x / 2 + 8), 0, 0};
        SDL_Rect at_b = at;
        SDL_BlitSurface(theirs, &part, dst_a, &at);
        render_blit(ours, &part_b, dst_b, &at_b);
        x += 5;
    }
    EXPECT_EQ(pixels(dst_a), pixels(dst_b));
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(dst_a);
    picture_free(ours);
    picture_free(dst_b);
}

TEST_F(RenderVsLibrary, SetsTheFieldsAsTheLibrary)
{
    const uint32_t flags[] = {0, SDL_SRCCOLORKEY, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_SRCALPHA,
                              SDL_SRCALPHA | SDL_RLEACCEL, SDL_RLEACCEL};
    constexpr uint32_t shown = SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK;
    SDL_Surface *a = library_surface(4, 4);
    SDL_Surface *b = picture_create(4, 4);
    // Every pair of calls in a row, each a key or an alpha call with any of the flags.
    for (const uint32_t f1 : flags)
        for (const uint32_t f2 : flags)
            for (int call = 0; call < 4; call++) {
                const bool first_key = call & 1, second_key = call & 2;
                (first_key ? SDL_SetColorKey(a, f1, 5) : SDL_SetAlpha(a, f1, 90));
                (first_key ? render_set_colorkey(b, f1, 5) : render_set_alpha(b, f1, 90));
                (second_key ? SDL_SetColorKey(a, f2, 0) : SDL_SetAlpha(a, f2, 200));
                (second_key ? render_set_colorkey(b, f2, 0) : render_set_alpha(b, f2, 200));
                EXPECT_EQ(a->flags & shown, b->flags & shown) << f1 << " then " << f2 << ", calls " << call;
                EXPECT_EQ(a->format->colorkey, b->format->colorkey);
                EXPECT_EQ(a->format->alpha, b->format->alpha);
            }
    SDL_FreeSurface(a);
    picture_free(b);
}

TEST_F(RenderVsLibrary, FillsAndClipsAlike)
{
    struct CASE {
        SDL_Rect clip;  // w 0: none
        bool whole;
        SDL_Rect rect;
    };
    const CASE cases[] = {
        {{0, 0, 0, 0}, true, {}},         {{3, 4, 10, 5}, true, {}},        {{0, 0, 0, 0}, false, {-5, -3, 12, 9}},
        {{0, 0, 0, 0}, false, {35, 25, 20, 20}}, {{3, 4, 10, 5}, false, {8, 2, 30, 4}}, {{3, 4, 10, 5}, false, {30, 20, 4, 4}},
        {{-10, -10, 25, 100}, false, {0, 0, 40, 30}},
    };
    for (const CASE &c : cases) {
        SDL_Surface *a = library_surface(40, 30);
        SDL_Surface *b = picture_create(40, 30);
        paint(a, 11, false);
        paint(b, 11, false);
        SDL_SetClipRect(a, c.clip.w ? &c.clip : nullptr);
        render_set_clip(b, c.clip.w ? &c.clip : nullptr);
        EXPECT_TRUE(std::memcmp(&a->clip_rect, &b->clip_rect, sizeof(SDL_Rect)) == 0);
        SDL_Rect ra = c.rect, rb = c.rect;
        SDL_FillRect(a, c.whole ? nullptr : &ra, 0x1234);
        render_fill(b, c.whole ? nullptr : &rb, 0x1234);
        EXPECT_EQ(pixels(a), pixels(b));
        if (!c.whole) {
            EXPECT_TRUE(std::memcmp(&ra, &rb, sizeof(SDL_Rect)) == 0);
        }
        SDL_FreeSurface(a);
        picture_free(b);
    }
}

// The fades: black around the picture and the blend over black, as the library's fill and blit give.
TEST_F(RenderVsLibrary, FadesOverBlackAlike)
{
    const int where[][2] = {{0, 0}, {-7, 3}, {20, 25}, {45, 0}};
    for (const uint32_t flag : {uint32_t(SDL_SRCALPHA), uint32_t(SDL_SRCALPHA | SDL_RLEACCEL)})
        for (int alpha = 0; alpha <= 255; alpha++)
            for (const auto &w : where) {
                SDL_Surface *pa = library_surface(23, 17), *pb = picture_create(23, 17);
                SDL_Surface *a = library_surface(40, 30), *b = picture_create(40, 30);
                paint(pa, 21, false);
                paint(pb, 21, false);
                paint(a, 4, false);
                paint(b, 4, false);
                SDL_FillRect(a, nullptr, 0);
                SDL_SetAlpha(pa, flag, static_cast<uint8_t>(alpha));
                SDL_Rect at{static_cast<Sint16>(w[0]), static_cast<Sint16>(w[1]), 0, 0};
                SDL_BlitSurface(pa, nullptr, a, &at);
                render_faded(pb, flag, static_cast<uint8_t>(alpha), b, w[0], w[1]);
                EXPECT_EQ(pixels(a), pixels(b)) << "alpha " << alpha << " at " << w[0] << ", " << w[1];
                SDL_FreeSurface(pa);
                SDL_FreeSurface(a);
                picture_free(pb);
                picture_free(b);
                if (HasFailure())
                    return;
            }
}

// Every pixel value faded over black at every step of the blend, as the library blends it: the rows are
// long enough for the loops that do many pixels at once, and hold every channel's extremes.
TEST_F(RenderVsLibrary, FadesEveryPixelValueAlike)
{
    SDL_Surface *pa = library_surface(256, 256), *pb = picture_create(256, 256);
    SDL_Surface *a = library_surface(256, 256), *b = picture_create(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            row16(pa, y)[x] = row16(pb, y)[x] = static_cast<uint16_t>(y << 8 | x);
    for (int step = 0; step < 32; step++) {
        const auto alpha = static_cast<uint8_t>(step * 8 + step % 8);
        SDL_FillRect(a, nullptr, 0);
        SDL_SetAlpha(pa, SDL_SRCALPHA, alpha);
        SDL_BlitSurface(pa, nullptr, a, nullptr);
        render_faded(pb, SDL_SRCALPHA, alpha, b, 0, 0);
        ASSERT_EQ(pixels(a), pixels(b)) << "alpha " << int(alpha);
    }
    SDL_FreeSurface(pa);
    SDL_FreeSurface(a);
    picture_free(pb);
    picture_free(b);
}

// A copy of a surface onto itself one row down and one column right moves the picture, as the
// library's overlapping copy does.
TEST_F(RenderVsLibrary, CopiesOntoItselfAlike)
{
    SDL_Surface *a = library_surface(40, 30);
    SDL_Surface *b = picture_create(40, 30);
    paint(a, 8, false);
    paint(b, 8, false);
    SDL_Rect part{2, 3, 30, 20}, part_b = part;
    SDL_Rect at{3, 4, 0, 0}, at_b = at;
    SDL_BlitSurface(a, &part, a, &at);
    render_blit(b, &part_b, b, &at_b);
    EXPECT_EQ(pixels(a), pixels(b));
    SDL_FreeSurface(a);
    picture_free(b);
}

// The copy the renderer and the display use: what memcpy copies, for every length about its bursts of 64
// bytes and from and to word-aligned and unaligned places, and not a byte beside it.
TEST(RenderCopy, CopiesAsMemcpy)
{
    for (const size_t bytes : {size_t(0), size_t(2), size_t(62), size_t(64), size_t(66), size_t(130), size_t(640),
                               size_t(320 * 240 * 2)})
        for (const size_t from_at : {size_t(0), size_t(2), size_t(4)})
            for (const size_t to_at : {size_t(0), size_t(2), size_t(4)}) {
                std::vector<uint32_t> from_words(bytes / 4 + 4), to_words(bytes / 4 + 4);
                auto *from = reinterpret_cast<uint8_t *>(from_words.data());
                auto *to = reinterpret_cast<uint8_t *>(to_words.data());
                for (size_t i = 0; i < from_words.size() * 4; i++)
                    from[i] = static_cast<uint8_t>(i * 7 + 1);
                std::vector<uint8_t> expected(to, to + to_words.size() * 4);
                std::memcpy(expected.data() + to_at, from + from_at, bytes);
                render_copy(to + to_at, from + from_at, bytes);
                EXPECT_EQ(std::vector<uint8_t>(to, to + to_words.size() * 4), expected)
                    << bytes << " bytes from +" << from_at << " to +" << to_at;
            }
}

}  // namespace
