// Picture generator: the enemy craft, ground objects and the enemies' shots.
#include <algorithm>
#include <cmath>

#include "img_common.h"

namespace {
// Draws the enemy craft, ground pieces and shots as strips of frames and saves each under a fixed
// file name. Most writers hand model_strip a function that builds one frame's model from solids,
// surface detail and glows; the cube, plasma ball and bullets paint their canvases directly. The
// theme supplies the colours and, in many writers, ruvo also switches to other shapes or a bumpy
// surface. Frame counts and angles are matched, so changing one without the other breaks a loop or
// the heading a frame stands for.
bool ruvo(const Theme &t)
{
    return t.ep == Episode::ruvo;
}

// Looping pulse 0..1 over n frames.
double pulse(int k, int n, double phase = 0)
{
    // The phase is counted in frames. The value is 0 at k + phase = 0, 1 half a cycle later, and
    // frame n would equal frame 0.
    return 0.5 - 0.5 * std::cos(2 * M_PI * (k + phase) / n);
}

void write_eyefo(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 16, 16, 15, [&](Model &m, int k) {
        Xf xf{8, 8};
        if (ruvo(t)) {
            for (int i = 0; i < 5; ++i) {
                // Five arms 72 degrees apart sway by up to 24 degrees, each at its own phase. One
                // full sine over 15 frames closes the loop.
                double a = 90 + 72 * i + 24 * std::sin(2 * M_PI * k / 15 + i);
                m_tube(m, xf, 0, 0, 6.3 * std::cos(a * M_PI / 180), 6.3 * std::sin(a * M_PI / 180), 1.3, 1.5, M_FLESH);
            }
            // The body is drawn after the arms so that it hides their inner ends; the bumps then
            // touch the body alone, as the arms are of another material.
            m_dome(m, xf, 0, 0, 5.0, 5.0, 4.0, M_EN);
            m_bumps(m, M_EN, 1.0, 1.8, 3);
        } else {
            m_dome(m, xf, 0, 0, 7.0, 3.6, 1.8, M_EN2);
            m_dome(m, xf, 0, 0, 5.0, 5.0, 3.8, M_EN);
            for (int i = 0; i < 3; ++i) {
                // Three lamps circle on an ellipse and move 120 degrees in total, so after the
                // strip each lamp takes the next one's place.
                double a = (360.0 * i / 3 + 120.0 * k / 15) * M_PI / 180;
                m_glow(m, xf, 6.0 * std::cos(a), 3.0 * std::sin(a), 0.8, 0.8, t.light_on, t.light_on);
            }
        }
        // The eye blinks once over the strip: eyeball, a hot iris and a dark pupil.
        double open = 0.35 + 0.65 * pulse(k, 15, 7.5);
        // open is 1 in frame 0 and about 0.36 in frames 7 and 8, so the eyeball's half height goes
        // from 4.0 to about 1.7. The eyeball must come before the iris, because a solid shape
        // erases the glow beneath it.
        m_dome(m, xf, 0, 0, 3.6, 3.6 * open + 0.4, 1.0, M_HULL2, 3.6);
        m_glow(m, xf, 0, 0, 2.2, 2.2 * open + 0.3, t.enemy_core, t.enemy_edge);
        // The pupil disappears while the lid is nearly shut, or it would stand taller than the
        // iris.
        if (open > 0.5)
            m_glow(m, xf, 0, 0, 0.9, 0.9, scale(t.enemy_edge, 0.3), scale(t.enemy_edge, 0.3));
    });
    save_keyed_png(s, out_path(ctx, "eyefo.png"));
}

