// Picture generator: the player's ship, its shots, the homing weapons and the shield.
#include <cmath>

#include "img_common.h"

namespace {

void ship_episode1(Model &m, const Xf &xf, const Theme &t)
{
    // Delta wings with white leading edges, a slim fuselage, twin engines and a bubble canopy.
    Pts wing = {{1.5, 6}, {11, -4.5}, {11, -8.5}, {8, -8.5}, {5, -6.5}, {1.5, -6.5}};
    m_poly(m, xf, wing, 2.0, 1.6, M_HULL);
    m_poly(m, xf, mirror_u(wing), 2.0, 1.6, M_HULL);
    for (int s : {1, -1}) {
        m_paint_line(m, xf, s * 2.5, 4.6, s * 10.4, -4.4, 1.3, M_HULL2);
        m_groove(m, xf, s * 4.5, -1.5, s * 9.5, -7.5, 0.9);
        m_glow(m, xf, s * 10.5, -7.6, 0.7, 0.9, t.shot_core, t.shot_mid);
    }
    Pts canard = {{1.5, 9}, {4.8, 6.5}, {4.8, 5}, {1.5, 5.5}};
    m_poly(m, xf, canard, 1.6, 1.0, M_HULL2);
    m_poly(m, xf, mirror_u(canard), 1.6, 1.0, M_HULL2);
    for (int s : {1, -1}) {
        m_tube(m, xf, s * 3.0, -5, s * 3.0, -10.5, 1.7, 2.0, M_DARK, 1.2);
        m_glow(m, xf, s * 3.0, -11.8, 1.2, 1.8, t.engine_core, t.engine_edge);
    }
    m_tube(m, xf, 0, -9, 0, 7, 2.6, 3.2, M_HULL, 1.2);
    m_dome(m, xf, 0, 8.5, 2.1, 4.6, 3.0, M_HULL, 1.2);
    m_paint_line(m, xf, 0, -8.5, 0, -1, 1.0, M_HULL2);
    m_dome(m, xf, 0, 4.2, 1.5, 3.0, 1.8, M_GLASS, 3.6);
}

void ship_ruvo(Model &m, const Xf &xf, const Theme &t)
{
    // A bone-white carapace: a segmented body between two forward-curving crescent blades.
    Pts blade = {{1.5, 4}, {6, 3.5}, {9.5, 9.5}, {11.3, 5.5}, {11, -1}, {8.5, -6}, {4, -8}, {1.5, -7}};
    m_poly(m, xf, blade, 2.6, 2.4, M_HULL);
    m_poly(m, xf, mirror_u(blade), 2.6, 2.4, M_HULL);
    for (int s : {1, -1}) {
        m_groove(m, xf, s * 4, -5.5, s * 9.5, 3.5, 0.9);
        m_paint_line(m, xf, s * 10.3, 6.5, s * 10.6, 0, 1.2, M_HULL2);
    }
    Pts fin = {{1, -7}, {4.5, -10.5}, {5, -13}, {2, -12}, {1, -10}};
    m_poly(m, xf, fin, 1.8, 1.2, M_HULL2);
    m_poly(m, xf, mirror_u(fin), 1.8, 1.2, M_HULL2);
    m_dome(m, xf, 0, -1.5, 3.6, 10.5, 4.4, M_HULL, 1.0);
    m_dome(m, xf, 0, 8.5, 2.3, 4.0, 3.2, M_HULL, 1.0);
    m_bumps(m, M_HULL, 0.5, 2.0, 7);
    for (int k = 0; k < 4; ++k)
        m_groove(m, xf, -3, -2.0 - 2.6 * k, 3, -2.0 - 2.6 * k, 0.9);
    m_glow(m, xf, 0, 5.0, 1.3, 2.0, t.engine_core, t.mat[M_GLASS].c[2]);
    m_glow(m, xf, 0, -12.0, 1.5, 1.5, t.engine_core, t.engine_edge);
}

// Player shots glow from a white core through the episode's cool colour to a deeper rim.
RGBA shot_colour(const Theme &t, double d)
{
    return d < 0.45 ? mix(t.shot_core, t.shot_mid, d / 0.45) : mix(t.shot_mid, t.shot_edge, (d - 0.45) / 0.55);
}

void glow_ellipse(Canvas &c, double cx, double cy, double rx, double ry, RGBA core, RGBA mid, RGBA edge)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double a = (x + 0.5 - cx) / rx, b = (y + 0.5 - cy) / ry, d = std::sqrt(a * a + b * b);
            if (d > 1.0)
                continue;
            RGBA col = d < 0.45 ? mix(core, mid, d / 0.45) : mix(mid, edge, (d - 0.45) / 0.55);
            c.set(x, y, col);
        }
}

