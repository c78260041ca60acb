// Data generator: the six bitmap fonts, glyph cells side by side in the order of their character sets.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assetgen.h"
#include "canvas.h"

namespace {

// The character sets the game looks glyphs up in, byte for byte.
const std::string set1 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890+-.:'\"x/=><*()!?@_ ";
const std::string set2 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,:!?[]/-1234567890";
const std::string set3 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@(){},.-;:_#*+?=!\"\xA7$%&/"
                         "\xF6\xE4\xFC\xD6\xC4\xDC\xB5^\xB0'`\xB4\xDF\\<>| ";
const std::string set4 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ,-./0123456789:<>?'()@!# ";
std::string set5()
{
    std::string s;
    for (int c = 32; c <= 94; ++c)
        s += char(c);
    return s;
}

constexpr const char *font_sans_condensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";

// One glyph's shape in its cell: true where the letter is.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    Mask(int width, int height) : w(width), h(height), on(size_t(width) * height, 0) {}
    [[nodiscard]] bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + x]; }
};

struct FreeType {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const char *path)
    {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face)) {
            std::fprintf(stderr, "qorv_assetgen: cannot open font %s\n", path);
            std::exit(1);
        }
    }
    ~FreeType()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    FreeType(const FreeType &) = delete;
    FreeType &operator=(const FreeType &) = delete;

    // Renders byte ch (ISO 8859-1, which is Unicode's first page) at px pixels, squeezed sideways by xscale.
    FT_GlyphSlot render(unsigned char ch, int px, double xscale)
    {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        FT_Matrix m{FT_Fixed(xscale * 65536.0), 0, 0, 0x10000};
        FT_Set_Transform(face, &m, nullptr);
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
            std::fprintf(stderr, "qorv_assetgen: no glyph for byte %d\n", ch);
            std::exit(1);
        }
        return face->glyph;
    }
};

// Where glyphs go inside a cell: the box [x0, x0 + w) x [y0, y0 + h).
struct Area {
    int x0, y0, w, h;
};

// The pixel size at which the tallest of `fit` fits the area's height, and the baseline row for it.
std::pair<int, int> fit_size(FreeType &ft, const std::string &fit, const Area &a)
{
    for (int px = a.h * 2; px > 4; --px) {
        int top = 0, bottom = 0;
        for (unsigned char ch : fit) {
            FT_GlyphSlot g = ft.render(ch, px, 1.0);
            if (g->bitmap.rows == 0)
                continue;
            top = std::max(top, g->bitmap_top);
            bottom = std::max(bottom, int(g->bitmap.rows) - g->bitmap_top);
        }
        if (top + bottom <= a.h)
            return {px, a.y0 + top};
    }
    return {4, a.y0 + a.h - 1};
}

// The glyph of ch centred in the area of a w x h cell, on the shared baseline, widened by xscale; squeezed or
// shrunk where it would not fit, moved up or down where it would stick out.
Mask glyph_mask(FreeType &ft, unsigned char ch, int px, double xscale, int baseline, const Area &a, int w, int h)
{
    Mask m(w, h);
    double xs = xscale;
    for (int size = px; size > 3; --size) {
        FT_GlyphSlot g = ft.render(ch, size, xs);
        const int gw = int(g->bitmap.width), gh = int(g->bitmap.rows);
        if (gw == 0 || gh == 0)
            return m;
        if (gw > a.w) {
            xs *= double(a.w) / (gw + 0.5);
            ++size;
            continue;
        }
        if (gh > a.h)
            continue;
        int y = baseline - g->bitmap_top;
        y = std::clamp(y, a.y0, a.y0 + a.h - gh);
        const int x = a.x0 + (a.w - gw) / 2;
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i)
                if (g->bitmap.buffer[j * g->bitmap.pitch + i] >= 100)
                    m.on[size_t(y + j) * w + x + i] = 1;
        return m;
    }
    return m;
}