// Crusher (and XEV): a hub with three blades; 120 degrees of turn over the 15 frames loops seamlessly.
void write_crusher(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 24, 24, 15, [&](Model &m, int k) {
        double rot = 120.0 * k / 15;
        for (int i = 0; i < 3; ++i) {
            // One blade is described in local space and placed three times by its heading alone.
            Xf b{12, 12, rot + 120.0 * i};
            if (ruvo(t)) {
                m_poly(m, b, {{-2.5, 2}, {1, 10.8}, {3.5, 9}, {2.8, 2}}, 2.2, 1.8, M_EN2);
                // The tip is painted straight after its blade, since painting only affects pixels
                // that already exist.
                m_paint_line(m, b, 1, 9, 2.5, 10, 1.6, M_ACCENT);
            } else {
                m_poly(m, b, {{-3, 2}, {-2, 10.5}, {2.5, 10.5}, {3, 2}}, 2.0, 1.5, M_EN2);
                m_paint_line(m, b, -2.0, 9.5, 2.4, 9.5, 1.5, M_ACCENT);
            }
        }
        Xf c{12, 12, rot};
        // The hub covers the blade roots, which start 2 from the centre, well inside its radius of
        // 5.5.
        m_dome(m, c, 0, 0, 5.5, 5.5, 4.0, M_EN, 0.5);
        if (ruvo(t))
            m_bumps(m, M_EN, 1.2, 1.5, 9);
        // The extra 60 degrees puts the grooves midway between the blades. They follow the bumps,
        // so they cut into the finished surface.
        for (int i = 0; i < 3; ++i)
            m_groove(m, Xf{12, 12, rot + 120.0 * i + 60}, 0, 2, 0, 5.2, 1.0);
        m_glow(m, c, 0, 0, 1.8, 1.8, t.enemy_core, t.mat[M_ACCENT].c[1]);
    });
    save_keyed_png(s, out_path(ctx, "crusher.png"));
}

// A cube turning about its vertical axis, tipped toward the viewer; a quarter turn over 16 frames loops.
void write_cube(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 16, frames = 16;
    Canvas strip(fw * frames, fw);
    // The same light direction as in m_render, so the cube matches the model-built sprites. Keep
    // the two in step.
    const double lx = -0.55, ly = -0.62, lz = 0.56;
    for (int k = 0; k < frames; ++k) {
        double yaw = (90.0 * k / frames + 20) * M_PI / 180, tilt = 28 * M_PI / 180;
        auto project = [&](double x, double y, double z) {
            // Yaw about the vertical axis comes first and the tilt second; swapped, the cube would
            // turn about a leaning axis.
            double x1 = x * std::cos(yaw) + z * std::sin(yaw), z1 = -x * std::sin(yaw) + z * std::cos(yaw);
            double y2 = y * std::cos(tilt) - z1 * std::sin(tilt), z2 = y * std::sin(tilt) + z1 * std::cos(tilt);
            return std::array<double, 3>{x1, y2, z2};
        };
        // A corner lies 4.6 * sqrt(3), about 7.97, from the centre, so the cube fits the 8-pixel
        // half cell at any angle.
        const double s = 4.6;
        std::array<std::array<double, 3>, 8> v;
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // therefore (s, -s, s). The face table relies on this numbering.
        for (int i = 0; i < 8; ++i)
            v[i] = project((i & 1 ? s : -s), (i & 2 ? s : -s), (i & 4 ? s : -s));
        // Faces by corner indices, counter-clockwise seen from outside.
        static constexpr int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        // Each frame gets its own canvas, so the outline is traced round this cube alone.
        Canvas cell(fw, fw);
        for (auto &f : faces) {
            auto a = v[f[0]], b = v[f[1]], c = v[f[2]];
            // The cross product of two edges gives the face normal. It points outward only because
            // of the corner order in the table; reversing a face would make it vanish when it
            // should show.
            double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
            double wx = c[0] - a[0], wy = c[1] - a[1], wz = c[2] - a[2];
            double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl, ny /= nl, nz /= nl;
            if (nz > -0.05)  // screen z grows away from the viewer: keep faces turned toward it
                continue;
            // The z term is subtracted because z grows away from the viewer here, while the light
            // vector counts z towards the viewer.
            double li = nx * lx + ny * ly - nz * lz;
            const Ramp &r = t.mat[ruvo(t) ? M_EN : M_EN2];
            RGBA col = li > 0.75 ? r.c[2] : li > 0.35 ? r.c[1] : r.c[0];
            std::vector<std::pair<double, double>> pts;
            for (int i : f)
                pts.emplace_back(8 + v[i][0], 8 + v[i][1]);
            // No depth sorting is needed: the visible faces of a convex solid do not cover one
            // another.
            fill_polygon(cell, pts, col);
            // A glowing inset on each face.
            std::vector<std::pair<double, double>> in;
            // The inset shrinks the projected face to 0.45 about the mean of its corners, so it
            // follows the tilt of the face.
            double mx = 0, my = 0;
            for (auto &p : pts)
                mx += p.first / 4, my += p.second / 4;
            for (auto &p : pts)
                in.emplace_back(mx + (p.first - mx) * 0.45, my + (p.second - my) * 0.45);
            fill_polygon(cell, in, li > 0.35 ? t.mat[M_ACCENT].c[2] : t.mat[M_ACCENT].c[1]);
            for (size_t i = 0; i < 4; ++i)
                draw_line(cell, pts[i].first, pts[i].second, pts[(i + 1) % 4].first, pts[(i + 1) % 4].second,
                          li > 0.5 ? mix(r.c[2], r.c[3], 0.7) : r.c[2]);  // lit edges catch the light
        }
        // The outline follows all the faces, so it surrounds the whole cube and not each face.
        outline(cell, t.mat[M_EN].line);
        blit(strip, cell, k * fw, 0);
    }
    save_keyed_png(strip, out_path(ctx, "cube.png"));
}

