// Picture generator: the three bosses, intact and damaged.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "img_common.h"

namespace {
bool ruvo(const Theme &t)
{
    return t.ep == Episode::ruvo;
}

// Battle damage, in two steps: cracks and dead lamps go into the model before it is lit; scorch and small
// fires go onto the rendered picture. A model squeezed sideways by banking passes its centre column and squeeze
// so the damage stays on the same spots of the hull.
void damage_model(Model &m, const Theme &t, uint32_t seed, double cx = 0, double squeeze = 1)
{
    Rng rng(seed);
    Xf id{0, 0, 270};  // local space = frame space with v pointing up
    auto local = [&](double x, double y) { return std::pair<double, double>{cx + (x - cx) * squeeze, -y}; };
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            size_t i = size_t(y) * m.w + x;
            if (m.emit[i].a && fractal_noise((cx + (x - cx) / squeeze) / 9.0, y / 9.0, seed, 0, 0, 3) > 0.45)
                m.emit[i] = t.light_off;
        }
    for (int c = 0; c < m.w / 8; ++c) {
        double x = rng.uniform(4, m.w - 4), y = rng.uniform(4, m.h - 4);
        for (int s = 0; s < 4; ++s) {
            double a = rng.uniform(0, 2 * M_PI), l = rng.uniform(2, 6);
            auto [u0, v0] = local(x, y);
            auto [u1, v1] = local(x + std::cos(a) * l, y + std::sin(a) * l);
            m_groove(m, id, u0, v0, u1, v1, 2.0);
            x += std::cos(a) * l, y += std::sin(a) * l;
        }
    }
}

void damage_picture(Canvas &c, int ox, int w, int h, const Theme &t, uint32_t seed, int fires, double cx = 0,
                    double squeeze = 1)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA p = c.get(ox + x, y);
            if (!p.a)
                continue;
            double n = fractal_noise((cx + (x - cx) / squeeze) / 8.0, y / 8.0, seed + 1, 0, 0, 3);
            if (n > 0.6)
                c.set(ox + x, y, mix(scale(p, n > 0.68 ? 0.35 : 0.55), rgb(40, 20, 16), 0.2));
        }
    Rng rng(seed + 2);
    for (int f = 0; f < fires; ++f) {
        double x = rng.uniform(4, w - 4), y = rng.uniform(4, h - 4), r = rng.uniform(1.4, 2.6);
        double sx = cx + (x - cx) * squeeze;
        if (!c.get(ox + int(sx), int(y)).a)
            continue;
        fill_ellipse(c, ox + sx, y, r * 1.2, r * 1.5, t.enemy_mid);
        fill_ellipse(c, ox + sx, y + 0.3, r * 0.6, r * 0.8, t.enemy_core);
    }
}

struct Blast {
    double x, y, r;
};

// Boss 3's damage on the rendered 144 x 80 machine: every part takes a hit; the lower ones, whose guns and fan
// battery are what the player shoots at, the largest.
constexpr Blast boss3_blasts[] = {{30, 22, 5.0}, {56, 12, 4.0}, {114, 24, 5.0}, {14, 58, 6.5},  {33, 71, 5.0},
                                  {63, 62, 6.5}, {84, 70, 5.0}, {126, 57, 6.5}, {108, 69, 5.5}, {96, 46, 4.0}};

