// Picture generator: the stage grounds and cloud layers, the title backdrop, the logo, the studio picture and the
// name plate.
#include <algorithm>
#include <cmath>
#include <functional>

#include "img_common.h"

namespace {
constexpr int tile_w = 320, tile_h = 240;

// Periodic noise over the tile; `cell` divides both 320 and 240 so the tile wraps seamlessly.
double tnoise(double x, double y, uint32_t seed, int cell, int octaves = 4, double persistence = 0.5)
{
    // The period handed over is counted in noise cells, not pixels: a cell of 80 gives 4 by 3. The
    // integer division is exact only for a cell that divides both sides; 24, say, would turn 320 /
    // 24 into 13 and leave a seam at the tile's edge.
    return fractal_noise(x / cell, y / cell, seed, tile_w / cell, tile_h / cell, octaves, persistence);
}

// Cellular noise on the wrapping tile: distances to the nearest and second nearest jittered point, and the
// nearest point's cell index.
struct Cell {
    double f1, f2;
    // Taken from the wrapped grid position, so the halves of a cell cut by the tile's edge share
    // one id, and with it the looks that painters derive from the id.
    int id;
    // Not wrapped: for a pixel near the edge it may lie outside the tile, which keeps x - px and y
    // - py small and continuous for shading.
    double px, py;  // the nearest point
};

Cell cellular(double x, double y, int cell, uint32_t seed, double jitter = 0.8)
{
    int nx = tile_w / cell, ny = tile_h / cell;
    int cx = int(std::floor(x / cell)), cy = int(std::floor(y / cell));
    Cell best{1e9, 1e9, 0, 0, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int gx = cx + i, gy = cy + j;
            // The wrapped indices feed the hash while gx and gy place the point. With 16-pixel
            // cells, x = 3 looks at column -1, which hashes as column 19 but sits left of the
            // tile, just as column 19 sits left of x = 320. The added nx and ny are needed because
            // % keeps the sign of a negative index.
            int wx = ((gx % nx) + nx) % nx, wy = ((gy % ny) + ny) % ny;
            uint32_t h = uint32_t(wx) * 73856093u ^ uint32_t(wy) * 19349663u ^ (seed * 83492791u);
            // A new generator for each grid cell makes the point depend on the cell and seed
            // alone, so neighbouring pixels that look at the same cell find the same point.
            Rng r(h);
            double px = (gx + 0.5 + (r.uniform() - 0.5) * jitter) * cell;
            double py = (gy + 0.5 + (r.uniform() - 0.5) * jitter) * cell;
            double d = std::hypot(x - px, y - py);
            // When a nearer point turns up, the old nearest has to become the second nearest
            // before it is overwritten; painters use f2 - f1 to find the borders between cells.
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d, best.id = wy * nx + wx, best.px = px, best.py = py;
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

// A height field over the wrapping tile, lit from the upper left.
struct Field {
    std::vector<float> h = std::vector<float>(size_t(tile_w) * tile_h);
    // Wraps by a single added tile size, so coordinates down to -tile_w and -tile_h work; light()
    // needs just one pixel beyond each edge. It returns a reference because the painters fill the
    // field through it.
    float &at(int x, int y) { return h[size_t((y + tile_h) % tile_h) * tile_w + (x + tile_w) % tile_w]; }
    // Light on the slope at (x, y), 0 dark to 1 bright; `relief` scales the heights.
    double light(int x, int y, double relief)
    {
        // Slopes are read from the neighbours on both sides, so the whole field has to be filled
        // before the first call. That is why the grounds using a Field fill it in a loop of their
        // own before paint_tile.
        double dx = (at(x + 1, y) - at(x - 1, y)) * relief, dy = (at(x, y + 1) - at(x, y - 1)) * relief;
        double nx = -dx, ny = -dy, nz = 1, nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        // The light direction has a length of about 1, so level ground gives 0.56, a slope facing
        // the upper left approaches 1, and slopes turned away are cut off at 0.
        return std::clamp((nx * -0.55 + ny * -0.62 + nz * 0.56) / nl, 0.0, 1.0);
    }
};

// Backgrounds stay dark and muted under the sprites: this caps brightness and pulls toward grey.
RGBA mute(RGBA c, double bright = 0.62, double sat = 0.8)
{
    double l = (c.r * 0.3 + c.g * 0.59 + c.b * 0.11);
    RGBA grey = rgb(int(l), int(l), int(l));
    // Colour is pulled toward grey first and then darkened by a plain factor, not a ceiling: at
    // the default 0.62 a grey of 200 becomes 124.
    return scale(mix(grey, c, sat), bright);
}

using Painter = std::function<RGBA(int, int)>;

// Calls the painter once per pixel, row by row, with x in 0 to 319 and y in 0 to 239. Painters may
// thus use / and % on the coordinates without caring about negatives.
Canvas paint_tile(const Painter &p)
{
    Canvas c(tile_w, tile_h);
    for (int y = 0; y < tile_h; ++y)
        for (int x = 0; x < tile_w; ++x)
            c.set(x, y, p(x, y));
    return c;
}

// --- episode 1 ---

Canvas ground_coast()
{
    Field f;
    for (int y = 0; y < tile_h; ++y)
        for (int x = 0; x < tile_w; ++x)
            f.at(x, y) = float(tnoise(x, y, 11, 80, 5, 0.55) * 0.8 + tnoise(x, y, 12, 40, 2) * 0.2);
    return paint_tile([&](int x, int y) {
        double h = f.at(x, y);
        double li = f.light(x, y, 60);
        // Doubling y flattens the swell into horizontal streaks. It still wraps, because 480 / 16
        // = 30 noise cells are two full periods of 15.
        double wave = tnoise(x, y * 2.0, 13, 16, 2);
        const double shore = 0.5;
        RGBA c;
        // Height alone picks the band: water below 0.488, surf up to 0.5, beach up to 0.535, land
        // above. The tests run upward, so each one relies on those before it having failed.
        if (h < shore - 0.012) {
            double depth = std::clamp((shore - h) / 0.22, 0.0, 1.0);
            // The root makes the water darken quickly just off the shore: at h = 0.4 the depth is
            // 0.1 / 0.22 = 0.45, yet the colour is already 0.67 of the way to deep blue.
            c = mix(rgb(50, 140, 150), rgb(14, 40, 86), std::sqrt(depth));
            if (wave > 0.7 && depth > 0.15 && depth < 0.8)
                c = mix(c, rgb(80, 150, 170), 0.4);  // swell
        } else if (h < shore) {
            c = rgb(200, 210, 205);  // the surf line
        } else if (h < shore + 0.035) {
            c = mix(rgb(170, 150, 110), rgb(140, 120, 80), li);
        } else {
            double veg = tnoise(x, y, 14, 20, 3);
            c = mix(rgb(50, 90, 40), rgb(100, 100, 60), std::clamp((veg - 0.35) * 2, 0.0, 1.0));
            // Level land has a light of 0.56, which gives a factor of about 1.0, so flat ground
            // keeps its colour and only slopes turn brighter or darker.
            c = scale(c, 0.55 + li * 0.8);
        }
        return mute(c, 0.72, 0.75);
    });
}

Canvas ground_forest()
{
    return paint_tile([&](int x, int y) {
        Cell a = cellular(x, y, 16, 21, 0.9);
        // 1 at the tree's point, falling to 0 at 11 pixels out. What lies further from its nearest
        // point becomes the dark forest floor.
        double crown = std::clamp(1 - a.f1 / 11.0, 0.0, 1.0);
        // The river follows the line where the noise crosses 0.5, which forms long winding curves.
        // It is tested before the crowns, so no tree covers it.
        double river = std::fabs(tnoise(x, y, 22, 80, 3) - 0.5);
        if (river < 0.025)
            return mute(mix(rgb(30, 70, 80), rgb(60, 100, 100), tnoise(x, y, 23, 8, 2)), 0.75);
        if (crown <= 0.02)
            return mute(rgb(16, 34, 18), 0.8);
        // Lit crowns: the light side toward the upper left of each tree.
        double dx = (x - a.px) / 11.0, dy = (y - a.py) / 11.0;
        double li = std::clamp(0.55 - dx * 0.55 - dy * 0.62 + tnoise(x, y, 24, 8, 2) * 0.4 - 0.2, 0.0, 1.0);
        // The kind of tree comes from the wrapped cell id, so a crown cut by the tile's edge has
        // the same colour on both sides.
        int hue = a.id % 3;
        RGBA base = hue == 0 ? rgb(50, 96, 44) : hue == 1 ? rgb(70, 104, 40) : rgb(40, 84, 60);
        RGBA c = li > 0.7 ? mix(base, rgb(150, 170, 80), 0.35) : li > 0.4 ? base : scale(base, 0.6);
        return mute(scale(c, 0.5 + crown * 0.6), 0.8);
    });
}

Canvas ground_dunes()
{
    Field f;
    for (int y = 0; y < tile_h; ++y)
        for (int x = 0; x < tile_w; ++x) {
            // Bends the otherwise straight dune lines. The warp is itself periodic, so adding it
            // to the phase does not break the wrap.
            double warp = tnoise(x, y, 31, 80, 3) * 6.0;
            // The factors 2 and 3 must stay whole numbers: the phase then advances by full turns
            // over the tile's width and height, and the dunes meet at the edges. The same holds
            // for 16 and 24 in the ripples below.
            double ph = 2 * M_PI * (x * 2.0 / tile_w + y * 3.0 / tile_h) + warp;
            // Squaring narrows the crests and widens the troughs: halfway up the sine the height
            // is 0.25 instead of 0.5.
            double ridge = std::pow(0.5 + 0.5 * std::sin(ph), 2.0);
            f.at(x, y) = float(ridge * 0.8 + tnoise(x, y, 32, 40, 3) * 0.5);
        }
    return paint_tile([&](int x, int y) {
        double li = f.light(x, y, 14);
        double ripple =
            0.5 + 0.5 * std::sin(2 * M_PI * (x * 16.0 / tile_w + y * 24.0 / tile_h) + tnoise(x, y, 33, 40, 2) * 8);
        RGBA c = mix(rgb(120, 80, 50), rgb(220, 180, 120), li);
        c = scale(c, 0.92 + ripple * 0.12);
        return mute(c, 0.66, 0.8);
    });
}

Canvas ground_city()
{
    // Has to divide 320 and 240, here into 8 by 6 blocks, or the streets would not meet when the
    // tile repeats.
    constexpr int block = 40;
    return paint_tile([&](int x, int y) {
        int bx = x / block, by = y / block, lx = x % block, ly = y % block;
        // Seeded from the block alone and made anew for each pixel, so the block's pixels agree on
        // where it is split without any stored layout.
        Rng r(uint32_t(bx * 31 + by * 977 + 5));
        // Roads between blocks, with lane marks.
        if (lx < 5 || ly < 5) {
            RGBA c = rgb(46, 48, 54);
            // Marks are four pixels on and four off, and start only past the crossing: for ly the
            // first dash covers 8 to 11. Roads return their colour directly, without the muting
            // that the buildings get.
            if ((lx == 2 && ly % 8 < 4 && ly >= 5) || (ly == 2 && lx % 8 < 4 && lx >= 5))
                c = rgb(120, 110, 70);
            return c;
        }
        // Each block holds two to four buildings of different heights.
        int split = 5 + r.range(10, 25), splity = 5 + r.range(10, 25);
        int part = (lx < split ? 0 : 1) + (ly < splity ? 0 : 2);
        int x0 = lx < split ? 5 : split, x1 = lx < split ? split : block;
        int y0 = ly < splity ? 5 : splity, y1 = ly < splity ? splity : block;
        // One generator per building, again remade for each pixel. Its draws follow a fixed
        // sequence of height, roof light, roof colour, park and windows; a draw added or moved
        // among them changes everything drawn after it.
        Rng pr(uint32_t(bx * 131 + by * 7 + part * 17 + 1));
        double height = pr.uniform(0.3, 1.0);
        // Taller buildings show a wider shadow on their right and lower sides, matching a light
        // from the upper left: a height of 0.3 gives 2 pixels, 0.8 gives 4.
        int shade = int(height * 4) + 1;
        int ex = lx - x0, ey = ly - y0, ew = x1 - x0, eh = y1 - y0;
        static const RGBA roofs[] = {rgb(70, 74, 84), rgb(96, 82, 70), rgb(62, 80, 84), rgb(88, 88, 80),
                                     rgb(100, 72, 60)};
        // Two draws of one generator: their order is fixed here, not left to the compiler.
        const double roof_light = pr.uniform(0.85, 1.2);
        const RGBA roof = scale(roofs[pr.range(0, 4)], roof_light);
        if (pr.uniform() < 0.12) {  // a park between the buildings
            double n = tnoise(x, y, 41, 8, 2);
            return mute(mix(rgb(30, 60, 30), rgb(70, 100, 50), n), 0.75);
        }
        if (ex < 1 || ey < 1)
            return mute(mix(roof, rgb(200, 200, 210), 0.4), 0.8);  // lit edges
        if (ex >= ew - shade || ey >= eh - shade)
            return mute(scale(roof, 0.45), 0.8);  // shadowed walls
        RGBA c = roof;
        // The draw comes out the same for each pixel of a building, so it decides whether the
        // building has windows at all; the two % tests then place them in a grid.
        if (pr.uniform() < 0.5 && ex % 4 == 2 && ey % 3 == 1)
            c = rgb(200, 160, 80);  // lit windows on flat roofs
        else if ((ex + ey) % 7 == 0 && height > 0.7)
            c = scale(roof, 0.8);
        return mute(c, 0.7);
    });
}

// Scatters single-pixel stars from a seeded generator. With wrap set, the arms of a bright star
// continue on the opposite edge, as a repeating tile needs; without it their coordinates go to
// set() as they are, even just outside the canvas.
void stars(Canvas &c, uint32_t seed, int count, bool wrap)
{
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        int x = r.range(0, c.w - 1), y = r.range(0, c.h - 1);
        double b = r.uniform();
        // Squaring b favours faint stars: a draw of 0.5 gives only a quarter of the way to full
        // white.
        RGBA col = mix(rgb(70, 70, 90), rgb(230, 230, 255), b * b);
        c.set(x, y, col);
        // Only the brightest draws get four dimmer neighbours, which makes them a small cross.
        if (b > 0.92) {
            RGBA dim = scale(col, 0.5);
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                c.set(wrap ? (x + dx + c.w) % c.w : x + dx, wrap ? (y + dy + c.h) % c.h : y + dy, dim);
        }
    }
}

Canvas ground_orbit(RGBA neb1, RGBA neb2)
{
    Canvas c = paint_tile([&](int x, int y) {
        double n = tnoise(x, y, 51, 80, 5, 0.6);
        double m = tnoise(x, y, 52, 40, 4);
        // Noise below 0.45 leaves the sky plain dark, so the nebula appears in patches; even at
        // its thickest it contributes 0.55 of the colour.
        double v = std::clamp((n - 0.45) * 2.2, 0.0, 1.0);
        return mix(rgb(6, 6, 16), mix(neb1, neb2, m), v * 0.55);
    });
    // Drawn after the nebula so that it does not cover them, and wrapped because the ground
    // repeats.
    stars(c, 53, 260, true);
    return c;
}

// --- ruvo ---

Canvas ground_spores()
{
    Field f;
    for (int y = 0; y < tile_h; ++y)
        for (int x = 0; x < tile_w; ++x)
            f.at(x, y) = float(tnoise(x, y, 61, 40, 4));
    return paint_tile([&](int x, int y) {
        double li = f.light(x, y, 30);
        RGBA c = mix(rgb(40, 24, 50), rgb(100, 70, 110), li);
        Cell a = cellular(x, y, 20, 62, 0.9);
        // Positive within 5.5 pixels of the point. The limits used below work out at about 1.4
        // pixels for the bright tip (0.75) and 6.9 for the outer edge of the hollow (-0.25).
        double pod = 1 - a.f1 / 5.5;
        // Two cells in five carry a pod, those whose id leaves 0 or 3 when divided by 5.
        bool has_pod = (a.id * 7) % 5 < 2;
        if (pod > 0 && has_pod) {
            double dx = (x - a.px) / 6.5, dy = (y - a.py) / 6.5;
            double pl = std::clamp(0.5 - dx * 0.6 - dy * 0.6, 0.0, 1.0);
            c = pl > 0.75 ? rgb(120, 150, 80) : pl > 0.4 ? rgb(80, 110, 56) : rgb(46, 64, 40);
            if (pod > 0.75)
                c = rgb(150, 180, 96);
        } else if (pod > -0.25 && has_pod) {
            c = scale(c, 0.6);  // the hollow round each pod
        }
        return mute(c, 0.72, 0.85);
    });
}

Canvas ground_crystals()
{
    return paint_tile([&](int x, int y) {
        Cell a = cellular(x, y, 20, 71, 1.0);
        // Seeded by the cell id, so the whole facet shares one tilt, also where it crosses the
        // tile's edge.
        Rng r(uint32_t(a.id) * 2654435761u + 7);
        // Each Voronoi cell a facet tilted its own way; the cell edges are dark seams.
        double tx = r.uniform(-1, 1), ty = r.uniform(-1, 1);
        double across = ((x - a.px) * tx + (y - a.py) * ty) / 20.0;  // each facet shades across its width
        double li = std::clamp(0.5 - tx * 0.45 - ty * 0.5 - across, 0.0, 1.0);
        // A row has 16 cells, so id % 4 picks the same columns in each row; the id % 7 test adds
        // crystals away from those columns and breaks up the stripes.
        bool crystal = (a.id % 4) == 0 || (a.id % 7) == 1;
        RGBA base =
            crystal ? mix(rgb(40, 110, 120), rgb(150, 230, 220), li) : mix(rgb(30, 40, 50), rgb(70, 90, 96), li);
        // The two nearest points are about equally far away along a cell border, so a small
        // difference marks the seam. Around crystals it is a bright line instead of a dark one.
        if (a.f2 - a.f1 < 1.4)
            base = crystal ? rgb(190, 255, 240) : rgb(18, 24, 30);
        double dust = tnoise(x, y, 72, 16, 2);
        return mute(scale(base, 0.75 + dust * 0.3), 0.5, 0.7);
    });
}

Canvas ground_reef()
{
    return paint_tile([&](int x, int y) {
        double n = tnoise(x, y, 81, 40, 4);
        double n2 = tnoise(x, y, 82, 20, 3);
        // Distance of each noise from its middle value; where it is small, a coral branch runs
        // along the contour. The second noise uses smaller cells and gives a finer network.
        double branch = std::fabs(n - 0.5), branch2 = std::fabs(n2 - 0.5);
        RGBA water = mix(rgb(10, 30, 60), rgb(30, 20, 70), tnoise(x, y, 83, 80, 2));
        if (branch < 0.035) {
            // Compares the branch noise one pixel to the upper left with the value here, so the
            // call must keep the seed, cell and octaves used for n. The factor 40 amplifies tiny
            // steps: a difference of 0.005 moves the light by 0.2.
            double li = std::clamp(0.5 + (tnoise(x - 1, y - 1, 81, 40, 4) - n) * 40, 0.0, 1.0);
            return mute(mix(rgb(150, 50, 110), rgb(250, 140, 170), li), 0.75);
        }
        if (branch2 < 0.03)
            return mute(mix(rgb(60, 140, 120), rgb(130, 220, 170), n), 0.68);
        // The dark border of the main branches, from 0.035 to 0.06. It is tested after the finer
        // branches, so those run on across it.
        if (branch < 0.06)
            return mute(scale(rgb(120, 40, 90), 0.6), 0.7);
        double polyp = cellular(x, y, 10, 84, 0.9).f1;
        // Dots of 1.5 pixels around the cell points. The test on n keeps them to one side of the
        // main branches, where the noise is high.
        if (polyp < 1.5 && n > 0.55)
            return mute(rgb(220, 200, 120), 0.7);
        return mute(water, 0.9);
    });
}

Canvas ground_canyon()
{
    Field f;
    for (int y = 0; y < tile_h; ++y)
        for (int x = 0; x < tile_w; ++x) {
            double n = tnoise(x, y, 91, 80, 5, 0.55);
            // Highest where the noise is 0.5 and falling off both ways. Cubing leaves narrow
            // ridges: noise of 0.6 gives 0.8 and then 0.51, while 0.7 gives 0.6 and then 0.22,
            // already gorge floor.
            double ridge = 1 - std::fabs(n - 0.5) * 2;
            f.at(x, y) = float(std::pow(ridge, 3.0));
        }
    return paint_tile([&](int x, int y) {
        double h = f.at(x, y), li = f.light(x, y, 40);
        // The bands depend on height, so they run along the slopes like layers of rock; the noise
        // term makes them uneven.
        double strata = 0.5 + 0.5 * std::sin(h * 40 + tnoise(x, y, 92, 20, 2) * 3);
        RGBA rock = mix(rgb(70, 50, 60), rgb(200, 190, 160), std::clamp(li * 0.8 + strata * 0.25, 0.0, 1.0));
        // The blend reaches the full rock colour exactly at 0.25, so no edge shows where the floor
        // begins.
        if (h < 0.25)
            rock = mix(rgb(20, 14, 26), rock, h / 0.25);  // the gorge floor
        return mute(rock, 0.56, 0.8);
    });
}

// Honeycomb over the tile: 16 columns by 14 rows, odd rows shifted half a cell, so the lattice wraps.
Cell hex_cell(double x, double y)
{
    // The row count must stay even: row 14 takes the place of row 0 in the next tile and needs the
    // same shift.
    constexpr int cols = 16, rows = 14;
    constexpr double sx = double(tile_w) / cols, sy = double(tile_h) / rows;
    int r0 = int(std::floor(y / sy));
    Cell best{1e9, 1e9, 0, 0, 0};
    for (int r = r0 - 1; r <= r0 + 1; ++r) {
        // The extra + 2 makes row -1 count as odd; a bare -1 % 2 is -1.
        double shift = ((r % 2) + 2) % 2 ? sx / 2 : 0;
        int c0 = int(std::floor((x - shift) / sx));
        for (int cc = c0 - 1; cc <= c0 + 1; ++cc) {
            double px = cc * sx + shift + sx / 2, py = r * sy + sy / 2;
            // Rows are only 17.1 pixels apart against 20 between columns, so vertical distance is
            // stretched. A centre in the next row then counts as about 22 away, one beside as 20.
            double d = std::hypot((x - px) * 1.0, (y - py) * 1.15);
            int id = (((r % rows) + rows) % rows) * cols + ((cc % cols) + cols) % cols;
            // The old nearest distance is stored in f2 first, because the new Cell is built from
            // best.f2.
            if (d < best.f1)
                best.f2 = best.f1, best = Cell{d, best.f2, id, px, py};
            else if (d < best.f2)
                best.f2 = d;
        }
    }
    return best;
}

Canvas ground_hive()
{
    return paint_tile([&](int x, int y) {
        Cell a = hex_cell(x + 0.5, y + 0.5);
        double rim = a.f2 - a.f1;
        double dx = (x - a.px) / 10.0, dy = (y - a.py) / 10.0;
        double bowl = std::clamp(0.5 + dx * 0.45 + dy * 0.5, 0.0, 1.0);  // cells are hollows: lit on the far side
        Rng r(uint32_t(a.id) * 2246822519u + 3);
        // A single draw per cell gives the whole hollow one filling: below 0.3 yellow-green, from
        // 0.3 to 0.4 dark red, otherwise empty purple.
        double fill = r.uniform();
        RGBA c = fill < 0.3   ? mix(rgb(110, 120, 30), rgb(200, 210, 90), bowl)
                 : fill < 0.4 ? mix(rgb(90, 30, 60), rgb(170, 70, 110), bowl)
                              : mix(rgb(34, 18, 44), rgb(96, 60, 90), bowl);
        c = scale(c, 0.85 + tnoise(x, y, 102, 16, 2) * 0.3);
        // f2 - f1 shrinks to 0 midway between two centres, so this draws the wall, and the next
        // test its inner slope. Both replace the filling chosen above.
        if (rim < 1.6)
            c = rgb(160, 120, 84);
        else if (rim < 3.0)
            c = mix(rgb(90, 62, 54), rgb(130, 96, 70), bowl);
        return mute(c, 0.64, 0.85);
    });
}

// --- clouds ---

// A keyed cloud of w x h: a heap of puffs lit from the upper left, its fringe broken up by dithering.
Canvas cloud_heap(int w, int h, uint32_t seed, RGBA shadow, RGBA body, RGBA light)
{
    Canvas c(w, h);
    Rng r(seed);
    struct Lobe {
        double x, y, rx, ry;
    };
    std::vector<Lobe> lobes;
    // Wider clouds get more puffs: 12 at 160 pixels, 8 at 96 and 6 at 48.
    int n = 4 + w / 20;
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        double up = std::sin(t * M_PI);  // the middle of the heap rises highest
        // Elements in braces are evaluated left to right, so the four draws have a fixed order and
        // a seed keeps giving the same cloud. Subtracting up raises the puff, since y grows
        // downward.
        lobes.push_back({w * (0.12 + 0.76 * t) + r.uniform(-2, 2), h * (0.62 - 0.22 * up + r.uniform(-0.06, 0.06)),
                         w * r.uniform(0.1, 0.16) * (0.8 + up * 0.5), h * r.uniform(0.2, 0.28) * (0.8 + up * 0.5)});
    }
    auto dens = [&](double x, double y) {
        // Each lobe counts 1 at its centre and 0 on its ellipse, and the strongest one wins. The
        // start of -1 keeps places far from every lobe well below the drawing threshold even after
        // the noise is added.
        double d = -1;
        for (auto &l : lobes) {
            double a = (x - l.x) / l.rx, b = (y - l.y) / l.ry;
            d = std::max(d, 1 - (a * a + b * b));
        }
        return d + (fractal_noise(x / 7.0, y / 7.0, seed, 0, 0, 3) - 0.5) * 0.4;
    };
    RGBA high = mix(light, rgb(255, 255, 255), 0.35);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = dens(x + 0.5, y + 0.5);
            // The ordered pattern raises the threshold by a different amount from pixel to pixel,
            // so the fringe thins out in dots. Skipped pixels are never written, which leaves the
            // cloud keyed rather than half transparent.
            if (d < 0.04 + bayer4(x, y) * 0.12)
                continue;
            // Density still rising toward the lower right means a slope facing the light.
            double li = (dens(x + 2.0, y + 2.0) - dens(x - 2.0, y - 2.0)) * 2.0 + 0.35 + d * 0.35;
            RGBA col = li > 0.95 ? high : li > 0.62 ? light : li > 0.3 ? body : shadow;
            c.set(x, y, col);
        }
    return c;
}

