// Headless test harness: the dummy display, a clock the test controls, joystick events
// injected for given frames, and a runner that drives the real main loop frame by frame.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a test changes in the game's global state is put back when it ends, after its fixture's
// TearDown and whatever its result: `undo` runs then, newest first (outside a test it never runs).
// Every test also ends with rand() back at the sequence of a fresh program.
void at_test_end(std::function<void()> undo);
// Points data_dir at `dir` (a copy the harness keeps alive) until the test ends.
void use_data_dir(const std::string &dir);
// Sets (or, with a null value, removes) an environment variable until the test ends.
void set_env_for_test(const char *name, const char *value);

// Puts a picture made by the test into the image cache under a file name of the current data directory,
// found before any other picture of that name, with the given count; the cache owns it from here.
// When the test ends its pictures leave the cache, after every sprite, controller and font that
// could still show them.
void cache_put(const char *file, SDL_Surface *s, int refcount = 1);
// The picture the running test put into the cache under this file name of the current data
// directory (the newest), or null.
SDL_Surface *test_picture(const char *file);
// Frees the cache's unused pictures, as the game's collection does, and the collision masks made of
// them (the masks are found by a picture's address, which a new picture may get again).
void cache_collect();

// Whether the SDL library is classic SDL 1.2 (not the SDL 2 based compatibility library), the reference
// the renderer's pixels are compared with.
bool classic_sdl();

// Sets SDL_VIDEODRIVER and SDL_AUDIODRIVER to "dummy" (before SDL starts).
void harness_use_dummy_drivers();

// Opens SDL video and the real 320x240x16 display through the dummy driver into `screen`,
// once per test program; the data directory is the build's generated _episode1.
class DisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

// The test clock: installed through the platform layer, it only moves when told to.
void test_clock_install(uint32_t start_ms = 0);
void test_clock_set(uint32_t ms);
void test_clock_advance(uint32_t ms);
uint32_t test_clock_now();

// Joystick events queued for a frame of the runner (frame numbers count from 0,
// the first frame run after harness_start). They are pushed into SDL's queue before that frame
// (events for a frame already run go out before the next one).
void inject_button(int frame, int button, bool down);
void inject_axis(int frame, int axis, int16_t value);
void inject_quit(int frame);
// Press at `frame`, release `hold` frames later.
void inject_press(int frame, int button, int hold = 2);

// The runner: game_init with the test clock installed, then whole frames of the
// real main loop with a fixed frame time. The run ends with the test (game_reset).
void harness_start();
// Puts back what a game's start-up and play changed: the sprites, controllers, level, background and
// sound gone, no recording or playback, the real clock and the built-in controls back, and the game's
// globals as a program starts with them. Tests that play without the runner register it themselves
// (at_test_end).
void game_reset();
// Halts every effect and the music, sets the sound's globals as a program starts with them and closes
// the mixer however often it was opened: sound as a program starts, and no audio thread left to hold
// a lock when a death test forks. The module player loses the samples of a track still loaded
// (scripts/lsan.supp).
void sound_close();
// Runs up to n frames, advancing the clock by frame_ms before each one; stops early when the
// state becomes ST_QUIT. Returns the number of frames run.
int harness_run(int n, uint32_t frame_ms = 28);
// Frames run so far.
int harness_frames();

// A fresh copy of the generated episode-1 data directory under the test's own temporary
// folder, for tests that change or remove files; returns its path.
std::string copy_data_dir(const std::string &name);

// Raw 16-bit pixels of a surface, row after row, hashed (FNV-1a) for golden comparisons.
uint64_t surface_hash(SDL_Surface *s);

// RAII ownership of a surface in tests.
struct SurfaceDeleter {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Two RGB565 pixels whose red, green and blue differ by at most one step each: blends of the same
// pixels may round their lowest bit differently from one SDL library to another.
::testing::AssertionResult rgb565_within_one_step(uint16_t got, uint16_t want);

// Bytes of the heap in use (malloc's count), to show what a screen or a track keeps; a track read
// again in the background is taken first.
size_t heap_in_use();
