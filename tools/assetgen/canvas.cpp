// RGBA canvas of the data generator: drawing primitives, deterministic noise and the PNG/JPEG/BMP writers.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// Pictures are built up in memory as straight RGBA pixels and leave only through the writers at
// the end. The shapes, text and blits reach the pixels through Canvas::blend, which clips, so
// callers may draw partly or wholly outside; outline and paint_rim replace pixels with set
// instead. Noise and random numbers depend only on their arguments and seeds, so a run can be
// repeated exactly. The text functions share one FreeType library with a cache of open faces. Each
// writer flattens a copy of the canvas to RGB bytes, with or without the colour key, and ends the
// program if the file cannot be written.
Canvas::Canvas(int width, int height, RGBA fill) : w(width), h(height), px(size_t(width) * height, fill) {}

void Canvas::blend(int x, int y, RGBA c)
{
    if (!inside(x, y) || c.a == 0)
        return;
    RGBA &d = px[size_t(y) * w + x];
    // An empty destination has no colour worth mixing in, so the source is taken whole, alpha
    // included.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    double sa = c.a / 255.0, da = d.a / 255.0;
    // Dividing by the resulting alpha keeps the colour straight. White at alpha 128 over white at
    // alpha 128 gives oa of about 0.752, so the pixel stays 255 white with alpha 192.
    double oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t t) { return uint8_t(std::lround((s * sa + t * da * (1 - sa)) / oa)); };
    d = RGBA{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))};
}

static uint8_t clamp8(double v)
{
    // Clamping comes before the narrowing, so a channel scaled to 300 becomes 255 and does not
    // wrap to 44.
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

RGBA mix(RGBA a, RGBA b, double t)
{
    return RGBA{clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t), clamp8(a.b + (b.b - a.b) * t),
                clamp8(a.a + (b.a - a.a) * t)};
}

RGBA scale(RGBA c, double f)
{
    return RGBA{clamp8(c.r * f), clamp8(c.g * f), clamp8(c.b * f), c.a};
}

double luminance(RGBA c)
{
    auto lin = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

RGBA lift_to_luminance(RGBA c, double least)
{
    // A step of 2% rounds away on dark channels (24 * 1.02 gives 24 again), so once scaling moves
    // no channel, the colour is mixed towards white instead: black becomes 5, 5, 5. The step cap
    // ends the loop even if `least` cannot be reached, as with a value above 1.
    for (int step = 0; step < 400 && luminance(c) < least; ++step) {
        const RGBA brighter = scale(c, 1.02);
        c = (brighter.r == c.r && brighter.g == c.g && brighter.b == c.b) ? mix(c, rgb(255, 255, 255), 0.02) : brighter;
    }
    return c;
}

void limit_median_luminance(Canvas &c, double most)
{
    auto median = [](const Canvas &k) {
        std::vector<double> l;
        for (const RGBA &p : k.px)
            if (p.a)
                l.push_back(luminance(p));
        if (l.empty())
            return 0.0;
        // Only the middle element needs its sorted place; with an even count this is the upper of
        // the two middle values.
        std::nth_element(l.begin(), l.begin() + long(l.size() / 2), l.end());
        return l[l.size() / 2];
    };
    const Canvas original = c;
    // Each round scales the original pixels again, so rounding errors do not pile up. The factors
    // applied are 0.97, then 0.9409 and so on; the bound on f stops the darkening near 0.05 even
    // if the median is still above `most`.
    for (double f = 1.0; median(c) > most && f > 0.05; f *= 0.97)
        for (size_t i = 0; i < c.px.size(); ++i)
            c.px[i] = scale(original.px[i], f * 0.97);
}

void paint_rim(Canvas &c, int cell_w, RGBA rim)
{
    const Canvas original = c;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!original.get(x, y).a)
                continue;
            // Left column of the pixel's own cell: x = 37 with cell_w 16 gives 32. Neighbours
            // beyond columns 32 to 47 count as empty, so a shape touching the next cell still gets
            // its rim there.
            const int x0 = x / cell_w * cell_w;
            bool edge = false;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx, ny = y + dy;
                edge = edge || nx < x0 || nx >= x0 + cell_w || !original.get(nx, ny).a;
            }
            if (edge)
                c.set(x, y, RGBA{rim.r, rim.g, rim.b, original.get(x, y).a});
        }
}

uint32_t Rng::next()
{
    // The state must never be zero, since these shifts would keep it zero for good. Changing a
    // shift or the order changes every later number, and so the generated art.
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 32);
}

int Rng::range(int lo, int hi)
{
    // Needs hi >= lo. For range(1, 6) the remainder is 0 to 5, giving 1 to 6.
    return lo + int(next() % uint32_t(hi - lo + 1));
}

double Rng::uniform()
{
    return next() / 4294967296.0;
}

double Rng::uniform(double lo, double hi)
{
    return lo + (hi - lo) * uniform();
}

static double lattice(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic makes overflow wrap in a defined way, and negative coordinates convert
    // to valid input too.
    uint32_t hsh = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    hsh ^= hsh >> 13;
    hsh *= 0x5bd1e995u;
    hsh ^= hsh >> 15;
    return (hsh & 0xffffff) / double(0xffffff);
}

