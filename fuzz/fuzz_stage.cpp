// Any bytes as the level file of every stage, played through the stage loop for half a minute of
// stage time with the real pictures and the ship firing all along: whatever the file says, no
// memory fault, no undefined behaviour, nothing left behind.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/difficulty.h"
#include "core/font.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "fuzz/support.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/level.h"
#include "stage/stage.h"

namespace {

std::string dir;

void clear_world()
{
    sprite_remove_all(0xff00);
    controller_remove_all();
    if (bg_type >= 0)
        bg_destroy();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz_data_dir("stage");
    fuzz_display();
    font_init();
    keymap_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A file that gives no entry ends the program, as it should; the parser's own target reads those.
    FILE *f = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r") : nullptr;
    if (f == nullptr)
        return 0;
    const int count = level_parse(f, "fuzz");
    std::fclose(f);
    level_free();
    if (count == 0)
        return 0;
    for (int level = 1; level <= 5; level++) {
        char file[32];
        std::snprintf(file, sizeof file, "/level%02d.dat", level);
        fuzz_write_file(dir + file, data, size);
    }
    // A boss in the fifth stage leads to a sixth, which brings none.
    constexpr char sixth[] = "0|B||0\n";
    fuzz_write_file(dir + "/level06.dat", reinterpret_cast<const uint8_t *>(sixth), sizeof sixth - 1);

    std::srand(1);
    clear_world();
    keys_clear();
    frame_factor = 1.0f;
    difficulty = 2;
    set_state(ST_PLAYING, 0, 0);
    stage_start();
    for (int frame = 0; frame < 300 && state_main == ST_PLAYING; frame++) {
        fuzz_clock_advance(100);
        keys[keymap[KEY_FIRE]] = 1;
        stage_work();
    }
    clear_world();
    level_free();
    return 0;
}