Canvas cloud(int w, int h, uint32_t seed, RGBA shadow, RGBA body, RGBA light)
{
    Canvas c = cloud_heap(w, h, seed, shadow, body, light);
    // The limit works on the finished picture, because the median depends on how much area each
    // tone ended up covering.
    limit_median_luminance(c, CLOUD_MEDIAN_MOST);
    return c;
}

struct CloudLook {
    RGBA shadow, body, light;
};

// Stage counts from 1 and is not checked; anything outside 1 to 5 would read past the table. An
// episode other than ruvo gets the second table.
CloudLook cloud_look(Episode ep, int stage)
{
    if (ep == Episode::ruvo) {
        static const CloudLook ru[5] = {
            {rgb(70, 60, 90), rgb(120, 110, 130), rgb(170, 200, 130)},   // spore haze
            {rgb(60, 90, 100), rgb(110, 150, 160), rgb(190, 230, 230)},  // crystal mist
            {rgb(80, 50, 100), rgb(130, 90, 150), rgb(200, 160, 210)},   // reef spawn
            {rgb(90, 80, 70), rgb(150, 140, 120), rgb(210, 200, 180)},   // bone dust
            {rgb(90, 90, 40), rgb(140, 140, 70), rgb(200, 210, 120)},    // hive pollen
        };
        return ru[stage - 1];
    }
    static const CloudLook e1[5] = {
        {rgb(110, 120, 140), rgb(170, 180, 196), rgb(230, 236, 245)},  // sea clouds
        {rgb(90, 110, 100), rgb(150, 170, 160), rgb(215, 225, 220)},   // mist over the forest
        {rgb(130, 105, 80), rgb(180, 155, 120), rgb(225, 205, 170)},   // sand haze
        {rgb(80, 80, 90), rgb(125, 125, 135), rgb(175, 175, 185)},     // smog
        {rgb(70, 80, 120), rgb(110, 120, 170), rgb(170, 180, 230)},    // thin ice crystals in orbit
    };
    return e1[stage - 1];
}

