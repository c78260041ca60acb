// qorv_stage_frames: a fixed session of stage 1 for counting the CPU's work per frame under an
// emulator. Through the splash, the title and NEW GAME with a press now and then, then FRAMES frames
// of stage 1 with the ship still and fire held down, lives topped up so it never ends. The measured
// frames lie between two calls of qorv_measure_mark, which a counting plugin watches for.
// qorv_stage_frames FRAMES [MAPS_FILE]: MAPS_FILE receives the program's memory map before the frames.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/data_dir.h"
#include "core/input.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "platform/controls.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

extern "C" __attribute__((noinline, used)) void qorv_measure_mark()
{
    // A call of its own, so that the plugin sees its code run.
    asm volatile("" ::: "memory");
}

namespace {

constexpr uint32_t frame_ms = 17;

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FRAMES [MAPS_FILE]\n", argv[0]);
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    data_dir = QORV_TEST_DATA_DIR;
    harness_start();
    for (int f = 0; f < 3000 && !(state_main == ST_MENU && state_sub == MENU_MAIN); f++) {
        if (f % 40 == 0)
            inject_press(harness_frames(), PAD_A, 2);
        harness_run(1, frame_ms);
    }
    harness_run(60, frame_ms);
    inject_press(harness_frames(), PAD_A, 2);
    for (int f = 0; f < 600 && !(state_main == ST_PLAYING && !state_init && player); f++)
        harness_run(1, frame_ms);
    if (state_main != ST_PLAYING || !player) {
        std::fprintf(stderr, "stage 1 did not start\n");
        return 1;
    }
    if (argc > 2) {
        std::ifstream maps("/proc/self/maps");
        std::ofstream(argv[2]) << maps.rdbuf();
    }
    PLAYER *p = player_data();
    qorv_measure_mark();
    for (int f = 0; f < frames && state_main == ST_PLAYING; f++) {
        if (p->lives < 3)
            p->lives = 3;
        keys[keymap[KEY_FIRE]] = 1;
        harness_run(1, frame_ms);
    }
    qorv_measure_mark();
    std::printf("frames %d score %d sprites %d screen %016llx\n", frames, static_cast<int>(p->score),
                sprite_count(0xffff), static_cast<unsigned long long>(surface_hash(screen)));
    std::fflush(stdout);
    // The game's own exit path would save the high-score table.
    std::_Exit(0);
}