// Blast holes that show glowing insides through a torn dark rim, soot around them, heat tint beyond, and glowing
// cracks running off. Only lit pixels change, so the silhouette and the collision masks stay those of the intact
// picture.
void blast_damage(Canvas &c, const Theme &t, uint32_t seed, std::span<const Blast> blasts)
{
    const bool bio = ruvo(t);
    const RGBA glow_core = bio ? t.mat[M_ACCENT].c[3] : rgb(255, 226, 130);
    const RGBA glow_mid = bio ? t.mat[M_ACCENT].c[2] : rgb(255, 130, 30);
    const RGBA glow_deep = bio ? t.mat[M_ACCENT].c[0] : rgb(160, 36, 14);
    const RGBA rim = bio ? rgb(30, 14, 34) : rgb(34, 24, 20);
    const RGBA soot = bio ? rgb(36, 20, 40) : rgb(40, 30, 26);
    const RGBA heat = bio ? rgb(120, 50, 90) : rgb(150, 84, 40);
    Rng rng(seed);
    Canvas out = c;
    for (const Blast &b : blasts) {
        const double bx = b.x + rng.uniform(-1.5, 1.5), by = b.y + rng.uniform(-1.5, 1.5);
        const double reach = b.r * 1.4;
        for (int y = int(by - reach) - 1; y <= int(by + reach) + 1; ++y)
            for (int x = int(bx - reach) - 1; x <= int(bx + reach) + 1; ++x) {
                const RGBA p = c.get(x, y);
                if (!p.a)
                    continue;
                const double d =
                    std::hypot(x - bx, y - by) / b.r + (fractal_noise(x / 2.5, y / 2.5, seed + 7, 0, 0, 2) - 0.5) * 0.7;
                if (d < 0.3)
                    out.set(x, y, mix(glow_core, glow_mid, d / 0.3));
                else if (d < 0.45)
                    out.set(x, y, mix(glow_mid, glow_deep, (d - 0.3) / 0.15));
                else if (d < 0.6)
                    out.set(x, y, rim);
                else if (d < 1.0)
                    out.set(x, y, mix(scale(p, 0.45), soot, 0.6));
                else if (d < 1.4)
                    out.set(x, y, mix(p, heat, 0.35 * (1.4 - d) / 0.4 + 0.1));
            }
        // Cracks wander off the hole, hot inside, with a dark lip below them.
        const int cracks = rng.range(2, 3);
        for (int k = 0; k < cracks; ++k) {
            double a = rng.uniform(0, 2 * M_PI), x = bx + std::cos(a) * b.r * 0.5, y = by + std::sin(a) * b.r * 0.5;
            const int steps = rng.range(int(b.r), int(b.r * 2));
            for (int i = 0; i < steps; ++i) {
                a += rng.uniform(-0.6, 0.6);
                x += std::cos(a), y += std::sin(a);
                const int ix = int(std::lround(x)), iy = int(std::lround(y));
                if (!c.get(ix, iy).a)
                    break;
                out.set(ix, iy, i < steps / 2 ? glow_mid : mix(glow_mid, glow_deep, 0.6));
                if (c.get(ix, iy + 1).a && out.get(ix, iy + 1).r + out.get(ix, iy + 1).g > 120)
                    out.set(ix, iy + 1, rim);
            }
        }
    }
    c = out;
}

// Boss 1 (and 3): one 144 x 80 machine in frame space, later cut into six 48 x 40 parts.
// Boss 1 on ruvo: a brood carrier grown rather than built, on the same six-part layout.
void boss1_brood(Model &m, const Theme &t)
{
    Xf id{0, 0, 270};
    for (int s : {0, 1}) {
        double cx = s ? 120 : 24;
        m_dome(m, id, cx, -24, 24, 21, 5, M_BOSS2, 0, ZMode::max);  // bone wing lobes
        for (int r = 0; r < 6; ++r) {
            double a = (200 + r * 28) * M_PI / 180;
            if (s)
                a = M_PI - a;
            m_groove(m, id, cx + 6 * std::cos(a), -24 - 5 * std::sin(a), cx + 22 * std::cos(a), -24 - 19 * std::sin(a),
                     1.4);
        }
        double gx = s ? 118 : 26;  // gun maws at the lower corners
        m_dome(m, id, gx, -58, 19, 17, 6, M_FLESH, 0, ZMode::max);
        for (int f = -1; f <= 1; f += 2)
            m_tube(m, id, gx + f * 6, -66, gx + f * 4, -79, 2.0, 2.0, M_BOSS2, 4.0);
        m_glow(m, id, gx, -62, 4.5, 3.5, t.enemy_core, t.mat[M_ACCENT].c[1]);
    }
    m_dome(m, id, 72, -40, 40, 39, 9, M_BOSS, 0, ZMode::max);  // the carapace
    m_bumps(m, M_BOSS, 2.4, 3.5, 51);
    m_bumps(m, M_FLESH, 1.5, 2.5, 53);
    for (int i = 0; i < 5; ++i)  // segment seams across the carapace
        m_groove(m, id, 40 + i * 2, -4 - i * 8, 104 - i * 2, -4 - i * 8, 1.2);
    m_dome(m, id, 72, -24, 13, 11, 3, M_FLESH, 8.0);  // the eye
    m_glow(m, id, 72, -24, 9, 7.5, t.enemy_core, t.mat[M_ACCENT].c[1]);
    m_glow(m, id, 72, -24, 2, 6, rgb(30, 14, 30), rgb(50, 24, 40));
    for (int i = 0; i < 5; ++i) {  // the spore vents of the fan, lower middle
        double nx = 58 + i * 7;
        m_tube(m, id, nx, -58, nx, -77.5, 2.6, 2.5, M_FLESH, 7.0);
        m_glow(m, id, nx, -76.5, 1.6, 1.4, t.enemy_core, t.enemy_mid);
    }
}

