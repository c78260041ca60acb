// RGBA canvas of the data generator: drawing primitives, deterministic noise and the PNG/JPEG/BMP writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr RGBA rgb(int r, int g, int b)
{
    return RGBA{uint8_t(r), uint8_t(g), uint8_t(b), 255};
}

// Straight (not premultiplied) RGBA pixels, row by row. Alpha is coverage while drawing; the writers
// turn it into the game's colour key (see save_keyed_png).
struct Canvas {
    int w = 0, h = 0;
    std::vector<RGBA> px;

    Canvas() = default;
    Canvas(int width, int height, RGBA fill = RGBA{});

    [[nodiscard]] bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Outside the canvas: transparent.
    [[nodiscard]] RGBA get(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x] : RGBA{}; }
    // Clipped; replaces the pixel.
    void set(int x, int y, RGBA c)
    {
        if (inside(x, y))
            px[size_t(y) * w + x] = c;
    }
    // Clipped; draws c over the pixel by c's alpha.
    void blend(int x, int y, RGBA c);
};

// Colour arithmetic.
[[nodiscard]] RGBA mix(RGBA a, RGBA b, double t);  // t 0 -> a, 1 -> b, alpha mixed too
[[nodiscard]] RGBA scale(RGBA c, double f);        // brightness times f, clamped, alpha kept
// Relative luminance 0 (black) to 1 (white) of the sRGB colour, as contrast ratios are reckoned.
[[nodiscard]] double luminance(RGBA c);
// c brightened, towards white once a channel saturates, until its luminance reaches `least`.
[[nodiscard]] RGBA lift_to_luminance(RGBA c, double least);
// Darkens the whole canvas until the median luminance of its opaque pixels is at most `most`.
void limit_median_luminance(Canvas &c, double most);
// Paints the opaque pixels at the edge of each cell (of width `cell_w`) in `rim`.
void paint_rim(Canvas &c, int cell_w, RGBA rim);

// A deterministic generator (xorshift-style), independent of the C library's rand().
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t next();
    int range(int lo, int hi);             // lo..hi inclusive
    double uniform();                      // [0, 1)
    double uniform(double lo, double hi);  // [lo, hi)
};

// Value noise in [0, 1], smooth, wrapping with the given period (in lattice cells) so tiles are seamless.
[[nodiscard]] double value_noise(double x, double y, uint32_t seed, int period_x, int period_y);
// Sum of octaves of value_noise; each octave doubles the frequency and the period.
[[nodiscard]] double fractal_noise(double x, double y, uint32_t seed, int period_x, int period_y, int octaves,
                                   double persistence = 0.5);

// Primitives. All are clipped, hard-edged (no partial coverage) and blend by the colour's alpha.
void draw_line(Canvas &c, double x0, double y0, double x1, double y1, RGBA col, double width = 1.0);
void fill_circle(Canvas &c, double cx, double cy, double r, RGBA col);
void fill_ellipse(Canvas &c, double cx, double cy, double rx, double ry, RGBA col);
void ring(Canvas &c, double cx, double cy, double r_in, double r_out, RGBA col);
// Polygon by even-odd rule over pixel centres.
void fill_polygon(Canvas &c, const std::vector<std::pair<double, double>> &pts, RGBA col);
// Copies src onto dst at (x, y) by src's alpha.
void blit(Canvas &dst, const Canvas &src, int x, int y);
// A one-pixel outline of colour col around every opaque region (pixels with alpha >= 128), outside it.
void outline(Canvas &c, RGBA col);

// Text through FreeType: renders `text` with the TrueType file `font_path` at `pixel_height`, baseline at
// (x, y). Glyph coverage >= threshold (0..255) becomes col, the rest is left alone, so letters stay hard-edged.
// Returns the advance width in pixels.
int draw_text(Canvas &c, const std::string &font_path, int pixel_height, int x, int y, const std::string &text,
              RGBA col, int threshold = 128);
// The same with FreeType's hinted one-bit rendering: crisp letters for small sizes.
int draw_text_mono(Canvas &c, const std::string &font_path, int pixel_height, int x, int y, const std::string &text,
                   RGBA col);
// Width in pixels text would take (sum of advances).
[[nodiscard]] int text_width(const std::string &font_path, int pixel_height, const std::string &text);

// The fonts we draw with (fonts-dejavu-core).
constexpr const char *font_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *font_sans_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char *font_mono_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// Writers. They end the generator with a message on failure.
// Keyed sprite: pixels with alpha < 128 become exact black (the colour key), the others opaque with every
// channel clamped up to stay visible after RGB565 conversion (red >= 8, green >= 4, blue >= 8). RGB PNG.
void save_keyed_png(const Canvas &c, const std::string &path);
// Opaque picture (alpha ignored): RGB PNG or JPEG (quality 1..100).
void save_png(const Canvas &c, const std::string &path);
void save_jpeg(const Canvas &c, const std::string &path, int quality = 92);
// Keyed BMP, with the same key rule as save_keyed_png.
void save_keyed_bmp(const Canvas &c, const std::string &path);
