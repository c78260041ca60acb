// Picture generator: the bonus items, the coin and the captions that rise where an item was taken.
#include <algorithm>
#include <cmath>

#include "img_common.h"

namespace {
// A 16 x 16 item: a glowing capsule ring round a lit gem that carries the item's letter. The ring pulses and a
// glint runs round it once over the strip, so the animation loops.
void write_bonus(const GenContext &ctx, const char *name, int frames, char letter, RGBA base)
{
    Ramp r = make_ramp(base);
    Canvas strip(16 * frames, 16);
    for (int k = 0; k < frames; ++k) {
        double p = 0.5 - 0.5 * std::cos(2 * M_PI * k / frames);
        Canvas cell(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::hypot(dx, dy);
                if (d > 7.6)
                    continue;
                RGBA c;
                if (d > 6.2) {
                    c = mix(r.c[1], r.c[3], p);  // the pulsing rim
                } else {
                    double li = (-dx * 0.55 - dy * 0.62) / 6.0 + 0.45;  // a lit sphere, light from the upper left
                    c = li > 0.8 ? r.c[3] : li > 0.5 ? r.c[2] : li > 0.2 ? r.c[1] : r.c[0];
                }
                cell.set(x, y, c);
            }
        ring(cell, 8, 8, 7.6, 8.0, r.line);
        double a = 2 * M_PI * k / frames - M_PI * 0.75;
        fill_circle(cell, 8 + std::cos(a) * 6.9, 8 + std::sin(a) * 6.9, 1.3, rgb(255, 255, 255));
        // The letter with a dark shadow, crisp at this size.
        std::string s(1, letter);
        int w = text_width(font_sans_bold, 11, s);
        int lx = 8 - w / 2, ly = 12;
        for (auto [ox, oy] : {std::pair{1, 1}, std::pair{1, 0}, std::pair{0, 1}})
            draw_text_mono(cell, font_sans_bold, 11, lx + ox, ly + oy, s, r.line);
        draw_text_mono(cell, font_sans_bold, 11, lx, ly, s, rgb(255, 255, 250));
        blit(strip, cell, 16 * k, 0);
    }

    save_keyed_png(strip, out_path(ctx, name));
}

// The coin: a gold disc spinning about its vertical axis, one full turn over 20 frames, edge showing thickness.
void write_coin(const GenContext &ctx, const Theme &t)
{
    constexpr int frames = 20;
    const Ramp &g = t.mat[M_GOLD];
    Canvas face(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::hypot(dx, dy);
            if (d > 7.5)
                continue;
            double li = (-dx * 0.55 - dy * 0.62) / 7.5;
            RGBA c = d > 6.0 ? (li > 0.1 ? g.c[3] : g.c[1]) : (li > 0.35 ? g.c[2] : li > -0.35 ? g.c[1] : g.c[0]);
            face.set(x, y, c);
        }
    int w = text_width(font_sans_bold, 11, "C");
    draw_text_mono(face, font_sans_bold, 11, 8 - w / 2 + 1, 13, "C", g.c[0]);
    draw_text_mono(face, font_sans_bold, 11, 8 - w / 2, 12, "C", g.c[3]);
    Canvas strip(16 * frames, 16);
    for (int k = 0; k < frames; ++k) {
        double c = std::cos(2 * M_PI * k / frames);
        double sx = std::max(0.14, std::fabs(c));
        Canvas cell(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                double u = (x + 0.5 - 8) / sx;
                if (std::fabs(u) > 7.5)
                    continue;
                int fx = int(std::floor(c >= 0 ? 8 + u : 8 - u));  // the back shows the face mirrored
                RGBA p = face.get(fx, y);
                if (!p.a)
                    continue;
                cell.set(x, y, p);
            }
        // The rim as a band on the trailing side.
        if (sx < 0.999) {
            int side = (std::sin(2 * M_PI * k / frames) > 0) ? 1 : -1;
            for (int y = 0; y < 16; ++y) {
                double dy = y + 0.5 - 8, half = std::sqrt(std::max(0.0, 56.0 - dy * dy)) * sx;
                if (half <= 0)
                    continue;
                int ex = int(std::floor(8 + side * half));
                cell.set(ex, y, g.c[1]);
                cell.set(ex + side, y, g.c[0]);
            }
        }
        outline(cell, g.line);
        blit(strip, cell, 16 * k, 0);
    }
    save_keyed_png(strip, out_path(ctx, "coin.png"));
}

// A caption: thin letters with a bright top and a deeper bottom, 8 pixels high, without an outline: it rises
// from the ship through the shots coming at it, and its few pixels leave them in sight.
void write_caption(const GenContext &ctx, const char *name, const char *text, RGBA top, RGBA bottom)
{
    constexpr int px = 10;
    int w = text_width(font_sans, px, text) + 4;
    Canvas c(std::max(w, 24), 12);
    Canvas glyphs(c.w, c.h);
    draw_text_mono(glyphs, font_sans, px, 1, 9, text, rgb(255, 255, 255));
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (glyphs.get(x, y).a)
                c.set(x, y, mix(top, bottom, (y - 2) / 7.0));
    save_keyed_png(c, out_path(ctx, name));
}
}  // namespace

void gen_item_images(const GenContext &ctx, const Theme &t)
{
    bool ru = t.ep == Episode::ruvo;
    write_bonus(ctx, "bonus_p.png", 16, 'P', ru ? rgb(170, 80, 200) : rgb(210, 70, 50));
    write_bonus(ctx, "bonus_s.png", 16, 'S', ru ? rgb(60, 170, 170) : rgb(60, 110, 220));
    write_bonus(ctx, "bonus_f.png", 16, 'F', ru ? rgb(220, 110, 40) : rgb(230, 120, 30));
    write_bonus(ctx, "bonus_x.png", 16, 'X', ru ? rgb(120, 100, 220) : rgb(150, 70, 200));
    write_bonus(ctx, "bonus_h.png", 9, 'H', ru ? rgb(110, 190, 50) : rgb(50, 170, 80));
    write_coin(ctx, t);
    RGBA top = rgb(255, 255, 220), bottom = ru ? rgb(120, 220, 60) : rgb(250, 150, 40);
    write_caption(ctx, "weapon.png", "WEAPON", top, bottom);
    write_caption(ctx, "speed.png", "SPEED", top, bottom);
    write_caption(ctx, "plus1000.png", "+1000", top, ru ? rgb(220, 200, 80) : rgb(240, 200, 60));
    write_caption(ctx, "firebomb.png", "FIREBOMB", top, bottom);
    write_caption(ctx, "extra.png", "EXTRA", top, bottom);
    write_caption(ctx, "energy.png", "ENERGY", top, bottom);
}
