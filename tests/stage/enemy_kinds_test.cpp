// The 'E' keywords: all eighteen in the stage's order, and each brings its own wave.
#include "stage/enemy_kinds.h"

#include <string>

#include "tests/enemies/world.h"

namespace {

using EnemyKinds = WorldTest;

TEST_F(EnemyKinds, KeywordTableHoldsAllEighteenInTheStageOrder)
{
    const char *order[] = {"XEV",    "CRUSHER", "EYEFO",  "CUBE",   "DRAGER",  "MINE",
                           "RWINGX", "CIR",     "ZATAK",  "BADGUY", "PROBALL", "PLASMABALL",
                           "MING",   "GREETER", "CURVER", "BOSS01", "BOSS02",  "BOSS03"};
    // An ASSERT, because the loop below runs to the table's size and would read past the end of
    // order if the table were longer.
    ASSERT_EQ(std::size(order), enemy_kinds.size());
    for (size_t i = 0; i < enemy_kinds.size(); i++)
        EXPECT_STREQ(enemy_kinds[i].keyword, order[i]);
}

TEST_F(EnemyKinds, EnemyAddCreatesTheWavesOfKeywordsOnly)
{
    // For a name that is not a keyword the count is 0 and the type is not read.
    struct CASE {
        const char *name;
        bool known;
        int32_t type;
        int count;
    };
    const CASE cases[] = {
        {"XEV", true, SP_EN_XEV, 3},
        {"DRAGER", true, SP_EN_DRAGER, 2},
        {"MINE", true, SP_EN_MINE, 1},
        {"BADGUY", true, SP_EN_BADGUY, 10},
        {"CRUSHER", true, SP_EN_CRUSHER, 10},
        {"BOSS01", true, SP_EN_BOSS01, 6},
        {"xev", false, 0, 0},
        {"XEV ", false, 0, 0},
        {"BGPANEL", false, 0, 0},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the wave of the case before, so the count below is this wave alone.
        sprite_remove_all(SP_ENEMY);
        EXPECT_EQ(enemy_add(c.name, 1), c.known);
        EXPECT_EQ(sprite_count(SP_ENEMY), c.count);
        if (c.count > 0) {
            // SP_ENEMY takes in enemies of different types, so equal numbers mean the whole wave
            // is of this one: BOSS01 brings 6 sprites, all SP_EN_BOSS01.
            EXPECT_EQ(sprites_of_type(c.type).size(), static_cast<size_t>(c.count));
        }
    }
}

}  // namespace