// The iris: armoured housing whose blades open from frame 0 (shut) to frame 10 (wide) on a glowing eye.
void write_iris(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 32, 32, 11, [&](Model &m, int k) {
        Xf xf{16, 16};
        m_dome(m, xf, 0, 0, 14.5, 14.5, 3.0, M_EN2);
        if (ruvo(t))
            m_bumps(m, M_EN2, 1.5, 2.5, 5);
        // The inner disc starts at height 2.5 and leaves a ring of housing from radius 11.5 to
        // 14.5, where the six studs sit.
        m_dome(m, xf, 0, 0, 11.5, 11.5, 1.5, M_EN, 2.5);
        for (int i = 0; i < 6; ++i) {
            double a = i * 60.0;
            Xf b{16, 16, a};
            m_tube(m, b, 0, 12.6, 0, 14.0, 1.2, 1.2, M_ACCENT, 2.8);
        }
        // The opening grows by 0.95 a frame, from 0 to 9.5, and stays inside the 11.5 disc.
        double open = 9.5 * k / 10.0;
        // Frame 0 draws no eye, which also avoids a glow of radius zero. The pupil joins in frame
        // 4, where open is 3.8.
        if (open > 0.5) {
            m_glow(m, xf, 0, 0, open, open, t.enemy_core, t.enemy_edge);
            if (open > 3)
                m_glow(m, xf, 0, 0, open * 0.3, open * 0.42, scale(t.enemy_edge, 0.3), scale(t.enemy_edge, 0.5));
        }
        // Blade seams spiral out from the opening.
        for (int i = 0; i < 6; ++i) {
            // The seams turn 6 degrees per frame, and each outer end lies 0.9 radians, about 52
            // degrees, further round than its inner end.
            double a0 = (i * 60.0 + k * 6.0) * M_PI / 180, a1 = a0 + 0.9;
            // Starting at the rim of the opening keeps the seams off the eye. The floor of 0.6
            // stops them from meeting in one point when shut.
            double r0 = std::max(open, 0.6);
            m_groove(m, xf, r0 * std::cos(a0), r0 * std::sin(a0), 11 * std::cos(a1), 11 * std::sin(a1), 1.2);
        }
    });
    save_keyed_png(s, out_path(ctx, "iris.png"));
}

void write_rocket(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 12, 12, 20, [&](Model &m, int k) {
        // Twenty steps of 18 degrees make a full turn; frame 0 points right and later frames turn
        // clockwise on screen.
        Xf xf{6, 6, k * 18.0};
        m_poly(m, xf, {{0, -1.5}, {3.2, -5}, {1, -4.5}}, 1.0, 0.6, M_ACCENT);
        m_poly(m, xf, {{0, -1.5}, {-1, -4.5}, {-3.2, -5}}, 1.0, 0.6, M_ACCENT);
        // The body comes after the fins and covers their inner edges.
        m_tube(m, xf, 0, -3.5, 0, 3, 1.6, 2.0, M_EN, 0.5);
        m_dome(m, xf, 0, 3.5, 1.4, 1.8, 2.0, M_EN2, 0.5);
        // The exhaust is last, as it overlaps the tube, whose rounded tail ends at v -5.1.
        m_glow(m, xf, 0, -5, 1.3, 1.2, t.enemy_core, t.enemy_mid);
    });
    save_keyed_png(s, out_path(ctx, "rotating_rocket.png"));
}

