// Picture generator: the three bosses, intact and damaged.
#include <algorithm>
#include <cmath>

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

// Boss 3's damage on the rendered 144 x 80 machine: blast holes that show glowing insides through a torn
// dark rim, soot around them, heat tint beyond, and glowing cracks running off. Only lit pixels change, so the
// silhouette and the collision masks stay those of the intact parts.
void blast_damage(Canvas &c, const Theme &t, uint32_t seed)
{
    const bool bio = ruvo(t);
    const RGBA glow_core = bio ? t.mat[M_ACCENT].c[3] : rgb(255, 226, 130);
    const RGBA glow_mid = bio ? t.mat[M_ACCENT].c[2] : rgb(255, 130, 30);
    const RGBA glow_deep = bio ? t.mat[M_ACCENT].c[0] : rgb(160, 36, 14);
    const RGBA rim = bio ? rgb(30, 14, 34) : rgb(34, 24, 20);
    const RGBA soot = bio ? rgb(36, 20, 40) : rgb(40, 30, 26);
    const RGBA heat = bio ? rgb(120, 50, 90) : rgb(150, 84, 40);
    struct Blast {
        double x, y, r;
    };
    // Every part takes a hit; the lower ones, whose guns and fan battery are what the player shoots at, the
    // largest.
    const Blast blasts[] = {{30, 22, 5.0}, {56, 12, 4.0}, {114, 24, 5.0}, {14, 58, 6.5},  {33, 71, 5.0},
                            {63, 62, 6.5}, {84, 70, 5.0}, {126, 57, 6.5}, {108, 69, 5.5}, {96, 46, 4.0}};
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
            blast_damage(whole[d], t, seed);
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

// Boss 2: a heavy carrier seen from above, nose toward the player; frame 4 level, lower frames bank left.
// Boss 2 on ruvo: a leviathan with ribbed membrane wings, a segmented carapace and its maws where the arms leave.
void boss2_leviathan(Model &m, const Theme &t, double roll)
{
    Xf xf{88, 78, 270, 1, roll};
    auto Y = [](double frame_y) { return -(frame_y - 78); };  // frame y to local v
    for (int s : {1, -1}) {
        Pts wing = {{s * 14.0, Y(20)},  {s * 84.0, Y(8)},   {s * 86.0, Y(40)}, {s * 70.0, Y(96)},
                    {s * 60.0, Y(128)}, {s * 30.0, Y(140)}, {s * 14.0, Y(120)}};
        m_poly(m, xf, wing, 3, 6, M_FLESH);
        for (int r = 0; r < 5; ++r) {  // bone ribs fanning out from the shoulder
            double ex = 84 - r * 6, ey = 10 + r * 28;
            m_tube(m, xf, s * 18.0, Y(30 + r * 8), s * ex, Y(ey), 2.2, 2.0, M_BOSS2, 2.0);
        }
    }
    m_bumps(m, M_FLESH, 1.5, 3.0, 73);
    for (auto [sx, sy] : {std::pair{44.0, 139.0}, std::pair{145.0, 142.0}}) {
        double u = sx - 88, v = -(sy - 78);
        m_dome(m, xf, u, v, 11, 9, 5, M_BOSS, 3.0);
        m_glow(m, xf, u, v, 4, 3.4, t.enemy_core, t.mat[M_ACCENT].c[1]);
    }
    m_dome(m, xf, 0, Y(76), 28, 74, 10, M_BOSS, 2.0);  // the carapace
    m_bumps(m, M_BOSS, 2.0, 3.5, 74);
    for (int i = 0; i < 9; ++i)
        m_groove(m, xf, -26, Y(20 + i * 14), 26, Y(20 + i * 14), 1.4);
    m_dome(m, xf, 0, Y(136), 16, 14, 5, M_BOSS2, 9.0);  // the head, toward the player
    for (int s : {1, -1})
        m_glow(m, xf, s * 7.0, Y(138), 3.2, 2.4, t.enemy_core, t.mat[M_ACCENT].c[1]);
    m_glow(m, xf, 0, Y(60), 6, 10, t.enemy_core, t.enemy_mid);           // the heart shows through
    for (auto [ex, ey] : {std::pair{8.0, 16.0}, std::pair{26.0, 26.0}})  // breathing sacs at the back
        for (int s : {1, -1})
            m_glow(m, xf, s * ex, Y(ey), 4, 3, t.engine_core, t.engine_edge);
}

void boss2_body(Model &m, const Theme &t, double roll)
{
    if (ruvo(t)) {
        boss2_leviathan(m, t, roll);
        return;
    }
    Xf xf{88, 78, 270, 1, roll};
    auto P = [](std::initializer_list<std::pair<double, double>> pts) {
        Pts r;
        for (auto &p : pts)
            r.emplace_back(p.first, -p.second);  // written in frame offsets from the centre, y down
        return r;
    };
    // Wings sweep back (up) from the nose at the bottom.
    Pts wing = P({{12, -40}, {84, -64}, {86, -40}, {62, 20}, {54, 62}, {12, 52}});
    m_poly(m, xf, wing, 4, 5, M_BOSS);
    m_poly(m, xf, mirror_u(wing), 4, 5, M_BOSS);
    for (int i = 0; i < 5; ++i) {
        m_groove(m, xf, 20 + i * 12, 50 - i * 4, 30 + i * 11, -4 - i * 8, 1.0);
        m_groove(m, xf, -20 - i * 12, 50 - i * 4, -30 - i * 11, -4 - i * 8, 1.0);
    }
    // Arm sockets: where the chains leave, (+38, +135) and (+139, +138) of the frame.
    for (auto [sx, sy] : {std::pair{44.0, 139.0}, std::pair{145.0, 142.0}}) {
        double u = sx - 88, v = -(sy - 78);
        m_dome(m, xf, u, v, 10, 9, 4, M_BOSS2, 3.0);
        m_dome(m, xf, u, v, 5, 4.5, 1.5, M_DARK, 6.0);
        m_glow(m, xf, u, v, 2.6, 2.6, t.enemy_core, t.enemy_mid);
    }
    // Hull spine and bridge.
    m_poly(m, xf, P({{-22, -76}, {22, -76}, {30, -40}, {26, 50}, {12, 80}, {-12, 80}, {-26, 50}, {-30, -40}}), 6, 7,
           M_BOSS2, 2.0);
    m_dome(m, xf, 0, 40, 12, 16, 5, M_BOSS, 7.0);
    m_glow(m, xf, 0, 30, 5, 8, t.enemy_core, t.enemy_mid);
    for (int i = 0; i < 6; ++i)
        m_groove(m, xf, -18, -60 + i * 14, 18, -60 + i * 14, 1.1);
    // Engines at the back (top of the frame).
    for (double ex : {-40.0, -14.0, 14.0, 40.0}) {
        m_tube(m, xf, ex, 64, ex, 74, 6, 4, M_DARK, 3.0);
        m_glow(m, xf, ex, 74.5, 4.5, 2.6, t.enemy_core, t.enemy_mid);
    }
    for (int i = 0; i < 6; ++i)
        for (int s : {1, -1})
            m_glow(m, xf, s * (48 + 5.5 * i), -46 + 17 * i, 1.4, 1.4, t.light_on, t.mat[M_ACCENT].c[1]);
}

void write_boss2(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 176, fh = 160, frames = 9;
    for (int d = 0; d < 2; ++d) {
        Canvas strip(fw * frames, fh);
        for (int k = 0; k < frames; ++k) {
            Model m(fw, fh);
            m.dither = 0.08;
            double roll = (k - 4) * 7.0;
            boss2_body(m, t, roll);
            double squeeze = std::cos(roll * M_PI / 180);
            if (d)
                damage_model(m, t, 81, 88, squeeze);
            m_render(m, t, strip, k * fw, 0, true);
            if (d)
                damage_picture(strip, k * fw, fw, fh, t, 81, 16, 88, squeeze);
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