// --- title pictures ---

// Builds a height field from a mask: heights rise over `bevel` pixels from the edge inward.
void model_from_mask(Model &m, const Canvas &mask, Mat mat, double height, int bevel)
{
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (!mask.get(x, y).a)
                continue;
            // Stays at this value when no empty pixel lies within reach, which makes t reach 1 and
            // the top flat.
            double d = bevel + 1;
            for (int j = -bevel; j <= bevel; ++j)
                for (int i = -bevel; i <= bevel; ++i)
                    if (!mask.get(x + i, y + j).a)
                        d = std::min(d, std::hypot(i, j));
            double t = std::min(1.0, (d - 0.5) / bevel);
            size_t k = size_t(y) * m.w + x;
            m.mat[k] = mat;
            // A quarter-circle profile, steep at the edge and level on top. With a bevel of 4, an
            // edge pixel has d = 1, t = 0.125 and already 0.48 of the full height.
            m.z[k] = float(height * std::sqrt(std::max(0.0, t * (2 - t))));
        }
}

// Chrome lettering: a sky-to-ground reflection band across the letters, bevels lit from the upper left.
void chrome_text(Canvas &dst, const Canvas &mask, RGBA sky_top, RGBA sky_low, RGBA ground_dark, RGBA ground_low,
                 RGBA rim, int bevel)
{
    Model m(mask.w, mask.h);
    model_from_mask(m, mask, M_HULL, bevel * 1.2, bevel);
    // The rows the letters really cover; the reflection is stretched between them, not over the
    // whole canvas.
    int top = mask.h, bottom = 0;
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (mask.get(x, y).a)
                top = std::min(top, y), bottom = std::max(bottom, y);
    auto zat = [&](int x, int y) {
        // Beyond the canvas the height counts as 0, the same as next to a letter, so the slope can
        // be read at the border pixels too.
        if (x < 0 || y < 0 || x >= m.w || y >= m.h)
            return 0.0;
        return double(m.z[size_t(y) * m.w + x]);
    };
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t k = size_t(y) * m.w + x;
            if (m.mat[k] == M_NONE)
                continue;
            double dzx = (zat(x + 1, y) - zat(x - 1, y)) / 2, dzy = (zat(x, y + 1) - zat(x, y - 1)) / 2;
            double li = (dzx * 0.55 + dzy * 0.62) * 0.8;  // slopes facing the light brighten
            // Runs from 0 at the top of the lettering to 1 at its bottom, and the slope bends the
            // reflection on the bevels, so v can leave that range and is clamped below. Flat
            // letters on rows 20 to 60 have 0.5 at row 40, where the dark horizon begins. The max
            // avoids a division by zero for a mask one row high.
            double v = (y - top) / double(std::max(1, bottom - top)) + dzy * 0.15;
            RGBA c;
            if (v < 0.5)
                c = mix(sky_top, sky_low, std::clamp(v / 0.5, 0.0, 1.0));
            else if (v < 0.56)
                c = ground_dark;
            else
                c = mix(ground_dark, ground_low, std::clamp((v - 0.56) / 0.44, 0.0, 1.0));
            c = li < -0.35 ? mix(c, rgb(255, 255, 255), 0.6) : li > 0.35 ? scale(c, 0.6) : c;
            dst.set(x, y, c);
        }
    // The outline is made on a copy, and only pixels that were empty before are taken over, so the
    // letters' own pixels stay as painted.
    Canvas rims = dst;
    outline(rims, rim);
    for (size_t i = 0; i < dst.px.size(); ++i)
        if (!dst.px[i].a && rims.px[i].a)
            dst.px[i] = rims.px[i];
    // The rim is part of dst by now, so this second, darker outline goes round the rim and not
    // round the bare letters.
    Canvas outer = dst;
    outline(outer, mix(rim, rgb(16, 12, 30), 0.6));
    dst = outer;
}

