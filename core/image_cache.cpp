// The image cache: pictures loaded once, converted to the display format and shared by reference count.
#include "core/image_cache.h"

#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/blit.h"
#include "core/data_dir.h"
#include "core/support.h"

BMP_CACHE *bmp_cache = nullptr;
uint32_t bmp_files_read = 0;

namespace {

void (*free_listener)(const SDL_Surface *surface) = nullptr;

// Warmed at start-up so that no stage or screen reads a file in the middle of play.
constexpr std::array<const char *, 78> preload_files = {
    "12side.png",     "quandrel.png",  "badguy.png",          "bgpanel.png",   "bgpanel2.png",  "bonus_f.png",
    "bonus_p.png",    "bonus_s.png",   "bonus_h.png",         "bonus_x.png",   "boss01-lo.png", "boss01-lu.png",
    "boss01-mo.png",  "boss01-mu.png", "boss01-ro.png",       "boss01-ru.png", "boss02_v2.png", "boss02_v2x.png",
    "boss03-lo.png",  "boss03-lu.png", "boss03-mo.png",       "boss03-mu.png", "boss03-ro.png", "boss03-ru.png",
    "bshoot.png",     "coin.png",      "crusher.png",         "cshoot.png",    "cube.png",      "ex.png",
    "eyefo.png",      "fireball.png",  "fireball1.png",       "firebomb.png",  "font01.png",    "font02.png",
    "font04.png",     "font05.png",    "font07.bmp",          "grounder.png",  "iris.png",      "homing.png",
    "qorv.png",       "killray-b.png", "killray-r.png",       "kugel.png",     "moon.jpg",      "plasma.png",
    "plasmaball.png", "plus1000.png",  "rotating_rocket.png", "rwingx.png",    "ship-med.png",  "speed.png",
    "tr_blue.png",    "tr_red.png",    "tr_green.png",        "target.png",    "weapon.png",    "wolke01_1.png",
    "wolke02_1.png",  "wolke03_1.png", "wolke01_2.png",       "wolke02_2.png", "wolke03_2.png", "wolke01_3.png",
    "wolke02_3.png",  "wolke03_3.png", "wolke01_4.png",       "wolke02_4.png", "wolke03_4.png", "back1.jpg",
    "back2.jpg",      "back3.jpg",     "back4.jpg",           "ming.png",      "tshoot.png",    "protectball.png",
};

using CACHE_NAME = std::array<char, sizeof(BMP_CACHE::name)>;

// A path too long for an entry's name is cut the same way here and when stored, so lookups stay
// consistent; the cut name then fails to load like any missing file.
CACHE_NAME cache_path(const char *file)
{
    CACHE_NAME path{};
    std::snprintf(path.data(), path.size(), "%s/%s", data_dir, file);
    return path;
}

BMP_CACHE *find_by_name(const char *path)
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        if (std::strcmp(e->name, path) == 0)
            return e;
    return nullptr;
}

// Pictures are asked for by file name many times a frame (a firebomb makes 71 shots at once): each
// name's entry is found again through this index instead of formatting its path and comparing that
// with every entry's. An indexed entry is used only while its name is still the data directory's file
// of that name; bmp_collect, the one place that frees entries, empties the index.
std::unordered_map<std::string, BMP_CACHE *> entry_of_file;
// The name looked up, in a string kept from one look-up to the next so that none allocates (the C++
// library of the handhelds' compilers cannot look a std::string key up by a string_view).
std::string lookup_key;

bool names_file(const BMP_CACHE *e, const char *file)
{
    const size_t dir = std::strlen(data_dir);
    return std::strncmp(e->name, data_dir, dir) == 0 && e->name[dir] == '/' && std::strcmp(e->name + dir + 1, file) == 0;
}

BMP_CACHE *find_by_file(const char *file)
{
    lookup_key.assign(file);
    const auto it = entry_of_file.find(lookup_key);
    if (it != entry_of_file.end() && names_file(it->second, file))
        return it->second;
    const CACHE_NAME path = cache_path(file);
    BMP_CACHE *e = find_by_name(path.data());
    if (e)
        entry_of_file[file] = e;
    return e;
}

