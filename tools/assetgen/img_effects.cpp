// Picture generator: the big explosion and the three small coloured bursts.
#include <algorithm>
#include <cmath>

#include "img_common.h"

namespace {
// Fire to smoke: heat 1 is the white core, 0 thin smoke.
RGBA fire_colour(const Theme &t, double heat)
{
    static const RGBA e1[] = {rgb(70, 58, 56),   rgb(110, 50, 36),  rgb(200, 60, 24),
                              rgb(250, 140, 30), rgb(255, 220, 90), rgb(255, 255, 230)};
    static const RGBA ru[] = {rgb(64, 44, 78),   rgb(100, 40, 110),  rgb(170, 50, 150),
                              rgb(120, 210, 60), rgb(210, 255, 110), rgb(250, 255, 235)};
    const RGBA *ramp = t.ep == Episode::ruvo ? ru : e1;
    // The clamp stops just below 1, so the index is at most 4 and ramp[i + 1] stays within the six
    // colours. Heat 0.5 becomes 2.5, halfway between the third and fourth.
    heat = std::clamp(heat, 0.0, 0.999) * 5;
    int i = int(heat);
    return mix(ramp[i], ramp[i + 1], heat - i);
}

// The large explosion of the bosses' parts, 29 frames: a fireball that bursts into a ring of fire, thinning and
// breaking up as it spreads, with embers flying on past it. The middle clears at once and the ring is broken,
// so the shots of a boss that is blown up around them stay in sight.
void write_ex(const GenContext &ctx, const Theme &t)
{
    constexpr int fw = 48, frames = 29;
    constexpr double c = 24.0;
    Rng rng(1234);
    struct Ember {
        double angle, speed, life;
    };
    std::vector<Ember> embers;
    for (int i = 0; i < 14; ++i)
        embers.push_back({(i + rng.uniform(-0.35, 0.35)) * 2 * M_PI / 14, rng.uniform(0.7, 1.0), rng.uniform(0.55, 1.0)});
    embers.front().life = 1.0;  // the last ember glows to the final picture
    Canvas strip(fw * frames, fw);
    for (int k = 0; k < frames; ++k) {
        const double tm = k / double(frames - 1);
        // The fireball, gone by the fifth picture.
        if (k < 4) {
            const double r = 7.0 + k * 2.0, hole = k < 2 ? 0 : (k - 1) * 3.5;
            for (int y = 0; y < fw; ++y)
                for (int x = 0; x < fw; ++x) {
                    const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
                    if (d > r || d < hole)
                        continue;
                    const double n = fractal_noise(x / 4.0 + k * 0.3, y / 4.0, 99, 0, 0, 2);
                    if (d > r - 2 && n < 0.45)
                        continue;
                    strip.set(k * fw + x, y, fire_colour(t, 1.0 - d / r * 0.6 - k * 0.08 + (n - 0.5) * 0.3));
                }
        }
        // The ring: one or two pixels thick, fewer of them as it spreads and cools.
        if (k >= 3 && k <= 16) {
            const double lt = (k - 3) / 13.0;
            const double r = 12.0 + lt * 10.0, width = lt < 0.4 ? 2.0 : 1.0;
            for (int y = 0; y < fw; ++y)
                for (int x = 0; x < fw; ++x) {
                    const double px = x + 0.5 - c, py = y + 0.5 - c, d = std::hypot(px, py);
                    if (d > r || d < r - width)
                        continue;
                    const double a = std::atan2(py, px);
                    const double n = fractal_noise(std::cos(a) * 3 + 10, std::sin(a) * 3 + 10 + k * 0.2, 7, 0, 0, 2);
                    if (n < 0.3 + lt * 0.35)
                        continue;
                    strip.set(k * fw + x, y, fire_colour(t, 0.85 - lt * 0.7 + (n - 0.5) * 0.2));
                }
        }
        // Embers: short streaks at first, then single cooling pixels.
        for (const Ember &e : embers) {
            const double lt = tm / e.life;
            if (lt > 1)
                continue;
            const double r = 6 + e.speed * std::min(lt, 1.0) * 16;
            const double x = c + std::cos(e.angle) * r, y = c + std::sin(e.angle) * r + lt * lt * 3;
            const RGBA col = fire_colour(t, 1 - std::min(lt, 1.0) * 0.8);
            if (k < 6)
                draw_line(strip, k * fw + x, y, k * fw + x - std::cos(e.angle) * 2, y - std::sin(e.angle) * 2, col, 1.0);
            else
                strip.set(k * fw + int(x), int(y), col);
        }
    }
    save_keyed_png(strip, out_path(ctx, "ex.png"));
}

// A small burst: a flash, then a dotted ring and sparks that spread and thin out; 6 frames in a 24 x 24 cell.
// Kills place the cell's centre on the enemy's top-left corner (5 pixels down), so the burst is drawn right of
// the centre, over the top of the enemy that died: the next enemy of its wave, 25 pixels to the left or a ball
// above, and the shots it fired from its middle stay in sight. A hit on a boss places it on the top-left corner
// of the shot that came up from below: level with it, the burst straddles the boss's edge and leaves the shots
// the boss fires down at the ship mostly in sight. Few pixels, and fewer each frame.
void write_burst(const GenContext &ctx, const char *name, uint32_t seed, RGBA core, RGBA mid, RGBA edge)
{
    constexpr int fw = 24, frames = 6;
    constexpr double cx = 17.5, cy = 12.5;
    Canvas strip(fw * frames, fw);
    Rng rng(seed);
    std::array<double, 8> ang{};
    for (size_t i = 0; i < ang.size(); ++i)
        ang[i] = (i + rng.uniform(-0.25, 0.25)) * 2 * M_PI / ang.size();
    const double turn = rng.uniform(0, M_PI / 4);
    for (int k = 0; k < frames; ++k) {
        Canvas cell(fw, fw);
        const double tm = k / double(frames - 1);
        if (k == 0) {
            fill_circle(cell, cx, cy, 2.6, mix(core, mid, 0.4));
            fill_circle(cell, cx, cy, 1.4, core);
        } else if (k == 1) {
            fill_circle(cell, cx, cy, 1.0, core);
        }
        // The ring: every other pixel of a thin circle, turning a little as it grows.
        if (k == 1 || k == 2) {
            const double r = 1.6 + k * 1.0;
            const int dots = 6 + 2 * k;
            for (int i = 0; i < dots; ++i) {
                const double a = turn + k * 0.3 + i * 2 * M_PI / dots;
                cell.set(int(cx + std::cos(a) * r), int(cy + std::sin(a) * r), mix(mid, edge, tm));
            }
        }
        // Sparks fly on past the ring, fewer in every picture, the last ones single embers.
        constexpr std::array<size_t, frames> sparks = {0, 0, 8, 4, 3, 2};
        for (size_t i = 0; i < sparks[size_t(k)]; ++i) {
            const double a = ang[i * (ang.size() / sparks[size_t(k)])];
            const double r = 3.6 + k * 0.35;
            cell.set(int(cx + std::cos(a) * r), int(cy + std::sin(a) * r), i % 2 ? core : mix(core, edge, tm));
        }
        blit(strip, cell, k * fw, 0);
    }
    save_keyed_png(strip, out_path(ctx, name));
}
}  // namespace

void gen_effect_images(const GenContext &ctx, const Theme &t)
{
    write_ex(ctx, t);
    // The burst colours are fixed, so these three pictures are the same for both themes.
    write_burst(ctx, "tr_blue.png", 1, rgb(240, 250, 255), rgb(90, 170, 255), rgb(40, 60, 200));
    write_burst(ctx, "tr_red.png", 2, rgb(255, 245, 220), rgb(255, 90, 50), rgb(170, 20, 40));
    write_burst(ctx, "tr_green.png", 3, rgb(240, 255, 230), rgb(90, 240, 90), rgb(20, 130, 50));
}