Canvas text_mask(int w, int h, const char *font, int size, const char *text, int baseline)
{
    Canvas mask(w, h);
    int tw = text_width(font, size, text);
    draw_text(mask, font, size, (w - tw) / 2, baseline, text, rgb(255, 255, 255));
    return mask;
}

void write_logo(const GenContext &ctx, const Theme &t)
{
    int size = 76;
    // Shrinks the type until it is at most 228 wide, which leaves 6 pixels on either side of the
    // 240 for the two outlines.
    while (text_width(font_sans_bold, size, "QORV") > 228)
        --size;
    Canvas mask = text_mask(240, 80, font_sans_bold, size, "QORV", 64);
    Canvas logo(240, 80);
    if (t.ep == Episode::ruvo)
        chrome_text(logo, mask, rgb(250, 245, 225), rgb(200, 190, 160), rgb(70, 40, 90), rgb(160, 230, 70),
                    rgb(120, 220, 40), 4);
    else
        chrome_text(logo, mask, rgb(40, 90, 200), rgb(210, 235, 255), rgb(60, 40, 30), rgb(240, 170, 70),
                    rgb(250, 160, 40), 4);
    save_keyed_png(logo, out_path(ctx, "qorv.png"));
}

// Our studio's picture: a faceted diamond emblem over the name.
void write_quandrel(const GenContext &ctx, const Theme &t)
{
    Canvas pic(200, 100);
    Model m(200, 100);
    Xf xf{100, 34, 270};
    m_poly(m, xf, {{0, 30}, {26, 0}, {0, -30}, {-26, 0}}, 6, 12, M_HULL2);
    m_poly(m, xf, {{0, 18}, {15, 0}, {0, -18}, {-15, 0}}, 3, 6, M_GLASS, 5);
    m_glow(m, xf, -3, 4, 4, 4, rgb(255, 255, 255), t.mat[M_GLASS].c[3]);
    m_render(m, t, pic, 0, 0, true);
    Canvas mask = text_mask(200, 100, font_sans_bold, 24, "QUANDREL", 94);
    // The name gets a canvas of its own because chrome_text outlines whatever is set in its
    // target; drawn straight into pic, it would outline the emblem as well.
    Canvas letters(200, 100);
    chrome_text(letters, mask, rgb(230, 230, 240), rgb(150, 160, 180), rgb(50, 50, 70), rgb(170, 170, 190),
                rgb(120, 130, 160), 2);
    blit(pic, letters, 0, 0);
    save_keyed_png(pic, out_path(ctx, "quandrel.png"));
}

