// The block bosses as the level scripts bring them, with the generated pictures: each stays at least partly on
// the screen, where it can be hit and its shots fly, nearly all the time, and the later ones are no weaker.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "bosses/boss01.h"
#include "bosses/boss03.h"
#include "core/data_dir.h"
#include "core/pacing.h"
#include "player/player.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

namespace {

struct BLOCK_FIGHT {
    const char *episode;
    std::string dir;
    int level;
    std::string keyword;  // BOSS01 or BOSS03
    int32_t strength;
};

// The block bosses of an episode's level scripts, stage by stage.
std::vector<BLOCK_FIGHT> block_fights(const char *episode, const std::string &dir)
{
    std::vector<BLOCK_FIGHT> fights;
    for (int level = 1; level <= 5; level++) {
        char file[32];
        std::snprintf(file, sizeof file, "/level%02d.dat", level);
        std::ifstream in(dir + file);
        for (std::string line; std::getline(in, line);) {
            for (const char *keyword : {"BOSS01", "BOSS03"}) {
                const std::string field = std::string("|E|") + keyword + "|";
                const size_t at = line.find(field);
                if (at != std::string::npos)
                    fights.push_back({episode, dir, level, keyword, std::stoi(line.substr(at + field.size()))});
            }
        }
    }
    return fights;
}

std::vector<BLOCK_FIGHT> all_fights()
{
    std::vector<BLOCK_FIGHT> all = block_fights("episode1", QORV_TEST_DATA_DIR);
    for (const BLOCK_FIGHT &f : block_fights("ruvo", QORV_TEST_RUVO_DIR))
        all.push_back(f);
    return all;
}

bool on_screen(const SPRITE *s)
{
    return s->x + static_cast<float>(s->w) > 0.0f && s->x < 320.0f && s->y + static_cast<float>(s->h) > 0.0f &&
           s->y < 240.0f;
}

void PrintTo(const BLOCK_FIGHT &f, std::ostream *os)
{
    *os << f.episode << " level " << f.level << " " << f.keyword << " strength " << f.strength;
}

class BlockOnScreen : public DisplayTest, public ::testing::WithParamInterface<BLOCK_FIGHT> {};

// 1700 frames at frame_factor 1: the entry and six whole swings of the V.
TEST_P(BlockOnScreen, AtLeastPartlyOnTheScreenInNinetyFivePercentOfItsFrames)
{
    const BLOCK_FIGHT &f = GetParam();
    use_data_dir(f.dir);
    sprite_remove_all(0xff00);
    controller_remove_all();
    frame_factor = 1.0f;
    player_add();
    const bool first = f.keyword == "BOSS01";
    (first ? boss01_add : boss03_add)(f.strength);
    const BOSS_PARTS &parts = first ? boss01_parts : boss03_parts;
    constexpr int FRAMES = 1700;
    int seen = 0;
    for (int frame = 0; frame < FRAMES; frame++) {
        (first ? boss01_move : boss03_move)(parts[PART_CORE]);
        bool any = false;
        for (const SPRITE *s : parts)
            any = any || on_screen(s);
        seen += any;
    }
    RecordProperty("frames_on_screen", seen);
    std::printf("%s level %d %s strength %d: %d of %d frames on screen\n", f.episode, f.level, f.keyword.c_str(),
                f.strength, seen, FRAMES);
    EXPECT_GE(seen * 100, FRAMES * 95);
    sprite_remove_all(0xff00);
    player = nullptr;
}

std::string fight_name(const ::testing::TestParamInfo<BLOCK_FIGHT> &info)
{
    return std::string(info.param.episode) + "_level0" + std::to_string(info.param.level);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BlockOnScreen, ::testing::ValuesIn(all_fights()), fight_name);

// Stage by stage the block bosses come no weaker, and the last comes stronger than the first.
TEST(BlockStrengths, RiseThroughTheStages)
{
    for (const char *episode : {"episode1", "ruvo"}) {
        SCOPED_TRACE(episode);
        const std::vector<BLOCK_FIGHT> fights =
            block_fights(episode, std::string(episode) == "ruvo" ? QORV_TEST_RUVO_DIR : QORV_TEST_DATA_DIR);
        ASSERT_GE(fights.size(), 2u);
        for (size_t i = 1; i < fights.size(); i++)
            EXPECT_GE(fights[i].strength, fights[i - 1].strength) << "level " << fights[i].level;
        EXPECT_GT(fights.back().strength, fights.front().strength);
    }
}

}  // namespace
