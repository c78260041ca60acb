// Benchmark program: the dummy display, the generated data and a still clock, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "core/data_dir.h"
#include "core/font.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "qorv_config.h"

const char *data_dir = QORV_BENCH_DATA_DIR;

namespace {

// With a clock installed the flip never waits for the next 60 Hz slot, so a frame costs only its work.
uint32_t still_clock()
{
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // Headless unless a video driver is asked for: scripts/bench measures a desktop window's flip under
    // a virtual X server with SDL_VIDEODRIVER=x11.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    screen = plat_set_video_mode(SCREEN_W, SCREEN_H, 16, qorv_config::fullscreen ? SDL_FULLSCREEN : 0);
    if (screen == nullptr) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    plat_set_clock(still_clock);
    font_init();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
