// The player ship: start values, steering with every key and at the borders, banking, the hit and
// respawn cycle with its losses by difficulty, and the weapon timers.
#include <cstdlib>

#include "core/difficulty.h"
#include "effects/particle.h"
#include "player/weapon.h"
#include "tests/player/play_world.h"
#include "tests/support/sound_record.h"

namespace {

// MID serves for both axes and leaves room on every side: the longest run from here, in the
// banking test, goes 48 right and then 99 back left, ending at x 49. Most tests set the state by
// hand and call player_steer or player_move once per frame; pass() is used where the other sprites
// have to take part too.
constexpr float MID = 100.0f;
constexpr int SHIP_W = 24;
constexpr int SHIP_H = 28;
// MAX_X and MAX_Y are positions of the ship's top left corner, so its own size is taken off the
// screen.
constexpr float MAX_X = SCREEN_W - SHIP_W;
constexpr float MAX_Y = SCREEN_H - SHIP_H;

using ShipTest = PlayTest;

// Frame 5 is the level picture of the 11: 0 is full bank to the left and 10 full bank to the
// right. The other tests rely on this start, such as speed 3 and five lives.
TEST_F(ShipTest, StartsAtTheBottomMiddleRespawningWithTheStartValues)
{
    EXPECT_EQ(player->type, SP_PLAYER);
    EXPECT_EQ(player->priority, 8);
    EXPECT_EQ(player->frames, 11);
    EXPECT_EQ(player->flags, SF_VISIBLE | SF_COLLIDE);
    EXPECT_EQ(player->anim_speed, 0);
    EXPECT_EQ(player->frame, 5);
    EXPECT_EQ(player->x, 160.0f);
    EXPECT_EQ(player->y, MAX_Y);
    EXPECT_EQ(player->mover, player_move);
    EXPECT_EQ(player->data, p);
    EXPECT_EQ(p->lives, 5);
    EXPECT_EQ(p->score, 0);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->bossmode, BOSS_NONE);
    EXPECT_EQ(p->status, PL_RESPAWN);
    EXPECT_EQ(p->explode, 0);
    EXPECT_EQ(p->invul_time, 120.0f);
    EXPECT_EQ(p->bank_time, 0.0f);
    EXPECT_EQ(p->weapon, WP_PLASMA);
    EXPECT_EQ(p->speed, 3);
    EXPECT_EQ(p->extra, EX_NONE);
    EXPECT_EQ(p->extra_wait, 0.0f);
    EXPECT_EQ(p->extra_time, 0.0f);
    EXPECT_EQ(p->weapon_wait, 0.0f);
}

// dx and dy are directions that the test multiplies by the step length; frame is the picture
// expected after one step from level.
struct SteerCase {
    int key;
    float dx;
    float dy;
    int frame;
};

// The sum must stop at the limit, as a signed overflow has no defined result. 500 below the limit,
// adding 400 still counts in full and leaves 100; adding 1000 then fills only those 100, and a
// full score stays as it is.
TEST_F(ShipTest, ScoreStopsAtTheLargestInt32)
{
    player_data()->score = INT32_MAX - 500;
    player_score_add(400);
    EXPECT_EQ(player_data()->score, INT32_MAX - 100);
    player_score_add(1000);
    EXPECT_EQ(player_data()->score, INT32_MAX);
    player_score_add(INT32_MAX);
    EXPECT_EQ(player_data()->score, INT32_MAX);
}

