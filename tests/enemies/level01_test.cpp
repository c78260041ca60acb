// Tests of the first stage's script in both episodes: only known things, the kinds early, a whole run.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/enemies/world.h"

namespace {

const char *const episodes[] = {QORV_SOURCE_DIR "/data/episode1", QORV_SOURCE_DIR "/data/ruvo"};

// The entries of level 1 in file order.
std::vector<LEVEL_ENTRY> stage1(const char *dir)
{
    data_dir = dir;
    EXPECT_GT(level_load(1), 0);
    std::vector<LEVEL_ENTRY> entries;
    for (LEVEL_ENTRY *e = level_entries; e != nullptr; e = e->next)
        entries.insert(entries.begin(), *e);
    data_dir = QORV_TEST_DATA_DIR;
    return entries;
}

bool is_keyword(const char *name)
{
    for (const ENEMY_KIND &kind : enemy_kinds)
        if (std::strcmp(kind.keyword, name) == 0)
            return true;
    return false;
}

TEST(Stage1Script, NamesOnlyKnownThingsInOrderOfTime)
{
    for (const char *dir : episodes) {
        SCOPED_TRACE(dir);
        uint32_t last_time = 0;
        for (const LEVEL_ENTRY &e : stage1(dir)) {
            SCOPED_TRACE(testing::Message() << e.time << "|" << e.command << "|" << e.name << "|" << e.param);
            EXPECT_GE(e.time, last_time);
            last_time = e.time;
            switch (e.command) {
            case 'E':
                EXPECT_TRUE(is_keyword(e.name));
                EXPECT_LE(e.param, 9);
                break;
            case 'T':
                // FONT_04 glyphs are 18 wide: the banner must fit the screen.
                EXPECT_GT(std::strlen(e.name), 0u);
                EXPECT_LE(18 * std::strlen(e.name), 320u);
                break;
            case 'B':
                EXPECT_LE(e.param, 2);
                break;
            default: {
                const std::set<std::string> objects = {"BGPANEL", "BGPANEL2", "GROUNDER"};
                EXPECT_EQ(objects.count(e.name), 1u);
                EXPECT_TRUE(e.command >= '1' && e.command <= '9');
                EXPECT_LT(e.param / 1000, 320);
                break;
            }
            }
        }
        EXPECT_GT(last_time, 600u);
    }
}

TEST(Stage1Script, EveryKindOfTheStageAppearsInItsFirstFiveSeconds)
{
    for (const char *dir : episodes) {
        SCOPED_TRACE(dir);
        std::set<std::string> early;
        bool background = false;
        for (const LEVEL_ENTRY &e : stage1(dir)) {
            if (e.time <= 50)
                early.insert(e.command == 'T' ? "T" : e.name);
            background = background || (e.command == 'B' && e.time == 0);
        }
        EXPECT_TRUE(background);
        for (const char *kind : {"XEV", "BADGUY", "DRAGER", "MINE", "GROUNDER", "BGPANEL", "BGPANEL2", "T"})
            EXPECT_EQ(early.count(kind), 1u) << kind;
    }
}

using Stage1Run = WorldTest;

// The whole script through the stage's own dispatch at 60 frames a second, backgrounds left out, with a
// ship that never moves or dies: the world stays bounded and every kind of the stage comes and goes.
TEST_F(Stage1Run, WholeStageRunsWithABoundedWorld)
{
    for (const char *dir : episodes) {
        SCOPED_TRACE(dir);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_BONUS | SP_ETC);
        controller_remove_all();
        std::vector<LEVEL_ENTRY> entries = stage1(dir);
        std::set<int32_t> seen;
        int peak = 0;
        bool bonus = false;
        size_t next = 0;
        for (int frame = 0; frame < 60 * 125; frame++) {
            const auto t = (uint32_t)(frame / 6);
            for (; next < entries.size() && entries[next].time <= t; next++)
                if (entries[next].command != 'B')
                    stage_run_entry(&entries[next], 1);
            sprite_work(0xff00);
            sprite_display(0xff00);
            controller_work();
            for (SPRITE *s = sprites; s != nullptr; s = s->next)
                seen.insert(s->type);
            peak = std::max(peak, sprite_count(0xff00));
            bonus = bonus || sprite_count(SP_BONUS) > 0;
        }
        EXPECT_EQ(next, entries.size());
        for (const int32_t type :
             {SP_EN_XEV, SP_EN_BADGUY, SP_EN_DRAGER, SP_EN_MINE, SP_EN_GROUNDER, SP_EN_BGPANEL, SP_EN_SHOT_KUGEL})
            EXPECT_EQ(seen.count(type), 1u) << std::hex << type;
        EXPECT_TRUE(bonus);
        EXPECT_LT(peak, 400);
        // The boss stays until it is shot down; without it, the age limit and the edges clear the sky.
        sprite_remove_all_type(SP_EN_BOSS01);
        for (int frame = 0; frame < 1100; frame++)
            sprite_work(0xff00);
        EXPECT_EQ(sprite_count(SP_ENEMY | SP_EN_SHOT), 0);
    }
}

}  // namespace
