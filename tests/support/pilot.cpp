// The pilots: a stage or the whole game played through the real main loop with the test clock and
// joystick events; the expert's choices, and the bookkeeping of both.
#include "tests/support/pilot.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/difficulty.h"
#include "core/pacing.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "platform/controls.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/support/harness.h"
#include "tests/support/human_pilot.h"

namespace {

constexpr int16_t AXIS_FULL = 32767;
constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
// Frames looked ahead when a move is weighed.
constexpr int HORIZON = 24;
// What a person takes for the ship's body: its box less the wing tips and the flame.
constexpr int SHIP_INSET_X = 3;
constexpr int SHIP_INSET_Y = 3;
constexpr int HISTORY = 64;
// Boxes at least this large (in square pixels) are bosses' parts and the like.
constexpr int BIG_ENEMY = 1200;
// The gap, in pixels, a person likes to keep from enemies.
constexpr float KEEP_CLEAR = 24.0f;
// How fast the ship's shots climb, in pixels per frame unit.
constexpr float PLASMA_SPEED = 12.0f;

// The pilot's own generator: the game's rand() sequence stays the game's.
struct XorShift {
    uint32_t s;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

struct SEEN {
    int32_t id;
    int32_t type;
    float x, y;
    int32_t w, h;
};

enum class KIND {
    THREAT,
    BONUS,
    TARGET
};

struct TRACK {
    KIND kind;
    float x, y, vx, vy;
    int32_t w, h;
    bool boss = false;
};

using FRAME_VIEW = std::vector<SEEN>;

bool is_threat(int32_t type)
{
    if (type & SP_EN_SHOT)
        return true;
    return (type & SP_ENEMY) && type != SP_EN_BGPANEL;
}

// What is on screen: the visible sprites and their boxes, nothing of their records.
FRAME_VIEW look()
{
    FRAME_VIEW view;
    for (SPRITE *s = sprites; s; s = s->next) {
        if (s == player || s->type == SP_DELETE || !(s->flags & SF_VISIBLE))
            continue;
        if (!(s->type & (SP_ENEMY | SP_EN_SHOT | SP_BONUS)))
            continue;
        view.push_back({s->id, s->type, s->x, s->y, s->w, s->h});
    }
    return view;
}

// Moving things as seen `delay` frames ago, with the motion read from the two frames before that.
std::vector<TRACK> tracks(const FRAME_VIEW &now, const FRAME_VIEW &before, int gap)
{
    std::vector<TRACK> out;
    for (const SEEN &s : now) {
        float vx = 0, vy = 0;
        for (const SEEN &b : before) {
            if (b.id == s.id) {
                vx = (s.x - b.x) / static_cast<float>(gap);
                vy = (s.y - b.y) / static_cast<float>(gap);
                break;
            }
        }
        KIND kind = KIND::THREAT;
        if (s.type & SP_BONUS)
            kind = KIND::BONUS;
        else if (!is_threat(s.type))
            continue;
        // A boss's body does not hurt the ship that touches it: only what it fires does.
        const bool boss = s.type == SP_EN_BOSS01 || s.type == SP_EN_BOSS02 || s.type == SP_EN_BOSS03;
        if (!boss)
            out.push_back({kind, s.x, s.y, vx, vy, s.w, s.h});
        if (kind == KIND::THREAT && !(s.type & SP_EN_SHOT))
            out.push_back({KIND::TARGET, s.x, s.y, vx, vy, s.w, s.h, boss});
    }
    return out;
}

float box_gap(float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh)
{
    const float dx = std::max({bx - (ax + aw), ax - (bx + bw), 0.0f});
    const float dy = std::max({by - (ay + ah), ay - (by + bh), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

struct MOVE {
    int dx, dy;
};

// Weighs the nine stick positions over the next frames and takes the safest one that also brings the
// ship under an enemy to shoot, or to a bonus item.
MOVE choose(const std::vector<TRACK> &seen, int delay, float ship_x, float ship_y, int ship_w, int ship_h, float step,
            float shot_step, MOVE previous)
{
    const float bw = static_cast<float>(ship_w - 2 * SHIP_INSET_X);
    const float bh = static_cast<float>(ship_h - 2 * SHIP_INSET_Y);
    const float max_x = static_cast<float>(SCREEN_W - ship_w);
    const float max_y = static_cast<float>(SCREEN_H - ship_h);

    // Where it wants to be: under the lowest enemy in front of it, at a bonus item, or low and central.
    float want_x = static_cast<float>(SCREEN_W / 2 - ship_w / 2);
    float want_y = max_y - 14;
    float best_target = 1e9f;
    for (const TRACK &t : seen) {
        const float tx = t.x + t.vx * static_cast<float>(delay) + static_cast<float>(t.w) / 2;
        const float ty = t.y + t.vy * static_cast<float>(delay) + static_cast<float>(t.h) / 2;
        if (ty < 0 || ty > SCREEN_H || tx < 0 || tx > SCREEN_W)
            continue;
        if (t.kind == KIND::BONUS && ty > 40) {
            const float d = std::fabs(tx - ship_x) + std::fabs(ty - ship_y) - 400;
            if (d < best_target) {
                best_target = d;
                want_x = tx - static_cast<float>(ship_w) / 2;
                want_y = std::clamp(ty - static_cast<float>(ship_h) / 2, 60.0f, max_y);
            }
        } else if (t.kind == KIND::TARGET && ty < ship_y - 20) {
            const float d = std::fabs(tx - ship_x - static_cast<float>(ship_w) / 2) + (ship_y - ty) * 0.5f;
            if (d < best_target) {
                best_target = d;
                // Aimed ahead of a target crossing the screen, by the time the shots take to climb to it.
                const float climb = (ship_y - ty) / shot_step;
                want_x =
                    std::clamp(tx + t.vx * climb, 0.0f, static_cast<float>(SCREEN_W)) - static_cast<float>(ship_w) / 2;
            }
        }
    }

    // A big enemy coming down over the ship's row fires its fans point-blank there: get above it. One taller
    // than half the screen cannot be flown over: it is fought from under its belly.
    for (const TRACK &t : seen) {
        if (t.kind != KIND::TARGET || t.w * t.h < BIG_ENEMY || t.h > SCREEN_H / 2)
            continue;
        const float top = t.y + t.vy * static_cast<float>(delay);
        if (top + static_cast<float>(t.h) > max_y - 40)
            want_y = std::min(want_y, std::max(20.0f, top - static_cast<float>(ship_h) - 16));
    }

    MOVE best = previous;
    float best_cost = 1e30f;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            float x = ship_x, y = ship_y, danger = 0;
            for (int k = 1; k <= HORIZON; k++) {
                if ((dx < 0 && x > 0) || (dx > 0 && x < max_x))
                    x += static_cast<float>(dx) * step;
                if ((dy < 0 && y > 0) || (dy > 0 && y < max_y))
                    y += static_cast<float>(dy) * step;
                const float ahead = static_cast<float>(delay + k);
                for (const TRACK &t : seen) {
                    if (t.kind != KIND::THREAT)
                        continue;
                    const float g = box_gap(x + SHIP_INSET_X, y + SHIP_INSET_Y, bw, bh, t.x + t.vx * ahead,
                                            t.y + t.vy * ahead, static_cast<float>(t.w), static_cast<float>(t.h));
                    // Near misses count too, sooner ones more: the motion read off the screen is rough.
                    if (g < 8.0f)
                        danger += (8.0f - g) * (g < 1.0f ? 40.0f : 4.0f) / static_cast<float>(k + 2);
                }
            }
            // Shots come out of enemies: a person keeps clear of them, so as to see their shots coming.
            float crowding = 0;
            for (const TRACK &t : seen) {
                if (t.kind != KIND::TARGET)
                    continue;
                const float ahead = static_cast<float>(delay + HORIZON);
                // Above a boss its shots fly away from the ship: it may come back down past it.
                if (t.boss && y + static_cast<float>(ship_h) < t.y + t.vy * ahead + static_cast<float>(t.h))
                    continue;
                const float g =
                    box_gap(x, y, static_cast<float>(ship_w), static_cast<float>(ship_h), t.x + t.vx * ahead,
                            t.y + t.vy * ahead, static_cast<float>(t.w), static_cast<float>(t.h));
                if (g < KEEP_CLEAR)
                    crowding += (KEEP_CLEAR - g) * 3.0f;
            }
            const float cost = danger * 100.0f + crowding + std::fabs(x - want_x) + std::fabs(y - want_y) * 0.7f +
                               (dx != previous.dx || dy != previous.dy ? 2.0f : 0.0f);
            if (cost < best_cost) {
                best_cost = cost;
                best = {dx, dy};
            }
        }
    }
    return best;
}

double stage_seconds()
{
    return static_cast<double>(test_clock_now() - stage_start_ticks) / 1000.0;
}

bool threat_kind(SEEN_KIND k)
{
    return k != SEEN_KIND::BONUS;
}

// What took the life: the sprite the ship ran into is taken away in the frame of the hit, so of the threats the
// frame before drew, the nearest to the ship that is gone now. A boss never takes a life (touching one hurts
// neither side), and neither does what is still there; only when nothing near has gone, the nearest. Null when
// none was near.
const SCREEN_OBJECT *hitter(const std::vector<SCREEN_OBJECT> &before)
{
    const SCREEN_OBJECT *best = nullptr;
    const SCREEN_OBJECT *best_gone = nullptr;
    float nearest = 12.0f;
    float nearest_gone = 12.0f;
    for (const SCREEN_OBJECT &o : before) {
        if (!threat_kind(o.kind) || o.type == SP_EN_BOSS01 || o.type == SP_EN_BOSS02 || o.type == SP_EN_BOSS03)
            continue;
        const float g = box_gap(player->x, player->y, static_cast<float>(player->w), static_cast<float>(player->h),
                                o.x, o.y, static_cast<float>(o.w), static_cast<float>(o.h));
        if (g < nearest) {
            nearest = g;
            best = &o;
        }
        if (g < nearest_gone && !sprite_get_by_id(o.id)) {
            nearest_gone = g;
            best_gone = &o;
        }
    }
    return best_gone ? best_gone : best;
}

// The last three frames drawn, for the picture two frames before a loss.
struct SCREEN_RING {
    std::array<SDL_Surface *, 3> frames{};
    std::array<int, 3> numbers{-1, -1, -1};
    ~SCREEN_RING()
    {
        for (SDL_Surface *s : frames)
            if (s)
                SDL_FreeSurface(s);
    }
    void keep(int frame)
    {
        SDL_Surface *&copy = frames[static_cast<size_t>(frame % 3)];
        if (!copy)
            copy = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, screen->format->BitsPerPixel,
                                        screen->format->Rmask, screen->format->Gmask, screen->format->Bmask, 0);
        SDL_BlitSurface(screen, nullptr, copy, nullptr);
        numbers[static_cast<size_t>(frame % 3)] = frame;
    }
};

}  // namespace

PILOT_RESULT pilot_run(const PILOT_SETTINGS &settings)
{
    XorShift rng{0x9e3779b9u ^ (static_cast<uint32_t>(settings.run) * 0x85ebca6bu + 1u)};
    for (int i = 0; i < 8; i++)
        rng.next();
    // Flips paced to 60 Hz: frames of 16 or 17 ms.
    auto frame_ms = [&rng] { return rng.next() % 3 == 0 ? 16u : 17u; };

    harness_start();
    // Through the splash and the title, a press now and then.
    for (int f = 0; f < 3000 && !(state_main == ST_MENU && state_sub == MENU_MAIN); f++) {
        if (f % 40 == 0)
            inject_press(harness_frames(), PAD_A, 2);
        harness_run(1, frame_ms());
    }
    // The difficulty the options page would set, then NEW GAME after a while of looking at the menu.
    difficulty = settings.difficulty;
    harness_run(40 + (settings.run * 37) % 300, frame_ms());
    inject_press(harness_frames(), PAD_A, 2);
    for (int f = 0; f < 600 && !(state_main == ST_PLAYING && !state_init && player); f++)
        harness_run(1, frame_ms());

    PILOT_RESULT result;
    if (state_main != ST_PLAYING || !player)
        return result;
    PLAYER *p = player_data();
    const bool whole_game = settings.stage == 0;
    const int first_stage = whole_game ? 1 : settings.stage;
    if (first_stage > 1) {
        // The stage loop's own way to the next stage, as if stage N-1's boss had just gone down;
        // what stage 1 placed at its start goes with it.
        p->level = first_stage - 1;
        p->bossmode = BOSS_DEFEATED;
        // Such a run stands for a stage reached through the ones before it, which leave the game's random
        // numbers anywhere in their sequence: each run takes the stage up at a point of its own. (Runs
        // that all began the stage at the same point met the same waves and fell to them together.)
        for (uint32_t k = rng.next() % 100000u; k > 0; k--)
            std::rand();
        for (SPRITE *s = sprites; s; s = s->next)
            if (s != player && s->type != SP_DELETE && (s->type & (SP_ENEMY | SP_EN_SHOT)))
                s->type = SP_DELETE;
        harness_run(1, frame_ms());
    }
    inject_button(harness_frames(), PAD_A, true);

    HUMAN_PILOT human{static_cast<uint32_t>(settings.run) * 2654435761u + static_cast<uint32_t>(settings.difficulty)};
    std::array<FRAME_VIEW, HISTORY> history;
    int seen_frames = 0;
    MOVE held{0, 0};
    MOVE axes{0, 0};
    int lives = p->lives;
    int level = p->level;
    double boss_start = 0.0;
    double done_s = 0.0;  // seconds of the stages before this one
    std::vector<SCREEN_OBJECT> drawn_before = screen_objects();
    SCREEN_RING ring;
    uint32_t last_frame_ms = 17;
    auto stage_of = [&](int level_) -> PILOT_STAGE & {
        return result.stages[static_cast<size_t>(std::clamp(level_, 1, PILOT_STAGES) - 1)];
    };
    stage_of(level).entered = true;
    while (true) {
        if (!settings.still && p->status != PL_HIT) {
            if (settings.kind == PILOT_KIND::HUMAN) {
                const float px_per_ms = static_cast<float>(p->speed) * frame_factor / static_cast<float>(last_frame_ms);
                const STICK s = human_stick(human, test_clock_now(), player->x, player->y, player->w, player->h,
                                            px_per_ms);
                held = {s.dx, s.dy};
            } else {
                history[seen_frames % HISTORY] = look();
                seen_frames++;
                // A person's reaction time wanders a little from moment to moment.
                const int delay = settings.reaction + static_cast<int>(rng.next() % 3) - 1;
                if (seen_frames > delay + 2) {
                    const FRAME_VIEW &then = history[(seen_frames - 1 - delay) % HISTORY];
                    const FRAME_VIEW &before = history[(seen_frames - 3 - delay) % HISTORY];
                    const float step = static_cast<float>(p->speed) * frame_factor;
                    held = choose(tracks(then, before, 2), delay, player->x, player->y, player->w, player->h, step,
                                  PLASMA_SPEED * frame_factor, held);
                }
            }
        } else if (settings.kind == PILOT_KIND::EXPERT) {
            history[seen_frames % HISTORY] = look();
            seen_frames++;
        }
        // The game takes one event a frame: one axis at a time.
        if (axes.dx != held.dx) {
            axes.dx = held.dx;
            inject_axis(harness_frames(), 0, static_cast<int16_t>(held.dx * AXIS_FULL));
        } else if (axes.dy != held.dy) {
            axes.dy = held.dy;
            inject_axis(harness_frames(), 1, static_cast<int16_t>(held.dy * AXIS_FULL));
        }

        last_frame_ms = frame_ms();
        harness_run(1, last_frame_ms);
        if (state_main != ST_PLAYING || !player)
            break;
        const double t = stage_seconds();
        if (p->level != level) {
            // The boss went down: the next stage starts.
            stage_of(level).boss_defeated = true;
            if (level == first_stage)
                result.defeated_boss = true;
            done_s += stage_of(level).before_s + stage_of(level).boss_s;
            level = p->level;
            if (!whole_game)
                break;
            stage_of(level).entered = true;
        }
        PILOT_STAGE &stage = stage_of(level);
        if (p->bossmode == BOSS_ACTIVE && !stage.boss_seen) {
            stage.boss_seen = true;
            boss_start = t;
            if (level == first_stage) {
                result.reached_boss = true;
                result.lives_at_boss = p->lives;
                result.weapon_at_boss = p->weapon;
            }
        }
        if (stage.boss_seen)
            stage.boss_s = t - boss_start;
        else
            stage.before_s = t;
        const std::vector<SCREEN_OBJECT> drawn_now = screen_objects();
        if (settings.kind == PILOT_KIND::HUMAN)
            human_look(human, test_clock_now(), drawn_now);
        if (!settings.screenshot_dir.empty())
            ring.keep(harness_frames() - 1);
        if (p->lives < lives) {
            if (level == PILOT_STAGES && p->lives <= 0 && t > 60.5 && p->status != PL_HIT) {
                // The last stage ran out with lives left: the game is won.
                stage.boss_seen = stage.boss_defeated = true;
                result.finished = whole_game;
                if (level == first_stage)
                    result.reached_boss = result.defeated_boss = true;
                break;
            }
            const int lost = lives - p->lives;
            result.lives_lost += lost;
            (stage.boss_seen ? stage.lost_boss : stage.lost_before) += lost;
            if (level == first_stage && t < 60.0)
                result.first_minute_lost += lost;
            if (result.first_loss_s < 0)
                result.first_loss_s = t;
            const SCREEN_OBJECT *hit = hitter(drawn_before);
            if (hit && hit->under_higher > 0)
                result.hidden_losses++;
            if (hit && 4 * hit->under_higher >= hit->pixels)
                result.quarter_hidden_losses++;
            if (settings.log_losses)
                std::fprintf(stderr, "LOSS stage %d %.1f s, type 0x%x, %d of %d pixels shown, %d under a higher priority (0x%x, %dx%d)\n",
                             level, t, hit ? static_cast<unsigned>(hit->type) : 0u, hit ? hit->shown : 0,
                             hit ? hit->pixels : 0, hit ? hit->under_higher : 0,
                             hit ? static_cast<unsigned>(hit->cover_type) : 0u, hit ? hit->cover_w : 0,
                             hit ? hit->cover_h : 0);
            const int shot_frame = harness_frames() - 3;
            const size_t slot = static_cast<size_t>(shot_frame % 3);
            if (!settings.screenshot_dir.empty() && shot_frame >= 0 && ring.numbers[slot] == shot_frame) {
                char name[768];
                std::snprintf(name, sizeof name, "%s/%s_%s_%s%d_d%d_r%d_f%d.bmp", settings.screenshot_dir.c_str(),
                              settings.episode.empty() ? "game" : settings.episode.c_str(),
                              settings.kind == PILOT_KIND::HUMAN ? "human" : "expert", whole_game ? "game" : "stage",
                              whole_game ? 0 : settings.stage, settings.difficulty, settings.run, shot_frame);
                SDL_SaveBMP(ring.frames[slot], name);
            }
        }
        drawn_before = drawn_now;
        lives = p->lives;
        result.survival_s = done_s + t;
        if (p->lives <= 0 || t > settings.give_up_s)
            break;
    }
    return result;
}