// A diagonal key moves a whole step on both axes, so the ship covers more ground than with a
// straight key. Up and down leave the picture level.
TEST_F(ShipTest, EveryKeyMovesBySpeedTimesFrameFactorAndBanks)
{
    const SteerCase cases[] = {
        {KEY_LEFT, -1, 0, 4},    {KEY_RIGHT, 1, 0, 6},    {KEY_UP, 0, -1, 5},       {KEY_DOWN, 0, 1, 5},
        {KEY_UPLEFT, -1, -1, 4}, {KEY_UPRIGHT, 1, -1, 6}, {KEY_DOWNLEFT, -1, 1, 4}, {KEY_DOWNRIGHT, 1, 1, 6},
    };
    // The four combinations give steps of 3, 6, 4.5 and 9 pixels, which shows that speed and frame
    // factor are multiplied and that fractions are kept.
    for (const float factor : {1.0f, 1.5f}) {
        for (const int speed : {3, 6}) {
            for (const SteerCase &c : cases) {
                SCOPED_TRACE(testing::Message() << "key " << c.key << " speed " << speed << " factor " << factor);
                keys_clear();
                place_ship(MID, MID);
                // Picture and bank time go back to level and zero for each case; bank time left
                // from the case before would hold back the first bank step and the picture would
                // stay at 5.
                player->frame = 5;
                p->bank_time = 0.0f;
                p->speed = speed;
                frame_factor = factor;
                hold(c.key);
                player_steer(player);
                const float step = speed * factor;
                EXPECT_FLOAT_EQ(player->x, MID + c.dx * step);
                EXPECT_FLOAT_EQ(player->y, MID + c.dy * step);
                EXPECT_EQ(player->frame, c.frame);
            }
        }
    }
}

// x and y are the start, x1 and y1 the place after one step. A case that goes on moving in its
// second step has to set stuck to false.
struct EdgeCase {
    const char *what;
    std::vector<int> keys;
    float x, y;
    float x1, y1;  // after the first step
    int frame;
    bool stuck = true;  // and still there after the second
};

// A step is allowed as long as the ship is still inside, and is then taken in full: from 0.5 a
// step of 3 to the left ends at -2.5. The second step finds the ship outside and is refused.
TEST_F(ShipTest, BordersAreTestedBeforeTheMoveAndStopTheShipJustOutside)
{
    // Standing exactly on a border already counts as stopped. A diagonal against one border is
    // refused on both axes, so the ship doesn't slide along it, yet it still banks. Opposite keys
    // cancel out in position while the bank goes to the right; with left and up-right only the 3
    // pixels upwards remain, and that case keeps climbing.
    const EdgeCase cases[] = {
        {"left", {KEY_LEFT}, 0.5f, MID, -2.5f, MID, 4},
        {"right", {KEY_RIGHT}, MAX_X - 0.5f, MID, MAX_X + 2.5f, MID, 6},
        {"top", {KEY_UP}, MID, 0.5f, MID, -2.5f, 5},
        {"bottom", {KEY_DOWN}, MID, MAX_Y - 0.5f, MID, MAX_Y + 2.5f, 5},
        {"up-left at the left edge", {KEY_UPLEFT}, 0.0f, MID, 0.0f, MID, 4},
        {"up-right at the top", {KEY_UPRIGHT}, MID, 0.0f, MID, 0.0f, 6},
        {"down-left at the bottom", {KEY_DOWNLEFT}, MID, MAX_Y, MID, MAX_Y, 4},
        {"down-right at the right edge", {KEY_DOWNRIGHT}, MAX_X, MID, MAX_X, MID, 6},
        {"left and right together", {KEY_LEFT, KEY_RIGHT}, MID, MID, MID, MID, 6},
        {"up and down together", {KEY_UP, KEY_DOWN}, MID, MID, MID, MID, 5},
        {"left against up-right", {KEY_LEFT, KEY_UPRIGHT}, MID, MID, MID, MID - 3, 6, false},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.what);
        keys_clear();
        place_ship(c.x, c.y);
        player->frame = 5;
        p->bank_time = 0.0f;
        for (int key : c.keys) {
            hold(key);
        }
        player_steer(player);
        EXPECT_FLOAT_EQ(player->x, c.x1);
        EXPECT_FLOAT_EQ(player->y, c.y1);
        EXPECT_EQ(player->frame, c.frame);
        if (c.stuck) {
            player_steer(player);
            EXPECT_FLOAT_EQ(player->x, c.x1);
            EXPECT_FLOAT_EQ(player->y, c.y1);
        }
    }
}