// The mine: a twelve-sided shell with studs; 30 degrees (one side) of turn over 19 frames loops.
void write_12side(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 20, 20, 19, [&](Model &m, int k) {
        double rot = 30.0 * k / 19;
        Xf xf{10, 10, rot};
        // Starting at 15 degrees puts the corners between the studs, which sit at multiples of 30
        // in the middle of each side. The sides are 8.3 from the centre and the studs reach 7.7.
        m_poly(m, xf, regular(12, 8.6, 15), 3.0, 3.0, M_EN);
        if (ruvo(t))
            m_bumps(m, M_EN, 1.0, 1.6, 11);
        for (int i = 0; i < 12; ++i) {
            double a = (i * 30.0) * M_PI / 180;
            m_dome(m, xf, 6.6 * std::cos(a), 6.6 * std::sin(a), 1.1, 1.1, 1.0, M_EN2, 2.6);
        }
        m_dome(m, xf, 0, 0, 3.6, 3.6, 1.5, M_DARK, 3.0);
        double p = pulse(k, 19);
        // The glow pulses between radius 1.6 and 2.8, so some of the dark 3.6 socket remains round
        // it.
        m_glow(m, xf, 0, 0, 1.6 + p * 1.2, 1.6 + p * 1.2, t.enemy_core, t.mat[M_ACCENT].c[1]);
    });
    save_keyed_png(s, out_path(ctx, "12side.png"));
}

// The R-wing fighter: frame k flies heading 90 + 10k.
void write_rwingx(const GenContext &ctx, const Theme &t)
{
    // With 37 frames the last one, heading 450, repeats the first.
    Canvas s = model_strip(t, 20, 20, 37, [&](Model &m, int k) {
        Xf xf{10, 10, 90 + 10.0 * k};
        if (ruvo(t)) {
            Pts wing = {{1, 2}, {7.5, -4}, {8.5, 1}, {5, 6}, {1, 5}};
            m_poly(m, xf, wing, 1.8, 1.6, M_EN2);
            // The mirrored wing gives both sides the same shape; an edit to the list changes both.
            m_poly(m, xf, mirror_u(wing), 1.8, 1.6, M_EN2);
            m_paint_line(m, xf, 7.6, -3.5, 8.2, 0.5, 1.4, M_ACCENT);
            m_paint_line(m, xf, -7.6, -3.5, -8.2, 0.5, 1.4, M_ACCENT);
            // The fuselage follows the wings to hide their roots. Its bumps leave the wings
            // smooth, since they are of another material.
            m_dome(m, xf, 0, 0.5, 3.0, 7.5, 3.2, M_EN, 0.5);
            m_bumps(m, M_EN, 0.8, 1.5, 21);
            m_glow(m, xf, 0, 5.0, 1.1, 1.3, t.enemy_core, t.mat[M_ACCENT].c[1]);
        } else {
            Pts wing = {{1.5, 1}, {8.5, -5}, {8.5, -7.5}, {1.5, -4.5}};
            m_poly(m, xf, wing, 1.6, 1.4, M_EN2);
            m_poly(m, xf, mirror_u(wing), 1.6, 1.4, M_EN2);
            m_paint_line(m, xf, 7.6, -4.8, 7.6, -7.2, 1.4, M_ACCENT);
            m_paint_line(m, xf, -7.6, -4.8, -7.6, -7.2, 1.4, M_ACCENT);
            m_tube(m, xf, 0, -7, 0, 5, 2.4, 3.0, M_EN, 0.5);
            m_dome(m, xf, 0, 6.2, 1.8, 2.8, 2.6, M_EN, 0.5);
            // The canopy starts at height 3.0 so that it stands out from the fuselage below it.
            m_dome(m, xf, 0, 2.5, 1.2, 2.0, 1.2, M_GLASS, 3.0);
            m_glow(m, xf, 0, -8, 1.2, 1.1, t.enemy_core, t.enemy_mid);
        }
    });
    save_keyed_png(s, out_path(ctx, "rwingx.png"));
}

// Badguy: a drone with three spinning vanes; a third of a turn over 9 frames loops (played either way).
void write_badguy(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 20, 20, 9, [&](Model &m, int k) {
        double rot = 120.0 * k / 9;
        for (int i = 0; i < 3; ++i) {
            // Only the vanes use the turning heading. The body below keeps a fixed one, so its
            // lens stays in place while they spin.
            Xf b{10, 10, rot + 120.0 * i};
            m_poly(m, b, {{-1.2, 2}, {-2.5, 8.8}, {1.5, 8.8}, {1.5, 2}}, 1.4, 1.0, ruvo(t) ? M_FLESH : M_EN2);
        }
        Xf xf{10, 10};
        m_dome(m, xf, 0, 0, 5.6, 5.6, 4.0, M_EN, 0.6);
        if (ruvo(t))
            m_bumps(m, M_EN, 1.2, 1.7, 13);
        // The lens sits up and to the left, the side the light comes from, and its glow shares the
        // centre.
        m_dome(m, xf, -0.8, 0.8, 2.6, 2.6, 1.2, M_ACCENT, 3.6);
        m_glow(m, xf, -0.8, 0.8, 1.2, 1.2, t.enemy_core, t.mat[M_ACCENT].c[2]);
    });
    save_keyed_png(s, out_path(ctx, "badguy.png"));
}

