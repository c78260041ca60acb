// Shared machinery of the picture generator: episode palettes, a lit height-field sprite model and strips of frames.
#include "img_common.h"

#include <algorithm>
#include <cmath>

// Turns layered shapes into shaded sprites. The shape functions map each frame pixel back to local
// space through Inverse, then stamp material and height with put or alter what is already stored
// in the Model. m_render finally derives slopes from the heights, picks one of four shades from
// the theme's ramps and draws the outline. Each call works on what earlier calls left, so solid
// shapes come first, then bumps, grooves and paint, with glows after the solids they sit on.
Ramp make_ramp(RGBA mid)
{
    RGBA dark = mix(scale(mid, 0.52), rgb(24, 20, 60), 0.22);
    RGBA light = mix(scale(mid, 1.28), rgb(255, 240, 200), 0.12);
    RGBA high = mix(light, rgb(255, 255, 240), 0.42);
    RGBA line = mix(scale(mid, 0.26), rgb(16, 12, 34), 0.35);
    return Ramp{{dark, mid, light, high}, line};
}

Ramp enemy_ramp(RGBA mid)
{
    // Lifting comes before the ramp is built, so the shadow, light and outline shades all follow
    // the brighter mid colour.
    return make_ramp(lift_to_luminance(mid, ENEMY_BODY_LEAST));
}

static Theme build_episode1()
{
    // M_NONE gets no ramp here; m_render skips such pixels before it looks up a material.
    Theme t{};
    t.ep = Episode::episode1;
    t.mat[M_HULL] = make_ramp(rgb(92, 132, 184));
    t.mat[M_HULL2] = make_ramp(rgb(200, 206, 216));
    t.mat[M_GLASS] = make_ramp(rgb(60, 190, 230));
    t.mat[M_EN] = enemy_ramp(rgb(112, 116, 124));
    t.mat[M_EN2] = enemy_ramp(rgb(78, 84, 96));
    t.mat[M_ACCENT] = make_ramp(rgb(230, 150, 40));
    t.mat[M_DARK] = make_ramp(rgb(54, 56, 64));
    t.mat[M_BOSS] = enemy_ramp(rgb(120, 118, 112));
    t.mat[M_BOSS2] = enemy_ramp(rgb(150, 96, 52));
    t.mat[M_FLESH] = enemy_ramp(rgb(160, 90, 70));
    t.mat[M_GROUND] = make_ramp(rgb(66, 70, 64));
    t.mat[M_GROUND2] = make_ramp(rgb(50, 56, 64));
    t.mat[M_GOLD] = make_ramp(rgb(220, 170, 50));
    t.shot_core = rgb(255, 255, 255);
    t.shot_mid = rgb(140, 230, 255);
    t.shot_edge = rgb(40, 120, 230);
    t.enemy_core = rgb(255, 255, 230);
    t.enemy_mid = rgb(255, 190, 70);
    t.enemy_edge = rgb(220, 30, 40);
    t.engine_core = rgb(255, 255, 255);
    t.engine_edge = rgb(110, 190, 255);
    t.light_on = rgb(255, 200, 60);
    t.light_off = rgb(90, 60, 30);
    return t;
}

static Theme build_ruvo()
{
    Theme t{};
    t.ep = Episode::ruvo;
    t.mat[M_HULL] = make_ramp(rgb(178, 168, 146));
    t.mat[M_HULL2] = make_ramp(rgb(150, 120, 110));
    t.mat[M_GLASS] = make_ramp(rgb(90, 210, 200));
    t.mat[M_EN] = enemy_ramp(rgb(146, 90, 180));
    t.mat[M_EN2] = enemy_ramp(rgb(86, 54, 112));
    t.mat[M_ACCENT] = make_ramp(rgb(150, 230, 40));
    t.mat[M_DARK] = make_ramp(rgb(52, 36, 64));
    t.mat[M_BOSS] = enemy_ramp(rgb(118, 70, 140));
    t.mat[M_BOSS2] = enemy_ramp(rgb(170, 150, 120));
    t.mat[M_FLESH] = enemy_ramp(rgb(170, 84, 130));
    t.mat[M_GROUND] = make_ramp(rgb(62, 50, 72));
    t.mat[M_GROUND2] = make_ramp(rgb(46, 66, 56));
    t.mat[M_GOLD] = make_ramp(rgb(200, 190, 70));
    t.shot_core = rgb(255, 255, 255);
    t.shot_mid = rgb(170, 255, 240);
    t.shot_edge = rgb(40, 170, 220);
    t.enemy_core = rgb(255, 250, 255);
    t.enemy_mid = rgb(255, 150, 230);
    t.enemy_edge = rgb(210, 30, 110);
    t.engine_core = rgb(240, 255, 220);
    t.engine_edge = rgb(120, 220, 60);
    t.light_on = rgb(180, 255, 60);
    t.light_off = rgb(50, 80, 30);
    return t;
}

