// Tests of the ground objects: position codes, scroll speeds, panels and turrets through their states.
#include "enemies/ground.h"

#include "enemies/enemy.h"
#include "sprite/colmap.h"
#include "tests/enemies/world.h"

namespace {

using GroundObjects = WorldTest;

// Checks the ground objects by creating them through their add functions and then reading the
// sprite together with the GROUND record hung on its data pointer. Some tests overwrite y right
// after creation and call the move function directly, so that one threshold can be met exactly;
// the last one goes through sprite_work, because removal happens there. Turret timing depends on
// the shared player sprite, so a test sets the ship's place before the first move when it matters.
GROUND *ground_record(SPRITE *s)
{
    return static_cast<GROUND *>(s->data);
}

SPRITE *newest(int32_t type)
{
    // The front of the list is taken as the latest sprite of the type; null means none exists, so
    // callers either assert on it or have just created one.
    const auto found = sprites_of_type(type);
    return found.empty() ? nullptr : found.front();
}

TEST_F(GroundObjects, CommandCharacterSetsTheScrollSpeed)
{
    const char digits[] = "123456789";
    const float speeds[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(ground_speed(digits[i]), speeds[i]) << digits[i];
    // Characters just outside '1' to '9' fall back to 1.0, and so do negative chars: 0xb1 is '1'
    // with the top bit set and must not pass for a digit.
    for (const char c : {'0', 'X', ':', 'E', '\0', static_cast<char>(0xb1), static_cast<char>(0xff)})
        EXPECT_EQ(ground_speed(c), 1.0f) << static_cast<int>(c);
}

// The code is x * 1000 plus an extra height above the object's own start line. For a turret 20120
// gives x = 20 and y = -24 - 120 = -144; for BGPANEL2 999 gives x = 0 and y = -96 - 999.
TEST_F(GroundObjects, KindsAndPositionCodes)
{
    struct CASE {
        void (*add)(int32_t, char);
        int32_t p;
        char command;
        int32_t type;
        int priority;
        uint8_t flags;
        int8_t anim_speed;
        int frames;
        float x, y, speed;
    };
    const CASE cases[] = {
        {grounder_add, 150000, '5', SP_EN_GROUNDER, 1, SF_COLLIDE | SF_VISIBLE, 1, 9, 150.0f, -24.0f, 1.0f},
        {grounder_add, 20 * 1000 + 120, '9', SP_EN_GROUNDER, 1, SF_COLLIDE | SF_VISIBLE, 1, 9, 20.0f, -144.0f, 1.8f},
        {bgpanel_add, 150000, 'X', SP_EN_BGPANEL, 0, SF_VISIBLE, 6, 3, 150.0f, -64.0f, 1.0f},
        {bgpanel2_add, 999, '1', SP_EN_BGPANEL, 0, SF_VISIBLE, 6, 1, 0.0f, -96.0f - 999.0f, 0.2f},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.p);
        sprite_remove_all(SP_ENEMY);
        c.add(c.p, c.command);
        SPRITE *s = newest(c.type);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->priority, c.priority);
        EXPECT_EQ(s->flags, c.flags);
        EXPECT_EQ(s->anim_speed, c.anim_speed);
        EXPECT_EQ(s->frames, c.frames);
        EXPECT_EQ(s->frame, 0);
        EXPECT_EQ(s->x, c.x);
        EXPECT_EQ(s->y, c.y);
        const GROUND *rec = ground_record(s);
        EXPECT_EQ(rec->score, 10);
        EXPECT_EQ(rec->health, 2);
        EXPECT_EQ(rec->state, 0);
        EXPECT_EQ(rec->speed, c.speed);
    }
}

// The limit is compared with y before the step and is strict: 274 stays and moves to 275, while
// 274.01 is marked SP_DELETE and still moves on to 275.01.
TEST_F(GroundObjects, PanelLeavesAfterPassing274AndStillMovesThatFrame)
{
    bgpanel_add(100000, '5');
    SPRITE *s = newest(SP_EN_BGPANEL);
    s->y = 274.0f;
    bgpanel_move(s);
    EXPECT_EQ(s->type, SP_EN_BGPANEL);
    EXPECT_EQ(s->y, 275.0f);
    s->y = 274.01f;
    bgpanel_move(s);
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_FLOAT_EQ(s->y, 275.01f);
}

