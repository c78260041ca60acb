// Boss 3 beside boss 1: its own keyword, pictures and type, and no state shared between the two.
#include "stage/enemy_kinds.h"
#include "tests/bosses/block_world.h"

namespace {

class Boss3Test : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        boss_pictures_install();
    }
};

TEST_F(Boss3Test, TheKeywordsCreateTheirOwnBoss)
{
    EXPECT_TRUE(enemy_add("BOSS03", 1));
    EXPECT_EQ(created_type(SP_EN_BOSS03).size(), 6u);
    EXPECT_TRUE(created_type(SP_EN_BOSS01).empty());
    EXPECT_EQ(boss03_parts[PART_CORE]->img, play_surface("boss03-mo.png"));
    EXPECT_TRUE(enemy_add("BOSS01", 1));
    EXPECT_EQ(created_type(SP_EN_BOSS01).size(), 6u);
    EXPECT_EQ(boss01_parts[PART_CORE]->img, play_surface("boss01-mo.png"));
}

TEST_F(Boss3Test, BothBossesShareNoState)
{
    boss01_add(0);
    boss03_add(1);
    const BOSS_PARTS one = boss01_parts;
    for (int i = 0; i < 200; i++)
        sprite_work(SP_ENEMY);
    EXPECT_EQ(boss01_parts, one);
    // Boss 1 at strength 0 settles, boss 3 at strength 1 is on its first swing.
    EXPECT_EQ(part_of(boss01_parts[PART_CORE])->state, 3);
    EXPECT_EQ(part_of(boss03_parts[PART_CORE])->state, 5);
    EXPECT_EQ(boss01_y, 59.0f);
    EXPECT_EQ(boss03_y, 158.0f);
    EXPECT_EQ(boss01_x, 88.0f);
    EXPECT_EQ(boss03_x, -68.0f);
    EXPECT_EQ(boss01_fire_wait, 25.0f);  // last volley at pass 180
    EXPECT_EQ(boss03_fire_wait, 13.0f);  // every 23 passes: the last at 184

    // A shot on boss 3's core goes to boss 3's handler through shot_hit, whatever boss 1 does.
    boss01_place(0, 0);
    boss03_place(160, 100);
    SPRITE *shot = still_shot(210.0f, 110.0f, 4);
    shot_hit(shot, 1, 0);
    EXPECT_EQ(part_of(boss03_parts[PART_BOTTOM_MIDDLE])->health, 36);
    EXPECT_EQ(part_of(boss01_parts[PART_BOTTOM_MIDDLE])->health, 40);

    // Boss 1 destroyed leaves boss 3 standing and active in its record.
    for (int i : {4, 3, 5, 0, 2, 1})
        boss01_hit(boss01_parts[i], still_shot(0.0f, 0.0f, 40));
    EXPECT_EQ(p->bossmode, BOSS_DEFEATED);
    for (SPRITE *s : boss03_parts)
        EXPECT_EQ(s->type, SP_EN_BOSS03);
}

}  // namespace