const Theme &theme_for(Episode ep)
{
    // Both palettes are built on the first call and live until the program ends, so callers may
    // keep the reference. Any episode other than ruvo gets the first palette.
    static const Theme e1 = build_episode1();
    static const Theme ru = build_ruvo();
    return ep == Episode::ruvo ? ru : e1;
}

Model::Model(int width, int height)
    : w(width), h(height), mat(size_t(width) * height, M_NONE), z(size_t(width) * height, 0.f),
      emit(size_t(width) * height)
{
}

namespace {
// From frame pixel centres back to a model's local space (see Xf).
struct Inverse {
    // (fx, fy) is the nose direction in the frame and (rx, ry) the model's right. Heading 270
    // gives (0, -1) and (1, 0): nose up, right to the right. The scale must not be zero.
    double cx, cy, fx, fy, rx, ry, inv_scale, inv_roll;
    explicit Inverse(const Xf &xf)
    {
        double a = xf.heading * M_PI / 180.0;
        fx = std::cos(a), fy = std::sin(a), rx = -fy, ry = fx;
        cx = xf.cx, cy = xf.cy, inv_scale = 1.0 / xf.scale;
        // Widening dx before the lookup narrows the picture: roll 60 doubles dx, so a shape covers
        // half the columns. The floor of 0.2 limits the factor to 5 and keeps a roll of 90 from
        // dividing by almost zero.
        inv_roll = 1.0 / std::max(0.2, std::cos(xf.roll * M_PI / 180.0));
    }
    std::pair<double, double> at(int x, int y) const
    {
        // Sampling happens at pixel centres. With the centre at (8, 8) and heading 270, pixel (8,
        // 8) maps to u 0.5, v -0.5, since y grows downward and v upward.
        double dx = (x + 0.5 - cx) * inv_roll, dy = y + 0.5 - cy;
        return {(dx * rx + dy * ry) * inv_scale, (dx * fx + dy * fy) * inv_scale};
    }
};

void put(Model &m, int x, int y, double zv, Mat mat, ZMode mode)
{
    // There is no bounds check, so callers must pass coordinates inside the model.
    size_t i = size_t(y) * m.w + x;
    // In max mode an equal height keeps the earlier material. In over mode the new shape wins even
    // where it is lower.
    if (mode == ZMode::max && m.mat[i] != M_NONE && m.z[i] >= zv)
        return;
    m.mat[i] = mat;
    m.z[i] = float(zv);
    // Clearing the emission lets a solid shape cover an earlier glow; a glow that should stay
    // visible must be drawn after it.
    m.emit[i] = RGBA{};
}

double seg_dist(double px, double py, double ax, double ay, double bx, double by)
{
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // Clamping t measures to the nearer end beyond the segment, which gives tubes round caps. A
    // segment of zero length gives the distance to its single point.
    double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(px - ax - dx * t, py - ay - dy * t);
}
}  // namespace

void m_dome(Model &m, const Xf &xf, double u, double v, double ru, double rv, double height, Mat mat, double base,
            ZMode mode)
{
    Inverse inv(xf);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            auto [lu, lv] = inv.at(x, y);
            // Offsets are divided by the radii, so neither may be zero. With radius 5 and height
            // 4, a point 3 from the centre gives 0.6 and rises by 4 * 0.8 = 3.2.
            double a = (lu - u) / ru, b = (lv - v) / rv, d2 = a * a + b * b;
            if (d2 <= 1.0)
                put(m, x, y, base + height * std::sqrt(1.0 - d2), mat, mode);
        }
}

