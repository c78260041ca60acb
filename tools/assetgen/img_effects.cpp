// Picture generator: the big explosion and the three small coloured bursts.
#include <algorithm>
#include <cmath>

#include "img_common.h"

namespace {
struct Puff {
    double dx, dy, r0, r1, delay, seed;
};

// Fire to smoke: heat 1 is the white core, 0 thin smoke.
RGBA fire_colour(const Theme &t, double heat)
{
    static const RGBA e1[] = {rgb(70, 58, 56),   rgb(110, 50, 36),  rgb(200, 60, 24),
                              rgb(250, 140, 30), rgb(255, 220, 90), rgb(255, 255, 230)};
    static const RGBA ru[] = {rgb(64, 44, 78),   rgb(100, 40, 110),  rgb(170, 50, 150),
                              rgb(120, 210, 60), rgb(210, 255, 110), rgb(250, 255, 235)};
    const RGBA *ramp = t.ep == Episode::ruvo ? ru : e1;
    heat = std::clamp(heat, 0.0, 0.999) * 5;
    int i = int(heat);
    return mix(ramp[i], ramp[i + 1], heat - i);
}

// The large explosion: a cluster of fire puffs that swell, cool to smoke and break up; 29 frames, centred.
void write_ex(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 48, frames = 29;
    Rng rng(1234);
    std::vector<Puff> puffs;
    for (int i = 0; i < 14; ++i) {
        double a = rng.uniform(0, 2 * M_PI), d = i == 0 ? 0 : rng.uniform(2, 7);
        puffs.push_back({std::cos(a) * d, std::sin(a) * d, rng.uniform(4, 7), rng.uniform(9, 12.5),
                         i == 0 ? 0 : rng.uniform(0, 0.25), rng.uniform(0, 100)});
    }
    struct Spark {
        double angle, speed;
    };
    std::vector<Spark> sparks;
    for (int i = 0; i < 10; ++i)
        sparks.push_back({(i + rng.uniform(-0.35, 0.35)) * 2 * M_PI / 10, rng.uniform(0.6, 1.0)});
    Canvas strip(fw * frames, fw);
    for (int k = 0; k < frames; ++k) {
        double tm = (k + 1.5) / (frames + 0.5);
        for (int y = 0; y < fw; ++y)
            for (int x = 0; x < fw; ++x) {
                double px = x + 0.5 - 24, py = y + 0.5 - 24;
                double dens = 0, heat = 0;
                for (const Puff &p : puffs) {
                    double lt = (tm - p.delay) / (1 - p.delay);
                    if (lt <= 0)
                        continue;
                    double grow = 1 - std::pow(1 - std::min(1.0, lt * 1.8), 3.0);
                    double r = p.r0 + (p.r1 - p.r0) * grow;
                    double cx = p.dx * (0.5 + grow), cy = p.dy * (0.5 + grow) - lt * 3;  // smoke rises
                    double d = std::hypot(px - cx, py - cy) / r;
                    if (d >= 1)
                        continue;
                    double f = 1 - d;
                    dens = std::max(dens, f);
                    heat = std::max(heat, std::sqrt(f) * std::max(0.0, 1.3 - lt * 1.5));
                }
                double n = fractal_noise(x / 6.0 + k * 0.15, y / 6.0 - k * 0.25, 99, 0, 0, 3);
                double cut = 0.08 + tm * tm * 0.75;  // late smoke thins and breaks up
                if (dens * (0.6 + n * 0.8) < cut)
                    continue;
                strip.set(k * fw + x, y, fire_colour(t, heat * (0.7 + n * 0.6)));
            }
        // Debris sparks fly out ahead of the fire during the first third, cooling as they go.
        for (const Spark &s : sparks) {
            double lt = tm * 3.2;
            if (lt > 1)
                break;
            double r = 4 + s.speed * lt * 20;
            double x = 24 + std::cos(s.angle) * r, y = 24 + std::sin(s.angle) * r + lt * lt * 4;
            double tx = x - std::cos(s.angle) * 2, ty = y - std::sin(s.angle) * 2;
            if (std::min({x, y, tx, ty}) < 0.5 || std::max({x, y, tx, ty}) > fw - 1.5)
                continue;  // sparks leaving the cell are gone, not piled at its edge
            draw_line(strip, k * fw + x, y, k * fw + tx, ty, fire_colour(t, 1 - lt * 0.55), 1.0);
        }
    }
    save_keyed_png(strip, out_path(ctx, "ex.png"));
}

// A small burst: a flash, then an expanding ring of sparks that fades out; 6 frames in a 24 x 24 cell.
void write_burst(const GenContext &ctx, const char *name, uint32_t seed, RGBA core, RGBA mid, RGBA edge)
{
    constexpr int fw = 24, frames = 6;
    Canvas strip(fw * frames, fw);
    Rng rng(seed);
    std::array<double, 12> ang{}, spd{};
    for (size_t i = 0; i < ang.size(); ++i)
        ang[i] = (i + rng.uniform(-0.3, 0.3)) * 2 * M_PI / ang.size(), spd[i] = rng.uniform(0.75, 1.0);
    for (int k = 0; k < frames; ++k) {
        Canvas cell(fw, fw);
        double tm = (k + 1) / double(frames);
        double rad = 1.5 + tm * 5.5;
        double fade = 1 - tm * 0.75;
        // A small flash and a thin ring that stay inside the burst's own enemy: what flies beside it (the next
        // enemy of its wave, its shots) stays in sight.
        if (k < 2) {
            fill_circle(cell, 12, 12, 4.0 - k * 1.5, mix(core, mid, 0.5 + k / 6.0));
            fill_circle(cell, 11.5, 11.5, 2.8 - k * 1.2, mix(core, mid, k / 3.0));
        }
        if (k > 0)
            ring(cell, 12, 12, std::max(0.0, rad - 1.0), rad, mix(mid, edge, tm));
        for (size_t i = 0; k > 0 && i < ang.size(); i += 2) {
            double r = rad * spd[i] * 1.05, len = 1.5 * fade + 0.5;
            double x0 = 12 + std::cos(ang[i]) * r, y0 = 12 + std::sin(ang[i]) * r;
            draw_line(cell, x0, y0, x0 + std::cos(ang[i]) * len, y0 + std::sin(ang[i]) * len,
                      i % 2 ? core : mix(core, mid, tm), 1.0);
        }
        blit(strip, cell, k * fw, 0);
    }
    save_keyed_png(strip, out_path(ctx, name));
}
}  // namespace

void gen_effect_images(const GenContext &ctx, const Theme &t)
{
    write_ex(ctx, t);
    write_burst(ctx, "tr_blue.png", 1, rgb(240, 250, 255), rgb(90, 170, 255), rgb(40, 60, 200));
    write_burst(ctx, "tr_red.png", 2, rgb(255, 245, 220), rgb(255, 90, 50), rgb(170, 20, 40));
    write_burst(ctx, "tr_green.png", 3, rgb(240, 255, 230), rgb(90, 240, 90), rgb(20, 130, 50));
}