void boss1_machine(Model &m, const Theme &t)
{
    if (ruvo(t)) {
        boss1_brood(m, t);
        return;
    }
    Xf id{0, 0, 270};
    auto P = [](std::initializer_list<std::pair<double, double>> pts) {
        Pts r;
        for (auto &p : pts)
            r.emplace_back(p.first, -p.second);
        return r;
    };
    // Wings (top corners) and the hull.
    m_poly(m, id, P({{2, 30}, {30, 6}, {56, 6}, {56, 44}, {10, 44}, {2, 38}}), 3.0, 3.5, M_BOSS);
    m_poly(m, id, P({{142, 30}, {114, 6}, {88, 6}, {88, 44}, {134, 44}, {142, 38}}), 3.0, 3.5, M_BOSS);
    m_poly(m, id, P({{40, 2}, {104, 2}, {116, 20}, {116, 60}, {104, 78}, {40, 78}, {28, 60}, {28, 20}}), 4.0, 4.0,
           M_BOSS2);
    // Lower gun pods.
    m_poly(m, id, P({{6, 44}, {44, 44}, {46, 66}, {36, 78}, {14, 78}, {4, 66}}), 4.0, 3.5, M_BOSS);
    m_poly(m, id, P({{138, 44}, {100, 44}, {98, 66}, {108, 78}, {130, 78}, {140, 66}}), 4.0, 3.5, M_BOSS);
    for (double gx : {25.0, 119.0}) {
        m_dome(m, id, gx, -60, 9, 9, 4.0, M_BOSS2, 4.0);
        m_tube(m, id, gx - 3, -66, gx - 3, -78.5, 1.8, 2.0, M_DARK, 6.0);
        m_tube(m, id, gx + 3, -66, gx + 3, -78.5, 1.8, 2.0, M_DARK, 6.0);
        m_glow(m, id, gx, -58, 2.4, 2.4, t.enemy_core, t.mat[M_ACCENT].c[1]);
    }
    // Panel lines on the wings and lamps along them.
    for (int i = 0; i < 4; ++i) {
        m_groove(m, id, 8 + i * 12, -36, 22 + i * 12, -10, 0.9);
        m_groove(m, id, 136 - i * 12, -36, 122 - i * 12, -10, 0.9);
    }
    for (int i = 0; i < 4; ++i) {
        m_glow(m, id, 14 + i * 8, -40, 1.3, 1.3, t.light_on, t.mat[M_ACCENT].c[1]);
        m_glow(m, id, 130 - i * 8, -40, 1.3, 1.3, t.light_on, t.mat[M_ACCENT].c[1]);
    }
    // The core: an armoured dome around a reactor eye, top middle.
    m_dome(m, id, 72, -24, 20, 18, 6.0, M_BOSS, 4.0);
    m_dome(m, id, 72, -24, 10, 9, 2.0, M_DARK, 9.0);
    m_glow(m, id, 72, -24, 7, 6.5, t.enemy_core, t.enemy_mid);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        m_groove(m, id, 72 + 11 * std::cos(a), -24 + 10 * std::sin(a), 72 + 19 * std::cos(a), -24 + 17 * std::sin(a),
                 1.2);
    }
    // The fan emitter, lower middle: a row of nozzles.
    m_poly(m, id, P({{52, 48}, {92, 48}, {96, 70}, {88, 79}, {56, 79}, {48, 70}}), 3.0, 2.5, M_BOSS, 4.0);
    for (int i = 0; i < 5; ++i) {
        double nx = 58 + i * 7;
        m_tube(m, id, nx, -62, nx, -77, 2.2, 2.0, M_DARK, 7.0);
        m_glow(m, id, nx, -76, 1.3, 1.3, t.enemy_mid, t.enemy_edge);
    }
}

