// What a test changes in the game's global state goes back when the test ends, so that a test
// program run whole (or shuffled) gives every test the world a fresh program would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_dir.h"
#include "core/font.h"
#include "core/image_cache.h"
#include "player/player.h"
#include "sprite/colmap.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

namespace {

std::vector<std::function<void()>> undos;

void run_undos()
{
    while (!undos.empty()) {
        const std::function<void()> undo = std::move(undos.back());
        undos.pop_back();
        undo();
    }
}

// After the fixture's own TearDown, whatever the test's result.
class TestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        run_undos();
        // The game never seeds rand(): every test starts from the sequence a fresh program draws.
        std::srand(1);
    }
};

// Installed as the program starts.
[[maybe_unused]] const bool installed =
    (::testing::UnitTest::GetInstance()->listeners().Append(new TestEnd), true);

}  // namespace

void at_test_end(std::function<void()> undo)
{
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        // Outside a test (a tool on the harness): the program ends with the change.
        return;
    }
    undos.push_back(std::move(undo));
}

void set_env_for_test(const char *name, const char *value)
{
    const char *old = std::getenv(name);
    std::optional<std::string> was;
    if (old != nullptr)
        was = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
    at_test_end([name = std::string(name), was] {
        if (was)
            setenv(name.c_str(), was->c_str(), 1);
        else
            unsetenv(name.c_str());
    });
}

namespace {

// The pictures the running test put into the image cache.
std::vector<SDL_Surface *> test_pictures;

BMP_CACHE *entry_of(const SDL_Surface *s)
{
    for (BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next)
        if (e->surface == s)
            return e;
    return nullptr;
}

void drop_test_pictures()
{
    // Nothing may show them any more: the world goes, and the fonts made of them.
    sprite_remove_all(0xff00);
    controller_remove_all();
    player = nullptr;
    for (FONT &f : fonts)
        if (std::find(test_pictures.begin(), test_pictures.end(), f.surface) != test_pictures.end())
            f.surface = nullptr;
    for (SDL_Surface *s : test_pictures)
        if (BMP_CACHE *e = entry_of(s))
            e->refcount = 0;
    test_pictures.clear();
    cache_collect();
}

}  // namespace

void cache_put(const char *file, SDL_Surface *s, int refcount)
{
    if (test_pictures.empty())
        at_test_end(drop_test_pictures);
    test_pictures.push_back(s);
    bmp_put(file, s, refcount);
}

SDL_Surface *test_picture(const char *file)
{
    char path[sizeof(BMP_CACHE::name)];
    std::snprintf(path, sizeof path, "%s/%s", data_dir, file);
    for (const BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next)
        if (std::strcmp(e->name, path) == 0 &&
            std::find(test_pictures.begin(), test_pictures.end(), e->surface) != test_pictures.end())
            return e->surface;
    return nullptr;
}

void cache_collect()
{
    std::vector<const SDL_Surface *> unused;
    for (const BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next)
        if (e->refcount == 0)
            unused.push_back(e->surface);
    for (COLMAP_CACHE *c = colmaps; c != nullptr;) {
        COLMAP_CACHE *next = c->next;
        if (c->refcount == 0 && std::find(unused.begin(), unused.end(), c->img) != unused.end())
            colmap_forget_unused(c);
        c = next;
    }
    bmp_collect();
}