double value_noise(double x, double y, uint32_t seed, int px, int py)
{
    // Floor, not truncation, keeps the fractions in [0, 1) below zero: x = -0.25 lies in cell -1
    // at fraction 0.75.
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // The smoothing curve is flat at 0 and 1, so no creases show along the lattice lines; a
    // fraction of 0.25 becomes about 0.156.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The remainder of a negative number is negative in C++, hence the second step: -1 with period
    // 8 gives 7. A period of 0 or less turns wrapping off.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    double a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    double c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractal_noise(double x, double y, uint32_t seed, int px, int py, int octaves, double persistence)
{
    double sum = 0, amp = 1, norm = 0;
    // Periods double along with the coordinates, so every octave still repeats over the same tile.
    // Dividing by the summed amplitudes (1.75 for three octaves at 0.5) brings the result back to
    // [0, 1]; at least one octave is needed.
    for (int o = 0; o < octaves; ++o) {
        sum += value_noise(x, y, seed + uint32_t(o) * 101u, px, py) * amp;
        norm += amp;
        amp *= persistence;
        x *= 2;
        y *= 2;
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

void draw_line(Canvas &c, double x0, double y0, double x1, double y1, RGBA col, double width)
{
    double r = width / 2.0;
    int minx = int(std::floor(std::min(x0, x1) - r - 1)), maxx = int(std::ceil(std::max(x0, x1) + r + 1));
    int miny = int(std::floor(std::min(y0, y1) - r - 1)), maxy = int(std::ceil(std::max(y0, y1) + r + 1));
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    // A one-pixel line is drawn as a stepped line so it stays unbroken; wider ones as capsules.
    if (width <= 1.0) {
        // Stepping along the longer axis moves at most one pixel per step, so no gaps appear. A
        // line of zero length still draws one pixel.
        int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        for (int s = 0; s <= steps; ++s) {
            double t = steps ? double(s) / steps : 0;
            c.blend(int(std::floor(x0 + dx * t)), int(std::floor(y0 + dy * t)), col);
        }
        return;
    }
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // Finds the nearest point on the segment to the pixel centre. Clamping t rounds the
            // ends, and a zero-length line becomes a disc.
            double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0;
            double ex = px - dx * t, ey = py - dy * t;
            if (ex * ex + ey * ey <= r * r)
                c.blend(x, y, col);
        }
}

void fill_ellipse(Canvas &c, double cx, double cy, double rx, double ry, RGBA col)
{
    if (rx <= 0 || ry <= 0)
        return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0)
                c.blend(x, y, col);
        }
}

void fill_circle(Canvas &c, double cx, double cy, double r, RGBA col)
{
    fill_ellipse(c, cx, cy, r, r, col);
}

void ring(Canvas &c, double cx, double cy, double r_in, double r_out, RGBA col)
{
    for (int y = int(std::floor(cy - r_out)); y <= int(std::ceil(cy + r_out)); ++y)
        for (int x = int(std::floor(cx - r_out)); x <= int(std::ceil(cx + r_out)); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
            if (d2 <= r_out * r_out && d2 >= r_in * r_in)
                c.blend(x, y, col);
        }
}

void fill_polygon(Canvas &c, const std::vector<std::pair<double, double>> &pts, RGBA col)
{
    if (pts.size() < 3)
        return;
    double miny = pts[0].second, maxy = miny;
    for (auto &p : pts) {
        miny = std::min(miny, p.second);
        maxy = std::max(maxy, p.second);
    }
    std::vector<double> xs;
    for (int y = std::max(0, int(std::floor(miny))); y <= std::min(c.h - 1, int(std::ceil(maxy))); ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            auto [ax, ay] = pts[i];
            auto [bx, by] = pts[(i + 1) % pts.size()];
            // The half-open test counts a vertex lying exactly on the sample row once where the
            // outline passes through it, so crossings pair up. It also skips horizontal edges,
            // which would divide by zero below.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
        }
        std::sort(xs.begin(), xs.end());
        // Fills between pairs of crossings where pixel centres fall inside: crossings at 2.3 and
        // 5.7 fill columns 2 to 5.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x <= int(std::floor(xs[i + 1] - 0.5)); ++x)
                c.blend(x, y, col);
    }
}

void blit(Canvas &dst, const Canvas &src, int x, int y)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            dst.blend(x + i, y + j, src.get(i, j));
}

void outline(Canvas &c, RGBA col)
{
    // Neighbours are read from an untouched copy; otherwise fresh outline pixels would count as
    // part of the shape and spread right and down.
    Canvas src = c;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (src.get(x, y).a >= 128)
                continue;
            bool edge = src.get(x - 1, y).a >= 128 || src.get(x + 1, y).a >= 128 || src.get(x, y - 1).a >= 128 ||
                        src.get(x, y + 1).a >= 128;
            if (edge)
                c.set(x, y, col);
        }
}

