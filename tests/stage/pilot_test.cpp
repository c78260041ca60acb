// Stage 1 at EASY: a ship that stands still lives through the first ten seconds and then goes down, and the
// human-like pilot reaches the boss. Each case starts the program once, so each is a test of its own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/data_dir.h"
#include "tests/support/harness.h"
#include "tests/support/pilot.h"

namespace {

struct PilotCase {
    const char *name;
    const char *dir;
    bool still;
};

void PrintTo(const PilotCase &c, std::ostream *os)
{
    *os << c.name;
}

class Pilot : public ::testing::TestWithParam<PilotCase> {};

}  // namespace

TEST_P(Pilot, FirstStageOnEasyIsFairButStaysAShooter)
{
    use_data_dir(GetParam().dir);
    PILOT_SETTINGS settings;
    settings.kind = PILOT_KIND::HUMAN;
    settings.still = GetParam().still;
    settings.give_up_s = GetParam().still ? 90.0 : 115.0;
    const PILOT_RESULT r = pilot_run(settings);
    if (settings.still) {
        EXPECT_TRUE(r.first_loss_s < 0 || r.first_loss_s >= 10.0) << "first life lost at " << r.first_loss_s << " s";
        EXPECT_GT(r.lives_lost, 0) << "a ship that never moves went through the stage unhurt";
        EXPECT_FALSE(r.reached_boss);
    } else {
        EXPECT_TRUE(r.reached_boss) << "lost every life at " << r.survival_s << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Episodes, Pilot,
                         ::testing::Values(PilotCase{"episode1_still", QORV_TEST_DATA_DIR, true},
                                           PilotCase{"ruvo_still", QORV_TEST_RUVO_DIR, true},
                                           PilotCase{"episode1_playing", QORV_TEST_DATA_DIR, false},
                                           PilotCase{"ruvo_playing", QORV_TEST_RUVO_DIR, false}),
                         [](const auto &info) { return std::string(info.param.name); });