void m_poly(Model &m, const Xf &xf, const std::vector<std::pair<double, double>> &pts, double height, double bevel,
            Mat mat, double base, ZMode mode)
{
    Inverse inv(xf);
    size_t n = pts.size();
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            auto [lu, lv] = inv.at(x, y);
            bool in = false;
            double dmin = 1e9;
            // j trails i and starts at the last point, so the outline closes by itself. An empty
            // list draws nothing.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                auto [ax, ay] = pts[i];
                auto [bx, by] = pts[j];
                // Even-odd crossing test: each edge crossed to the right of the point flips the
                // result. A level edge fails the first condition, so the division never sees ay
                // equal to by.
                if ((ay > lv) != (by > lv) && lu < (bx - ax) * (lv - ay) / (by - ay) + ax)
                    in = !in;
                dmin = std::min(dmin, seg_dist(lu, lv, ax, ay, bx, by));
            }
            if (in) {
                // The bevel follows a quarter circle: halfway in, t is 0.5 and the height reaches
                // 0.87 of full. It is measured in local units, so it grows with the scale; zero
                // gives a sheer edge.
                double t = bevel > 0 ? std::min(1.0, dmin / bevel) : 1.0;
                put(m, x, y, base + height * std::sqrt(t * (2 - t)), mat, mode);
            }
        }
}

void m_tube(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double r, double height, Mat mat,
            double base, ZMode mode)
{
    Inverse inv(xf);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            auto [lu, lv] = inv.at(x, y);
            // The distance is taken to the axis as a fraction of r, so the tube extends r beyond
            // both end points.
            double d = seg_dist(lu, lv, u0, v0, u1, v1) / r;
            if (d <= 1.0)
                put(m, x, y, base + height * std::sqrt(1.0 - d * d), mat, mode);
        }
}

void m_groove(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double depth)
{
    Inverse inv(xf);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t i = size_t(y) * m.w + x;
            if (m.mat[i] == M_NONE)
                continue;
            auto [lu, lv] = inv.at(x, y);
            // Multiplying by the scale measures in frame pixels, so the groove stays about one
            // pixel wide at any scale. Only the slope changes, so it shows through shading and not
            // on glowing pixels.
            if (seg_dist(lu, lv, u0, v0, u1, v1) * xf.scale <= 0.5)
                m.z[i] -= float(depth);
        }
}

void m_paint_line(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double width, Mat mat)
{
    Inverse inv(xf);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t i = size_t(y) * m.w + x;
            if (m.mat[i] == M_NONE)
                continue;
            auto [lu, lv] = inv.at(x, y);
            // The width is in frame pixels too. Emission is left alone, so lamps under the line
            // keep glowing.
            if (seg_dist(lu, lv, u0, v0, u1, v1) * xf.scale <= width / 2)
                m.mat[i] = mat;
        }
}

void m_glow(Model &m, const Xf &xf, double u, double v, double ru, double rv, RGBA core, RGBA edge)
{
    Inverse inv(xf);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            auto [lu, lv] = inv.at(x, y);
            double a = (lu - u) / ru, b = (lv - v) / rv, d = std::sqrt(a * a + b * b);
            if (d > 1.0)
                continue;
            size_t i = size_t(y) * m.w + x;
            // A glow over empty space needs a material, or m_render would skip the pixel and draw
            // no outline around it.
            if (m.mat[i] == M_NONE)
                m.mat[i] = M_DARK, m.z[i] = 0.5f;
            // The exponent keeps the core colour wider: halfway out the mix is only about 0.41
            // towards the edge.
            m.emit[i] = mix(core, edge, std::pow(d, 1.3));
        }
}

