// Readability of the generated pictures over the grounds of every stage of both episodes: enemies and their
// shots stand out from the ground, clouds never swallow a shot, the blinking ship after a hit stays
// findable, and the texts can be read. Luminance contrast as (lighter + 0.05) / (darker + 0.05).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

struct RGB {
    double r, g, b;
};

double channel_linear(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const RGB &c)
{
    return 0.2126 * channel_linear(c.r) + 0.7152 * channel_linear(c.g) + 0.0722 * channel_linear(c.b);
}

double contrast(double la, double lb)
{
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// SDL's per-surface alpha blend of one colour over another.
RGB blend(const RGB &src, const RGB &dst, int alpha)
{
    const double a = alpha / 255.0;
    return {src.r * a + dst.r * (1 - a), src.g * a + dst.g * (1 - a), src.b * a + dst.b * (1 - a)};
}

// A picture as the game shows it: RGB565, with 0 transparent on keyed pictures.
struct Picture {
    int w = 0, h = 0, frames = 1;
    std::vector<uint16_t> px;
    bool opaque(int x, int y) const { return px[static_cast<size_t>(y * w + x)] != 0; }
    RGB rgb(int x, int y) const
    {
        const uint16_t v = px[static_cast<size_t>(y * w + x)];
        const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return {static_cast<double>(r << 3 | r >> 2), static_cast<double>(g << 2 | g >> 4),
                static_cast<double>(b << 3 | b >> 2)};
    }
};

Picture load(const std::string &dir, const std::string &name, int frames = 1)
{
    Picture p;
    SurfacePtr raw(IMG_Load((dir + "/" + name).c_str()));
    EXPECT_TRUE(raw) << name << ": " << IMG_GetError();
    if (!raw)
        return p;
    SurfacePtr out(SDL_CreateRGBSurface(SDL_SWSURFACE, raw->w, raw->h, 16, 0xF800, 0x07E0, 0x001F, 0));
    SDL_BlitSurface(raw.get(), nullptr, out.get(), nullptr);
    p.w = out->w;
    p.h = out->h;
    p.frames = frames;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.px.push_back(static_cast<const uint16_t *>(out->pixels)[y * out->pitch / 2 + x]);
    return p;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// The ground: the median of the stage's background picture, as a colour (per channel) and a luminance.
struct Ground {
    RGB colour;
    double lum;
};

Ground ground_of(const Picture &p)
{
    std::vector<double> r, g, b, l;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const RGB c = p.rgb(x, y);
            r.push_back(c.r);
            g.push_back(c.g);
            b.push_back(c.b);
            l.push_back(luminance(c));
        }
    return {{percentile(r, 0.5), percentile(g, 0.5), percentile(b, 0.5)}, percentile(l, 0.5)};
}

// The body of a sprite: the brighter half of the opaque pixels of one frame, above its dark outline and
// shadows. Returns the luminance at the middle of that half (at `q`), for the frame where it is lowest.
// Thin glyph strokes are framed by more outline than they have pixels: their core is the brightest tenth.
constexpr double BODY = 0.75;
constexpr double STROKE = 0.9;

double core_luminance(const Picture &p, double q = BODY)
{
    const int fw = p.w / p.frames;
    double worst = 1.0;
    for (int f = 0; f < p.frames; f++) {
        std::vector<double> l;
        for (int y = 0; y < p.h; y++)
            for (int x = f * fw; x < (f + 1) * fw; x++)
                if (p.opaque(x, y))
                    l.push_back(luminance(p.rgb(x, y)));
        if (!l.empty())
            worst = std::min(worst, percentile(l, q));
    }
    return worst;
}

// The pixels on the edge of the opaque shape: what shows first of a sprite against the ground.
std::vector<RGB> rim(const Picture &p, int frame)
{
    const int fw = p.w / p.frames;
    std::vector<RGB> out;
    for (int y = 0; y < p.h; y++)
        for (int x = frame * fw; x < (frame + 1) * fw; x++) {
            if (!p.opaque(x, y))
                continue;
            bool edge = false;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx, ny = y + dy;
                edge |= nx < frame * fw || nx >= (frame + 1) * fw || ny < 0 || ny >= p.h || !p.opaque(nx, ny);
            }
            if (edge)
                out.push_back(p.rgb(x, y));
        }
    return out;
}

