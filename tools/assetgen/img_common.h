// Shared machinery of the picture generator: episode palettes, a lit height-field sprite model and strips of frames.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "assetgen.h"
#include "canvas.h"

// Readability: the grounds' median luminance stays at most this, the clouds' too, and the body of every enemy
// at least this bright, so enemies and their shots stand out at 3:1 and no cloud hides a shot.
inline constexpr double GROUND_MEDIAN_MOST = 0.035;
inline constexpr double CLOUD_MEDIAN_MOST = 0.2;
inline constexpr double ENEMY_BODY_LEAST = 0.27;

// A material: three shades and a highlight, lit from the upper left, and its darker outline.
struct Ramp {
    std::array<RGBA, 4> c;  // dark, mid, light, highlight
    RGBA line;
};

// Builds a ramp from a mid colour: shadows lean cool, lights lean warm.
[[nodiscard]] Ramp make_ramp(RGBA mid);
// The ramp of an enemy's material: its mid colour lifted to ENEMY_BODY_LEAST.
[[nodiscard]] Ramp enemy_ramp(RGBA mid);

enum Mat : uint8_t {
    M_NONE,
    M_HULL,    // the player's ship
    M_HULL2,   // its trim
    M_GLASS,   // canopies, lenses
    M_EN,      // enemy armour
    M_EN2,     // enemy secondary plates
    M_ACCENT,  // enemy lights and trim (amber or acid green)
    M_DARK,    // vents, guns, joints
    M_BOSS,    // boss armour
    M_BOSS2,   // boss secondary
    M_FLESH,   // organic parts
    M_GROUND,  // ground structures
    M_GROUND2,
    M_GOLD,  // coins and items
    M_COUNT
};

struct Theme {
    Episode ep;
    std::array<Ramp, M_COUNT> mat;
    RGBA shot_core, shot_mid, shot_edge;     // the player's shots: bright and cool
    RGBA enemy_core, enemy_mid, enemy_edge;  // enemy shots: the hottest things on screen
    RGBA engine_core, engine_edge;           // exhausts
    RGBA light_on, light_off;                // blinking lamps
};

[[nodiscard]] const Theme &theme_for(Episode ep);

// Where a model's local space sits in its frame. Local u runs to the model's right, v to its nose; the nose
// points along `heading` (degrees, 0 right, 90 down). `roll` (degrees) banks the model about its nose axis.
struct Xf {
    double cx = 0, cy = 0;
    double heading = 270;
    double scale = 1;
    double roll = 0;
};

enum class ZMode {
    over,
    max
};

// A lit sprite being built: per pixel a material, a height and an optional emissive colour drawn unlit.
struct Model {
    int w = 0, h = 0;
    std::vector<uint8_t> mat;
    std::vector<float> z;
    std::vector<RGBA> emit;
    double dither = 0;  // ordered dither between shades; large flat surfaces want a little
    Model(int width, int height);
};

// Ellipsoid dome of radii (ru, rv) at local (u, v), rising `height` above `base`.
void m_dome(Model &m, const Xf &xf, double u, double v, double ru, double rv, double height, Mat mat, double base = 0,
            ZMode mode = ZMode::over);
// Flat-topped polygon (local points) with edges bevelled over `bevel` pixels.
void m_poly(Model &m, const Xf &xf, const std::vector<std::pair<double, double>> &pts, double height, double bevel,
            Mat mat, double base = 0, ZMode mode = ZMode::over);
// Round tube from (u0, v0) to (u1, v1) of radius r.
void m_tube(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double r, double height, Mat mat,
            double base = 0, ZMode mode = ZMode::over);
// Cuts a groove (panel line) into what is already there: lowers z by `depth` along the line.
void m_groove(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double depth);
// Re-colours the existing pixels along a line with another material, keeping their height.
void m_paint_line(Model &m, const Xf &xf, double u0, double v0, double u1, double v1, double width, Mat mat);
// Unlit glowing ellipse: colour from `core` at the centre to `edge` at the rim.
void m_glow(Model &m, const Xf &xf, double u, double v, double ru, double rv, RGBA core, RGBA edge);
// Bumps the height of every pixel of material `mat` by smooth noise.
void m_bumps(Model &m, Mat mat, double amp, double cell, uint32_t seed);
// Light direction and shading; writes the model's pixels and the outline into dst at (ox, oy).
void m_render(const Model &m, const Theme &t, Canvas &dst, int ox, int oy, bool outline = true);

// Ordered 4x4 dither threshold in [0, 1).
[[nodiscard]] double bayer4(int x, int y);

// Writers of the families; each writes its pictures into ctx.out_dir.
void gen_player_images(const GenContext &ctx, const Theme &t);
void gen_enemy_images(const GenContext &ctx, const Theme &t);
void gen_boss_images(const GenContext &ctx, const Theme &t);
void gen_effect_images(const GenContext &ctx, const Theme &t);
void gen_item_images(const GenContext &ctx, const Theme &t);
void gen_scene_images(const GenContext &ctx, const Theme &t);

[[nodiscard]] inline std::string out_path(const GenContext &ctx, const char *name)
{
    return ctx.out_dir + "/" + name;
}

// A strip of `frames` cells of fw x fh, each rendered from a model that build(model, frame) fills.
template <class Build>
[[nodiscard]] Canvas model_strip(const Theme &t, int fw, int fh, int frames, Build build)
{
    Canvas strip(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
        Model m(fw, fh);
        build(m, k);
        m_render(m, t, strip, k * fw, 0, true);
    }
    return strip;
}

using Pts = std::vector<std::pair<double, double>>;

// The same outline with u negated and its order reversed: the other half of a symmetric shape.
[[nodiscard]] Pts mirror_u(const Pts &p);
// Regular polygon of n corners, radius r, first corner at angle a0 (degrees, local space).
[[nodiscard]] Pts regular(int n, double r, double a0 = 0, double cu = 0, double cv = 0);