// How a font is coloured: the letter by its row, and an outline or a drop shadow in a dark tone (never the
// key black), and for the name grid the corners of a key cap around every letter.
struct Look {
    std::function<RGBA(double)> fill;  // 0 at the letter area's top, 1 at its bottom
    RGBA edge;
    bool outline = false;
    bool shadow = false;
    bool bold = false;  // strokes widened by a pixel to the right
    bool corners = false;
    RGBA corner{};
};

RGBA ramp(const std::vector<RGBA> &stops, double t)
{
    t = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
    const size_t i = std::min(size_t(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - double(i));
}

// Paints one cell at column x of the font picture.
void paint_cell(Canvas &c, int cx, const Mask &m, const Area &a, const Look &look)
{
    // The name grid's DEL is three cells wide and overlaps its neighbours: the corners stay in the cell's outer
    // two rows, clear of the letters, and leave the middle transparent.
    if (look.corners)
        for (int y : {1, 2, m.h - 3, m.h - 2})
            for (int x = 1; x < m.w - 1; ++x) {
                const bool side = x == 1 || x == m.w - 2;
                const bool edge_row = y == 1 || y == m.h - 2;
                const bool arm = x < 5 || x > m.w - 6;
                if (edge_row ? arm && !side : side)
                    c.set(cx + x, y, look.corner);
            }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (m.at(x, y)) {
                c.set(cx + x, y, look.fill(double(y - a.y0) / std::max(1, a.h - 1)));
                continue;
            }
            bool edge = false;
            if (look.outline)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        edge = edge || m.at(x + dx, y + dy);
            if (look.shadow)
                edge = edge || m.at(x - 1, y - 1);
            if (edge)
                c.set(cx + x, y, look.edge);
        }
}

// A font from a TrueType face. Display faces are widened, up to max_widen, until a typical glyph of `fit`
// fills its cell: monospaced cells of narrow letters would read as spaced-out type.
void ttf_font(const std::string &path, const char *face, const std::string &set, int w, int h, const Area &a,
              const std::string &fit, double max_widen, const Look &look)
{
    FreeType ft(face);
    // A bold face's shape leaves the area's last column for the widening.
    const Area shape = look.bold ? Area{a.x0, a.y0, a.w - 1, a.h} : a;
    const auto [px, baseline] = fit_size(ft, fit, shape);
    std::vector<int> widths;
    for (unsigned char ch : fit)
        widths.push_back(int(ft.render(ch, px, 1.0)->bitmap.width));
    std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
    const double xscale = std::clamp((shape.w - 1.0) / std::max(1, widths[widths.size() / 2]), 1.0, max_widen);
    Canvas c(int(set.size()) * w, h);
    for (size_t n = 0; n < set.size(); ++n) {
        Mask m = glyph_mask(ft, static_cast<unsigned char>(set[n]), px, xscale, baseline, shape, w, h);
        if (look.bold)
            for (int y = 0; y < h; ++y)
                for (int x = w - 1; x > 0; --x)
                    m.on[size_t(y) * w + x] |= m.on[size_t(y) * w + x - 1];
        paint_cell(c, int(n) * w, m, a, look);
    }
    save_keyed_png(c, path);
}