// The median colour of a cloud's opaque pixels.
RGB cloud_colour(const Picture &p)
{
    std::vector<double> r, g, b;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.opaque(x, y)) {
                const RGB c = p.rgb(x, y);
                r.push_back(c.r);
                g.push_back(c.g);
                b.push_back(c.b);
            }
    return {percentile(r, 0.5), percentile(g, 0.5), percentile(b, 0.5)};
}

struct Sheet {
    const char *name;
    int frames;
};

constexpr Sheet enemy_shots[] = {{"kugel.png", 1}, {"bshoot.png", 18}};
constexpr Sheet enemies[] = {
    {"crusher.png", 15},     {"eyefo.png", 15},      {"cube.png", 16},     {"iris.png", 11},
    {"12side.png", 19},      {"rwingx.png", 37},     {"badguy.png", 9},    {"grounder.png", 9},
    {"protectball.png", 11}, {"plasmaball.png", 11}, {"ming.png", 36},     {"rotating_rocket.png", 20},
    {"boss01-lo.png", 2},    {"boss01-mo.png", 2},   {"boss01-ro.png", 2}, {"boss01-lu.png", 2},
    {"boss01-mu.png", 2},    {"boss01-ru.png", 2},   {"boss02_v2.png", 9}, {"boss02_v2x.png", 9},
    {"boss02_w.png", 36},    {"boss03-lo.png", 2},   {"boss03-mo.png", 2}, {"boss03-ro.png", 2},
    {"boss03-lu.png", 2},    {"boss03-mu.png", 2},   {"boss03-ru.png", 2},
};
// The status line and the kill scores (font 7), banners and pick-up texts (font 4), and the pick-up captions;
// a font's glyphs count together, as they stand together in a line of text.
constexpr Sheet texts[] = {{"font07.bmp", 1},   {"font04.png", 1}, {"weapon.png", 1}, {"speed.png", 1},
                           {"plus1000.png", 1}, {"extra.png", 1},  {"energy.png", 1}, {"firebomb.png", 1}};

constexpr int STAGES = 5;
constexpr int CLOUD_ALPHA = 200;
constexpr int RESPAWN_ALPHA = 80;

class Readability : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        dir = GetParam();
        for (int n = 1; n <= STAGES; n++)
            grounds.push_back(ground_of(load(dir, "back" + std::to_string(n) + ".jpg")));
    }
    std::string dir;
    std::vector<Ground> grounds;
};

// Every sheet's body against every stage's ground at `least`.
void expect_stands_out(const std::string &dir, const std::vector<Ground> &grounds, const Sheet *begin, const Sheet *end,
                       double least, double q = BODY)
{
    for (const Sheet *s = begin; s != end; ++s) {
        const double core = core_luminance(load(dir, s->name, s->frames), q);
        for (int n = 0; n < STAGES; n++)
            EXPECT_GE(contrast(core, grounds[static_cast<size_t>(n)].lum), least)
                << s->name << " over the ground of stage " << n + 1 << " (body " << core << ", ground "
                << grounds[static_cast<size_t>(n)].lum << ")";
    }
}

}  // namespace

TEST_P(Readability, EnemiesAndTheirShotsStandOutFromEveryGround)
{
    expect_stands_out(dir, grounds, std::begin(enemy_shots), std::end(enemy_shots), 3.0);
    expect_stands_out(dir, grounds, std::begin(enemies), std::end(enemies), 3.0);
}

TEST_P(Readability, NoCloudSwallowsAShot)
{
    for (int n = 1; n <= STAGES; n++)
        for (int layer = 1; layer <= 3; layer++) {
            const std::string cloud = "wolke0" + std::to_string(layer) + "_" + std::to_string(n) + ".png";
            const RGB veil =
                blend(cloud_colour(load(dir, cloud)), grounds[static_cast<size_t>(n - 1)].colour, CLOUD_ALPHA);
            for (const Sheet &s : enemy_shots) {
                const double core = core_luminance(load(dir, s.name, s.frames));
                EXPECT_GE(contrast(core, luminance(veil)), 2.0)
                    << s.name << " over " << cloud << " (shot " << core << ", cloud " << luminance(veil) << ")";
            }
        }
}

