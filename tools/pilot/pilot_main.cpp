// qorv_pilot: plays one stage or the whole game with a pilot and prints what happened, for scripts/difficulty.
// qorv_pilot EPISODE STAGE DIFFICULTY RUN [human|expert] [still] [losses] [shots=DIR]
// STAGE 0 plays the whole game from NEW GAME. Prints one line
//   RESULT episode pilot stage difficulty run finished first_minute_lost survival_s lives_lost hidden_losses
//     first_loss_s quarter_hidden_losses
// and one line per stage entered
//   STAGE episode pilot stage difficulty run level boss_seen boss_defeated before_s lost_before boss_s lost_boss
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data_dir.h"
#include "tests/support/pilot.h"

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s episode1|ruvo STAGE DIFFICULTY RUN [human|expert] [still] [losses] [shots=DIR]\n",
                     argv[0]);
        return 2;
    }
    const std::string episode = argv[1];
    data_dir = episode == "ruvo" ? QORV_TEST_RUVO_DIR : QORV_TEST_DATA_DIR;
    PILOT_SETTINGS settings;
    settings.episode = episode;
    settings.stage = std::atoi(argv[2]);
    settings.difficulty = std::atoi(argv[3]);
    settings.run = std::atoi(argv[4]);
    for (int i = 5; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "still")
            settings.still = true;
        else if (arg == "human")
            settings.kind = PILOT_KIND::HUMAN;
        else if (arg == "expert")
            settings.kind = PILOT_KIND::EXPERT;
        else if (arg == "losses")
            settings.log_losses = true;
        else if (arg.rfind("shots=", 0) == 0)
            settings.screenshot_dir = arg.substr(6);
    }
    const char *pilot = settings.still ? "still" : settings.kind == PILOT_KIND::HUMAN ? "human" : "expert";
    const PILOT_RESULT r = pilot_run(settings);
    std::printf("RESULT %s %s %d %d %d %d %d %.2f %d %d %.2f %d\n", episode.c_str(), pilot, settings.stage,
                settings.difficulty, settings.run, r.finished ? 1 : 0, r.first_minute_lost, r.survival_s, r.lives_lost,
                r.hidden_losses, r.first_loss_s, r.quarter_hidden_losses);
    for (int s = 0; s < PILOT_STAGES; s++) {
        const PILOT_STAGE &st = r.stages[static_cast<size_t>(s)];
        if (st.entered)
            std::printf("STAGE %s %s %d %d %d %d %d %d %.2f %d %.2f %d\n", episode.c_str(), pilot, settings.stage,
                        settings.difficulty, settings.run, s + 1, st.boss_seen ? 1 : 0, st.boss_defeated ? 1 : 0,
                        st.before_s, st.lost_before, st.boss_s, st.lost_boss);
    }
    std::fflush(stdout);
    // The game's own exit path saves the high-score table; a pilot's run leaves it alone.
    std::_Exit(0);
}