// The name-entry plate: a bolted metal frame round a dark inset that takes the name at twice its size (four
// 16-pixel glyphs doubled, from 5, 5).
void write_plate(const GenContext &ctx, const Theme &t)
{
    Model m(140, 44);
    Xf id{0, 0, 270};
    m_poly(m, id, {{3, -0.5}, {137, -0.5}, {140, -3}, {140, -41}, {137, -44}, {3, -44}, {0, -41}, {0, -3}}, 4, 2.5,
           M_HULL);
    // Three bolts along the top edge and three along the bottom; -1.8 and -42.2 lie equally far
    // from the edges of the 44-pixel plate.
    for (double x : {20.0, 70.0, 120.0}) {
        m_dome(m, id, x, -1.8, 1.2, 1.2, 1.2, M_HULL2, 3.0);
        m_dome(m, id, x, -42.2, 1.2, 1.2, 1.2, M_HULL2, 3.0);
    }
    Canvas c(140, 44);
    m_render(m, t, c, 0, 0, false);
    RGBA inset = mix(t.mat[M_DARK].c[0], rgb(10, 12, 24), 0.5);
    // Painted over the rendered plate, so it must come after m_render. The inset ends before
    // column 136 and row 40, enough for a name of 128 by 32 pixels placed at 5, 5.
    for (int y = 4; y < 40; ++y)
        for (int x = 4; x < 136; ++x)
            c.set(x, y, y == 4 || x == 4 ? scale(inset, 0.6) : inset);  // the inset's shadowed upper rim
    save_keyed_png(c, out_path(ctx, "plate.png"));
}