// One bank step is due in every third call. The first comes at once, so the five steps from 5 to
// 10 fall on calls 1, 4, 7, 10 and 13, and the 16th call shows that the picture stops at 10.
TEST_F(ShipTest, BankingStepsEveryThirdFrameToFullBankAndBackToLevel)
{
    place_ship(MID, MID);
    hold(KEY_RIGHT);
    std::vector<int> frames;
    for (int i = 0; i < 16; i++) {
        player_steer(player);
        frames.push_back(player->frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 10}));

    hold(KEY_RIGHT, false);
    hold(KEY_LEFT);
    frames.clear();
    // The 16th call to the right started a new wait although the picture could not turn further,
    // so the first step left comes at index 2. Ten steps, three calls apart, reach 0 at index 29;
    // index 32 is the next step due and must not go below 0.
    for (int i = 0; i < 33; i++) {
        player_steer(player);
        frames.push_back(player->frame);
    }
    EXPECT_EQ(frames[1], 10);  // the bank time left from the right turn runs out first
    EXPECT_EQ(frames[2], 9);
    EXPECT_EQ(frames[28], 1);
    EXPECT_EQ(frames[29], 0);
    EXPECT_EQ(frames[32], 0);

    hold(KEY_LEFT, false);
    // Without a key the ship levels out at the same pace: five steps of three calls take it from 0
    // to 5. The six calls after that cover two more steps, which must not carry it past level.
    for (int i = 0; i < 15; i++) {
        player_steer(player);
    }
    EXPECT_EQ(player->frame, 5);
    for (int i = 0; i < 6; i++) {
        player_steer(player);
        EXPECT_EQ(player->frame, 5);
    }
}

TEST_F(ShipTest, HiddenShipNeitherMovesNorCountsNorFires)
{
    place_ship(MID, MID);
    player->flags &= ~SF_VISIBLE;
    p->weapon_wait = 3.0f;
    p->extra = EX_SHIELD;
    // A time of 0 is already run out, so a ship that still counted would lose its extra weapon in
    // this call.
    p->extra_time = 0.0f;
    hold(KEY_LEFT);
    hold(KEY_FIRE);
    player_steer(player);
    EXPECT_EQ(player->x, MID);
    EXPECT_EQ(p->weapon_wait, 3.0f);
    EXPECT_EQ(p->extra, EX_SHIELD);
    EXPECT_EQ(player->frame, 5);
    EXPECT_TRUE(created(SP_PL_SHOT).empty());
}

// Each call takes 1 off the time, so it reaches 0 in call 120 with the ship still respawning. Only
// call 121 finds it used up and restores the normal state and full alpha.
TEST_F(ShipTest, RespawnLastsOneHundredTwentyFrameUnitsAtAlphaEighty)
{
    place_ship(MID, MID, PL_RESPAWN);
    p->invul_time = 120.0f;
    for (int i = 0; i < 120; i++) {
        player_move(player);
        ASSERT_EQ(p->status, PL_RESPAWN) << i;
        ASSERT_EQ(player->alpha, 80);
    }
    EXPECT_FLOAT_EQ(p->invul_time, 0.0f);
    player_move(player);
    EXPECT_EQ(p->status, PL_NORMAL);
    EXPECT_EQ(player->alpha, 255);
}

TEST_F(ShipTest, RespawningShipIsNotHitByEnemies)
{
    place_ship(MID, MID, PL_RESPAWN);
    p->invul_time = 50.0f;
    // The enemy lies right on the ship, so it is the state alone that prevents the hit; it must
    // spare the enemy as well as the life.
    SPRITE *e = enemy_block(MID, MID, 10, 1);
    player_move(player);
    EXPECT_EQ(e->type, SP_EN_CRUSHER);
    EXPECT_EQ(p->lives, 5);
}

// Weapon and speed before the hit, and what is left of them once the ship is back.
struct HitCase {
    int32_t difficulty;
    int32_t weapon, speed;
    int32_t weapon_after, speed_after;
};