// The ground turret: an armoured base with a dome and a radar dish that turns once over the 9 frames.
void write_grounder(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 24, 24, 9, [&](Model &m, int k) {
        Xf xf{12, 12};
        m_poly(m, xf, regular(8, 11.2, 22.5), 2.0, 2.0, M_EN2);  // a turret: enemy armour, not ground
        // The bolts lie on the diagonals, in the middle of a side, because the octagon's corners
        // start at 22.5 degrees. They reach 9.4 of the 10.35 available there.
        for (int i = 0; i < 4; ++i) {
            double a = (45 + 90 * i) * M_PI / 180;
            m_dome(m, xf, 8.2 * std::cos(a), 8.2 * std::sin(a), 1.2, 1.2, 0.8, M_DARK, 1.8);
        }
        m_dome(m, xf, 0, 0, 6.5, 6.5, 4.0, M_EN, 1.5);
        if (ruvo(t))
            m_bumps(m, M_EN, 1.2, 1.6, 17);
        // The dish turns 40 degrees per frame, starting to the right, independently of the base.
        Xf dish{12, 12, 360.0 * k / 9};
        // The dome peaks at 1.5 + 4.0 = 5.5, so the arm starts at 5.6 to pass above it.
        m_tube(m, dish, 0, 0, 0, 7.0, 1.2, 1.0, M_DARK, 5.6);
        m_poly(m, dish, {{-4.5, 6}, {4.5, 6}, {3.5, 9.5}, {-3.5, 9.5}}, 1.4, 0.8, M_ACCENT, 5.8);
        bool on = k < 3;
        // The lamp covers the arm's pivot, so it comes after the arm. It is lit in frames 0 to 2
        // and off in the other six.
        m_glow(m, xf, 0, 0, 1.4, 1.4, on ? t.enemy_core : t.light_off, on ? t.light_on : t.light_off);
    });
    save_keyed_png(s, out_path(ctx, "grounder.png"));
}

// Ground panel: a landing pad or vent block; its lamps chase round over the three frames.
void write_bgpanel(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 64, 64, 3, [&](Model &m, int k) {
        Xf xf{32, 32};
        m_poly(m, xf, {{-30, -24}, {-24, -30}, {24, -30}, {30, -24}, {30, 24}, {24, 30}, {-24, 30}, {-30, 24}}, 2.5,
               3.0, M_GROUND);
        // Everything on the pad uses base heights of 2.5 or more, so it reads as stacked on the
        // 2.5 high slab.
        m_poly(m, xf, regular(8, 20, 22.5), 1.0, 2.0, M_GROUND2, 2.5);
        if (ruvo(t)) {
            m_bumps(m, M_GROUND, 1.4, 3.0, 23);
            m_dome(m, xf, 0, 0, 11, 11, 4, M_GROUND2, 3.0);
            // The pad and the dome share a material, so this one call roughens both.
            m_bumps(m, M_GROUND2, 1.4, 2.0, 29);
        } else {
            m_dome(m, xf, 0, 0, 11, 11, 1.2, M_GROUND2, 3.0);
            for (int i = -2; i <= 2; ++i)
                m_groove(m, xf, -9, i * 3.5, 9, i * 3.5, 0.8);
        }
        for (int i = 0; i < 8; ++i) {
            double a = (22.5 + 45 * i) * M_PI / 180;
            // Frame 0 lights lamps 0, 3 and 6, frame 1 lamps 1, 4 and 7, and frame 2 only 2 and 5,
            // as eight lamps do not divide by three.
            bool on = i % 3 == k;
            m_glow(m, xf, 25 * std::cos(a), 25 * std::sin(a), 1.6, 1.6, on ? t.enemy_core : t.light_off,
                   on ? t.light_on : t.light_off);
        }
        for (int i = 0; i < 4; ++i) {
            double a = (90 * i) * M_PI / 180;
            m_dome(m, xf, 16 * std::cos(a), 16 * std::sin(a), 2.5, 2.5, 1.2, M_DARK, 3.5);
        }
        if (ruvo(t)) {  // glowing veins run out to the rim
            for (int i = 0; i < 6; ++i) {
                double a = (30 + 60 * i) * M_PI / 180, b = a + 0.35;
                // The outer end is turned by 0.35 radians, about 20 degrees, so the veins lean.
                // Painting keeps heights and emission, so they follow the relief and leave the
                // lamps lit.
                m_paint_line(m, xf, 12 * std::cos(a), 12 * std::sin(a), 27 * std::cos(b), 27 * std::sin(b), 1.3,
                             M_ACCENT);
            }
        } else {  // hazard stripes along the top and bottom edges
            // u runs from -18 to 13.5, giving eight slanted stripes per edge, each inside the
            // slab's limit of 30.
            for (double u = -18; u <= 16; u += 4.5)
                for (double v : {25.0, -28.0})
                    m_paint_line(m, xf, u, v, u + 2.5, v + 2.8, 1.6, M_ACCENT);
        }
    });
    save_keyed_png(s, out_path(ctx, "bgpanel.png"));
}

