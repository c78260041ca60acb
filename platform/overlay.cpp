// The watching overlay: a 3x5 dot font of our own on a dark box, drawn straight into the display's
// pixels (16 or 32 bits) so that it needs nothing of the game's drawing.
#include "platform/overlay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Keeps one line of text and paints it as light dots on a dark box over the top left corner of a
// 16 or 32 bit surface. overlay_draw first copies the pixels it will cover into saved, then fills
// the box and sets the dots; overlay_restore writes that copy back. Each draw is to be followed by
// a restore on the same surface, since the one shared copy is replaced by the next draw.
constexpr int GLYPH_W = 3;
constexpr int GLYPH_H = 5;
constexpr int MARGIN = 2;

// Five rows of three dots each, the top row in the highest bits.
constexpr uint16_t glyph_of(char c)
{
    constexpr std::array<uint16_t, 10> digits = {0x7b6f, 0x2c97, 0x73e7, 0x73cf, 0x5bc9,
                                                 0x79cf, 0x79ef, 0x7249, 0x7bef, 0x7bcf};
    constexpr std::array<uint16_t, 26> letters = {
        0x2bed, 0x6bae, 0x7927, 0x6b6e, 0x79e7, 0x79e4, 0x796f, 0x5bed, 0x7497, 0x126a, 0x5bad, 0x4927, 0x5fed,
        0x6b6d, 0x7b6f, 0x6ba4, 0x7b7b, 0x6bad, 0x79cf, 0x7492, 0x5b6f, 0x5b6a, 0x5bfd, 0x5aad, 0x5a92, 0x72a7};
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    switch (c) {
    case ':':
        return 0x0410;
    case '.':
        return 0x0002;
    case '/':
        return 0x12a4;
    case 'x':
        return 0x0aa8;
    default:
        return 0;
    }
}

std::string text;

struct SAVED {
    // Describes the copy only while pixels is not empty.
    SDL_Rect box{};
    std::vector<uint8_t> pixels;
};
SAVED saved;

// The caller holds the surface's lock and keeps x and y inside it.
void put(SDL_Surface *s, int x, int y, uint32_t colour)
{
    auto *row = static_cast<uint8_t *>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2)
        reinterpret_cast<uint16_t *>(row)[x] = static_cast<uint16_t>(colour);
    else
        reinterpret_cast<uint32_t *>(row)[x] = colour;
}

}  // namespace

void overlay_set(const std::string &t)
{
    text = t;
}

const std::string &overlay_text()
{
    return text;
}

void overlay_draw(SDL_Surface *s, int unit)
{
    // Dropped before the early return, so that a restore after a draw that showed nothing leaves
    // the surface alone.
    saved.pixels.clear();
    const int bpp = s->format->BytesPerPixel;
    if (text.empty() || (bpp != 2 && bpp != 4) || unit < 1)
        return;
    // A character takes three dots and a gap, the last one no gap: five characters at unit 2 make
    // (5 * 4 - 1 + 4) * 2 = 46 pixels. A longer line is cut at the surface's edge.
    const int w = std::min<int>(s->w, (static_cast<int>(text.size()) * (GLYPH_W + 1) - 1 + 2 * MARGIN) * unit);
    const int h = std::min<int>(s->h, (GLYPH_H + 2 * MARGIN) * unit);
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    saved.box = SDL_Rect{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    for (int y = 0; y < h; y++) {
        const auto *row = static_cast<const uint8_t *>(s->pixels) + y * s->pitch;
        // Rows are packed without the pitch's padding; overlay_restore steps through them the same
        // way.
        saved.pixels.insert(saved.pixels.end(), row, row + w * bpp);
    }
    const uint32_t dark = SDL_MapRGB(s->format, 16, 16, 32);
    const uint32_t light = SDL_MapRGB(s->format, 240, 240, 160);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(s, x, y, dark);
    for (size_t i = 0; i < text.size(); i++) {
        const uint16_t g = glyph_of(text[i]);
        for (int gy = 0; gy < GLYPH_H; gy++)
            for (int gx = 0; gx < GLYPH_W; gx++) {
                // Bit 14 is the top left dot, bit 0 the bottom right: gy 1 and gx 2 test bit 14 -
                // 3 - 2 = 9.
                if (!(g >> (14 - gy * GLYPH_W - gx) & 1))
                    continue;
                const int x0 = (MARGIN + static_cast<int>(i) * (GLYPH_W + 1) + gx) * unit;
                const int y0 = (MARGIN + gy) * unit;
                for (int y = y0; y < y0 + unit && y < h; y++)
                    for (int x = x0; x < x0 + unit && x < w; x++)
                        put(s, x, y, light);
            }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
}

void overlay_restore(SDL_Surface *s)
{
    if (saved.pixels.empty())
        return;
    const int bpp = s->format->BytesPerPixel;
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    const size_t row_bytes = size_t(saved.box.w) * bpp;
    for (int y = 0; y < saved.box.h; y++)
        std::memcpy(static_cast<uint8_t *>(s->pixels) + y * s->pitch, saved.pixels.data() + y * row_bytes, row_bytes);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    // A second restore without a new draw then does nothing.
    saved.pixels.clear();
}