TEST_F(ShipTest, HitExplodesAndRespawnsInPlaceWithWeaponAndSpeedLosses)
{
    // Counted from plasma through the firerays up to the killray, as the weapon tests list them, a
    // hit costs 2, 3 or 4 levels at difficulty 0, 1 and 2, but never goes below plasma. At
    // difficulty 1 the killray falls three levels to the single fireray. Speed drops by one and
    // stays at 3 once there.
    const HitCase cases[] = {
        {0, WP_2X_PLASMA, 3, WP_PLASMA, 3}, {0, WP_4X_FIRERAY, 6, WP_FIRERAY, 5}, {1, WP_KILLRAY, 6, WP_FIRERAY, 5},
        {1, WP_FIRERAY, 4, WP_PLASMA, 3},   {2, WP_KILLRAY, 5, WP_4X_PLASMA, 4},  {2, WP_4X_PLASMA, 3, WP_PLASMA, 3},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " weapon " << c.weapon);
        // The bursts of the case before have to go, or the counts of 1 and 5 below would be wrong.
        // Adding the ship afresh means its data must be fetched again as well.
        sprite_remove_all(0xff00);
        player_add();
        p = player_data();
        place_ship(MID, MID);
        difficulty = c.difficulty;
        p->weapon = c.weapon;
        p->speed = c.speed;
        SPRITE *e = enemy_block(MID + 4, MID + 2, 10, 1);
        // The id is kept because the enemy is gone after the pass and its pointer must not be used
        // then.
        const int32_t enemy_id = e->id;
        sound_record_start();

        pass();  // touched: hit
        EXPECT_EQ(sprite_get_by_id(enemy_id), nullptr);
        EXPECT_EQ(p->status, PL_HIT);
        EXPECT_EQ(p->lives, 4);
        EXPECT_EQ(player->flags & SF_VISIBLE, 0);
        EXPECT_EQ(created_type(SP_ETC).size(), 1u);

        // The bursts pick their pictures with rand(). Drawing four values and seeding again with
        // the same number lets the test know them beforehand, provided nothing else draws before
        // the bursts in that pass. The range is 1 to 3, so images[0] is not picked.
        srand(77);
        std::vector<int> types;
        for (int i = 0; i < 4; i++) {
            types.push_back(rand() % 3 + 1);
        }
        srand(77);
        EXPECT_EQ(sound_record_take(), SOUND_PLAYS{});  // a rammed enemy is not shot down
        pass();                                         // the hit step: four bursts, losses, respawn where it was
        SOUND_PLAYS destroyed{};
        destroyed[SND_SHIPDST] = 1;
        EXPECT_EQ(sound_record_take(), destroyed);
        EXPECT_EQ(p->status, PL_RESPAWN);
        EXPECT_EQ(p->invul_time, 120.0f);
        EXPECT_NE(player->flags & SF_VISIBLE, 0);
        EXPECT_EQ(p->weapon, c.weapon_after);
        EXPECT_EQ(p->speed, c.speed_after);
        // The life was taken at the touch; the hit step must not take a second one.
        EXPECT_EQ(p->lives, 4);
        EXPECT_EQ(player->x, MID);
        EXPECT_EQ(player->y, MID);

        const std::vector<SPRITE *> bursts = created_type(SP_ETC);
        ASSERT_EQ(bursts.size(), 5u);
        const char *images[] = {"ex.png", "tr_blue.png", "tr_red.png", "tr_green.png"};
        const int at[4][2] = {{105, 105}, {105, 120}, {120, 105}, {120, 120}};
        for (int i = 0; i < 4; i++) {
            // bursts[0] is the explosion from the ramming, so the ship's four start at index 1.
            const SPRITE *b = bursts[i + 1];
            EXPECT_EQ(b->img, play_surface(images[types[i]])) << i;
            EXPECT_EQ(b->x, at[i][0] - 12) << i;
            EXPECT_EQ(b->y, at[i][1] - 12) << i;
        }
    }
}

