// Helpers shared by the runtime core's tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/image_cache.h"
#include "core/state.h"
#include "tests/support/harness.h"

// The game logs to standard output; death tests match standard error.
inline void stdout_to_stderr()
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Gives every cached image back and empties the cache, so each test starts without one.
inline void cache_reset()
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        e->refcount = 0;
    cache_collect();
}

inline int cache_size()
{
    int n = 0;
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        n++;
    return n;
}

inline BMP_CACHE *cache_entry(SDL_Surface *s)
{
    for (BMP_CACHE *e = bmp_cache; e; e = e->next)
        if (e->surface == s)
            return e;
    return nullptr;
}