// Boss 3: a rotating-ring station (episode 1) or a hive mother (ruvo) on the same six-part layout.
void boss3_machine(Model &m, const Theme &t)
{
    Xf id{0, 0, 270};
    auto P = [](std::initializer_list<std::pair<double, double>> pts) {
        Pts r;
        for (auto &p : pts)
            r.emplace_back(p.first, -p.second);
        return r;
    };
    m_dome(m, id, 72, -40, 70, 38, 5.0, M_BOSS2);
    m_dome(m, id, 72, -40, 54, 28, 2.0, M_DARK, 4.0);
    m_dome(m, id, 72, -40, 46, 24, 4.0, M_BOSS, 4.5);
    for (int i = 0; i < 12; ++i) {  // armour plates of the inner disc
        double a = i * M_PI / 6 + 0.26;
        m_groove(m, id, 72 + 24 * std::cos(a), -40 + 12.5 * std::sin(a), 72 + 44 * std::cos(a), -40 + 23 * std::sin(a),
                 1.0);
    }
    for (int i = 0; i < 48; ++i) {
        double a0 = i * M_PI / 24, a1 = (i + 1) * M_PI / 24;
        m_groove(m, id, 72 + 34 * std::cos(a0), -40 + 17.5 * std::sin(a0), 72 + 34 * std::cos(a1),
                 -40 + 17.5 * std::sin(a1), 0.9);
    }
    if (ruvo(t)) {
        m_bumps(m, M_BOSS2, 2.4, 3.0, 61);
        m_bumps(m, M_BOSS, 2.0, 4.0, 62);
    }
    for (int i = 0; i < 16; ++i) {
        double a = i * M_PI / 8;
        m_groove(m, id, 72 + 56 * std::cos(a), -40 + 29 * std::sin(a), 72 + 69 * std::cos(a), -40 + 37 * std::sin(a),
                 1.2);
    }
    for (int i = 0; i < 10; ++i) {
        double a = i * M_PI / 5 + 0.3;
        m_glow(m, id, 72 + 62 * std::cos(a), -40 + 33 * std::sin(a), 1.5, 1.5, t.light_on, t.mat[M_ACCENT].c[1]);
    }
    // Side arms holding the guns at the lower corners.
    for (double gx : {22.0, 122.0}) {
        m_poly(m, id, P({{gx - 14, 50}, {gx + 14, 50}, {gx + 12, 78}, {gx - 12, 78}}), 4, 3, M_BOSS, 3.0);
        m_dome(m, id, gx, -62, 8, 8, 3.0, M_BOSS2, 7.0);
        m_tube(m, id, gx, -66, gx, -79, 2.2, 2.0, M_DARK, 9.0);
        m_glow(m, id, gx, -61, 2.2, 2.2, t.enemy_core, t.mat[M_ACCENT].c[1]);
    }
    // Core: a faceted crystal (episode 1) or an eye (ruvo).
    if (ruvo(t)) {
        m_dome(m, id, 72, -26, 14, 11, 4, M_FLESH, 8.5);
        m_glow(m, id, 72, -26, 8, 6, t.enemy_core, t.mat[M_ACCENT].c[1]);
        m_glow(m, id, 72, -26, 2, 5, rgb(30, 16, 24), rgb(40, 20, 30));
    } else {
        m_poly(m, id, P({{72, 8}, {86, 20}, {86, 32}, {72, 42}, {58, 32}, {58, 20}}), 5, 7, M_GLASS, 8.5);
        m_glow(m, id, 72, -25, 4, 4, t.enemy_core, t.mat[M_GLASS].c[2]);
    }
    // Lower middle: the fan battery.
    m_dome(m, id, 72, -64, 20, 14, 4, M_BOSS, 8.0);
    for (int i = 0; i < 4; ++i) {
        double nx = 61 + i * 7.3;
        m_tube(m, id, nx, -66, nx, -78.5, 2.0, 2.0, M_DARK, 10.0);
        m_glow(m, id, nx, -77, 1.2, 1.2, t.enemy_mid, t.enemy_edge);
    }
}

void write_six_parts(const GenContext &ctx, const Theme &t, const char *prefix, void (*machine)(Model &, const Theme &),
                     uint32_t seed, bool blasts)
{
    Canvas whole[2] = {Canvas(144, 80), Canvas(144, 80)};
    for (int d = 0; d < 2; ++d) {
        Model m(144, 80);
        m.dither = 0.08;
        machine(m, t);
        if (d)
            damage_model(m, t, seed);
        m_render(m, t, whole[d], 0, 0, true);
        if (d && blasts)
            blast_damage(whole[d], t, seed, boss3_blasts);
        else if (d)
            damage_picture(whole[d], 0, 144, 80, t, seed, 12);
    }
    static constexpr const char *names[6] = {"lo", "mo", "ro", "lu", "mu", "ru"};
    for (int p = 0; p < 6; ++p) {
        int px = (p % 3) * 48, py = (p / 3) * 40;
        Canvas part(96, 40);
        for (int d = 0; d < 2; ++d)
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x)
                    part.set(d * 48 + x, y, whole[d].get(px + x, py + y));
        save_keyed_png(part, out_path(ctx, (std::string(prefix) + names[p] + ".png").c_str()));
    }
}