// A larger ground complex: a hangar block with a tower, pipes and a dark intake.
void write_bgpanel2(const GenContext &ctx, const Theme &t)
{
    // A single still picture, so the model is built and rendered directly instead of through
    // model_strip.
    Model m(128, 96);
    Xf xf{64, 48};
    m_poly(m, xf, {{-60, 42}, {40, 42}, {60, 26}, {60, -42}, {-48, -42}, {-60, -30}}, 3.0, 3.0, M_GROUND);
    if (ruvo(t))
        m_bumps(m, M_GROUND, 1.6, 4.0, 31);
    m_poly(m, xf, {{-52, 34}, {-10, 34}, {-10, -6}, {-52, -6}}, 3.0, 2.5, M_GROUND2, 3.0);
    // Six grooves from v 28 down to -2 divide the hangar roof, stopping 2 short of its sides.
    for (int i = 0; i < 6; ++i)
        m_groove(m, xf, -50, 28 - i * 6, -12, 28 - i * 6, 1.0);
    m_dome(m, xf, 26, 12, 16, 16, ruvo(t) ? 7 : 3, M_GROUND2, 3.0);
    if (ruvo(t))
        m_bumps(m, M_GROUND2, 1.5, 2.5, 37);
    // The cap's base follows the dome: the dome peaks at 10 in ruvo and 6 otherwise, so the cap
    // starts at 9 or 5 and still rises above it.
    m_dome(m, xf, 26, 12, 7, 7, 2, M_DARK, ruvo(t) ? 9 : 5.0);
    m_tube(m, xf, -50, -20, 50, -20, 3.0, 3.0, M_GROUND2, 3.0);
    m_tube(m, xf, -50, -30, 50, -30, 2.2, 2.5, M_GROUND2, 3.0);
    // The upright pipe comes last and so crosses over the two level ones, although it is lower
    // than the thicker of them.
    m_tube(m, xf, 40, -36, 40, 36, 2.2, 2.5, M_GROUND2, 3.0);
    for (int i = 0; i < 5; ++i)
        m_glow(m, xf, -48 + i * 9, 38, 1.4, 1.4, t.light_on, t.mat[M_ACCENT].c[1]);
    for (int i = 0; i < 3; ++i) {  // roof vents
        m_dome(m, xf, 0 + i * 9, 34, 3.2, 3.2, 2.0, M_GROUND2, 3.0);
        // The hole peaks at 4.7, below the vent's 5.0. It shows only because the default mode
        // ignores height; max would hide it.
        m_dome(m, xf, 0 + i * 9, 34, 1.6, 1.6, 0.5, M_DARK, 4.2);
    }
    if (!ruvo(t))
        for (double u = -56; u <= 30; u += 5)
            m_paint_line(m, xf, u, -40.5, u + 2.5, -37.5, 1.6, M_ACCENT);
    m_glow(m, xf, 26, 12, 2.2, 2.2, t.enemy_core, t.light_on);
    Canvas c(128, 96);
    m_render(m, t, c, 0, 0, true);
    save_keyed_png(c, out_path(ctx, "bgpanel2.png"));
}

