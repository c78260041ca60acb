// qorv_pilot: plays one stage with the pilot and prints what happened, one line, for scripts/difficulty.
// qorv_pilot EPISODE STAGE DIFFICULTY RUN [still] [losses] [shots=DIR]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data_dir.h"
#include "tests/support/pilot.h"

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s episode1|ruvo STAGE DIFFICULTY RUN [still] [losses] [shots=DIR]\n", argv[0]);
        return 2;
    }
    const std::string episode = argv[1];
    data_dir = episode == "ruvo" ? QORV_TEST_RUVO_DIR : QORV_TEST_DATA_DIR;
    PILOT_SETTINGS settings;
    settings.stage = std::atoi(argv[2]);
    settings.difficulty = std::atoi(argv[3]);
    settings.run = std::atoi(argv[4]);
    for (int i = 5; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "still")
            settings.still = true;
        else if (arg == "losses")
            settings.log_losses = true;
        else if (arg.rfind("shots=", 0) == 0)
            settings.screenshot_dir = arg.substr(6);
    }
    const PILOT_RESULT r = pilot_run(settings);
    std::printf("RESULT %s %d %d %d %d %d %.2f %d %.2f %d %d\n", episode.c_str(), settings.stage, settings.difficulty,
                settings.run, r.reached_boss ? 1 : 0, r.defeated_boss ? 1 : 0, r.survival_s, r.lives_lost, r.boss_s,
                r.lives_at_boss, r.weapon_at_boss);
    std::fflush(stdout);
    // The game's own exit path saves the high-score table; a pilot's run leaves it alone.
    std::_Exit(0);
}