// Boss 2: a 176 x 160 body in nine banking frames, frame 4 level, lower frames bank left. The hull and wings keep
// to the upper rows; below them only two pylons (tendrils on ruvo) come down to where the arms leave, the corners
// of their 12 x 12 segments at (38, 135) and (139, 138). The opaque pixels are the body's collision mask, so the
// ship can sit under its belly and shoot up into it.
constexpr int boss2_w = 176, boss2_h = 160, boss2_frames = 9;
constexpr double boss2_cx = 88, boss2_cy = 78;

// One banking frame. The hull is squeezed sideways about its centre line and its raised parts lean toward the
// lowered wing.
struct Bank {
    double roll, squeeze, lean;
    explicit Bank(int frame)
        : roll((frame - 4) * 7.0), squeeze(std::cos(roll * M_PI / 180)), lean(std::sin(roll * M_PI / 180))
    {
    }
    // The hull's space for parts standing h pixels above the wings.
    [[nodiscard]] Xf layer(double h) const { return Xf{boss2_cx + lean * h, boss2_cy, 270, 1, roll}; }
    // Where a point of the level hull (frame x) shows in this frame.
    [[nodiscard]] double x_of(double fx) const { return boss2_cx + (fx - boss2_cx) * squeeze; }
};

// The pylons end where the arms leave whatever the bank, so they are drawn unrolled.
constexpr Xf boss2_flat{boss2_cx, boss2_cy, 270, 1, 0};

// Frame coordinates (y down) to the local space of a boss 2 layer.
std::pair<double, double> b2(double fx, double fy)
{
    return {fx - boss2_cx, boss2_cy - fy};
}

Pts b2_pts(std::initializer_list<std::pair<double, double>> pts)
{
    Pts r;
    for (auto [x, y] : pts)
        r.push_back(b2(x, y));
    return r;
}

struct ArmRoot {
    double top_x;           // where the pylon leaves the wing (level hull)
    double brace_x;         // where its brace leaves the hull's side (level hull)
    double knee_x, knee_y;  // frame coordinates from here on
    double pod_x, pod_y;
    double mouth_x, mouth_y;  // the middle of the arm's first segment
};

constexpr ArmRoot boss2_roots[2] = {{34, 68, 36, 104, 42, 139, 44, 141}, {142, 108, 141, 104, 143, 142, 145, 144}};

// Episode 1's pylon: a strut with a brace to the hull, like a landing leg, ending in the chain's winch pod.
void carrier_pylon(Model &m, const Theme &t, const Bank &b, const ArmRoot &r)
{
    auto [tu, tv] = b2(b.x_of(r.top_x), 62);
    auto [bu, bv] = b2(b.x_of(r.brace_x), 84);
    auto [ku, kv] = b2(r.knee_x, r.knee_y);
    auto [pu, pv] = b2(r.pod_x, r.pod_y);
    auto [mu, mv] = b2(r.mouth_x, r.mouth_y);
    m_tube(m, boss2_flat, bu, bv, ku, kv, 1.6, 2, M_DARK, 1);
    m_tube(m, boss2_flat, tu, tv, ku, kv, 2.8, 3, M_BOSS, 1);
    m_tube(m, boss2_flat, ku, kv, pu, pv, 2.3, 3, M_BOSS, 1);
    m_dome(m, boss2_flat, ku, kv, 3.6, 3.6, 2.5, M_BOSS2, 2);
    m_dome(m, boss2_flat, pu, pv, 7, 6, 4, M_BOSS2, 2);
    m_dome(m, boss2_flat, mu, mv, 3.6, 3.2, 1.5, M_DARK, 4);  // the hawse the chain runs out of
    m_glow(m, boss2_flat, mu, mv, 1.8, 1.6, t.enemy_core, t.enemy_mid);
}