// Protect ball: an armoured sphere whose four studs roll round a quarter turn over 11 frames.
void write_protectball(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 16, 16, 11, [&](Model &m, int k) {
        Xf xf{8, 8};
        m_dome(m, xf, 0, 0, 7.0, 7.0, 6.0, M_EN);
        for (int i = 0; i < 4; ++i) {
            // The studs travel round the upright axis. A quarter turn brings each to the place of
            // the next, so the strip loops.
            double a = (90.0 * i + 90.0 * k / 11) * M_PI / 180;
            double u = 4.6 * std::cos(a), depth = std::sin(a);
            // The sine is the depth towards the viewer, and studs behind the ball are skipped. The
            // cut also keeps the radius below positive: at depth -0.1 it is still 1.6 * 0.34.
            if (depth < -0.1)
                continue;
            m_dome(m, xf, u, 0, 1.6 * (0.4 + 0.6 * depth), 1.6, 1.2, M_ACCENT, 5.0);
        }
        // Max mode lets the band, 5.4 at its highest, show only where the ball is lower, roughly
        // beyond 3 pixels from the centre. The raised middle and higher studs stay in front.
        m_tube(m, xf, -6.6, -0.2, 6.6, -0.2, 0.6, 0.2, M_EN2, 5.2, ZMode::max);
    });
    save_keyed_png(s, out_path(ctx, "protectball.png"));
}

// The plasma ball: swirling hot plasma in a thin cage; the swirl's phase goes once round the 11 frames.
void write_plasmaball(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 24, frames = 11;
    Canvas strip(fw * frames, fw);
    RGBA deep = ruvo(t) ? rgb(120, 30, 160) : rgb(150, 40, 30);
    RGBA hot = ruvo(t) ? rgb(200, 255, 80) : rgb(255, 190, 60);
    for (int k = 0; k < frames; ++k) {
        double ph = 2 * M_PI * k / frames;
        for (int y = 0; y < fw; ++y)
            for (int x = 0; x < fw; ++x) {
                double dx = x + 0.5 - 12, dy = y + 0.5 - 12, d = std::hypot(dx, dy) / 10.5;
                if (d > 1.0)
                    continue;
                // Swirling filaments: noise sampled along arms that wind round the centre as the phase turns.
                double a = std::atan2(dy, dx) + ph / 2 + d * 2.5;
                // Doubling the angle gives two arms and cancels the halved phase, so the swirl
                // turns once over the strip. It also hides the jump of atan2 at the left side. The
                // second, small circle through the noise closes after the same number of frames.
                double n = fractal_noise(4 + 2.6 * std::cos(a * 2) * d + 0.6 * std::cos(ph),
                                         4 + 2.6 * std::sin(a * 2) * d + 0.6 * std::sin(ph), 77, 0, 0, 3);
                // Brightness falls from centre to rim, with noise moving the borders between the
                // colour steps.
                double v = (1 - d) * 0.75 + n * 0.55;
                RGBA c = v > 0.85 ? t.enemy_core : v > 0.6 ? hot : v > 0.4 ? mix(deep, hot, 0.4) : deep;
                // The outer 14 percent of the radius, about 1.5 pixels, becomes the cage whatever
                // the noise says.
                if (d > 0.86)
                    c = scale(hot, 0.8);
                strip.set(k * fw + x, y, c);
            }
    }
    save_keyed_png(strip, out_path(ctx, "plasmaball.png"));
}

// Ming: a crescent interceptor; frame k flies heading 10k.
void write_ming(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 24, 24, 36, [&](Model &m, int k) {
        Xf xf{12, 12, 10.0 * k};
        Pts cres = {{0, 8}, {5, 5}, {10, -3}, {10, -8}, {6, -3}, {2, -2}, {0, -4}};
        // The right half runs from nose to tail and the mirrored half from tail back to nose. The
        // two points on the axis occur twice, which is harmless: an edge of zero length is never
        // crossed and still yields a distance.
        Pts full = cres;
        for (auto &p : mirror_u(cres))
            full.push_back(p);
        m_poly(m, xf, full, 2.0, 2.0, ruvo(t) ? M_EN : M_EN2);
        if (ruvo(t))
            m_bumps(m, M_EN, 1.0, 1.8, 41);
        m_paint_line(m, xf, 9.5, -3.5, 9.5, -7.5, 1.8, M_ACCENT);
        m_paint_line(m, xf, -9.5, -3.5, -9.5, -7.5, 1.8, M_ACCENT);
        // The hull lies over the middle of the crescent, with the canopy and engines added on top
        // in that order.
        m_dome(m, xf, 0, 2, 3.5, 5.5, 3.5, M_EN, 1.5);
        m_dome(m, xf, 0, 4, 1.6, 2.2, 1.0, M_GLASS, 4.0);
        m_glow(m, xf, 2.6, -2.2, 1.1, 1.1, t.enemy_core, t.enemy_mid);
        m_glow(m, xf, -2.6, -2.2, 1.1, 1.1, t.enemy_core, t.enemy_mid);
    });
    save_keyed_png(s, out_path(ctx, "ming.png"));
}