void write_ship(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 24, fh = 28, frames = 11;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        Model m(fw, fh);
        // Ruvo's carapace is drawn smaller, so that both ships are the same target (the steepest banks most).
        const double ruvo_scale = k == 0 || k == frames - 1 ? 0.91 : 0.92;
        Xf xf{12.0, 14.0, 270, t.ep == Episode::ruvo ? ruvo_scale : 1.0, (k - 5) * 10.0};
        if (t.ep == Episode::ruvo)
            ship_ruvo(m, xf, t);
        else
            ship_episode1(m, xf, t);
        Canvas cell(fw, fh);
        m_render(m, t, cell, 0, 0, true);
        blit(strip, cell, k * fw, 0);
    }
    // A white rim: the ghost drawn at stage start and after a hit (alpha 80) is brightest so, about 2.5:1
    // against the dark grounds; no colour of the ship's own would do better at that alpha.
    paint_rim(strip, fw, rgb(255, 255, 255));
    save_keyed_png(strip, out_path(ctx, "ship-med.png"));
}

void write_plasma(const GenContext &ctx, const Theme &t)
{
    Canvas c(4, 10);
    glow_ellipse(c, 2, 5, 2.1, 5.1, t.shot_core, t.shot_mid, t.shot_edge);
    save_keyed_png(c, out_path(ctx, "plasma.png"));
}

// The fireray: a flickering bolt with a bright head and a licking tail; the flicker is periodic over the strip.
void write_fireray(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 8, fh = 12, frames = 11;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        double ph = 2 * M_PI * k / frames;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                double v = (y + 0.5) / fh;  // 0 head, 1 tail
                double wob = std::sin(ph + v * 7.0) * 0.9 * v;
                double half = (1 - v * 0.65) * 3.6 + 0.4 * std::sin(ph * 2 + v * 11);
                double dx = x + 0.5 - 4 - wob;
                double d = std::fabs(dx) / half;
                if (d > 1.0 || v > 0.96)
                    continue;
                double dd = std::max(d, v * 0.9);
                strip.set(k * fw + x, y, shot_colour(t, std::min(1.0, dd)));
            }
    }
    save_keyed_png(strip, out_path(ctx, "fireball1.png"));
}

// The killray: a beam that grows from a short stub to the full cell length; blue and red variants.
void write_killray(const GenContext &ctx, const Theme &t, bool red)
{
    constexpr int fw = 10, fh = 40, frames = 12;
    RGBA core = rgb(255, 255, 255);
    // The second ray stays clear of the enemy shots' colours: rose over episode 1's orange bullets, lavender over
    // ruvo's magenta ones.
    bool ru = t.ep == Episode::ruvo;
    RGBA mid = red ? (ru ? rgb(190, 170, 255) : rgb(255, 130, 200)) : t.shot_mid;
    RGBA edge = red ? (ru ? rgb(90, 60, 220) : rgb(170, 40, 170)) : t.shot_edge;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        double len = 8 + (fh - 8) * k / double(frames - 1);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                double fromtop = y + 0.5;
                if (fromtop > len)
                    continue;
                double v = fromtop / len;
                double half = 4.6 - 2.2 * v + 0.6 * std::sin(y * 0.9 + k * 1.7);
                if (v < 0.12)
                    half *= std::sqrt(v / 0.12);
                double d = std::fabs(x + 0.5 - 5) / std::max(0.6, half);
                if (d > 1.0)
                    continue;
                RGBA col = d < 0.4 ? mix(core, mid, d / 0.4) : mix(mid, edge, (d - 0.4) / 0.6);
                if ((y + 2 * k) % 9 == 0 && d < 0.7)  // pulses running down the beam
                    col = mix(col, core, 0.5);
                strip.set(k * fw + x, y, col);
            }
    }
    save_keyed_png(strip, out_path(ctx, red ? "killray-r.png" : "killray-b.png"));
}

