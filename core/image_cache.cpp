// The image cache: pictures loaded once, converted to the renderer's form and shared by reference count.
#include "core/image_cache.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/data_dir.h"
#include "core/support.h"
#include "render/picture.h"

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

// The cached picture of `file` with one more user, read on first use; a picture that cannot be read
// or converted ends the program when `fatal`, and gives null otherwise.
SDL_Surface *load_cached(const char *file, bool fatal)
{
    if (BMP_CACHE *e = find_by_file(file)) {
        e->refcount++;
        return e->surface;
    }
    const CACHE_NAME path = cache_path(file);

    bool read = false;
    SDL_Surface *converted = picture_load(path.data(), read);
    if (!read) {
        if (!fatal)
            return nullptr;
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant load image %s: %s", path.data(), picture_error());
    }
    if (!converted) {
        if (!fatal)
            return nullptr;
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant convert image %s to display format: %s", path.data(), picture_error());
    }
    bmp_files_read++;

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
            picture_free(e->surface);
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