// Enemy bullets: hot colours with a white centre, solid to the rim.
RGBA hot_colour(const Theme &t, double d)
{
    // A wide white-hot middle, so the shot's core keeps its contrast over the brightest cloud.
    return d < 0.6 ? mix(t.enemy_core, t.enemy_mid, (d / 0.6) * (d / 0.6))
                   : mix(t.enemy_mid, t.enemy_edge, (d - 0.6) / 0.4);
}

void write_kugel(const GenContext &ctx, const Theme &t)
{
    Canvas c(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // The radius of 3.1 drops just the four corner pixels: they lie at 1.14, while their
            // neighbours lie at 0.94.
            double d = std::hypot(x + 0.5 - 3, y + 0.5 - 3) / 3.1;
            if (d <= 1.0)
                c.set(x, y, hot_colour(t, std::max(0.0, d - 0.1)));
        }
    save_keyed_png(c, out_path(ctx, "kugel.png"));
}

// The directional bullet: an elongated spark along the line through heading 90 + 10k.
void write_bshoot(const GenContext &ctx, const Theme &t)
{
    // Half a turn in 18 steps is enough, because the spark looks the same from either end.
    constexpr int fw = 8, frames = 18;
    Canvas strip(fw * frames, fw);
    for (int k = 0; k < frames; ++k) {
        double a = (90 + 10.0 * k) * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
        for (int y = 0; y < fw; ++y)
            for (int x = 0; x < fw; ++x) {
                double dx = x + 0.5 - 4, dy = y + 0.5 - 4;
                // Rotates the pixel offset into the shot's own axes. The ellipse below then has a
                // half length of 4 and a half width of 2.1.
                double along = dx * ca + dy * sa, across = -dx * sa + dy * ca;
                double d = std::hypot(along / 4.0, across / 2.1);
                if (d <= 1.0)
                    strip.set(k * fw + x, y, hot_colour(t, d));
            }
    }
    save_keyed_png(strip, out_path(ctx, "bshoot.png"));
}

// Boss 2's arm segment, a spiked vertebra; frame k points along heading 90 + 10k.
void write_boss02_w(const GenContext &ctx, const Theme &t)
{
    Canvas s = model_strip(t, 12, 12, 36, [&](Model &m, int k) {
        Xf xf{6, 6, 90 + 10.0 * k};
        // The last point pulls the tail inward into a notch, and the boss-coloured dome then
        // covers the middle.
        m_poly(m, xf, {{-5, -3.5}, {0, 5.5}, {5, -3.5}, {0, -1.2}}, 1.8, 1.3, M_BOSS2);
        m_dome(m, xf, 0, -0.8, 2.3, 2.6, 2.4, M_BOSS, 0.8);
        m_glow(m, xf, 0, -0.6, 1.0, 1.0, t.enemy_core, t.enemy_mid);
    });
    // So small a piece is mostly outline and shadow: a light rim keeps the chain readable on dark ground.
    paint_rim(s, 12, t.mat[M_BOSS2].c[2]);
    save_keyed_png(s, out_path(ctx, "boss02_w.png"));
}
}  // namespace

void gen_enemy_images(const GenContext &ctx, const Theme &t)
{
    // The writers share no state and write different files, so their order is free. Both themes
    // use the same file names, so each needs its own output directory.
    write_eyefo(ctx, t);
    write_crusher(ctx, t);
    write_cube(ctx, t);
    write_iris(ctx, t);
    write_rocket(ctx, t);
    write_12side(ctx, t);
    write_rwingx(ctx, t);
    write_badguy(ctx, t);
    write_grounder(ctx, t);
    write_bgpanel(ctx, t);
    write_bgpanel2(ctx, t);
    write_protectball(ctx, t);
    write_plasmaball(ctx, t);
    write_ming(ctx, t);
    write_kugel(ctx, t);
    write_bshoot(ctx, t);
    write_boss02_w(ctx, t);
}