void m_bumps(Model &m, Mat mat, double amp, double cell, uint32_t seed)
{
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t i = size_t(y) * m.w + x;
            // Every pixel that holds the material at this moment moves, including parts of earlier
            // shapes. The noise is sampled in frame coordinates, so the texture stays put while a
            // model turns.
            if (m.mat[i] == mat)
                m.z[i] += float(amp * (value_noise(x / cell, y / cell, seed, 0, 0) - 0.5));
        }
}

double bayer4(int x, int y)
{
    static constexpr int b[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Masking with 3 repeats the table every four pixels in both directions.
    return b[y & 3][x & 3] / 16.0;
}

void m_render(const Model &m, const Theme &t, Canvas &dst, int ox, int oy, bool with_outline)
{
    const double lx = -0.55, ly = -0.62, lz = 0.56;  // towards the light: upper left, above
    // Neighbours that are empty or outside count as 1.2 lower, so even a flat plate falls away at
    // its silhouette. Its left edge gets a light value near 0.77 and the light shade, its right
    // edge about 0.2 and the dark one.
    auto zat = [&](int x, int y, double self) {
        if (x < 0 || y < 0 || x >= m.w || y >= m.h)
            return self - 1.2;
        size_t i = size_t(y) * m.w + x;
        return m.mat[i] == M_NONE ? self - 1.2 : double(m.z[i]);
    };
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t i = size_t(y) * m.w + x;
            if (m.mat[i] == M_NONE)
                continue;
            // An emissive pixel is recognised by its alpha, so a glow colour with zero alpha would
            // be shaded as ordinary material.
            if (m.emit[i].a) {
                dst.set(ox + x, oy + y, m.emit[i]);
                continue;
            }
            double z0 = m.z[i];
            double dzx = (zat(x + 1, y, z0) - zat(x - 1, y, z0)) / 2, dzy = (zat(x, y + 1, z0) - zat(x, y - 1, z0)) / 2;
            double nx = -dzx, ny = -dzy, nz = 1.0, nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            double li = (nx * lx + ny * ly + nz * lz) / nl;
            double specular = std::pow(std::max(0.0, li), 16.0) * 0.3;
            // A level surface has li 0.56 and almost no specular, which selects the mid colour.
            // Dither shifts v by at most half of m.dither either way.
            double v = li + specular + (bayer4(x, y) - 0.5) * m.dither;
            const Ramp &r = t.mat[m.mat[i]];
            int level = v < 0.36 ? 0 : v < 0.64 ? 1 : v < 0.9 ? 2 : 3;
            dst.set(ox + x, oy + y, r.c[level]);
        }
    if (!with_outline)
        return;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // The outline reads the model and not dst, so line pixels never breed further lines.
            // It stays inside the model's box, so a shape touching the border has no line there.
            auto matat = [&](int px, int py) -> int {
                if (px < 0 || py < 0 || px >= m.w || py >= m.h)
                    return M_NONE;
                return m.mat[size_t(py) * m.w + px];
            };
            if (matat(x, y) != M_NONE)
                continue;
            // M_NONE is zero, so the first filled neighbour in the order left, right, above, below
            // decides the line colour. Diagonal neighbours do not count.
            int n = matat(x - 1, y);
            if (!n)
                n = matat(x + 1, y);
            if (!n)
                n = matat(x, y - 1);
            if (!n)
                n = matat(x, y + 1);
            if (n)
                dst.set(ox + x, oy + y, t.mat[n].line);
        }
}

Pts mirror_u(const Pts &p)
{
    Pts r;
    // Walking backwards lets the result be appended to the original half to close a symmetric
    // outline. {1, 2}, {7.5, -4} becomes {-7.5, -4}, {-1, 2}.
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        r.emplace_back(-it->first, it->second);
    return r;
}

Pts regular(int n, double r, double a0, double cu, double cv)
{
    Pts p;
    for (int i = 0; i < n; ++i) {
        // Angles run from +u towards +v. Eight corners starting at 22.5 put flat sides, not
        // corners, on the axes.
        double a = (a0 + 360.0 * i / n) * M_PI / 180.0;
        p.emplace_back(cu + r * std::cos(a), cv + r * std::sin(a));
    }
    return p;
}