// The title backdrop: a big moon over the home world's limb, stars behind; the band the menu is drawn in
// (y 110 to 205) stays dark.
void write_moon(const GenContext &ctx, const Theme &t)
{
    bool ru = t.ep == Episode::ruvo;
    Canvas c(320, 240, rgb(4, 4, 12));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            double n = fractal_noise(x / 60.0, y / 60.0, 401, 0, 0, 5, 0.55);
            double v = std::clamp((n - 0.45) * 2, 0.0, 1.0) * 0.35;
            c.set(x, y, mix(rgb(4, 4, 12), ru ? rgb(60, 20, 70) : rgb(20, 30, 70), v));
        }
    // Not wrapped, as this picture is not a tile. The stars come after the sky and before the moon
    // and planet, which then cover them.
    stars(c, 402, 220, false);
    // The moon, upper right, with craters, lit from the upper left.
    const double mx = 64, my = 66, mr = 56;  // upper left, clear of the menu in the middle
    Rng r(403);
    struct Crater {
        double x, y, r;
    };
    std::vector<Crater> craters;
    // Positions are offsets from the moon's centre and may fall in the corners outside the disc;
    // the pixel loop paints only inside it, so such a crater shows in part or not at all.
    for (int i = 0; i < 26; ++i)
        craters.push_back({r.uniform(-0.9, 0.9) * mr, r.uniform(-0.9, 0.9) * mr, r.uniform(2, 11)});
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            double dx = (x + 0.5 - mx) / mr, dy = (y + 0.5 - my) / mr, d2 = dx * dx + dy * dy;
            // Besides limiting the moon to its disc, this keeps the root below from getting a
            // negative number.
            if (d2 > 1)
                continue;
            double nz = std::sqrt(1 - d2);
            double li = std::clamp(-dx * 0.55 - dy * 0.62 + nz * 0.56, 0.0, 1.0);
            double mare = fractal_noise(x / 24.0, y / 24.0, 404, 0, 0, 4);
            double shade = li * (mare > 0.55 ? 0.75 : 1.0);
            for (auto &cr : craters) {
                // cd is the squared distance in crater radii. Inside, the side away from the light
                // is brightened, as befits a hollow; from 1 to 1.4, about 1.18 radii out, a raised
                // rim catches light on the near side. The factors multiply, so overlapping craters
                // add up, and shade needs its clamp at the end.
                double cx = (x + 0.5 - mx - cr.x) / cr.r, cy = (y + 0.5 - my - cr.y) / cr.r, cd = cx * cx + cy * cy;
                if (cd < 1)
                    shade *= 0.75 + 0.45 * std::clamp(cx * 0.55 + cy * 0.62, -1.0, 1.0) * (1 - cd);
                else if (cd < 1.4)
                    shade *= 1.0 + 0.2 * std::clamp(-cx * 0.55 - cy * 0.62, 0.0, 1.0);
            }
            RGBA lo = ru ? rgb(40, 30, 50) : rgb(24, 24, 34), hi = ru ? rgb(220, 230, 190) : rgb(230, 226, 215);
            c.set(x, y, mix(lo, hi, std::clamp(shade, 0.0, 1.0)));
        }
    if (ru)  // ruvo's second, smaller moon
        for (int y = 20; y < 60; ++y)
            for (int x = 268; x < 308; ++x) {
                double dx = (x + 0.5 - 288) / 13, dy = (y + 0.5 - 40) / 13, d2 = dx * dx + dy * dy;
                if (d2 > 1)
                    continue;
                double li = std::clamp(-dx * 0.55 - dy * 0.62 + std::sqrt(1 - d2) * 0.56, 0.0, 1.0);
                double n = fractal_noise(x / 6.0, y / 6.0, 407, 0, 0, 3);
                c.set(x, y, mix(rgb(30, 16, 40), mix(rgb(150, 90, 170), rgb(200, 150, 210), n), li));
            }
    // The planet's limb across the bottom, with its glowing air.
    const double px = 200, py = 212 + 760, pr = 760;
    // The planet's circle tops out at y 212 at x 200 and sinks to about 239 at the left edge and
    // 221 at the right. With 10 pixels of air above it, starting at row 160 misses nothing.
    for (int y = 160; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            double d = std::hypot(x + 0.5 - px, y + 0.5 - py);
            if (d > pr + 10)
                continue;
            if (d > pr) {
                RGBA air = ru ? rgb(120, 230, 90) : rgb(90, 170, 255);
                // The air fades from 0.7 at the surface to 0 at 10 pixels up, and is mixed over
                // what is already there, so stars shine through it.
                c.set(x, y, mix(c.get(x, y), air, (pr + 10 - d) / 10 * 0.7));
                continue;
            }
            // Noise stretched sideways, as is the cloud noise below, to suggest land and weather
            // seen at a flat angle near the horizon.
            double n = fractal_noise(x / 30.0, y / 12.0, 405, 0, 0, 5);
            double cl = fractal_noise(x / 20.0, y / 8.0, 406, 0, 0, 4);
            double limb = std::clamp((pr - d) / 60, 0.0, 1.0);
            RGBA ground =
                ru ? (n > 0.52 ? rgb(90, 50, 110) : rgb(30, 70, 60)) : (n > 0.52 ? rgb(50, 90, 50) : rgb(20, 50, 110));
            if (cl > 0.58)
                ground = mix(ground, rgb(220, 225, 235), 0.7);
            RGBA col = mix(ground, ru ? rgb(150, 240, 120) : rgb(120, 190, 255), (1 - limb) * 0.6);
            // Full brightness on the left up to about x 91, then falling to 0.675 of it at the
            // right edge.
            c.set(x, y, scale(col, 0.35 + 0.65 * std::clamp(1.2 - (x / 320.0) * 0.7, 0.0, 1.0)));
        }
    save_jpeg(c, out_path(ctx, "moon.jpg"), 92);
}
}  // namespace

