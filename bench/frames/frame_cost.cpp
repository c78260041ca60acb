// Frames of real play through the real main loop, headless, for measuring what a frame costs and for
// checking that a change leaves every frame as it was.
//
//   qorv_frames WINDOW      WINDOW: stage1 .. stage4, boss2, firebomb
//
// Each window starts the game, reaches its stage through "NEW GAME" and plays it with the ship weaving and
// firing, its lives topped up. After a warm-up the window's measured frames follow; for each one a line
//   <frame> <screen hash> <state hash> <sprites> <firebomb shots made> <loading>
// goes to stdout. The state hash covers the sprite list in order and the sounds started.
//
// Under callgrind (--collect-atstart=no --instr-atstart=no --separate-threads=yes) every counted frame
// leaves three dumps: "game <frame>" is the whole frame of the main loop, "floor <frame>" is the same frame's
// blits onto the screen done again with bare SDL: the same pictures, their colour key and alpha set once,
// RLE-encoded beforehand, nothing else; "flip <frame>" is one more flip of the screen alone, what the
// library's presenting costs. scripts/bench reads them.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "effects/bonus.h"
#include "frontend/menu.h"
#include "platform/controls.h"
#include "player/player.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t FRAME_MS = 28;
constexpr int WEAVE_FRAMES = 32;

// ---- the floor: the frame's screen blits again, bare ----

struct BLIT {
    SDL_Surface *copy;
    bool whole_source;
    SDL_Rect src;
    bool at_origin;
    SDL_Rect dst;
};

bool recording = false;

// Callgrind counts only while collecting; the tool's own work in the middle of a frame is left out.
bool collecting = false;

void collect(bool on)
{
    if (on != collecting) {
        CALLGRIND_TOGGLE_COLLECT;
        collecting = on;
    }
}

// Leaves the enclosing code's work out of the count.
struct UNCOUNTED {
    bool was = collecting;
    UNCOUNTED() { collect(false); }
    ~UNCOUNTED() { collect(was); }
};
std::vector<BLIT> frame_blits;
int blits_without_floor = 0;
// Bare copies of the pictures blitted, by source surface and alpha; dropped when the source is freed.
std::map<std::pair<SDL_Surface *, int>, SDL_Surface *> floor_copies;
SDL_Surface *floor_screen = nullptr;

const char *cache_name_of(SDL_Surface *s)
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        if (e->surface == s)
            return e->name;
    return nullptr;
}

SDL_Surface *plain_copy(SDL_Surface *src);

// The picture's pixels: cached pictures come again from their file, others are copied.
SDL_Surface *bare_pixels(SDL_Surface *src)
{
    if (const char *name = cache_name_of(src)) {
        SDL_Surface *loaded = IMG_Load(name);
        if (!loaded)
            return nullptr;
        SDL_Surface *converted = SDL_DisplayFormat(loaded);
        SDL_FreeSurface(loaded);
        return converted;
    }
    if (src->pixels == nullptr)
        return nullptr;
    return plain_copy(src);
}

SDL_Surface *plain_copy(SDL_Surface *src)
{
    const SDL_PixelFormat *f = src->format;
    SDL_Surface *copy =
        SDL_CreateRGBSurface(SDL_SWSURFACE, src->w, src->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!copy)
        return nullptr;
    for (int y = 0; y < src->h; y++)
        std::memcpy(static_cast<uint8_t *>(copy->pixels) + y * copy->pitch,
                    static_cast<const uint8_t *>(src->pixels) + y * src->pitch,
                    static_cast<size_t>(src->w) * f->BytesPerPixel);
    return copy;
}

// Plain pixels by source: kept for every alpha the source is drawn with later.
std::map<SDL_Surface *, SDL_Surface *> plain_copies;

SDL_Surface *floor_copy(SDL_Surface *src)
{
    if (!floor_screen) {
        const SDL_PixelFormat *f = screen->format;
        floor_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                            f->Bmask, 0);
    }
    const int alpha = (src->flags & SDL_SRCALPHA) ? src->format->alpha : 255;
    const auto key = std::make_pair(src, alpha);
    if (auto it = floor_copies.find(key); it != floor_copies.end())
        return it->second;
    auto plain = plain_copies.find(src);
    if (plain == plain_copies.end())
        plain = plain_copies.emplace(src, bare_pixels(src)).first;
    SDL_Surface *copy = plain->second ? plain_copy(plain->second) : nullptr;
    if (copy) {
        if (src->flags & SDL_SRCCOLORKEY)
            SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, src->format->colorkey);
        if (alpha != 255)
            SDL_SetAlpha(copy, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(alpha));
        // The first blit builds the encoding, outside any measured frame.
        SDL_Rect origin{0, 0, 0, 0};
        SDL_BlitSurface(copy, nullptr, floor_screen, &origin);
    }
    floor_copies[key] = copy;
    return copy;
}

