// Helpers of the screen tests: a started game on the test clock, held keys, frame stepping and
// checks of what the screen shows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/data_dir.h"
#include "core/input.h"
#include "core/state.h"
#include "tests/support/harness.h"

// The real start-up (fonts, image cache, menus, table) on the dummy display, on a fresh copy of the
// data (the name entry saves the table there).
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_data_dir(copy_data_dir("screen"));
        harness_start();
        // The splash is left for the state the test sets.
        keys_clear();
    }
};

inline void hold_key(int key)
{
    keys[keymap[key]] = 1;
}

inline void release_key(int key)
{
    keys[keymap[key]] = 0;
}

// One frame of the real main loop on a 28 ms frame (frame_factor 1 at EASY).
inline void frame()
{
    harness_run(1);
}

// Runs frames until `done` holds; returns the number run, or -1 when `limit` frames were not enough.
inline int frames_until(const std::function<bool()> &done, int limit = 5000)
{
    for (int n = 1; n <= limit; n++) {
        frame();
        if (done())
            return n;
    }
    return -1;
}

inline int frames_in(int main, int sub, int limit = 5000)
{
    return frames_until([=] { return state_main != main || state_sub != sub; }, limit);
}

inline uint16_t pixel_at(SDL_Surface *s, int x, int y)
{
    return static_cast<const uint16_t *>(s->pixels)[y * s->pitch / 2 + x];
}

inline void fill_screen(uint16_t value)
{
    SDL_FillRect(screen, nullptr, value);
}

// Surfaces with an RLE colour key are readable only while locked.
// Counts the pixels of `s` (all but its colour key 0) that differ from the screen when `s` is
// placed with its top-left corner at (x, y); pixels off the screen are not compared.
inline int mismatches_at(SDL_Surface *s, int x, int y)
{
    SDL_LockSurface(s);
    int bad = 0;
    for (int sy = 0; sy < s->h; sy++) {
        for (int sx = 0; sx < s->w; sx++) {
            const int px = x + sx, py = y + sy;
            if (px < 0 || py < 0 || px >= screen->w || py >= screen->h)
                continue;
            const uint16_t p = pixel_at(s, sx, sy);
            if (p != 0 && pixel_at(screen, px, py) != p)
                bad++;
        }
    }
    SDL_UnlockSurface(s);
    return bad;
}

// Number of non-key pixels of `s`.
inline int solid_pixels(SDL_Surface *s)
{
    SDL_LockSurface(s);
    int n = 0;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            n += pixel_at(s, x, y) != 0;
    SDL_UnlockSurface(s);
    return n;
}