// The 8x8 status font: 5x6 letters drawn by hand, framed by a full dark outline inside the cell (the last column
// stays empty), so the status line reads over light ground, clouds and bosses alike. The digits are three pixels
// wide: the score of every kill floats down in them through the enemy's wave, and slimmer numbers cover less of it.
// Glyph n is the character with code 32 + n.
constexpr std::array<std::array<const char *, 6>, 63> small_glyphs = {{
    {".....", ".....", ".....", ".....", ".....", "....."},  // space
    {"..#..", "..#..", "..#..", "..#..", ".....", "..#.."},  // !
    {".#.#.", ".#.#.", ".....", ".....", ".....", "....."},  // "
    {".#.#.", "#####", ".#.#.", ".#.#.", "#####", ".#.#."},  // #
    {".####", "#.#..", ".###.", "..#.#", "####.", "..#.."},  // $
    {"##..#", "##.#.", "..#..", ".#...", ".#.##", "#..##"},  // %
    {".##..", "#..#.", ".##..", "#.#.#", "#..#.", ".##.#"},  // &
    {"..#..", "..#..", ".....", ".....", ".....", "....."},  // '
    {"...#.", "..#..", "..#..", "..#..", "..#..", "...#."},  // (
    {".#...", "..#..", "..#..", "..#..", "..#..", ".#..."},  // )
    {"..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."},  // *
    {"..#..", "..#..", "#####", "..#..", "..#..", "....."},  // +
    {".....", ".....", ".....", "..#..", "..#..", ".#..."},  // ,
    {".....", ".....", "#####", ".....", ".....", "....."},  // -
    {".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"....#", "...#.", "..#..", "..#..", ".#...", "#...."},  // /
    {".###.", ".#.#.", ".#.#.", ".#.#.", ".#.#.", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "...#.", "...#.", ".###.", ".#...", ".###."},  // 2
    {".###.", "...#.", "..##.", "...#.", "...#.", ".###."},  // 3
    {".#.#.", ".#.#.", ".#.#.", ".###.", "...#.", "...#."},  // 4
    {".###.", ".#...", ".###.", "...#.", "...#.", ".###."},  // 5
    {".###.", ".#...", ".###.", ".#.#.", ".#.#.", ".###."},  // 6
    {".###.", "...#.", "...#.", "..#..", "..#..", "..#.."},  // 7
    {".###.", ".#.#.", ".###.", ".#.#.", ".#.#.", ".###."},  // 8
    {".###.", ".#.#.", ".#.#.", ".###.", "...#.", ".###."},  // 9
    {".....", "..#..", ".....", ".....", "..#..", "....."},  // :
    {".....", "..#..", ".....", ".....", "..#..", ".#..."},  // ;
    {"...#.", "..#..", ".#...", "..#..", "...#.", "....."},  // <
    {".....", "#####", ".....", "#####", ".....", "....."},  // =
    {".#...", "..#..", "...#.", "..#..", ".#...", "....."},  // >
    {".###.", "#...#", "...#.", "..#..", ".....", "..#.."},  // ?
    {".###.", "#..##", "#.#.#", "#.###", "#....", ".###."},  // @
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#"},  // A
    {"####.", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {".###.", "#...#", "#....", "#....", "#...#", ".###."},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "####.", "#....", "#....", "#...."},  // F
    {".###.", "#....", "#.###", "#...#", "#...#", ".###."},  // G
    {"#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {".###.", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"..###", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // J
    {"#...#", "#..#.", "###..", "#..#.", "#...#", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"####.", "#...#", "#...#", "####.", "#..#.", "#...#"},  // R
    {".####", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"},  // W
    {"#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#"},  // X
    {"#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
    {".###.", ".#...", ".#...", ".#...", ".#...", ".###."},  // [
    {"#....", ".#...", "..#..", "..#..", "...#.", "....#"},  // backslash
    {".###.", "...#.", "...#.", "...#.", "...#.", ".###."},  // ]
    {"..#..", ".#.#.", "#...#", ".....", ".....", "....."},  // ^
}};

void small_font(const std::string &path, const std::vector<RGBA> &rows, RGBA outline)
{
    const std::string set = set5();
    Canvas c(int(set.size()) * 8, 8);
    for (size_t n = 0; n < set.size(); ++n) {
        Mask m(8, 8);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                if (small_glyphs[n][size_t(y)][x] == '#')
                    m.on[size_t(y + 1) * 8 + x + 1] = 1;
        const Look look{.fill = [&](double t) { return ramp(rows, t); }, .edge = outline, .outline = true};
        paint_cell(c, int(n) * 8, m, Area{1, 1, 5, 6}, look);
    }
    save_keyed_bmp(c, path);
}

struct Palette {
    std::vector<RGBA> present;  // font01
    RGBA present_edge;
    std::vector<RGBA> over;  // font05
    RGBA over_edge;
    std::vector<RGBA> banner;  // font04
    RGBA banner_edge;
    std::vector<RGBA> menu;  // font06
    RGBA menu_shadow;
    std::vector<RGBA> cap;  // font02 letters
    RGBA cap_corner, cap_edge;
    std::vector<RGBA> small;  // font07 rows
    RGBA small_outline;
};

Palette palette(Episode ep)
{
    if (ep == Episode::episode1)
        // Steel blue and white over Earth; game over in amber.
        return Palette{{rgb(255, 255, 255), rgb(150, 210, 255), rgb(40, 110, 220)},
                       rgb(16, 24, 72),
                       {rgb(255, 250, 200), rgb(255, 190, 60), rgb(220, 80, 20)},
                       rgb(60, 16, 8),
                       {rgb(255, 255, 255), rgb(170, 220, 255), rgb(60, 130, 230)},
                       rgb(12, 20, 60),
                       {rgb(255, 255, 255), rgb(160, 200, 240)},
                       rgb(20, 30, 70),
                       {rgb(255, 255, 255), rgb(190, 225, 255)},
                       rgb(120, 170, 230),
                       rgb(20, 36, 72),
                       {rgb(255, 255, 255), rgb(236, 244, 255), rgb(212, 228, 250)},
                       rgb(16, 24, 56)};
    // Bone white, acid green and violet on the alien world.
    return Palette{{rgb(250, 245, 225), rgb(190, 255, 120), rgb(70, 170, 40)},
                   rgb(40, 12, 60),
                   {rgb(255, 220, 255), rgb(200, 110, 255), rgb(110, 30, 170)},
                   rgb(16, 40, 12),
                   {rgb(250, 245, 225), rgb(170, 255, 110), rgb(60, 150, 40)},
                   rgb(40, 10, 56),
                   {rgb(250, 245, 230), rgb(200, 170, 240)},
                   rgb(36, 12, 48),
                   {rgb(240, 255, 210), rgb(180, 255, 120)},
                   rgb(150, 90, 210),
                   rgb(36, 16, 48),
                   {rgb(250, 246, 230), rgb(226, 255, 196), rgb(204, 244, 170)},
                   rgb(36, 12, 48)};
}

}  // namespace

void gen_fonts(const GenContext &ctx)
{
    const Palette p = palette(ctx.episode);
    const std::string dir = ctx.out_dir + "/";
    const std::string caps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto ramp_of = [](const std::vector<RGBA> &stops) { return [stops](double t) { return ramp(stops, t); }; };

    // Display faces with an outline: room for it on every side, and a clear column towards each neighbour.
    const Area display{2, 1, 13, 13};
    ttf_font(dir + "font01.png", font_sans_bold, set1, 17, 15, display, caps, 1.35,
             Look{ramp_of(p.present), p.present_edge, true, false});
    ttf_font(dir + "font05.png", font_sans_bold, set1, 17, 15, display, caps, 1.35,
             Look{ramp_of(p.over), p.over_edge, true, false});
    // Outlined letters in the corners of a key cap for the name grid.
    ttf_font(
        dir + "font02.png", font_mono_bold, set2, 16, 16, Area{3, 3, 10, 10}, caps, 1.0,
        Look{.fill = ramp_of(p.cap), .edge = p.cap_edge, .outline = true, .corners = true, .corner = p.cap_corner});
    // The banner face carries lower case, accents and descenders: all of them share one baseline. Its texts also
    // float down from the ship when an extra weapon is taken, through the shots coming at it: thin letters without
    // an outline, in the middle of the tall cell, leave those shots in sight.
    ttf_font(dir + "font04.png", font_sans_condensed, set3, 18, 33, Area{2, 5, 14, 23}, set3, 1.0,
             Look{ramp_of(p.banner), p.banner_edge, false, false});
    // Menu items: the highlighted one is drawn as four opaque copies a few pixels apart, the oldest on top, so
    // every glyph carries a full dark outline that keeps the top copy's letters apart from the copies beneath.
    ttf_font(dir + "font06.png", font_sans_bold, set4, 16, 14, Area{2, 1, 12, 12}, caps, 1.25,
             Look{.fill = ramp_of(p.menu), .edge = p.menu_shadow, .outline = true, .bold = true});
    small_font(dir + "font07.bmp", p.small, p.small_outline);
}
