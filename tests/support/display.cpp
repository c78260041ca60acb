// Headless display for tests: dummy drivers and the real 320x240x16 display opened once per program.
#include "platform/display.h"
#include "tests/support/harness.h"

#include <malloc.h>

#include <cstdlib>

#include "core/data_dir.h"
#include "core/state.h"
#include "sound/sound.h"
#include "qorv_config.h"

void harness_use_dummy_drivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // As the game does: SDL shuts down before the libraries are unloaded at exit. Otherwise an
    // audio thread still mixing can call into a mixer that is already gone (seen on the SDL 2
    // based SDL 1.2).
    [[maybe_unused]] static const bool quit_at_exit = std::atexit(SDL_Quit) == 0;
}

void DisplayTest::SetUpTestSuite()
{
    data_dir = QORV_TEST_DATA_DIR;
    if (screen != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return;
    }
    harness_use_dummy_drivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    screen = plat_set_video_mode(SCREEN_W, SCREEN_H, 16, qorv_config::fullscreen ? SDL_FULLSCREEN : 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
}

uint64_t surface_hash(SDL_Surface *s)
{
    uint64_t hash = 14695981039346656037ull;
    if (SDL_MUSTLOCK(s)) {
        SDL_LockSurface(s);
    }
    const int row_bytes = s->w * s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++) {
        const auto *row = static_cast<const uint8_t *>(s->pixels) + y * s->pitch;
        for (int i = 0; i < row_bytes; i++) {
            hash ^= row[i];
            hash *= 1099511628211ull;
        }
    }
    if (SDL_MUSTLOCK(s)) {
        SDL_UnlockSurface(s);
    }
    return hash;
}

::testing::AssertionResult rgb565_within_one_step(uint16_t got, uint16_t want)
{
    struct Channel {
        int shift, mask;
    };
    for (const Channel c : {Channel{11, 0x1f}, Channel{5, 0x3f}, Channel{0, 0x1f}})
        if (std::abs(((got >> c.shift) & c.mask) - ((want >> c.shift) & c.mask)) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is more than one step from 0x"
                                                 << want;
    return ::testing::AssertionSuccess();
}

bool classic_sdl()
{
    const SDL_version *v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

size_t heap_in_use()
{
    // A game track read again in the background allocates while frames go on: counted once taken.
    music_reload_wait();
    // mallinfo2 is glibc 2.33's; the handhelds' glibc is older, and its int counts are wide enough here.
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    return mallinfo2().uordblks;
#else
    return static_cast<unsigned>(mallinfo().uordblks);
#endif
}
