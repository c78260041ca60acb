// Benchmarks of the sprite list: the pass, drawing, collision queries, removal and sorted insert,
// each against the number of sprites, so the report states how their cost grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "core/image_cache.h"
#include "core/pacing.h"
#include "core/state.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"

namespace {

constexpr int ALL = 0xff00;
constexpr int SHOT_FRAMES = 18;  // bshoot.png: 18 frames of 8x8
// Priorities 4 and 5 are taken away after 1000 passes, which would shrink a long-running list.
constexpr std::array<int, 8> ageless_priorities = {0, 1, 2, 3, 6, 7, 8, 9};

SDL_Surface *shot_picture()
{
    SDL_Surface *img = loadbmp("bshoot.png");
    SDL_SetColorKey(img, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    return img;
}

void trivial_mover(SPRITE *s)
{
    s->y += frame_factor;
    if (s->y >= SCREEN_H)
        s->y = 0.0f;
}

void dying_mover(SPRITE *s)
{
    s->type = SP_DELETE;
}

// n sprites of the given priorities anywhere below `top`. They are created from the highest
// priority down, so that each one goes to the head and building the list stays linear; the
// list ends up as the random creation order would have sorted it.
void populate(std::vector<int> priorities, SDL_Surface *img, int type, int top, std::mt19937 &rng)
{
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    for (int p : priorities) {
        SPRITE *s = sprite_add(img, SHOT_FRAMES, p, 0);
        s->type = type;
        s->flags = SF_COLLIDE | SF_VISIBLE;
        s->frame = static_cast<int32_t>(rng() % SHOT_FRAMES);
        s->x = static_cast<float>(rng() % static_cast<unsigned>(SCREEN_W - s->w));
        s->y = static_cast<float>(top + rng() % static_cast<unsigned>(SCREEN_H - s->h - top));
    }
}

std::vector<int> priorities_from(const int *choices, int count, int n, std::mt19937 &rng)
{
    std::vector<int> out(n);
    for (int &p : out)
        p = choices[rng() % count];
    return out;
}

std::vector<int> ageless(int n, std::mt19937 &rng)
{
    return priorities_from(ageless_priorities.data(), ageless_priorities.size(), n, rng);
}

std::vector<int> any_priority(int n, std::mt19937 &rng)
{
    constexpr std::array<int, 10> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return priorities_from(all.data(), all.size(), n, rng);
}

template <typename F>
double seconds_of(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `items` is how many sprites one iteration handles: the whole list, or the one sprite created.
void finish(benchmark::State &state, int n, int items)
{
    sprite_remove_all(ALL);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * items);
}

void bm_sprite_work(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(1);
    populate(ageless(n, rng), shot_picture(), SP_ETC, 0, rng);
    for (SPRITE *s = sprites; s; s = s->next) {
        s->mover = trivial_mover;
        s->anim_speed = 2;
    }
    for (auto _ : state)
        sprite_work(ALL);
    finish(state, n, n);
}

// Every sprite dies in its mover: the second loop removes the whole list in one pass.
void bm_sprite_work_all_dying(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(2);
    SDL_Surface *img = shot_picture();
    for (auto _ : state) {
        populate(ageless(n, rng), img, SP_ETC, 0, rng);
        for (SPRITE *s = sprites; s; s = s->next)
            s->mover = dying_mover;
        state.SetIterationTime(seconds_of([] { sprite_work(ALL); }));
    }
    finish(state, n, n);
}

void bm_sprite_display(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(3);
    populate(any_priority(n, rng), shot_picture(), SP_ETC, 0, rng);
    for (auto _ : state)
        sprite_display(ALL);
    finish(state, n, n);
}

// A player shot in the top strip against enemies below it: every candidate is looked at and
// none is hit, the usual case of a shot in flight.
void bm_sprite_collide(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(4);
    SDL_Surface *img = shot_picture();
    populate(any_priority(n, rng), img, SP_EN_EYEFO, 16, rng);
    SPRITE *shot = sprite_add(img, SHOT_FRAMES, 8, 0);
    shot->type = SP_PL_PLASMA;
    shot->flags = SF_COLLIDE | SF_VISIBLE;
    shot->x = SCREEN_W / 2;
    shot->y = 0.0f;
    for (auto _ : state) {
        SPRITE *hit = sprite_collide(shot, SP_ENEMY);
        benchmark::DoNotOptimize(hit);
        if (hit) {
            state.SkipWithError("the shot hit something");
            break;
        }
    }
    finish(state, n, n);
}

void bm_sprite_remove_all(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(5);
    SDL_Surface *img = shot_picture();
    for (auto _ : state) {
        populate(any_priority(n, rng), img, SP_ETC, 0, rng);
        state.SetIterationTime(seconds_of([] { sprite_remove_all(ALL); }));
    }
    finish(state, n, n);
}

// One sprite of a random priority put into a list of n: the sorted insert walks to its place.
void bm_sprite_create(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(6);
    SDL_Surface *img = shot_picture();
    populate(any_priority(n, rng), img, SP_ETC, 0, rng);
    for (auto _ : state) {
        const int priority = static_cast<int>(rng() % 10);
        SPRITE *s = nullptr;
        state.SetIterationTime(seconds_of([&] { s = sprite_add(img, SHOT_FRAMES, priority, 0); }));
        sprite_remove(s);
    }
    finish(state, n, 1);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK(bm_sprite_work)->Name("sprite_work")->Apply(sizes);
BENCHMARK(bm_sprite_work_all_dying)->Name("sprite_work_all_dying")->Apply(sizes)->UseManualTime();
BENCHMARK(bm_sprite_display)->Name("sprite_display")->Apply(sizes);
BENCHMARK(bm_sprite_collide)->Name("sprite_collide")->Apply(sizes);
BENCHMARK(bm_sprite_remove_all)->Name("sprite_remove_all")->Apply(sizes)->UseManualTime();
BENCHMARK(bm_sprite_create)->Name("sprite_create")->Apply(sizes)->UseManualTime();