// Panels are created without SF_COLLIDE, so even one lying exactly on the ship must give no hit.
TEST_F(GroundObjects, PanelsAreNeitherHitNorHitting)
{
    bgpanel_add(150000, '5');
    SPRITE *s = newest(SP_EN_BGPANEL);
    s->x = player->x;
    s->y = player->y;
    EXPECT_EQ(sprite_collide(player, SP_ENEMY), nullptr);
}

// Frames until the turret's one shot, starting at y with the ship's top edge at ship_y.
int frames_to_fire(float y, float ship_y, char command)
{
    player->y = ship_y;
    grounder_add(160000, command);
    SPRITE *s = newest(SP_EN_GROUNDER);
    s->y = y;
    int frames = 0;
    // The state leaves 0 in the frame of the shot; the cap of 1000 ends the loop if that never
    // happens.
    while (ground_record(s)->state == 0 && frames < 1000) {
        grounder_move(s);
        frames++;
    }
    return frames;
}

TEST_F(GroundObjects, TurretFiresAtTheShipsHeightOrPast100)
{
    struct CASE {
        float y, ship_y;
        char command;
        int frames;
    };
    const CASE cases[] = {
        {40.0f, 212.0f, '5', 62},  // y > 100 first holds at 101
        {99.5f, 212.0f, '5', 2},   // 100.5 on the second frame
        {100.0f, 212.0f, '5', 2},  // exactly 100 is not past it
        {20.0f, 50.0f, '5', 31},   // reaches the ship's top edge at 50
        {20.0f, 50.0f, '1', 151},  // 0.2 a frame: 20 + 150 * 0.2 reaches 50 in floats
        {60.0f, 50.0f, '5', 1},    // already below the ship
    };
    // The height is tested before the step, so frame k sees the start plus k - 1 steps: from 40 at
    // speed 1, frame 62 is the first to see 101.
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " ship " << c.ship_y << " '" << c.command << "'");
        // Shots are cleared too, or the count below would include those of earlier cases.
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
        const int frames = frames_to_fire(c.y, c.ship_y, c.command);
        // Adding 0.2f 150 times may end a hair under or over 50, hence one frame of tolerance.
        if (c.command != '1')
            EXPECT_EQ(frames, c.frames);
        else
            EXPECT_NEAR(frames, c.frames, 1);
        EXPECT_EQ(sprite_count(SP_EN_SHOT), 1);
    }
}

TEST_F(GroundObjects, TurretShotIsAimedAtSpeedOne)
{
    player->x = 100.0f;
    player->y = 150.0f;
    grounder_add(100000, '5');
    SPRITE *s = newest(SP_EN_GROUNDER);
    // At 150 the turret is level with the ship and past 100, so the first move fires; with both
    // corners in the same place the angle must be exactly 0.
    s->y = 150.0f;
    grounder_move(s);
    SPRITE *shot = newest(SP_EN_SHOT_KUGEL);
    ASSERT_NE(shot, nullptr);
    const auto *rec = static_cast<EN_SHOT *>(shot->data);
    EXPECT_EQ(rec->speed, 1.0f);
    EXPECT_EQ(rec->angle, 0.0f);
    EXPECT_EQ(shot->x, 100.0f + 9.0f);
}

TEST_F(GroundObjects, TurretFiresOnceAndLeavesPast290)
{
    grounder_add(10000, '9');
    // The id is kept instead of the pointer, because sprite_work removes the turret and the
    // pointer would then be stale.
    const int id = newest(SP_EN_GROUNDER)->id;
    int passes = 0;
    while (sprite_get_by_id(id) != nullptr && passes < 1000) {
        sprite_work(0xff00);
        passes++;
    }
    // From -24 at 1.8 a frame: the first y above 290 is -24 + 175 * 1.8, tested in the next pass.
    EXPECT_NEAR(passes, 176, 1);
    // One shot only, though the turret stays above the firing height for some hundred passes after
    // it.
    EXPECT_EQ(sprite_count(SP_EN_SHOT), 1);
}

}  // namespace
