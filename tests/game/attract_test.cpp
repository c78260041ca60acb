// The attract demo: the idle main menu plays the shipped demo every other time, the demo matches this
// game to its end, any button ends it and the title comes back; off unless asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/attract.h"
#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/pacing.h"
#include "game/session.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "tests/support/harness.h"

namespace {

constexpr uint32_t FRAME_MS = 17;
constexpr int BUTTON_A = 12;

// Runs frames until `done` or the limit; true when done.
template <typename DONE>
bool run_until(DONE done, int limit)
{
    for (int i = 0; i < limit && !done(); i++)
        harness_run(1, FRAME_MS);
    return done();
}

bool hiscores_shown()
{
    return state_main == ST_HISCORE_SHOW;
}

class Attract : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named as the episode: a demo is for its own episode only.
        use_data_dir(copy_data_dir("attract/_episode1"));
        attract_enable(true);
    }
};

}  // namespace

TEST_F(Attract, TheIdleMenuPlaysTheDemoEveryOtherTimeToItsEnd)
{
    harness_start();
    difficulty = 2;
    ASSERT_TRUE(run_until(attract_playing, 6000)) << "no demo on the idle menu";
    EXPECT_EQ(state_main, ST_PLAYING);
    ASSERT_TRUE(run_until([] { return !attract_playing(); }, 6000));
    const ATTRACT_END end = attract_last_end();
    EXPECT_EQ(end.how, ATTRACT_ENDED_AT_ITS_END) << "after " << end.frames << " frames";
    EXPECT_GT(end.frames, 600u);
    EXPECT_EQ(state_main, ST_TITLE);
    // The player's own difficulty is back.
    EXPECT_EQ(difficulty, 2);
    // Idle once more: this time the table, as without the demo.
    ASSERT_TRUE(run_until(hiscores_shown, 6000));
    EXPECT_FALSE(attract_playing());
}

TEST_F(Attract, AButtonEndsTheDemoAndTheTitleComesBack)
{
    harness_start();
    ASSERT_TRUE(run_until(attract_playing, 6000));
    harness_run(120, FRAME_MS);
    inject_press(harness_frames(), BUTTON_A);
    harness_run(1, FRAME_MS);
    EXPECT_FALSE(attract_playing());
    EXPECT_EQ(attract_last_end().how, ATTRACT_ENDED_BY_PLAYER);
    EXPECT_EQ(state_main, ST_TITLE);
}

TEST_F(Attract, OffItIsTheTableEveryTime)
{
    attract_enable(false);
    harness_start();
    ASSERT_TRUE(run_until(hiscores_shown, 6000));
    EXPECT_FALSE(attract_playing());
    EXPECT_EQ(attract_last_end().how, ATTRACT_ENDED_NONE);
}

TEST_F(Attract, ADemoOfOtherDataIsNotPlayed)
{
    // The level script changed since the demo was recorded.
    std::ofstream(std::string(data_dir) + "/level01.dat", std::ios::app) << "9000|T|changed|10\n";
    harness_start();
    ASSERT_TRUE(run_until(hiscores_shown, 6000));
    EXPECT_FALSE(attract_playing());
}

TEST(AttractDemo, ShippedDemosAreDemosOfTheirOwnEpisode)
{
    const struct {
        const char *dir;
        const char *episode;
    } shipped[] = {{QORV_TEST_DATA_DIR, "episode1"}, {QORV_TEST_RUVO_DIR, "ruvo"}};
    for (const auto &d : shipped) {
        std::ifstream in(std::filesystem::path(d.dir) / ATTRACT_DEMO_FILE, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        use_data_dir(d.dir);
        EXPECT_EQ(attract_demo_check(bytes.str(), d.episode, data_files_hash()), "") << d.dir;
        EXPECT_EQ(attract_demo_check(bytes.str(), d.episode, data_files_hash() + 1), "a demo of other data files");
        EXPECT_EQ(attract_demo_check(bytes.str(), "other", data_files_hash()), "a demo of another episode");
    }
    std::ifstream corpus(std::string(QORV_SOURCE_DIR) + "/tests/replays/episode1-game.qrp", std::ios::binary);
    std::ostringstream whole;
    whole << corpus.rdbuf();
    EXPECT_EQ(attract_demo_check(whole.str(), "episode1", 0), "not a demo");
}
