// The human pilot: a person's view of the screen and a person's hands on the stick.
#include "tests/support/human_pilot.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/state.h"
#include "player/player.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"

namespace {

// A sprite drawn at least this opaque hides what lies under it.
constexpr uint8_t COVERING_ALPHA = 128;
// What shows of a thing, at least, for a person to notice it: a share of its pixels, and a few pixels.
constexpr float NOTICED_SHARE = 0.35f;
constexpr int NOTICED_PIXELS = 3;

// A person's timing and errors.
constexpr int REACTION_MIN_MS = 150;
constexpr int REACTION_MAX_MS = 250;
constexpr uint32_t LOOK_GAP_MS = 100;      // motion is read from two looks this far apart
constexpr double ANGLE_ERROR_DEG = 8.0;    // standard errors of the motion read: its direction,
constexpr double SPEED_ERROR = 0.15;       // its speed (a share of it),
constexpr double PLACE_ERROR_PX = 1.5;     // and where a thing is
constexpr int BURST_MIN_MS = 60;
constexpr int BURST_MAX_MS = 180;
constexpr float AIM_ERROR_PX = 10.0f;
constexpr uint32_t MEMORY_MS = 500;
// After a burst the ship stands until the next one: a choice is judged over this much more time.
constexpr float AFTERWARDS_MS = 300.0f;
constexpr float STEP_MS = 1000.0f / 60.0f;
// The lower third of the screen, where a person keeps the ship: its top at this line or below.
constexpr float LOWER_THIRD = SCREEN_H * 2.0f / 3.0f - 10.0f;
// What a person takes for the ship's body: its box less the wing tips and the flame.
constexpr float SHIP_INSET = 3.0f;
// The gap a person likes to leave between the ship and a shot.
constexpr float SHOT_MARGIN = 5.0f;
// A thing matched between the two looks moved at most this far.
constexpr float MATCH_PX = 48.0f;
// A bonus item is worth going for when nothing comes within this distance of it.
constexpr float SAFE_ITEM_PX = 36.0f;

// The ship and its own shots are left out: a person sees through the stream of their shots and knows
// where the ship is.
bool covers(const SPRITE *s)
{
    return s->alpha >= COVERING_ALPHA && !(s->type & (SP_PLAYER | SP_PL_SHOT));
}

bool drawn(const SPRITE *s)
{
    return s->type != SP_DELETE && (s->flags & SF_VISIBLE) && s->x > static_cast<float>(-s->w) &&
           s->x < static_cast<float>(SCREEN_W) && s->y > static_cast<float>(-s->h) &&
           s->y < static_cast<float>(SCREEN_H);
}

bool seen_kind(const SPRITE *s, SEEN_KIND &kind)
{
    if (s == player)
        return false;
    if (s->type & SP_EN_SHOT)
        kind = SEEN_KIND::SHOT;
    else if (s->type & SP_BONUS)
        kind = SEEN_KIND::BONUS;
    else if (s->type == SP_EN_BGPANEL)
        return false;
    else if (s->type == SP_EN_GROUNDER)
        kind = SEEN_KIND::GROUND;
    else if (s->type & SP_ENEMY)
        kind = SEEN_KIND::ENEMY;
    else
        return false;
    return true;
}

// Calls f(screen x, screen y) for every pixel the sprite's current frame draws on the screen.
template <typename F>
void each_pixel(const SPRITE *s, F &&f)
{
    if (!s->cmap || !s->cmap->maps || s->cmap->frames <= 0)
        return;
    const int frame = std::clamp(static_cast<int>(s->frame), 0, s->cmap->frames - 1);
    const uint8_t *bits = s->cmap->maps[frame];
    if (!bits)
        return;
    const int x0 = static_cast<int>(static_cast<float>(s->x));
    const int y0 = static_cast<int>(static_cast<float>(s->y));
    for (int py = std::max(0, -y0); py < s->h && y0 + py < SCREEN_H; py++) {
        for (int px = std::max(0, -x0); px < s->w && x0 + px < SCREEN_W; px++) {
            const int k = py * s->w + px;
            if (bits[k / 8] & (1u << (k % 8)))
                f(x0 + px, y0 + py);
        }
    }
}

float box_gap(float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh)
{
    const float dx = std::max({bx - (ax + aw), ax - (bx + bw), 0.0f});
    const float dy = std::max({by - (ay + ah), ay - (by + bh), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

// A thing as the pilot believes it moves: its place at the time of the later look, and its motion.
struct BELIEF {
    SEEN_KIND kind;
    float x, y, vx, vy;  // vx, vy in pixels per ms
    float w, h;
};

const HUMAN_PILOT::LOOK *look_at(const HUMAN_PILOT &h, uint32_t ms)
{
    const HUMAN_PILOT::LOOK *best = nullptr;
    for (const auto &l : h.looks)
        if (l.ms <= ms)
            best = &l;
    return best;
}

std::vector<BELIEF> beliefs(HUMAN_PILOT &h, const HUMAN_PILOT::LOOK &later, const HUMAN_PILOT::LOOK *earlier)
{
    std::normal_distribution<double> angle_error(0.0, ANGLE_ERROR_DEG * M_PI / 180.0);
    std::normal_distribution<double> speed_error(1.0, SPEED_ERROR);
    std::normal_distribution<double> place_error(0.0, PLACE_ERROR_PX);
    std::vector<BELIEF> out;
    std::vector<bool> taken(earlier ? earlier->seen.size() : 0, false);
    for (const SCREEN_OBJECT &o : later.seen) {
        if (o.shown < NOTICED_PIXELS || static_cast<float>(o.shown) < NOTICED_SHARE * static_cast<float>(o.pixels))
            continue;
        BELIEF b{o.kind, o.x, o.y, 0, 0, static_cast<float>(o.w), static_cast<float>(o.h)};
        // The same thing in the earlier look: of the same kind and size, the nearest.
        if (earlier && later.ms > earlier->ms) {
            int match = -1;
            float nearest = MATCH_PX;
            for (size_t i = 0; i < earlier->seen.size(); i++) {
                const SCREEN_OBJECT &e = earlier->seen[i];
                if (taken[i] || e.kind != o.kind || e.w != o.w || e.h != o.h || e.shown < NOTICED_PIXELS)
                    continue;
                const float d = std::hypot(o.x - e.x, o.y - e.y);
                if (d < nearest) {
                    nearest = d;
                    match = static_cast<int>(i);
                }
            }
            if (match >= 0) {
                taken[static_cast<size_t>(match)] = true;
                const float dt = static_cast<float>(later.ms - earlier->ms);
                const double vx = (o.x - earlier->seen[static_cast<size_t>(match)].x) / dt;
                const double vy = (o.y - earlier->seen[static_cast<size_t>(match)].y) / dt;
                const double speed = std::hypot(vx, vy) * std::max(0.0, speed_error(h.luck));
                const double heading = std::atan2(vy, vx) + angle_error(h.luck);
                b.vx = static_cast<float>(speed * std::cos(heading));
                b.vy = static_cast<float>(speed * std::sin(heading));
            }
        }
        b.x += static_cast<float>(place_error(h.luck));
        b.y += static_cast<float>(place_error(h.luck));
        out.push_back(b);
    }
    return out;
}

}  // namespace

std::vector<SCREEN_OBJECT> screen_objects()
{
    // Which sprite's pixel each screen pixel shows, by drawing order.
    static std::array<int16_t, SCREEN_W * SCREEN_H> owner;
    owner.fill(-1);
    std::vector<const SPRITE *> order;
    for (const SPRITE *s = sprites; s; s = s->next) {
        if (!drawn(s))
            continue;
        SEEN_KIND kind;
        const bool wanted = seen_kind(s, kind);
        if (!wanted && !covers(s))
            continue;
        const auto index = static_cast<int16_t>(order.size());
        order.push_back(s);
        if (wanted || covers(s))
            each_pixel(s, [&](int x, int y) { owner[static_cast<size_t>(y * SCREEN_W + x)] = index; });
    }
    std::vector<SCREEN_OBJECT> out;
    for (size_t i = 0; i < order.size(); i++) {
        const SPRITE *s = order[i];
        SEEN_KIND kind;
        if (!seen_kind(s, kind))
            continue;
        SCREEN_OBJECT o{kind, s->x, s->y, s->w, s->h, 0, 0, 0, 0, 0, 0, s->id, s->type};
        each_pixel(s, [&](int x, int y) {
            o.pixels++;
            const int16_t top = owner[static_cast<size_t>(y * SCREEN_W + x)];
            if (top == static_cast<int16_t>(i))
                o.shown++;
            else if (top >= 0 && order[static_cast<size_t>(top)]->priority > s->priority) {
                o.under_higher++;
                const SPRITE *cover = order[static_cast<size_t>(top)];
                o.cover_type = cover->type;
                o.cover_w = cover->w;
                o.cover_h = cover->h;
            }
        });
        if (o.pixels > 0)
            out.push_back(o);
    }
    return out;
}

void human_look(HUMAN_PILOT &h, uint32_t ms, std::vector<SCREEN_OBJECT> seen)
{
    h.looks.push_back({ms, std::move(seen)});
    while (!h.looks.empty() && h.looks.front().ms + MEMORY_MS < ms)
        h.looks.erase(h.looks.begin());
}

STICK human_stick(HUMAN_PILOT &h, uint32_t ms, float x, float y, int w, int ship_h, float px_per_ms)
{
    if (ms < h.burst_end_ms)
        return h.held;
    // A new choice, made on what the screen showed a reaction time ago.
    std::uniform_int_distribution<int> reaction(REACTION_MIN_MS, REACTION_MAX_MS);
    std::uniform_int_distribution<int> burst(BURST_MIN_MS, BURST_MAX_MS);
    std::uniform_real_distribution<float> aim(-AIM_ERROR_PX, AIM_ERROR_PX);
    const uint32_t seen_ms = ms - static_cast<uint32_t>(reaction(h.luck));
    const float burst_ms = static_cast<float>(burst(h.luck));
    const float aim_error = aim(h.luck);
    const HUMAN_PILOT::LOOK *later = look_at(h, seen_ms);
    if (!later) {
        h.held = {0, 0};
        h.burst_end_ms = ms + static_cast<uint32_t>(burst_ms);
        return h.held;
    }
    const HUMAN_PILOT::LOOK *earlier = look_at(h, later->ms - LOOK_GAP_MS);
    const std::vector<BELIEF> seen = beliefs(h, *later, earlier);
    const float age = static_cast<float>(ms - later->ms);

    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(ship_h);
    const float max_x = static_cast<float>(SCREEN_W) - fw;
    const float max_y = static_cast<float>(SCREEN_H) - fh;
    const float min_y = std::min(LOWER_THIRD, max_y);
    const float bw = fw - 2 * SHIP_INSET;
    const float bh = fh - 2 * SHIP_INSET;

    // Where it wants to be: under the nearest enemy above it (where it is seen, no lead, a few pixels
    // off), or at a bonus item nothing comes near; else low and central.
    float want_x = static_cast<float>(SCREEN_W) / 2 - fw / 2;
    float want_y = max_y - 8;
    float best = 1e9f;
    for (const BELIEF &b : seen) {
        const float cx = b.x + b.vx * age + b.w / 2;
        const float cy = b.y + b.vy * age + b.h / 2;
        if (cx < 0 || cx > SCREEN_W || cy < 0 || cy > SCREEN_H)
            continue;
        if (b.kind == SEEN_KIND::BONUS && cy > 30) {
            bool safe = true;
            for (const BELIEF &t : seen)
                if (t.kind != SEEN_KIND::BONUS &&
                    box_gap(cx - SAFE_ITEM_PX, cy - SAFE_ITEM_PX, 2 * SAFE_ITEM_PX, 2 * SAFE_ITEM_PX,
                            t.x + t.vx * age, t.y + t.vy * age, t.w, t.h) <= 0)
                    safe = false;
            const float d = std::fabs(cx - x - fw / 2) + std::fabs(cy - y) - 300;
            if (safe && d < best) {
                best = d;
                want_x = cx - fw / 2;
                want_y = std::clamp(cy - fh / 2, min_y, max_y);
            }
        } else if ((b.kind == SEEN_KIND::ENEMY || b.kind == SEEN_KIND::GROUND) && cy < y - 16) {
            const float d = std::fabs(cx - x - fw / 2) + (y - cy) * 0.5f;
            if (d < best) {
                best = d;
                want_x = cx + aim_error - fw / 2;
            }
        }
    }

    STICK choice{0, 0};
    float best_cost = 1e30f;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            float sx = x, sy = y, danger = 0;
            for (float t = STEP_MS; t <= burst_ms + AFTERWARDS_MS; t += STEP_MS) {
                if (t <= burst_ms) {
                    const float step = px_per_ms * STEP_MS;
                    const bool free_x = (dx < 0 && sx > 0) || (dx > 0 && sx < max_x);
                    const bool free_y = (dy < 0 && sy > 0) || (dy > 0 && sy < max_y);
                    // A diagonal needs both ways free.
                    if (dx != 0 && dy != 0) {
                        if (free_x && free_y) {
                            sx += static_cast<float>(dx) * step;
                            sy += static_cast<float>(dy) * step;
                        }
                    } else {
                        if (free_x)
                            sx += static_cast<float>(dx) * step;
                        if (free_y)
                            sy += static_cast<float>(dy) * step;
                    }
                }
                const float ahead = age + t;
                for (const BELIEF &b : seen) {
                    if (b.kind == SEEN_KIND::BONUS)
                        continue;
                    const float g = box_gap(sx + SHIP_INSET, sy + SHIP_INSET, bw, bh, b.x + b.vx * ahead,
                                            b.y + b.vy * ahead, b.w, b.h);
                    if (g < SHOT_MARGIN)
                        danger += (SHOT_MARGIN - g + (g <= 0 ? 20.0f : 0.0f)) * 100.0f / (t + 100.0f);
                }
            }
            float cost = danger * 100.0f + std::fabs(sx - want_x) + std::fabs(sy - want_y) * 0.5f;
            if (sy < min_y)
                cost += (min_y - sy) * 50.0f;
            if (cost < best_cost) {
                best_cost = cost;
                choice = {dx, dy};
            }
        }
    }
    h.held = choice;
    h.burst_end_ms = ms + static_cast<uint32_t>(burst_ms);
    return h.held;
}