// The time is tested before it is counted down: 1.5 becomes 0.5, then -0.5, and the third call
// finds it below zero and takes the weapon away.
TEST_F(ShipTest, ExtraWeaponEndsInTheFrameAfterItsTimeRunsOut)
{
    place_ship(MID, MID);
    p->extra = EX_HOMING;
    p->extra_time = 1.5f;
    hold(KEY_FIRE);
    player_steer(player);
    EXPECT_EQ(p->extra, EX_HOMING);
    player_steer(player);
    EXPECT_EQ(p->extra, EX_HOMING);
    EXPECT_FLOAT_EQ(p->extra_time, -0.5f);
    player_steer(player);
    EXPECT_EQ(p->extra, EX_NONE);
}

// The two weapons wait separately: with 3 left on the main weapon the extra one still fires, all
// 48 laser sprites in one call. Its wait reads a full 60 afterwards, so the countdown comes before
// the firing.
TEST_F(ShipTest, ExtraWeaponKeepsItsOwnPaceWhileTheMainWeaponCoolsDown)
{
    place_ship(MID, MID);
    p->extra = EX_HLASER;
    p->extra_time = 500.0f;
    p->weapon_wait = 3.0f;
    hold(KEY_FIRE);
    player_steer(player);
    EXPECT_EQ(p->extra_wait, 60.0f);
    EXPECT_FLOAT_EQ(p->weapon_wait, 2.0f);
    EXPECT_TRUE(created_type(SP_PL_PLASMA).empty());
    EXPECT_EQ(created_type(SP_PL_HLASER).size(), 48u);

    p->extra = EX_SHIELD;
    p->extra_wait = 0.0f;
    player_steer(player);
    EXPECT_EQ(p->extra_wait, 0.0f);  // the shield fires nothing
}

// Each volley of the main weapon is heard in the frame it leaves the ship; the extra weapon fires
// silently.
TEST_F(ShipTest, EveryMainVolleyIsHeardAndTheExtraWeaponIsNot)
{
    place_ship(MID, MID);
    p->extra = EX_HOMING;
    p->extra_time = 500.0f;
    hold(KEY_FIRE);
    sound_record_start();
    int volleys = 0;
    for (int frame = 0; frame < 40; frame++) {
        SCOPED_TRACE(frame);
        // Only player_steer runs here, so no shot flies away and a higher count means a volley in
        // this very frame.
        const size_t shots = created_type(SP_PL_PLASMA).size();
        const size_t missiles = created_type(SP_PL_HOMING).size();
        player_steer(player);
        const bool volley = created_type(SP_PL_PLASMA).size() > shots;
        const bool extra = created_type(SP_PL_HOMING).size() > missiles;
        SOUND_PLAYS heard{};
        heard[SND_SHOT] = volley ? 1 : 0;
        EXPECT_EQ(sound_record_take(), heard) << (extra ? "missiles fired" : "");
        volleys += volley;
    }
    // These two counts make sure that both weapons really fired; without them the loop would also
    // pass in silence.
    EXPECT_GT(volleys, 2);
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 2u);
}

// Waits are counted in frame units, so a factor of 2.5 takes 2.5 off each in one call. They are
// not held at zero: a bank time of 2 ends at -0.5, so code that reads a timer has to test for zero
// or less.
TEST_F(ShipTest, TimersCountDownByFrameFactor)
{
    place_ship(MID, MID);
    frame_factor = 2.5f;
    p->weapon_wait = 4.0f;
    p->extra_wait = 60.0f;
    p->extra = EX_SHIELD;
    p->extra_time = 800.0f;
    player_steer(player);
    EXPECT_FLOAT_EQ(p->weapon_wait, 1.5f);
    EXPECT_FLOAT_EQ(p->extra_wait, 57.5f);
    EXPECT_FLOAT_EQ(p->extra_time, 797.5f);
    p->bank_time = 2.0f;
    player_steer(player);
    EXPECT_FLOAT_EQ(p->bank_time, -0.5f);
}

}  // namespace