// Episode 1: a heavy carrier seen from above, nose toward the player.
void boss2_carrier(Model &m, const Theme &t, const Bank &b)
{
    for (const ArmRoot &r : boss2_roots)
        carrier_pylon(m, t, b, r);
    const Xf wing = b.layer(0), hull = b.layer(3), deck = b.layer(8);
    // Wings swept back (up) from the nose at the bottom, with chordwise panel lines, a seam and lamps.
    const Pts left = b2_pts({{66, 16}, {20, 6}, {3, 20}, {2, 46}, {22, 64}, {50, 82}, {68, 86}});
    m_poly(m, wing, left, 4, 5, M_BOSS);
    m_poly(m, wing, mirror_u(left), 4, 5, M_BOSS);
    static constexpr std::pair<double, double> panels[5][2] = {
        {{56, 18}, {56, 78}}, {{45, 15}, {45, 74}}, {{34, 13}, {34, 67}}, {{23, 11}, {23, 60}}, {{12, 17}, {12, 50}}};
    for (const auto &p : panels)
        for (int s : {1, -1}) {
            auto [u0, v0] = b2(p[0].first, p[0].second);
            auto [u1, v1] = b2(p[1].first, p[1].second);
            m_groove(m, wing, s * u0, v0, s * u1, v1, 0.9);
        }
    for (int s : {1, -1}) {
        auto [u0, v0] = b2(64, 48);
        auto [u1, v1] = b2(5, 32);
        m_groove(m, wing, s * u0, v0, s * u1, v1, 1.2);
        for (int i = 0; i < 5; ++i) {
            auto [lu, lv] = b2(60 - i * 11, 76 - i * 6.6);
            m_glow(m, wing, s * lu, lv, 1.3, 1.3, t.light_on, t.mat[M_ACCENT].c[1]);
        }
        // A turret on each wing, its gun toward the player.
        auto [gu, gv] = b2(30, 34);
        m_dome(m, hull, s * gu, gv, 6.5, 6, 3, M_BOSS2, 4);
        m_tube(m, hull, s * gu, gv - 3, s * gu, gv - 12, 1.5, 1.5, M_DARK, 6);
        m_dome(m, hull, s * gu, gv + 1, 2.4, 2.4, 1, M_DARK, 7);
    }
    // Engines at the back (top of the frame).
    for (double ex : {48.0, 74.0, 102.0, 128.0}) {
        auto [eu, ev] = b2(ex, 4);
        m_tube(m, wing, eu, ev, eu, ev - 10, 6, 4, M_DARK, 3);
        m_glow(m, wing, eu, ev + 0.5, 4.5, 2.6, t.enemy_core, t.enemy_mid);
    }
    // Hull spine, its armour bands, the bridge and the nose guns.
    m_poly(m, hull,
           b2_pts({{64, 2}, {112, 2}, {118, 28}, {116, 66}, {104, 90}, {88, 99}, {72, 90}, {60, 66}, {58, 28}}), 6, 7,
           M_BOSS2, 2);
    for (int i = 0; i < 5; ++i) {
        auto [u0, v0] = b2(66, 14 + i * 10);
        auto [u1, v1] = b2(110, 14 + i * 10);
        m_groove(m, hull, u0, v0, u1, v1, 1.1);
    }
    // A dorsal ridge between two rows of missile hatches.
    auto [ru, rv] = b2(88, 8);
    m_tube(m, deck, ru, rv, ru, rv - 46, 4, 2.5, M_BOSS, 0);
    for (int i = 0; i < 6; ++i)
        m_groove(m, deck, ru - 4, rv - 4 - i * 8, ru + 4, rv - 4 - i * 8, 1.0);
    for (int s : {1, -1})
        for (int i = 0; i < 4; ++i) {
            auto [hu, hv] = b2(74, 14 + i * 11);
            m_poly(m, hull,
                   {{s * hu - 3.5, hv + 3}, {s * hu + 3.5, hv + 3}, {s * hu + 3.5, hv - 3}, {s * hu - 3.5, hv - 3}}, 1,
                   1, M_DARK, 6.5);
        }
    auto [bu, bv] = b2(88, 72);
    m_dome(m, deck, bu, bv, 13, 15, 5, M_BOSS, 0);
    auto [cu, cv] = b2(88, 79);
    m_dome(m, deck, cu, cv, 6, 7.5, 2, M_GLASS, 4.5);
    for (int s : {1, -1}) {
        auto [nu, nv] = b2(80, 88);
        m_tube(m, hull, s * nu, nv, s * nu, nv - 9, 1.6, 1.5, M_DARK, 5);
    }
}