void record_blit(SDL_Surface *src, const SDL_Rect *srcrect, const SDL_Rect *dstrect)
{
    SDL_Surface *copy = floor_copy(src);
    if (!copy) {
        if (std::getenv("QORV_FRAMES_DEBUG"))
            std::fprintf(stderr, "no copy: %dx%d flags %x pixels %p\n", src->w, src->h, src->flags, src->pixels);
        blits_without_floor++;
        return;
    }
    BLIT b{copy, srcrect == nullptr, srcrect ? *srcrect : SDL_Rect{}, dstrect == nullptr,
           dstrect ? *dstrect : SDL_Rect{}};
    frame_blits.push_back(b);
}

void replay_floor()
{
    for (BLIT &b : frame_blits) {
        SDL_Rect src = b.src;
        SDL_Rect dst = b.dst;
        SDL_BlitSurface(b.copy, b.whole_source ? nullptr : &src, floor_screen, b.at_origin ? nullptr : &dst);
    }
    frame_blits.clear();
}

// ---- the state hash ----

uint64_t state_hash = 0;

void hash_bytes(const void *p, size_t n)
{
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; i++) {
        state_hash ^= b[i];
        state_hash *= 1099511628211ull;
    }
}

template <typename T>
void hash_value(const T &v)
{
    hash_bytes(&v, sizeof v);
}

int colmap_count()
{
    int n = 0;
    for (const COLMAP_CACHE *c = colmaps; c; c = c->next)
        n++;
    return n;
}

int count_of_type(int32_t type)
{
    int n = 0;
    for (const SPRITE *s = sprites; s; s = s->next)
        if (s->type == type)
            n++;
    return n;
}

uint64_t sprites_hash()
{
    for (const SPRITE *s = sprites; s; s = s->next) {
        hash_value(s->type);
        hash_value(s->x);
        hash_value(s->y);
        hash_value(s->frame);
        hash_value(s->flags);
        hash_value(s->alpha);
        hash_value(s->priority);
    }
    return state_hash;
}

}  // namespace

// Every blit of the game goes through here in this program (linked with --wrap): the renderer's blits,
// and its faded pictures, which stand for the library blits of them.
extern "C" int __real__Z11render_blitP11SDL_SurfaceP8SDL_RectS0_S2_(SDL_Surface *src, SDL_Rect *srcrect,
                                                                   SDL_Surface *dst, SDL_Rect *dstrect);
extern "C" int __wrap__Z11render_blitP11SDL_SurfaceP8SDL_RectS0_S2_(SDL_Surface *src, SDL_Rect *srcrect,
                                                                   SDL_Surface *dst, SDL_Rect *dstrect)
{
    if (dst == screen) {
        UNCOUNTED outside;
        if (recording)
            record_blit(src, srcrect, dstrect);
        else
            // Pictures made before the measured frames are copied before they are drawn.
            floor_copy(src);
    }
    return __real__Z11render_blitP11SDL_SurfaceP8SDL_RectS0_S2_(src, srcrect, dst, dstrect);
}

extern "C" void __real__Z17render_over_blackP11SDL_SurfaceS0_ii(SDL_Surface *src, SDL_Surface *dst, int x, int y);
extern "C" void __wrap__Z17render_over_blackP11SDL_SurfaceS0_ii(SDL_Surface *src, SDL_Surface *dst, int x, int y)
{
    if (dst == screen && recording) {
        UNCOUNTED outside;
        SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        record_blit(src, nullptr, &at);
    }
    __real__Z17render_over_blackP11SDL_SurfaceS0_ii(src, dst, x, y);
}

extern "C" void __real__Z12render_fadedP11SDL_SurfacejhS0_ii(SDL_Surface *src, uint32_t flag, uint8_t alpha,
                                                             SDL_Surface *dst, int x, int y);