namespace {
struct FtLibrary {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    FtLibrary()
    {
        if (FT_Init_FreeType(&lib)) {
            std::fprintf(stderr, "assetgen: FreeType does not start\n");
            std::exit(1);
        }
    }
    ~FtLibrary()
    {
        // Faces belong to the library, so they are closed before it.
        for (auto &f : faces)
            FT_Done_Face(f.second);
        FT_Done_FreeType(lib);
    }
    FT_Face face(const std::string &path, int pixel_height)
    {
        auto it = faces.find(path);
        if (it == faces.end()) {
            FT_Face f;
            if (FT_New_Face(lib, path.c_str(), 0, &f)) {
                std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
                std::exit(1);
            }
            it = faces.emplace(path, f).first;
        }
        // The size is stored in the shared cached face, so it is set on every call; an earlier
        // caller may have left another height.
        FT_Set_Pixel_Sizes(it->second, 0, FT_UInt(pixel_height));
        return it->second;
    }
};

FtLibrary &ft()
{
    static FtLibrary lib;
    return lib;
}
}  // namespace

int draw_text(Canvas &c, const std::string &font_path, int pixel_height, int x, int y, const std::string &text,
              RGBA col, int threshold)
{
    FT_Face f = ft().face(font_path, pixel_height);
    int pen = x;
    // Each byte is taken as one character code, so the text is read as ISO 8859-1 and not UTF-8. A
    // character that fails to load is skipped without advancing the pen.
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = f->glyph;
        for (unsigned j = 0; j < g->bitmap.rows; ++j)
            for (unsigned i = 0; i < g->bitmap.width; ++i)
                if (g->bitmap.buffer[j * g->bitmap.pitch + i] >= threshold)
                    c.blend(pen + g->bitmap_left + int(i), y - g->bitmap_top + int(j), col);
        // Advances come in 1/64 pixel: 640 moves the pen by 10.
        pen += int(g->advance.x >> 6);
    }
    return pen - x;
}

int draw_text_mono(Canvas &c, const std::string &font_path, int pixel_height, int x, int y, const std::string &text,
                   RGBA col)
{
    FT_Face f = ft().face(font_path, pixel_height);
    int pen = x;
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            continue;
        FT_GlyphSlot g = f->glyph;
        for (unsigned j = 0; j < g->bitmap.rows; ++j)
            for (unsigned i = 0; i < g->bitmap.width; ++i)
                if (g->bitmap.buffer[j * g->bitmap.pitch + (i >> 3)] & (0x80 >> (i & 7)))
                    c.blend(pen + g->bitmap_left + int(i), y - g->bitmap_top + int(j), col);
        pen += int(g->advance.x >> 6);
    }
    return pen - x;
}

int text_width(const std::string &font_path, int pixel_height, const std::string &text)
{
    FT_Face f = ft().face(font_path, pixel_height);
    int wsum = 0;
    for (unsigned char ch : text)
        if (!FT_Load_Char(f, ch, FT_LOAD_DEFAULT))
            wsum += int(f->glyph->advance.x >> 6);
    return wsum;
}

// Pixels with alpha < 128 become the key colour; the rest opaque and clamped clear of it.
static void apply_key(Canvas &c)
{
    for (RGBA &p : c.px) {
        if (p.a < 128) {
            p = RGBA{0, 0, 0, 0};
            continue;
        }
        // Opaque black becomes 8, 4, 8, so it stays distinct from the key.
        p = RGBA{std::max<uint8_t>(p.r, 8), std::max<uint8_t>(p.g, 4), std::max<uint8_t>(p.b, 8), 255};
    }
}

static std::vector<uint8_t> rgb_bytes(const Canvas &c, bool keyed)
{
    // Keying works on a copy, so the caller can keep drawing on the canvas after saving.
    Canvas k = c;
    if (keyed)
        apply_key(k);
    std::vector<uint8_t> out(size_t(c.w) * c.h * 3);
    for (size_t i = 0; i < k.px.size(); ++i) {
        out[i * 3] = k.px[i].r;
        out[i * 3 + 1] = k.px[i].g;
        out[i * 3 + 2] = k.px[i].b;
    }
    return out;
}

static void check_written(int ok, const std::string &path)
{
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void save_keyed_png(const Canvas &c, const std::string &path)
{
    auto b = rgb_bytes(c, true);
    check_written(stbi_write_png(path.c_str(), c.w, c.h, 3, b.data(), c.w * 3), path);
}

void save_png(const Canvas &c, const std::string &path)
{
    auto b = rgb_bytes(c, false);
    check_written(stbi_write_png(path.c_str(), c.w, c.h, 3, b.data(), c.w * 3), path);
}

void save_jpeg(const Canvas &c, const std::string &path, int quality)
{
    auto b = rgb_bytes(c, false);
    check_written(stbi_write_jpg(path.c_str(), c.w, c.h, 3, b.data(), quality), path);
}

void save_keyed_bmp(const Canvas &c, const std::string &path)
{
    auto b = rgb_bytes(c, true);
    check_written(stbi_write_bmp(path.c_str(), c.w, c.h, 3, b.data()), path);
}