// Ruvo's tendril: a tapering, ringed limb curving out from under the carapace down to the maw the arm leaves from.
void leviathan_tendril(Model &m, const Theme &t, const Bank &b, const ArmRoot &r)
{
    const double outward = r.pod_x < boss2_cx ? -1 : 1;
    const std::pair<double, double> c[4] = {{b.x_of(boss2_cx + outward * 20), 70},
                                            {b.x_of(boss2_cx + outward * 46), 80},
                                            {r.knee_x + outward * 6, r.knee_y + 6},
                                            {r.pod_x, r.pod_y - 2}};
    auto at = [&c](double s) {
        const double a = (1 - s) * (1 - s) * (1 - s), bb = 3 * s * (1 - s) * (1 - s), cc = 3 * s * s * (1 - s),
                     d = s * s * s;
        return b2(a * c[0].first + bb * c[1].first + cc * c[2].first + d * c[3].first,
                  a * c[0].second + bb * c[1].second + cc * c[2].second + d * c[3].second);
    };
    constexpr int steps = 20;
    for (int i = 0; i < steps; ++i) {
        auto [u0, v0] = at(double(i) / steps);
        auto [u1, v1] = at(double(i + 1) / steps);
        const double rad = 4.4 - 2.0 * i / steps;
        m_tube(m, boss2_flat, u0, v0, u1, v1, rad, rad * 0.9, M_EN, 1, ZMode::max);
        if (i % 3 == 2)
            m_groove(m, boss2_flat, u1 - rad, v1, u1 + rad, v1, 1.2);
    }
    auto [pu, pv] = b2(r.pod_x, r.pod_y);
    auto [mu, mv] = b2(r.mouth_x, r.mouth_y);
    m_dome(m, boss2_flat, pu, pv, 7, 6, 4, M_BOSS2, 2);  // a bony lip round the maw
    m_dome(m, boss2_flat, mu, mv, 3.6, 3.2, 1.5, M_DARK, 4);
    m_glow(m, boss2_flat, mu, mv, 1.8, 1.6, t.enemy_core, t.enemy_mid);
}

// Ruvo: a leviathan with ribbed membrane wings, a segmented carapace and two tendrils ending in the maws the arms
// leave from.
void boss2_leviathan(Model &m, const Theme &t, const Bank &b)
{
    for (const ArmRoot &r : boss2_roots)
        leviathan_tendril(m, t, b, r);
    const Xf wing = b.layer(0), body = b.layer(2), head = b.layer(6);
    // Bat-like wings: the membrane stretched between bone ribs fanning out from the shoulder, scalloped between
    // their tips.
    const std::pair<double, double> shoulder{70, 22};
    static constexpr std::pair<double, double> tips[6] = {{10, 2}, {1, 14}, {2, 30}, {10, 46}, {26, 62}, {46, 76}};
    Pts membrane = {b2(72, 10)};
    for (size_t i = 0; i < std::size(tips); ++i) {
        membrane.push_back(b2(tips[i].first, tips[i].second));
        const auto &next = i + 1 < std::size(tips) ? tips[i + 1] : std::pair<double, double>{70, 82};
        const double mx = (tips[i].first + next.first) / 2, my = (tips[i].second + next.second) / 2;
        membrane.push_back(b2(mx + (shoulder.first - mx) * 0.12, my + (shoulder.second - my) * 0.12));
    }
    membrane.push_back(b2(70, 82));
    m_poly(m, wing, membrane, 3, 6, M_FLESH);
    m_poly(m, wing, mirror_u(membrane), 3, 6, M_FLESH);
    m_bumps(m, M_FLESH, 1.5, 3.0, 73);
    for (int s : {1, -1})
        for (const auto &tip : tips) {
            auto [u0, v0] = b2(shoulder.first, shoulder.second);
            auto [u1, v1] = b2(tip.first + (shoulder.first - tip.first) * 0.04, tip.second);
            m_tube(m, wing, s * u0, v0, s * u1, v1, 2.2, 2, M_BOSS2, 2);
        }
    // The carapace, its segments, the heart showing through and the breathing sacs at the back.
    auto [cu, cv] = b2(88, 50);
    m_dome(m, body, cu, cv, 28, 48, 10, M_BOSS, 2, ZMode::max);
    m_bumps(m, M_BOSS, 2.0, 3.5, 74);
    for (int i = 0; i < 7; ++i) {
        auto [u0, v0] = b2(60, 16 + i * 10);
        auto [u1, v1] = b2(116, 16 + i * 10);
        m_groove(m, body, u0, v0, u1, v1, 1.4);
    }
    auto [hu, hv] = b2(88, 50);
    m_glow(m, body, hu, hv, 4.5, 8, t.enemy_core, t.enemy_mid);
    for (auto [ex, ey] : {std::pair{80.0, 14.0}, std::pair{96.0, 14.0}, std::pair{66.0, 30.0}, std::pair{110.0, 30.0}})
        m_glow(m, body, ex - boss2_cx, boss2_cy - ey, 3.5, 2.6, t.engine_core, t.engine_edge);
    // The head, toward the player, its eyes and mandibles.
    auto [du, dv] = b2(88, 87);
    m_dome(m, head, du, dv, 16, 11, 5, M_BOSS2, 3);
    for (int s : {1, -1}) {
        auto [eu, ev] = b2(81, 90);
        m_glow(m, head, s * eu, ev, 3.0, 2.2, t.enemy_core, t.enemy_mid);
        auto [ju, jv] = b2(80, 94);
        auto [ku, kv] = b2(84, 99);
        m_tube(m, head, s * ju, jv, s * ku, kv, 1.6, 1.5, M_BOSS2, 4);
    }
}

