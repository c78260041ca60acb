// Benchmark of a busy frame of play: the background, 250 keyed sprites from the game's pictures,
// the status line and the flip.
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "core/font.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "platform/display.h"
#include "render/blit.h"
#include "sprite/sprite.h"

namespace {

constexpr int ALL = 0xff00;

struct CROWD {
    const char *file;
    int frames;
    int priority;
    int count;
};

// A stage in full swing: clouds, ground targets, enemies, a hail of enemy shots, explosions,
// bonus items and the ship's shots; 250 sprites in all.
constexpr std::array<CROWD, 14> crowd = {{
    {"wolke01_1.png", 1, 3, 2},
    {"grounder.png", 9, 1, 6},
    {"iris.png", 11, 4, 12},
    {"badguy.png", 9, 4, 20},
    {"crusher.png", 15, 4, 16},
    {"12side.png", 19, 4, 10},
    {"kugel.png", 1, 4, 70},
    {"bshoot.png", 18, 4, 40},
    {"ex.png", 29, 7, 8},
    {"tr_blue.png", 6, 7, 10},
    {"bonus_p.png", 16, 7, 4},
    {"plasma.png", 1, 8, 50},
    {"ship-med.png", 11, 8, 1},
    {"fireball1.png", 11, 8, 1},
}};

constexpr int crowd_size()
{
    int n = 0;
    for (const CROWD &c : crowd)
        n += c.count;
    return n;
}
static_assert(crowd_size() == 250);

constexpr int FRAMES_FOR_CALLGRIND = 100;

SDL_Surface *background = nullptr;

void build_stage()
{
    background = loadbmp("back1.jpg");
    std::mt19937 rng(7);
    for (const CROWD &c : crowd) {
        for (int i = 0; i < c.count; i++) {
            SPRITE *s = sprite_add_file(c.file, c.frames, c.priority);
            s->type = SP_ETC;
            s->flags = SF_COLLIDE | SF_VISIBLE;
            s->frame = static_cast<int32_t>(rng() % c.frames);
            // Partly off the edges, as sprites entering and leaving the screen are.
            s->x = static_cast<float>(static_cast<int>(rng() % (SCREEN_W + s->w)) - s->w / 2);
            s->y = static_cast<float>(static_cast<int>(rng() % (SCREEN_H + s->h)) - s->h / 2);
        }
    }
}

// Gives back the image references that sprite_add_file took, so later benchmarks find the
// cache as they would at start-up.
void tear_down_stage()
{
    for (SPRITE *s = sprites; s; s = s->next)
        unloadbmp_by_surface(s->img);
    sprite_remove_all(ALL);
    unloadbmp_by_surface(background);
    background = nullptr;
}

void draw_frame()
{
    SDL_Rect origin{0, 0, 0, 0};
    render_blit(background, nullptr, screen, &origin);
    sprite_display(ALL);
    font_print("SCORE: 001230  LIVES: 3  W: 2X-PLASMA", FONT_07, 0, 0);
    plat_flip(screen);
}

// The only function callgrind counts in (scripts/bench toggles collection on its name).
[[gnu::noinline]] void measured_busy_frame()
{
    draw_frame();
}

void bm_busy_frame(benchmark::State &state)
{
    build_stage();
    // The first blit of each picture builds its RLE encoding; that belongs to loading, not to a frame.
    draw_frame();
    for (auto _ : state)
        measured_busy_frame();
    tear_down_stage();
    state.counters["sprites"] = crowd_size();
}

}  // namespace

BENCHMARK(bm_busy_frame)->Name("busy_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_busy_frame)->Name("busy_frame")->Unit(benchmark::kMicrosecond)->Iterations(FRAMES_FOR_CALLGRIND);