extern "C" void __wrap__Z12render_fadedP11SDL_SurfacejhS0_ii(SDL_Surface *src, uint32_t flag, uint8_t alpha,
                                                             SDL_Surface *dst, int x, int y)
{
    __real__Z12render_fadedP11SDL_SurfacejhS0_ii(src, flag, alpha, dst, x, y);
    if (dst == screen && recording) {
        UNCOUNTED outside;
        SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        record_blit(src, nullptr, &at);
    }
}

extern "C" void __real_SDL_FreeSurface(SDL_Surface *s);
extern "C" void __wrap_SDL_FreeSurface(SDL_Surface *s)
{
    {
        UNCOUNTED outside;
        plain_copies.erase(s);
        for (auto it = floor_copies.begin(); it != floor_copies.end();) {
            if (it->first.first == s) {
                // The floor keeps its own copy for blits already recorded this frame.
                it = floor_copies.erase(it);
            } else {
                ++it;
            }
        }
    }
    __real_SDL_FreeSurface(s);
}

// A frame that loads music is a loading frame, not a frame of play.
bool music_loaded = false;
extern "C" Mix_Music *__real_Mix_LoadMUS(const char *file);
extern "C" Mix_Music *__wrap_Mix_LoadMUS(const char *file)
{
    music_loaded = true;
    return __real_Mix_LoadMUS(file);
}

extern "C" int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks);
extern "C" int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks)
{
    if (recording) {
        UNCOUNTED outside;
        hash_value(channel);
        hash_value(chunk ? chunk->alen : 0u);
        hash_value(loops);
    }
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}

namespace {

// ---- reaching and playing a stage ----

struct WINDOW {
    const char *name;
    int level;
    bool boss_only;  // the stage's script cut down to its boss
    int warm_up;     // frames played before the measured ones
    int measured;
    int firebomb_at;  // measured frame at which a firebomb item is put on the ship, or -1
};

constexpr WINDOW windows[] = {
    {"stage1", 1, false, 1500, 225, -1}, {"stage2", 2, false, 1500, 225, -1},
    {"stage3", 3, false, 1500, 225, -1}, {"stage4", 4, false, 1500, 225, -1},
    {"boss2", 2, true, 0, 1200, -1},     {"firebomb", 4, false, 1500, 20, 10},
};

bool run_until(const std::function<bool()> &done, int limit)
{
    for (int n = 0; n < limit; n++) {
        if (harness_run(1, FRAME_MS) == 0)
            return false;
        if (done())
            return true;
    }
    return false;
}

std::string boss_script(const std::string &level_file, const std::string &keyword)
{
    std::ifstream in(level_file);
    std::string line;
    std::string background = "0";
    std::string strength = "1";
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string time, command, name, param;
        std::getline(fields, time, '|');
        std::getline(fields, command, '|');
        std::getline(fields, name, '|');
        std::getline(fields, param);
        if (command == "B")
            background = param;
        if (command == "E" && name == keyword) {
            strength = param;
            break;
        }
    }
    return "0|B||" + background + "\n80|E|" + keyword + "|" + strength + "\n";
}

std::string stage_data(const WINDOW &w)
{
    const std::string dir = copy_data_dir(w.name);
    const auto level_file = [&dir](int n) {
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", n);
        return (fs::path(dir) / file).string();
    };
    for (int n = 1; n < w.level; n++)
        // Nothing on the way: one entry that never comes, as a stage without any is refused.
        std::ofstream(level_file(n)) << "99999|B||1\n";
    if (w.boss_only) {
        const std::string keyword = "BOSS0" + std::to_string(w.level);
        const std::string script = boss_script(level_file(w.level), keyword);
        std::ofstream(level_file(w.level)) << script;
    }
    return dir;
}

void start_stage(const WINDOW &w)
{
    harness_start();
    if (!run_until([] { return state_main == ST_MENU && state_sub == MENU_MAIN && main_menu.fade == FADE_SHOWN; },
                   1200)) {
        std::fprintf(stderr, "the main menu never came\n");
        std::exit(1);
    }
    harness_run(8, FRAME_MS);
    inject_press(harness_frames(), PAD_A);
    if (!run_until([] { return state_main == ST_PLAYING && player != nullptr; }, 100)) {
        std::fprintf(stderr, "no game started\n");
        std::exit(1);
    }
    for (int n = 1; n < w.level; n++) {
        player_data()->bossmode = BOSS_DEFEATED;
        harness_run(1, FRAME_MS);
    }
    inject_button(harness_frames(), PAD_A, true);
}