// The ghost of the ship (alpha 80 at stage start and after a hit) as the game draws a keyed sprite: per RGB565
// channel d + (s - d) * (80 >> 3) / 32, rounded down. Even a white pixel's ghost reaches only about 2.5:1 against
// these dark grounds (2.79:1 at best over any colour), so the rim is held to that: white, or as good as white.
TEST_P(Readability, TheBlinkingShipAfterAHitStaysFindableOnEveryGround)
{
    const auto ghost = [](const RGB &ship, const RGB &ground) {
        const auto channel = [](double s8, double d8, int bits) {
            const int shift = 8 - bits, s = static_cast<int>(s8) >> shift, d = static_cast<int>(d8) >> shift;
            const int v = d + (((s - d) * (RESPAWN_ALPHA >> 3)) >> 5);
            return static_cast<double>(v << shift | v >> (bits - shift));
        };
        return RGB{channel(ship.r, ground.r, 5), channel(ship.g, ground.g, 6), channel(ship.b, ground.b, 5)};
    };
    const RGB white{255, 255, 255};
    const Picture ship = load(dir, "ship-med.png", 11);
    for (int f = 0; f < ship.frames; f++) {
        for (int n = 0; n < STAGES; n++) {
            const Ground &g = grounds[static_cast<size_t>(n)];
            const double best = luminance(ghost(white, g.colour));
            std::vector<double> l;
            for (const RGB &c : rim(ship, f))
                l.push_back(luminance(ghost(c, g.colour)));
            EXPECT_GE(contrast(percentile(l, 0.5), g.lum), 0.98 * contrast(best, g.lum))
                << "frame " << f << " over the ground of stage " << n + 1 << " (rim " << percentile(l, 0.5)
                << ", white " << best << ", ground " << g.lum << ")";
            EXPECT_GE(contrast(percentile(l, 0.5), g.lum), 2.4) << "frame " << f << " over the ground of stage " << n + 1;
        }
    }
}

// Drawn above the enemies and their shots, the lock-on marker and the small bursts keep off what flies beside
// them. The marker is centred on its target with up to 3 pixels of jitter: a target of 24 pixels stays clear of
// it. A burst is centred on a killed enemy's top-left corner, 5 pixels down: it keeps off the next enemy of a row
// (25 pixels to the left) and of a column (right above), drawing over the enemy that died.
TEST_P(Readability, TheMarkerAndTheBurstsKeepOffWhatFliesBesideThem)
{
    struct Clear {
        const char *name;
        int frames;
        int x0, y0, x1, y1;  // the box, in each frame, that no pixel may cover
    };
    constexpr int JITTER = 3, TARGET = 24;
    const Picture marker = load(dir, "target.png");
    const int mx = marker.w / 2 - TARGET / 2 - JITTER, my = marker.h / 2 - TARGET / 2 - JITTER;
    const Clear clear[] = {
        {"target.png", 1, mx, my, mx + TARGET + 2 * JITTER, my + TARGET + 2 * JITTER},
        {"tr_blue.png", 6, 0, 0, 12, 24}, {"tr_red.png", 6, 0, 0, 12, 24}, {"tr_green.png", 6, 0, 0, 12, 24},
        {"tr_blue.png", 6, 0, 0, 24, 7},  {"tr_red.png", 6, 0, 0, 24, 7},  {"tr_green.png", 6, 0, 0, 24, 7},
    };
    for (const Clear &c : clear) {
        const Picture p = load(dir, c.name, c.frames);
        const int fw = p.w / p.frames;
        for (int f = 0; f < p.frames; f++)
            for (int y = std::max(0, c.y0); y < std::min(p.h, c.y1); y++)
                for (int x = std::max(0, c.x0); x < std::min(fw, c.x1); x++)
                    EXPECT_FALSE(p.opaque(f * fw + x, y)) << c.name << " frame " << f << " at " << x << "," << y;
    }
}

TEST_P(Readability, TextsAndCaptionsCanBeReadOverEveryGround)
{
    expect_stands_out(dir, grounds, std::begin(texts), std::end(texts), 3.0, STROKE);
}

INSTANTIATE_TEST_SUITE_P(Episodes, Readability, ::testing::Values(QORV_TEST_DATA_DIR, QORV_TEST_RUVO_DIR),
                         [](const auto &info) { return std::string(info.index == 0 ? "episode1" : "ruvo"); });
