// Benchmark of a frame of play with a crowd of N sprites: the mix of the busy frame scaled up, every
// sprite moving, the ship's shots testing the enemy shots and the enemies as the real shots do and the
// ship testing everything that can hit it; then the background, the sprites, the status line and the
// flip. Its floor is the same frame's blits alone, with bare pictures keyed and RLE-encoded once, and
// the same flip.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <random>
#include <vector>

#include "core/font.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "platform/display.h"
#include "render/blit.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"

namespace {

constexpr int ALL = 0xff00;

struct KIND {
    const char *file;
    int frames;
    int priority;
    int per_250;
    int32_t type;
};

// The busy frame's stage in full swing, as types: what can hit the ship, what it shoots and the rest.
constexpr std::array<KIND, 14> kinds = {{
    {"wolke01_1.png", 1, 3, 2, SP_ETC},
    {"grounder.png", 9, 1, 6, SP_ENEMY},
    {"iris.png", 11, 4, 12, SP_ENEMY},
    {"badguy.png", 9, 4, 20, SP_ENEMY},
    {"crusher.png", 15, 4, 16, SP_ENEMY},
    {"12side.png", 19, 4, 10, SP_ENEMY},
    {"kugel.png", 1, 4, 70, SP_EN_SHOT},
    {"bshoot.png", 18, 4, 40, SP_EN_SHOT},
    {"ex.png", 29, 7, 8, SP_ETC},
    {"tr_blue.png", 6, 7, 10, SP_ETC},
    {"bonus_p.png", 16, 7, 4, SP_BONUS},
    {"plasma.png", 1, 8, 50, SP_PL_SHOT},
    {"ship-med.png", 11, 8, 1, SP_PLAYER},
    {"fireball1.png", 11, 8, 1, SP_ETC},
}};

void drift(SPRITE *s)
{
    s->y += 0.5f;
    if (s->y > SCREEN_H)
        s->y = static_cast<float>(-s->h);
}

void shot(SPRITE *s)
{
    s->y -= 3.0f;
    if (s->y < static_cast<float>(-s->h))
        s->y = SCREEN_H;
    benchmark::DoNotOptimize(sprite_collide(s, SP_EN_SHOT));
    benchmark::DoNotOptimize(sprite_collide(s, SP_ENEMY));
}

void ship(SPRITE *s)
{
    benchmark::DoNotOptimize(sprite_collide(s, SP_ENEMY | SP_EN_SHOT | SP_BONUS));
}

SDL_Surface *background = nullptr;
// Bare copies of the crowd's pictures for the floor.
std::map<SDL_Surface *, SDL_Surface *> bare;

SDL_Surface *bare_copy(SDL_Surface *img)
{
    SDL_Surface *&copy = bare[img];
    if (!copy) {
        copy = SDL_ConvertSurface(img, img->format, SDL_SWSURFACE);
        if (img->flags & SDL_SRCCOLORKEY)
            SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, img->format->colorkey);
    }
    return copy;
}

void build_crowd(int n)
{
    background = loadbmp("back1.jpg");
    std::mt19937 rng(11);
    for (const KIND &k : kinds) {
        const int count = k.type == SP_PLAYER ? 1 : std::max(1, k.per_250 * n / 250);
        for (int i = 0; i < count; i++) {
            SPRITE *s = sprite_add_file(k.file, k.frames, k.priority);
            s->type = k.type;
            s->flags = SF_COLLIDE | SF_VISIBLE;
            s->frame = static_cast<int32_t>(rng() % k.frames);
            s->x = static_cast<float>(static_cast<int>(rng() % (SCREEN_W + s->w)) - s->w / 2);
            s->y = static_cast<float>(static_cast<int>(rng() % (SCREEN_H + s->h)) - s->h / 2);
            s->mover = k.type == SP_PL_SHOT ? shot : k.type == SP_PLAYER ? ship : drift;
        }
    }
    // Copies made before any blit, while the pictures are still plain pixels.
    for (SPRITE *s = sprites; s; s = s->next)
        bare_copy(s->img);
    bare_copy(background);
}

void tear_down_crowd()
{
    for (SPRITE *s = sprites; s; s = s->next)
        unloadbmp_by_surface(s->img);
    sprite_remove_all(ALL);
    unloadbmp_by_surface(background);
    background = nullptr;
    for (auto &[img, copy] : bare)
        SDL_FreeSurface(copy);
    bare.clear();
}

// The only functions callgrind counts in (scripts/bench toggles collection on their names).
[[gnu::noinline]] void measured_crowd_frame()
{
    SDL_Rect origin{0, 0, 0, 0};
    render_blit(background, nullptr, screen, &origin);
    sprite_work(ALL);
    sprite_display(ALL);
    font_print("SCORE: 001230  LIVES: 3  W: 2X-PLASMA", FONT_07, 0, 0);
    plat_flip(screen);
}

[[gnu::noinline]] void measured_crowd_floor(SDL_Surface *text)
{
    SDL_Rect origin{0, 0, 0, 0};
    SDL_BlitSurface(bare[background], nullptr, screen, &origin);
    for (SPRITE *s = sprites; s; s = s->next) {
        SDL_Rect src{static_cast<Sint16>(s->frame * s->w), 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
        SDL_Rect dst{static_cast<Sint16>(static_cast<int>(s->x)), static_cast<Sint16>(static_cast<int>(s->y)), 0, 0};
        SDL_BlitSurface(bare[s->img], &src, screen, &dst);
    }
    SDL_Rect top{0, 0, 0, 0};
    SDL_BlitSurface(text, nullptr, screen, &top);
    plat_flip(screen);
}

void bm_crowd(benchmark::State &state)
{
    build_crowd(static_cast<int>(state.range(0)));
    // The first blit of each picture builds its RLE encoding; that belongs to loading, not to a frame.
    measured_crowd_frame();
    for (auto _ : state)
        measured_crowd_frame();
    state.counters["sprites"] = sprite_count(ALL);
    tear_down_crowd();
}

void bm_crowd_floor(benchmark::State &state)
{
    build_crowd(static_cast<int>(state.range(0)));
    SDL_Surface *text = font_render("SCORE: 001230  LIVES: 3  W: 2X-PLASMA", FONT_07);
    measured_crowd_floor(text);
    for (auto _ : state)
        measured_crowd_floor(text);
    SDL_FreeSurface(text);
    state.counters["sprites"] = sprite_count(ALL);
    tear_down_crowd();
}

}  // namespace

BENCHMARK(bm_crowd)->Name("crowd")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_crowd_floor)->Name("crowd_floor")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Fixed counts of frames for callgrind (scripts/bench).
BENCHMARK(bm_crowd)->Name("crowd")->Arg(1000)->Arg(4000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_crowd_floor)->Name("crowd_floor")->Arg(1000)->Arg(4000)->Iterations(10)->Unit(benchmark::kMillisecond);