// Ruvo's leviathan in olive, umber and bone: its spiral volley is magenta and must stand out against it, so its
// own glows and wounds are acid green, not the shots' pink.
Theme boss2_theme(const Theme &t)
{
    if (!ruvo(t))
        return t;
    Theme b = t;
    b.mat[M_BOSS] = enemy_ramp(rgb(104, 128, 60));
    b.mat[M_EN] = enemy_ramp(rgb(150, 164, 76));  // the tendrils: lighter, so the thin limbs read over dark ground
    b.mat[M_FLESH] = enemy_ramp(rgb(108, 72, 54));
    b.enemy_core = t.mat[M_ACCENT].c[3];
    b.enemy_mid = t.mat[M_ACCENT].c[2];
    b.enemy_edge = t.mat[M_ACCENT].c[0];
    return b;
}

// The damaged body's blast holes, on the level hull; banked frames squeeze them with it.
constexpr Blast boss2_blasts[] = {{30, 28, 6.0}, {146, 30, 6.0}, {16, 42, 4.5}, {160, 44, 4.5},
                                  {80, 22, 5.5}, {98, 50, 6.0},  {74, 62, 4.5}, {90, 86, 4.0},
                                  {52, 58, 5.0}, {124, 60, 5.5}, {56, 30, 4.0}};

void write_boss2(const GenContext &ctx, const Theme &episode_theme)
{
    const Theme t = boss2_theme(episode_theme);
    for (int d = 0; d < 2; ++d) {
        Canvas strip(boss2_w * boss2_frames, boss2_h);
        for (int k = 0; k < boss2_frames; ++k) {
            const Bank b(k);
            Model m(boss2_w, boss2_h);
            m.dither = 0.08;
            if (ruvo(t))
                boss2_leviathan(m, t, b);
            else
                boss2_carrier(m, t, b);
            if (d)
                damage_model(m, t, 81, boss2_cx, b.squeeze);
            Canvas frame(boss2_w, boss2_h);
            m_render(m, t, frame, 0, 0, true);
            if (d) {
                damage_picture(frame, 0, boss2_w, boss2_h, t, 81, 16, boss2_cx, b.squeeze);
                std::array<Blast, std::size(boss2_blasts)> blasts;
                for (size_t i = 0; i < blasts.size(); ++i)
                    blasts[i] = {b.x_of(boss2_blasts[i].x), boss2_blasts[i].y, boss2_blasts[i].r};
                blast_damage(frame, t, 83, blasts);
            }
            blit(strip, frame, k * boss2_w, 0);
        }
        save_keyed_png(strip, out_path(ctx, d ? "boss02_v2x.png" : "boss02_v2.png"));
    }
}
}  // namespace

void gen_boss_images(const GenContext &ctx, const Theme &t)
{
    write_six_parts(ctx, t, "boss01-", boss1_machine, 91, false);
    write_six_parts(ctx, t, "boss03-", boss3_machine, 93, true);
    write_boss2(ctx, t);
}