void write_firebomb(const GenContext &ctx, const Theme &t)
{
    Canvas c(8, 8);
    glow_ellipse(c, 4, 4, 4.0, 4.0, t.shot_core, t.shot_mid, t.shot_edge);
    c.set(2, 2, t.shot_core);
    save_keyed_png(c, out_path(ctx, "fireball.png"));
}

// The shield ball: a glassy sphere with two opposite sparks, so that it looks the same after half a turn.
void write_shield(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 12, fh = 12, frames = 18;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        Model m(fw, fh);
        m_dome(m, Xf{6, 6, 0, 1}, 0, 0, 5.0, 5.0, 5.0, M_GLASS);
        double a = k * 10.0;
        Xf xf{6, 6, a, 1};
        m_glow(m, xf, 0, 2.6, 1.5, 1.5, t.shot_core, t.shot_mid);
        m_glow(m, xf, 0, -2.6, 1.5, 1.5, t.shot_core, t.shot_mid);
        m_render(m, t, strip, k * fw, 0, true);
    }
    save_keyed_png(strip, out_path(ctx, "cshoot.png"));
}

void write_homing(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 12, fh = 12, frames = 20;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        Model m(fw, fh);
        Xf xf{6, 6, k * 18.0, 1};
        m_poly(m, xf, {{0, -1}, {3, -4.5}, {3, -2}, {0, 1}}, 1.0, 0.8, M_HULL2);
        m_poly(m, xf, {{0, -1}, {-3, -4.5}, {-3, -2}, {0, 1}}, 1.0, 0.8, M_HULL2);
        m_tube(m, xf, 0, -3.5, 0, 2.5, 1.5, 2.0, M_HULL, 0.5);
        m_dome(m, xf, 0, 3, 1.3, 2.2, 2.0, M_ACCENT, 0.5);
        m_glow(m, xf, 0, -4.8, 1.2, 1.2, t.engine_core, t.engine_edge);
        m_render(m, t, strip, k * fw, 0, true);
    }
    save_keyed_png(strip, out_path(ctx, "homing.png"));
}

// The lock-on marker: four corner brackets, bright so they read over anything, in a 36 x 36 cell that frames
// the target it is centred on. An enemy of up to 24 pixels stays clear of them (even with the marker's jitter
// of 3), and there is nothing in the middle: the chased enemy and the shots it fires stay in full sight.
void write_target(const GenContext &ctx, const Theme &t)
{
    constexpr int size = 36, arm = 6;
    Canvas c(size, size);
    RGBA col = t.ep == Episode::ruvo ? rgb(200, 255, 90) : rgb(255, 80, 80);
    RGBA dark = scale(col, 0.45);
    auto bracket = [&](int x, int y, int dx, int dy) {
        for (int i = 0; i < arm; ++i) {
            c.set(x + dx * i, y, col);
            c.set(x, y + dy * i, col);
        }
        for (int i = 1; i < arm - 1; ++i) {
            c.set(x + dx * i, y + dy, dark);
            c.set(x + dx, y + dy * i, dark);
        }
    };
    bracket(0, 0, 1, 1);
    bracket(size - 1, 0, -1, 1);
    bracket(0, size - 1, 1, -1);
    bracket(size - 1, size - 1, -1, -1);
    save_keyed_png(c, out_path(ctx, "target.png"));
}

// Homing laser segments: frame 5 is the head, the others taper toward the thinnest tail at frame 0.
void write_tshoot(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 8, fh = 8, frames = 6;
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        double r = 1.2 + k * 0.55;
        Canvas cell(fw, fh);
        glow_ellipse(cell, 4, 4, r, r, t.shot_core, t.shot_mid, t.shot_edge);
        if (k == frames - 1)
            ring(cell, 4, 4, 3.0, 4.0, t.shot_mid);
        blit(strip, cell, k * fw, 0);
    }
    save_keyed_png(strip, out_path(ctx, "tshoot.png"));
}
}  // namespace

void gen_player_images(const GenContext &ctx, const Theme &t)
{
    write_ship(ctx, t);
    write_plasma(ctx, t);
    write_fireray(ctx, t);
    write_killray(ctx, t, false);
    write_killray(ctx, t, true);
    write_firebomb(ctx, t);
    write_shield(ctx, t);
    write_homing(ctx, t);
    write_target(ctx, t);
    write_tshoot(ctx, t);
}