int weave_start = 0;

// The ship weaves to and fro under the middle of the screen and gets back every life it loses.
void play_frame()
{
    const int f = harness_frames() - weave_start;
    if (f % (2 * WEAVE_FRAMES) == 0)
        inject_press(harness_frames(), PAD_LEFT, WEAVE_FRAMES);
    else if (f % (2 * WEAVE_FRAMES) == WEAVE_FRAMES)
        inject_press(harness_frames(), PAD_RIGHT, WEAVE_FRAMES);
    if (state_main == ST_PLAYING && player_data()->lives < PLAYER_START_LIVES)
        player_data()->lives = PLAYER_START_LIVES;
}

}  // namespace

int main(int argc, char **argv)
{
    const WINDOW *window = nullptr;
    for (const WINDOW &w : windows)
        if (argc == 2 && std::strcmp(argv[1], w.name) == 0)
            window = &w;
    if (!window) {
        std::fprintf(stderr, "usage: qorv_frames stage1|stage2|stage3|stage4|boss2|firebomb\n");
        return 2;
    }
    const std::string dir = stage_data(*window);
    data_dir = dir.c_str();
    start_stage(*window);
    // Half a weave first: from the middle of the bottom to the right end.
    weave_start = harness_frames() + WEAVE_FRAMES / 2;
    inject_press(harness_frames(), PAD_RIGHT, WEAVE_FRAMES / 2);
    for (int n = 0; n < window->warm_up; n++) {
        play_frame();
        harness_run(1, FRAME_MS);
    }

    // QORV_FRAMES_EVERY=k counts only every k-th frame (for a slow library); the others still run and print.
    const char *every_text = std::getenv("QORV_FRAMES_EVERY");
    const int every = every_text && std::atoi(every_text) > 0 ? std::atoi(every_text) : 1;
    if (every == 1)
        CALLGRIND_START_INSTRUMENTATION;
    for (int n = 0; n < window->measured; n++) {
        const bool counted = n % every == 0;
        if (counted && every > 1)
            CALLGRIND_START_INSTRUMENTATION;
        play_frame();
        if (n == window->firebomb_at && state_main == ST_PLAYING)
            // The item lands 20 pixels right of where it is put: on the ship's middle.
            bonus_add(static_cast<int>(player->x) + player->w / 2 - 20, static_cast<int>(player->y), SP_BONUS_FIREBOMB);
        const int fireballs = count_of_type(SP_PL_FIREBOMB);
        const int masks = colmap_count();
        music_loaded = false;
        char name[32];
        recording = counted;
        collect(counted);
        harness_run(1, FRAME_MS);
        collect(false);
        recording = false;
        if (counted) {
            std::snprintf(name, sizeof name, "game %d", n);
            CALLGRIND_DUMP_STATS_AT(name);
            collect(true);
            replay_floor();
            collect(false);
            std::snprintf(name, sizeof name, "floor %d", n);
            CALLGRIND_DUMP_STATS_AT(name);
            // The flip on its own, to tell the frame's work from the library's presenting.
            collect(true);
            SDL_Flip(screen);
            collect(false);
            std::snprintf(name, sizeof name, "flip %d", n);
            CALLGRIND_DUMP_STATS_AT(name);
            if (every > 1)
                CALLGRIND_STOP_INSTRUMENTATION;
        }
        const int made = state_main == ST_PLAYING ? count_of_type(SP_PL_FIREBOMB) - fireballs : 0;
        // Loading: masks of a picture no sprite had used (m), music (M); "-" for a frame of play only.
        std::string loading;
        if (colmap_count() > masks)
            loading += 'm';
        if (music_loaded)
            loading += 'M';
        std::printf("%d %016llx %016llx %d %d %s\n", n, static_cast<unsigned long long>(surface_hash(screen)),
                    static_cast<unsigned long long>(sprites_hash()), sprite_count(0xff00), made > 0 ? made : 0,
                    loading.empty() ? "-" : loading.c_str());
    }
    if (blits_without_floor > 0)
        std::fprintf(stderr, "%d blits had no bare copy and are missing from the floor\n", blits_without_floor);
    return 0;
}