// What SDL_DisplayFormat makes of a picture as SDL_image reads PNGs and JPEGs without transparency (24-bit,
// red in the first byte) for a 5-6-5 display: the same surface, each channel cut to its top bits as the
// library's own conversion does, at a fraction of its cost (SDL converts 24-bit pixels by its generic
// per-pixel path: on the console about a sixth of the whole start-up). Other pictures and displays go to
// the library.
SDL_Surface *display_format(SDL_Surface *loaded)
{
    const SDL_Surface *display = SDL_GetVideoSurface();
    const SDL_PixelFormat *f = loaded->format;
    const SDL_PixelFormat *d = display != nullptr ? display->format : nullptr;
    const bool plain = f->BytesPerPixel == 3 && f->Rmask == 0x0000ff && f->Gmask == 0x00ff00 && f->Bmask == 0xff0000 &&
                       f->Amask == 0 && (loaded->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK)) == 0;
    if (!plain || d == nullptr || (display->flags & SDL_HWSURFACE) || d->BytesPerPixel != 2 || d->Rmask != 0xf800 ||
        d->Gmask != 0x07e0 || d->Bmask != 0x001f || d->Amask != 0)
        return SDL_DisplayFormat(loaded);
    SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 16, d->Rmask, d->Gmask, d->Bmask, 0);
    if (out == nullptr)
        return nullptr;
    if (SDL_MUSTLOCK(loaded))
        SDL_LockSurface(loaded);
    const auto *from = static_cast<const uint8_t *>(loaded->pixels);
    auto *to = static_cast<uint8_t *>(out->pixels);
    for (int y = 0; y < loaded->h; y++, from += loaded->pitch, to += out->pitch) {
        const uint8_t *p = from;
        auto *q = reinterpret_cast<uint16_t *>(to);
        for (int x = 0; x < loaded->w; x++, p += 3)
            q[x] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    }
    if (SDL_MUSTLOCK(loaded))
        SDL_UnlockSurface(loaded);
    SDL_SetClipRect(out, &loaded->clip_rect);
    return out;
}

// The cached picture of `file` with one more user, read on first use; a picture that cannot be read
// or converted ends the program when `fatal`, and gives null otherwise.
SDL_Surface *load_cached(const char *file, bool fatal)
{
    if (BMP_CACHE *e = find_by_file(file)) {
        e->refcount++;
        return e->surface;
    }
    const CACHE_NAME path = cache_path(file);

    SDL_Surface *loaded = IMG_Load(path.data());
    if (!loaded) {
        if (!fatal)
            return nullptr;
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant load image %s: %s", path.data(), SDL_GetError());
    }
    SDL_Surface *converted = display_format(loaded);
    if (!converted) {
        SDL_FreeSurface(loaded);
        if (!fatal)
            return nullptr;
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant convert image %s to display format: %s", path.data(), SDL_GetError());
    }
    SDL_FreeSurface(loaded);
    bmp_files_read++;
    keyed_keep(converted);

    auto *e = static_cast<BMP_CACHE *>(safe_malloc(sizeof(BMP_CACHE)));
    std::memcpy(e->name, path.data(), path.size());
    e->refcount = 1;
    e->surface = converted;
    e->next = bmp_cache;
    bmp_cache = e;
    entry_of_file[file] = e;
    return converted;
}

}  // namespace

SDL_Surface *loadbmp(const char *file)
{
    return load_cached(file, true);
}

SDL_Surface *loadbmp_if_readable(const char *file)
{
    return load_cached(file, false);
}

void unloadbmp_by_surface(SDL_Surface *surface)
{
    BMP_CACHE *e = bmp_cache;
    while (e && e->surface != surface)
        e = e->next;
    if (!e) {
        CHECKPOINT();
        logmsg(LOG_WARN, "unloadbmp_by_surface: object not found");
        return;
    }
    if (e->refcount > 0) {
        e->refcount--;
        return;
    }
    CHECKPOINT();
    logmsg(LOG_WARN, "unloadbmp_by_surface: refcount for object %s is already zero", e->name);
}

void unloadbmp_by_name(const char *file)
{
    BMP_CACHE *e = find_by_file(file);
    if (!e) {
        CHECKPOINT();
        logmsg(LOG_WARN, "unloadbmp_by_name: object not found");
        return;
    }
    if (e->refcount > 0) {
        e->refcount--;
        return;
    }
    CHECKPOINT();
    logmsg(LOG_WARN, "unloadbmp_by_name: refcount for object %s is already zero", e->name);
}

void bmp_put(const char *file, SDL_Surface *surface, int32_t refcount)
{
    const CACHE_NAME path = cache_path(file);
    auto *e = static_cast<BMP_CACHE *>(safe_malloc(sizeof(BMP_CACHE)));
    std::memcpy(e->name, path.data(), path.size());
    e->refcount = refcount;
    e->surface = surface;
    e->next = bmp_cache;
    bmp_cache = e;
    entry_of_file[file] = e;
}

void bmp_collect()
{
    entry_of_file.clear();
    BMP_CACHE **link = &bmp_cache;
    while (BMP_CACHE *e = *link) {
        if (e->refcount == 0) {
            *link = e->next;
            // Nothing else refers to an unused entry's surface: freeing it is what gives memory back.
            if (free_listener != nullptr)
                free_listener(e->surface);
            keyed_forget(e->surface);
            SDL_FreeSurface(e->surface);
            std::free(e);
        } else {
            link = &e->next;
        }
    }
}

void bmp_set_free_listener(void (*freed)(const SDL_Surface *surface))
{
    free_listener = freed;
}

void bmp_preload()
{
    for (const char *file : preload_files)
        unloadbmp_by_surface(loadbmp(file));
}