// Writes the whole set for one episode. The file names are the same for both episodes, so only the
// path that ctx leads to can keep two sets apart.
void gen_scene_images(const GenContext &ctx, const Theme &t)
{
    bool ru = t.ep == Episode::ruvo;
    Canvas grounds[5] = {
        ru ? ground_spores() : ground_coast(),
        ru ? ground_crystals() : ground_forest(),
        ru ? ground_reef() : ground_dunes(),
        ru ? ground_canyon() : ground_city(),
        ru ? ground_hive() : ground_orbit(rgb(60, 40, 110), rgb(30, 80, 120)),
    };
    for (int s = 1; s <= 5; ++s) {
        // The ground stays a dark stage under everything that moves, and the clouds a veil that no shot vanishes in.
        limit_median_luminance(grounds[s - 1], GROUND_MEDIAN_MOST);
        save_jpeg(grounds[s - 1], out_path(ctx, ("back" + std::to_string(s) + ".jpg").c_str()), 92);
        CloudLook l = cloud_look(t.ep, s);
        // Stages lie 10 apart and the three clouds add 1 to 3, so no two clouds share a seed.
        // Ruvo's begin 500 higher: its stage 2 uses 521 to 523.
        uint32_t seed = uint32_t(s * 10 + (ru ? 500 : 0));
        save_keyed_png(cloud(160, 96, seed + 1, l.shadow, l.body, l.light),
                       out_path(ctx, ("wolke01_" + std::to_string(s) + ".png").c_str()));
        save_keyed_png(cloud(96, 64, seed + 2, l.shadow, l.body, l.light),
                       out_path(ctx, ("wolke02_" + std::to_string(s) + ".png").c_str()));
        save_keyed_png(cloud(48, 32, seed + 3, l.shadow, l.body, l.light),
                       out_path(ctx, ("wolke03_" + std::to_string(s) + ".png").c_str()));
    }
    write_moon(ctx, t);
    write_logo(ctx, t);
    write_quandrel(ctx, t);
    write_plate(ctx, t);
}
