// Benchmarks of collision masks: built once per image and frame count, so a sprite of a known
// picture costs no pixel work while the first one pays for every pixel.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

#include "core/image_cache.h"
#include "core/state.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"

namespace {

template <typename F>
double seconds_of(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

BMP_CACHE *cache_entry(SDL_Surface *img)
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        if (e->surface == img)
            return e;
    return nullptr;
}

// Drops the masks of (img, frames) if nothing uses them; false when a sprite still does.
bool forget_masks(SDL_Surface *img, int frames)
{
    COLMAP_CACHE *c = sprite_get_colmap(img, frames);
    sprite_remove_colmap(c);
    const bool unused = c->refcount == 0;
    colmap_forget_unused(c);
    return unused;
}

void set_counters(benchmark::State &state, SDL_Surface *img)
{
    state.counters["pixels"] = img->w * img->h;
}

// A private converted copy of a picture, keyed as sprite_add_file keys it. `drawn` blits it
// once, which is when SDL builds its RLE encoding.
SDL_Surface *fresh_copy(const char *file, bool drawn)
{
    SDL_Surface *cached = loadbmp(file);
    SDL_Surface *copy = SDL_DisplayFormat(cached);
    unloadbmp_by_surface(cached);
    SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    if (drawn) {
        SDL_Rect origin{0, 0, 0, 0};
        SDL_BlitSurface(copy, nullptr, screen, &origin);
    }
    return copy;
}

// The masks of a picture nobody has used yet; `drawn` when it was blitted before its first sprite.
void colmap_new(benchmark::State &state, const char *file, int frames, bool drawn)
{
    SDL_Surface *img = fresh_copy(file, drawn);
    for (auto _ : state) {
        COLMAP_CACHE *c = nullptr;
        state.SetIterationTime(seconds_of([&] { c = sprite_get_colmap(img, frames); }));
        sprite_remove_colmap(c);
        colmap_forget_unused(c);
    }
    set_counters(state, img);
    SDL_FreeSurface(img);
}

void bm_colmap_new(benchmark::State &state, const char *file, int frames)
{
    colmap_new(state, file, frames, false);
}

void bm_colmap_new_drawn(benchmark::State &state, const char *file, int frames)
{
    colmap_new(state, file, frames, true);
}

// The masks of a picture a sprite already uses.
void bm_colmap_known(benchmark::State &state, const char *file, int frames)
{
    SDL_Surface *img = loadbmp(file);
    SDL_SetColorKey(img, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    COLMAP_CACHE *held = sprite_get_colmap(img, frames);
    for (auto _ : state) {
        COLMAP_CACHE *c = nullptr;
        state.SetIterationTime(seconds_of([&] { c = sprite_get_colmap(img, frames); }));
        sprite_remove_colmap(c);
    }
    sprite_remove_colmap(held);
    set_counters(state, img);
    unloadbmp_by_surface(img);
}

// sprite_add_file of a picture that is neither cached nor masked: decoding, conversion, key and
// masks. Afterwards the picture leaves the cache again.
void bm_sprite_add_file_new(benchmark::State &state, const char *file, int frames)
{
    SDL_Surface *img = loadbmp(file);
    const bool only_user = cache_entry(img)->refcount == 1;
    unloadbmp_by_surface(img);
    if (!only_user || !forget_masks(img, frames)) {
        state.SkipWithError("picture held elsewhere");
        return;
    }
    const int pixels = img->w * img->h;
    bmp_collect();
    for (auto _ : state) {
        SPRITE *s = nullptr;
        state.SetIterationTime(seconds_of([&] { s = sprite_add_file(file, frames, 4); }));
        COLMAP_CACHE *c = s->cmap;
        SDL_Surface *loaded = s->img;
        sprite_remove(s);
        colmap_forget_unused(c);
        unloadbmp_by_surface(loaded);
        bmp_collect();
    }
    state.counters["pixels"] = pixels;
}

// sprite_add_file of a picture another sprite shows: a cache hit and shared masks.
void bm_sprite_add_file_known(benchmark::State &state, const char *file, int frames)
{
    SPRITE *held = sprite_add_file(file, frames, 4);
    for (auto _ : state) {
        SPRITE *s = nullptr;
        state.SetIterationTime(seconds_of([&] { s = sprite_add_file(file, frames, 4); }));
        sprite_remove(s);
        unloadbmp_by_surface(held->img);
    }
    set_counters(state, held->img);
    unloadbmp_by_surface(held->img);
    sprite_remove(held);
}

struct PICTURE {
    const char *name;
    const char *file;
    int frames;
};

// From a 6x6 shot to a 1392x48 explosion strip.
constexpr std::array<PICTURE, 4> pictures = {{
    {"kugel", "kugel.png", 1},
    {"coin", "coin.png", 20},
    {"wolke01_1", "wolke01_1.png", 1},
    {"ex", "ex.png", 29},
}};

using PICTURE_BENCH = void (*)(benchmark::State &, const char *, int);

struct BENCH_KIND {
    const char *name;
    PICTURE_BENCH run;
};

constexpr std::array<BENCH_KIND, 5> kinds = {{
    {"colmap_new", bm_colmap_new},
    {"colmap_new_drawn", bm_colmap_new_drawn},
    {"colmap_known", bm_colmap_known},
    {"sprite_add_file_new", bm_sprite_add_file_new},
    {"sprite_add_file_known", bm_sprite_add_file_known},
}};

const bool registered = [] {
    for (const BENCH_KIND &k : kinds)
        for (const PICTURE &p : pictures)
            benchmark::RegisterBenchmark((std::string(k.name) + "/" + p.name).c_str(), k.run, p.file, p.frames)
                ->UseManualTime();
    return true;
}();

}  // namespace
