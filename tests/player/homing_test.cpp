// Homing weapons: the missile pair and its markers, the launch swing, the search for unclaimed enemies
// on screen, the turn toward the target, losing it, hits, the end of life, the laser chains and firing
// from the ship.
#include <cmath>
#include <cstdlib>

#include "player/homing.h"
#include "player/weapon.h"
#include "tests/player/play_world.h"

namespace {

constexpr int MISSILE_W = 12;
// Narrower than the enemy, so a marker placed without centring lands elsewhere.
constexpr int MARKER_W = 16;
constexpr int SEGMENT_W = 8;
constexpr int ENEMY_W = 24;  // the crusher picture of enemy_block

// Solid pictures of the homing weapons, in front of anything of the same name in the image cache.
void homing_install()
{
    // The number of pictures matters as much as the sizes: with 20 missile pictures each one
    // covers 360 / 20 = 18 degrees, which is the divisor behind the frame numbers expected below.
    const PLAY_IMAGE images[] = {
        {"homing.png", 20, MISSILE_W, MISSILE_W, Look::SOLID},
        {"target.png", 1, MARKER_W, MARKER_W, Look::SOLID},
        {"tshoot.png", 6, SEGMENT_W, SEGMENT_W, Look::SOLID},
    };
    for (const PLAY_IMAGE &f : images) {
        play_picture(f);
    }
}

class HomingTest : public PlayTest {
protected:
    void SetUp() override
    {
        // The base class sets up its world first; the pictures and the ship's position are then
        // laid over it.
        PlayTest::SetUp();
        homing_install();
        // The ship out of every path the shots take in these tests.
        place_ship(148.0f, 200.0f);
    }

    static HOMING_MISSILE *missile_of(SPRITE *s) { return static_cast<HOMING_MISSILE *>(s->data); }
    // Only a laser's head carries data, so for the 23 segments behind it this returns null.
    static HOMING_LASER *laser_of(SPRITE *s) { return static_cast<HOMING_LASER *>(s->data); }

    // One missile of a fresh pair, put where the test wants it in the given state; the other is removed.
    SPRITE *missile(float x, float y, int32_t state, float angle)
    {
        // homing_fire makes pairs, so the second missile is taken out along with its marker, which
        // is a sprite of its own and would otherwise stay behind. target_id stays at -1, so a test
        // that starts in HS_CHASE has to set it, or the missile just goes back to searching. Other
        // missiles must be gone before the call, because pair[0] and pair[1] are simply the first
        // two in creation order.
        homing_fire(player);
        std::vector<SPRITE *> pair = created_type(SP_PL_HOMING);
        sprite_remove(missile_of(pair[1])->marker);
        sprite_remove(pair[1]);
        SPRITE *s = pair[0];
        s->x = x;
        s->y = y;
        missile_of(s)->state = state;
        missile_of(s)->angle = angle;
        return s;
    }

    // The heads of the lasers in flight, in creation order.
    static std::vector<SPRITE *> heads()
    {
        std::vector<SPRITE *> found;
        // The data pointer tells a head from the segments behind it, so heads()[0] is the first
        // laser of a pair and heads()[1] the second.
        for (SPRITE *s : created_type(SP_PL_HLASER)) {
            if (s->data) {
                found.push_back(s);
            }
        }
        return found;
    }
};

TEST_F(HomingTest, MissilePairStartsBesideTheShipsCentreWithHiddenMarkers)
{
    homing_fire(player);
    const std::vector<SPRITE *> missiles = created_type(SP_PL_HOMING);
    ASSERT_EQ(missiles.size(), 2u);
    // The ship stands at (148, 200), and 12 and 14 lead to its centre (160, 214). The missiles'
    // corners therefore start at x 120 and 150, both at y 214.
    const float cx = 148.0f + 12, cy = 200.0f + 14;
    const float x[] = {cx - 40, cx - 10};
    const float angle[] = {100.0f, 80.0f};
    for (int nr = 0; nr < 2; nr++) {
        SPRITE *s = missiles[nr];
        const HOMING_MISSILE *h = missile_of(s);
        EXPECT_EQ(s->x, x[nr]);
        EXPECT_EQ(s->y, cy);
        EXPECT_EQ(s->img, play_surface("homing.png"));
        EXPECT_EQ(s->frames, 20);
        EXPECT_EQ(s->priority, 8);
        EXPECT_EQ(s->flags, SF_VISIBLE);
        EXPECT_EQ(s->frame, nr == 0 ? 5 : 4);  // 100 / 18 and 80 / 18
        EXPECT_EQ(h->damage, 5);
        EXPECT_EQ(h->nr, nr);
        EXPECT_EQ(h->state, HS_LAUNCH);
        EXPECT_EQ(h->angle, angle[nr]);
        EXPECT_EQ(h->life, 350.0f);
        EXPECT_EQ(h->speed, 7.0f);
        // -1 stands for no target, and a missile goes back to it when it loses its enemy.
        EXPECT_EQ(h->target_id, -1);
        EXPECT_EQ(shot_damage(s), 5);

        const SPRITE *m = h->marker;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->img, play_surface("target.png"));
        EXPECT_EQ(m->type, SP_ETC);
        EXPECT_EQ(m->priority, 6);
        // Flags of 0 keep the marker hidden until its missile locks on. With no mover and no data
        // it does nothing by itself: the missile's own move places, shows, hides and removes it.
        EXPECT_EQ(m->flags, 0);
        EXPECT_EQ(m->anim_speed, 0);
        EXPECT_EQ(m->mover, nullptr);
        EXPECT_EQ(m->data, nullptr);
    }
    EXPECT_EQ(created_type(SP_ETC).size(), 2u);
}

// One shot of a fresh pair, picked by nr, and the length of its launch swing.
struct LaunchCase {
    bool laser;
    int nr;
    int frames_to_up;
    float angle_before;  // after frames_to_up - 1 frames
};

TEST_F(HomingTest, LaunchSwingsUntilStraightUpInTheGivenFrames)
{
    // The swing goes 8 degrees a frame, up in angle for the first shot and down for the second.
    // Missile 0 goes from 100 to 100 + 20 * 8 = 260 and is upright in frame 21. Missile 1 goes
    // from 80 through 0 to 80 - 160 = -80, that is 280, and is also upright in frame 21. Laser 1
    // starts at 100 instead, so after 23 frames it is at 100 - 184 = -84, or 276, and arrives in
    // frame 24.
    const LaunchCase cases[] = {
        {false, 0, 21, 260.0f},
        {false, 1, 21, 280.0f},
        {true, 0, 21, 260.0f},
        {true, 1, 24, 276.0f},
    };
    for (const LaunchCase &c : cases) {
        SCOPED_TRACE(std::string(c.laser ? "laser " : "missile ") + std::to_string(c.nr));
        // The shots of the row before must go, since the lookup below takes them by position. The
        // laser controllers are a separate list and are cleared on their own.
        sprite_remove_all(SP_PL_SHOT | SP_ETC);
        controller_remove_all();
        if (c.laser) {
            hlaser_fire(player);
        } else {
            homing_fire(player);
        }
        SPRITE *s = c.laser ? heads()[c.nr] : created_type(SP_PL_HOMING)[c.nr];
        // The two kinds of shot keep state and angle in different structs; pointers to the fields
        // let the checks below serve both.
        int32_t *state = c.laser ? &laser_of(s)->state : &missile_of(s)->state;
        float *angle = c.laser ? &laser_of(s)->angle : &missile_of(s)->angle;
        play_frame(c.frames_to_up - 1);
        EXPECT_EQ(*state, HS_LAUNCH);
        EXPECT_FLOAT_EQ(*angle, c.angle_before);
        play_frame();
        EXPECT_EQ(*state, HS_SEARCH);
        // An exact compare, because the swing ends by settling on 270: a plain step of 8 from 260
        // would give 268.
        EXPECT_EQ(*angle, 270.0f);
        if (!c.laser) {
            EXPECT_EQ(s->frame, 15);  // 270 / 18
        }
    }
}

TEST_F(HomingTest, WithNoEnemyMissilesFlyStraightUpSearchingUntilTheirLifeRunsOut)
{
    homing_fire(player);
    std::vector<SPRITE *> pair = created_type(SP_PL_HOMING);
    // 30 frames take the missiles past the 21 frames of the swing, so the 100 frames measured next
    // are straight flight at speed 7: 700 up and nothing sideways.
    play_frame(30);
    const float x0 = pair[0]->x, y0 = pair[0]->y;
    play_frame(100);
    EXPECT_EQ(missile_of(pair[0])->state, HS_SEARCH);
    EXPECT_NEAR(pair[0]->x, x0, 1e-3);
    EXPECT_NEAR(pair[0]->y, y0 - 700.0f, 1e-2);
    EXPECT_LT(pair[0]->y, -200.0f);  // far above the screen and still there

    // 30 + 100 + 219 = 349 frames at one life unit each leave 1 of the 350, so the missiles last
    // through this and go in the next frame. Life ends them, not the edge of the screen.
    play_frame(219);
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 2u);
    EXPECT_FLOAT_EQ(missile_of(pair[0])->life, 1.0f);
    play_frame();
    EXPECT_TRUE(created_type(SP_PL_HOMING).empty());
    EXPECT_TRUE(created_type(SP_ETC).empty());  // the markers went with them
}

TEST_F(HomingTest, LaunchingMissileDoesNotSearchAndSearchBeginsTheFrameAfter)
{
    SPRITE *e = enemy_block(150.0f, 20.0f, 100, 50);
    homing_fire(player);
    // The newer missile of the pair stands first in the list, so it searches first.
    SPRITE *s = created_type(SP_PL_HOMING)[1];
    // 21 frames are the whole swing. The frame that ends it only switches the state, so the enemy,
    // in full view all the while, is not claimed before frame 22.
    play_frame(21);
    EXPECT_EQ(missile_of(s)->state, HS_SEARCH);
    EXPECT_EQ(missile_of(s)->target_id, -1);
    EXPECT_FALSE(e->flags & SF_TARGETED);
    play_frame();
    EXPECT_EQ(missile_of(s)->state, HS_CHASE);
    EXPECT_EQ(missile_of(s)->target_id, e->id);
}

// An enemy offered to one searching missile, and whether the missile should claim it. x and y are
// the enemy's top left corner.
struct SearchCase {
    const char *what;
    float x, y;
    int32_t type;
    int flags;
    bool chosen;
};

TEST_F(HomingTest, SearchTakesOnlyUnclaimedVisibleEnemiesWhollyOnScreen)
{
    // The enemy is 24 wide, and an edge lying on the screen's edge does not count as inside. On
    // the right, 296 + 24 = 320 is refused and 295.5 + 24 = 319.5 is taken; at the bottom, 216 +
    // 24 = 240 is refused and 215.5 + 24 = 239.5 is taken. SF_COLLIDE plays no part in the choice.
    // SP_DELETE is refused because a removed sprite can still be in the list during the pass.
    const SearchCase cases[] = {
        {"left edge at 0", 0.0f, 100.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, false},
        {"just inside the left edge", 0.5f, 100.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, true},
        {"right edge on the screen's", 320.0f - ENEMY_W, 100.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, false},
        {"just inside the right edge", 295.5f, 100.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, true},
        {"top edge at 0", 100.0f, 0.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, false},
        {"bottom edge on the screen's", 100.0f, 240.0f - ENEMY_W, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, false},
        {"just inside the bottom edge", 100.0f, 215.5f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE, true},
        {"hidden", 100.0f, 100.0f, SP_EN_CRUSHER, SF_COLLIDE, false},
        {"claimed", 100.0f, 100.0f, SP_EN_CRUSHER, SF_COLLIDE | SF_VISIBLE | SF_TARGETED, false},
        {"visible panel without SF_COLLIDE", 100.0f, 100.0f, SP_EN_BGPANEL, SF_VISIBLE, true},
        {"boss part", 100.0f, 100.0f, SP_EN_BOSS02, SF_COLLIDE | SF_VISIBLE, true},
        {"bonus item", 100.0f, 100.0f, SP_BONUS_COIN, SF_COLLIDE | SF_VISIBLE, false},
        {"enemy shot", 100.0f, 100.0f, SP_EN_SHOT_KUGEL, SF_COLLIDE | SF_VISIBLE, false},
        {"enemy shot down earlier in the pass", 100.0f, 100.0f, SP_DELETE, SF_COLLIDE | SF_VISIBLE, false},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.what);
        sprite_remove_all(SP_PL_SHOT | SP_ENEMY | SP_BONUS | SP_EN_SHOT | SP_ETC);
        SPRITE *e = enemy_block(c.x, c.y, 100, 50, c.type);
        // Set after creation, so that the row alone decides which flags the search sees.
        e->flags = static_cast<uint8_t>(c.flags);
        SPRITE *s = missile(200.0f, 120.0f, HS_SEARCH, 270.0f);
        const HOMING_MISSILE *h = missile_of(s);
        // Calling the mover directly gives one step of this missile alone, without a full frame
        // working the other sprites.
        homing_move(s);
        EXPECT_EQ(h->state, c.chosen ? HS_CHASE : HS_SEARCH);
        EXPECT_EQ(h->target_id, c.chosen ? e->id : -1);
        // The marker is shown in the very frame of the claim, not one later.
        EXPECT_EQ((h->marker->flags & SF_VISIBLE) != 0, c.chosen);
        if (c.chosen) {
            EXPECT_TRUE(e->flags & SF_TARGETED);
        }
        EXPECT_FLOAT_EQ(s->y, 113.0f);  // the flight goes on in every state
    }
}

TEST_F(HomingTest, SecondPairTakesAnotherEnemyOrKeepsSearching)
{
    SPRITE *e1 = enemy_block(40.0f, 20.0f, 100, 50);
    homing_fire(player);
    homing_fire(player);
    // This is creation order, so missiles[0] moves first here and gets the only enemy. The three
    // others find it claimed and keep searching.
    const std::vector<SPRITE *> missiles = created_type(SP_PL_HOMING);
    for (SPRITE *s : missiles) {
        missile_of(s)->state = HS_SEARCH;
        homing_move(s);
    }
    EXPECT_EQ(missile_of(missiles[0])->target_id, e1->id);
    for (size_t i = 1; i < missiles.size(); i++) {
        EXPECT_EQ(missile_of(missiles[i])->state, HS_SEARCH) << i;
        EXPECT_EQ(missile_of(missiles[i])->target_id, -1) << i;
    }

    // Enemies newer than e1 stand before it in the list of equal priorities and are chosen first.
    SPRITE *e2 = enemy_block(100.0f, 20.0f, 100, 50);
    SPRITE *e3 = enemy_block(160.0f, 20.0f, 100, 50);
    // Missiles 2 and 3 move while missile 1 gets no turn, so they take both new enemies: a claim
    // goes to whoever moves first, not to whoever was fired first.
    homing_move(missiles[2]);
    homing_move(missiles[3]);
    EXPECT_EQ(missile_of(missiles[2])->target_id, e3->id);
    EXPECT_EQ(missile_of(missiles[3])->target_id, e2->id);
    EXPECT_EQ(missile_of(missiles[1])->target_id, -1);
}

TEST_F(HomingTest, MarkerSitsOnTheTargetsCentreWithJitterDrawnXFirst)
{
    // Centring puts the marker at the enemy's corner plus 12 - 8 = 4, and the jitter adds rand() %
    // 6 - 3, a value from -3 to 2. With the corner at 60.25 the marker's x lies between 61.25 and
    // 66.25.
    SPRITE *e = enemy_block(60.0f, 40.0f, 100, 50);
    e->x = 60.25f;  // keeps the placement in float
    SPRITE *s = missile(200.0f, 150.0f, HS_SEARCH, 270.0f);
    homing_move(s);  // locks on
    const SPRITE *m = missile_of(s)->marker;
    // Four numbers are drawn ahead, then the same seed is set again so that the two moves below
    // draw them once more. This stands after the lock-on, so whatever that move draws cannot shift
    // the sequence. Each move takes exactly two numbers; one more rand() call in homing_move would
    // break the second pair of checks.
    srand(1);
    const int rx = rand() % 6, ry = rand() % 6;
    const int rx2 = rand() % 6, ry2 = rand() % 6;
    srand(1);
    homing_move(s);
    EXPECT_EQ(m->x, 60.25f + ENEMY_W / 2 - MARKER_W / 2 + rx - 3);
    EXPECT_EQ(m->y, 40.0f + ENEMY_W / 2 - MARKER_W / 2 + ry - 3);
    EXPECT_TRUE(m->flags & SF_VISIBLE);
    homing_move(s);
    EXPECT_EQ(m->x, 60.25f + (ENEMY_W - MARKER_W) / 2 + rx2 - 3);
    EXPECT_EQ(m->y, 40.0f + (ENEMY_W - MARKER_W) / 2 + ry2 - 3);
}

// A shot's heading and the heading it should have one frame later. Angles are in degrees, with 0
// to the right and 270 straight up, since y grows downward.
struct TurnCase {
    const char *what;
    float dx, dy;  // target's corner from the shot's
    float angle;
    float after;
};

TEST_F(HomingTest, ChaseTurnsByWholeStepsTowardTheBearingWithADeadZoneBehind)
{
    // A missile turns by a full 9 degrees a frame or not at all. The bearing is taken from corner
    // to corner, so (0, -60) is 270. From 260 it turns to 269, and from 100, 170 short, to 109.
    // From 80 the way up would be 190, so it turns down to 71. A step from 5 gives -4, which
    // becomes 356, and 355 + 9 = 364 becomes 4. Close to 180 off there is no turn: 94, which is
    // 176 short, stays.
    const TurnCase cases[] = {
        {"slightly left of the bearing turns right", 0.0f, -60.0f, 260.0f, 269.0f},
        {"slightly right of the bearing turns left", 0.0f, -60.0f, 280.0f, 271.0f},
        {"on the bearing flies straight", 0.0f, -60.0f, 270.0f, 270.0f},
        {"170 short turns the short way", 0.0f, -60.0f, 100.0f, 109.0f},
        {"180 behind keeps its course", 0.0f, -60.0f, 90.0f, 90.0f},
        {"176 behind keeps its course", 0.0f, -60.0f, 94.0f, 94.0f},
        {"190 round turns the short way", 0.0f, -60.0f, 80.0f, 71.0f},
        {"turning below 0 wraps", 0.0f, -60.0f, 5.0f, 356.0f},
        {"turning past 360 wraps", 60.0f, 0.0f, 355.0f, 4.0f},
        // atan2 gives -1.15 degrees, truncated to -1: the bearing is 359, just above the angle.
        {"the bearing's degrees are truncated toward zero", 60.0f, -1.2f, 358.5f, 7.5f},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.what);
        sprite_remove_all(SP_PL_SHOT | SP_ENEMY | SP_ETC);
        constexpr float X = 120.0f, Y = 100.0f;
        SPRITE *e = enemy_block(X + c.dx, Y + c.dy, 100, 50);
        SPRITE *s = missile(X, Y, HS_CHASE, c.angle);
        // Starting in HS_CHASE by hand skips the search, so the id and the claim flag that it
        // would have set are set here.
        missile_of(s)->target_id = e->id;
        e->flags |= SF_TARGETED;
        homing_move(s);
        // In the last row, rounding -1.15 down to -2 would give a bearing of 358, below 358.5, and
        // turn the missile the other way to 349.5. The row also shows that a full step may carry
        // the missile past its bearing.
        EXPECT_FLOAT_EQ(missile_of(s)->angle, c.after);
        EXPECT_EQ(missile_of(s)->state, HS_CHASE);
        // The move follows the turn within the same frame, so the step of 7 is taken along the new
        // angle. At 109 that is about 2.3 to the left and 6.6 down, with picture 109 / 18 = 6.
        const double a = c.after * DEG_TO_RAD;
        EXPECT_FLOAT_EQ(s->x, static_cast<float>(X + std::cos(a) * 7.0));
        EXPECT_FLOAT_EQ(s->y, static_cast<float>(Y + std::sin(a) * 7.0));
        EXPECT_EQ(s->frame, static_cast<int>(c.after) / 18 % 20);
    }
}

TEST_F(HomingTest, TurnRatesScaleWithFrameFactorAndTheLaserTurnsSlower)
{
    SPRITE *e = enemy_block(120.0f, 20.0f, 100, 50);
    hlaser_fire(player);
    SPRITE *head = heads()[0];
    head->x = 120.0f;
    head->y = 120.0f;
    laser_of(head)->state = HS_CHASE;
    laser_of(head)->angle = 250.0f;
    laser_of(head)->target_id = e->id;
    // Half a frame: the laser turns 8 degrees in a full one, so 250 becomes 254, and its life
    // drops from 200 by 0.5.
    frame_factor = 0.5f;
    hlaser_move(head);
    EXPECT_FLOAT_EQ(laser_of(head)->angle, 254.0f);
    EXPECT_FLOAT_EQ(laser_of(head)->life, 199.5f);

    SPRITE *s = missile(200.0f, 120.0f, HS_CHASE, 250.0f);
    // The enemy is moved straight above the missile, so the bearing is 270, 20 away from its
    // angle. 9 degrees times 2 give 268, still short of it.
    e->x = 200.0f;
    missile_of(s)->target_id = e->id;
    frame_factor = 2.0f;
    homing_move(s);
    EXPECT_FLOAT_EQ(missile_of(s)->angle, 268.0f);
}

// One way for a target to be lost. The lambdas used for it must capture nothing, or they would not
// convert to a plain function pointer.
struct LoseCase {
    const char *what;
    void (*lose)(SPRITE *target);
};

TEST_F(HomingTest, LosingTheTargetSendsTheShotBackToSearchAndHidesTheMarker)
{
    // An x of 0 counts as partly off the screen, because a target on the edge is not inside, just
    // as in the search.
    const LoseCase cases[] = {
        {"shot down by another weapon", [](SPRITE *t) { sprite_remove(t); }},
        {"hidden", [](SPRITE *t) { t->flags &= ~SF_VISIBLE; }},
        {"partly off the screen", [](SPRITE *t) { t->x = 0.0f; }},
    };
    for (const LoseCase &c : cases) {
        SCOPED_TRACE(c.what);
        sprite_remove_all(SP_PL_SHOT | SP_ENEMY | SP_ETC);
        SPRITE *e = enemy_block(60.0f, 40.0f, 100, 50);
        SPRITE *s = missile(200.0f, 150.0f, HS_SEARCH, 270.0f);
        homing_move(s);
        ASSERT_EQ(missile_of(s)->state, HS_CHASE);
        // The id is kept because the enemy is looked up again below, and one of the rows removes
        // it.
        const int id = e->id;
        c.lose(e);
        homing_move(s);
        EXPECT_EQ(missile_of(s)->state, HS_SEARCH);
        EXPECT_EQ(missile_of(s)->target_id, -1);
        EXPECT_EQ(missile_of(s)->angle, 270.0f);  // no turn in that frame
        EXPECT_FALSE(missile_of(s)->marker->flags & SF_VISIBLE);
        if (SPRITE *still = sprite_get_by_id(id)) {
            EXPECT_TRUE(still->flags & SF_TARGETED);  // and nobody can claim it again
            // The enemy is visible and wholly on screen again, so the claim flag is the one thing
            // left that can keep the search from taking it.
            still->flags |= SF_VISIBLE;
            still->x = 60.0f;
            homing_move(s);
            EXPECT_EQ(missile_of(s)->state, HS_SEARCH);
        }
    }
}

TEST_F(HomingTest, ChaseWithoutATargetGoesBackToSearchAndSearchesTheFrameAfter)
{
    SPRITE *e = enemy_block(60.0f, 40.0f, 100, 50);
    // target_id is still -1 from homing_fire, so the chase finds nobody, keeps its angle of 250
    // and only changes state. The search needs a frame of its own, even with a fitting enemy in
    // view.
    SPRITE *s = missile(200.0f, 150.0f, HS_CHASE, 250.0f);
    homing_move(s);
    EXPECT_EQ(missile_of(s)->state, HS_SEARCH);
    EXPECT_EQ(missile_of(s)->angle, 250.0f);
    EXPECT_FALSE(e->flags & SF_TARGETED);
    homing_move(s);
    EXPECT_EQ(missile_of(s)->target_id, e->id);
}

TEST_F(HomingTest, MissileHitRemovesItAndItsMarkerAndTheSurvivorStaysClaimed)
{
    SPRITE *e = enemy_block(100.0f, 60.0f, 100, 12);
    // The enemy's bottom edge is at 60 + 24 = 84. The first step takes the missile from y 90 to
    // 83, so it claims the enemy and hits it in the same move, and 12 - 5 leaves 7 health.
    SPRITE *s = missile(106.0f, 90.0f, HS_SEARCH, 270.0f);
    homing_move(s);  // locks on and flies into it
    // Removal marks a sprite as SP_DELETE, so s and its marker can still be read here. After the
    // sprite_work call below, neither pointer should be used.
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_EQ(missile_of(s)->marker->type, SP_DELETE);
    EXPECT_EQ(static_cast<ENEMY *>(e->data)->health, 7);
    EXPECT_TRUE(e->flags & SF_TARGETED);
    sprite_work(0);
    EXPECT_TRUE(created_type(SP_PL_HOMING).empty());
    EXPECT_TRUE(created_type(SP_ETC).empty());

    // Another missile still chases it and hits after its turn.
    SPRITE *s2 = missile(106.0f, 90.0f, HS_CHASE, 270.0f);
    // The first missile's claim is still on the enemy, so a search would pass it over; setting the
    // id by hand puts the second missile on it.
    missile_of(s2)->target_id = e->id;
    // The enemy's corner is 6 to the left and 30 up, a bearing of 259 once truncated. The missile
    // turns from 270 to 261 and rises about 6.9 to 83.1, which is inside the enemy, and 7 - 5
    // leaves 2.
    homing_move(s2);
    EXPECT_FLOAT_EQ(missile_of(s2)->angle, 261.0f);
    EXPECT_EQ(s2->type, SP_DELETE);
    EXPECT_EQ(static_cast<ENEMY *>(e->data)->health, 2);
    // The enemy is worth 100, but hits that leave it alive bring no points.
    EXPECT_EQ(p->score, 0);
}

TEST_F(HomingTest, LaserHeadHitTakesSixAndTheChainFollowsItOut)
{
    SPRITE *e = enemy_block(100.0f, 60.0f, 250, 6);
    hlaser_fire(player);
    SPRITE *head = heads()[0];
    // From y 100 the head goes 12 up to 88, still 4 below the enemy's bottom edge at 84. The next
    // step turns it by 8 to 262 and brings it to about 76, a hit of 6 that takes the last of the
    // health.
    head->x = 108.0f;
    head->y = 100.0f;
    laser_of(head)->state = HS_SEARCH;
    laser_of(head)->angle = 270.0f;
    hlaser_move(head);  // locks on, 12 up: not there yet
    EXPECT_EQ(laser_of(head)->target_id, e->id);
    hlaser_move(head);
    EXPECT_EQ(head->type, SP_DELETE);
    EXPECT_EQ(e->type, SP_DELETE);
    EXPECT_EQ(p->score, 250);
    EXPECT_EQ(shot_damage(head), 6);

    play_frame();
    // The hit removes the head alone; its 23 followers go once their controller finds it missing.
    EXPECT_EQ(created_type(SP_PL_HLASER).size(), 24u);  // the other laser
    EXPECT_EQ(created_type(SP_PL_HLASER)[0]->id, heads()[0]->id);
}

TEST_F(HomingTest, LifeRunningOutWhileReferringToTheTargetGivesUpTheClaim)
{
    SPRITE *e = enemy_block(60.0f, 40.0f, 100, 50);
    SPRITE *s = missile(200.0f, 150.0f, HS_SEARCH, 270.0f);
    // The first move claims the enemy and leaves a life of 1, and the second uses that up. The
    // missile still names its target then, so its end takes SF_TARGETED off again. After a hit or
    // a lost target the flag stays.
    missile_of(s)->life = 2.0f;
    homing_move(s);
    EXPECT_TRUE(e->flags & SF_TARGETED);
    homing_move(s);
    EXPECT_EQ(s->type, SP_DELETE);
    EXPECT_EQ(missile_of(s)->marker->type, SP_DELETE);
    EXPECT_FALSE(e->flags & SF_TARGETED);
    sprite_work(0);

    // Lost in its last frame: still this frame's target, so the claim ends too.
    SPRITE *s2 = missile(200.0f, 150.0f, HS_SEARCH, 270.0f);
    homing_move(s2);
    ASSERT_EQ(missile_of(s2)->target_id, e->id);
    // The loss and the end of life fall into one move here. The release has to go by the target
    // the move began with, even though the enemy at x 0 no longer counts as in view.
    e->x = 0.0f;
    missile_of(s2)->life = 1.0f;
    homing_move(s2);
    EXPECT_EQ(s2->type, SP_DELETE);
    EXPECT_FALSE(e->flags & SF_TARGETED);
    sprite_work(0);

    // A shot that lost it earlier no longer refers to it: the claim stays.
    e->x = 60.0f;
    SPRITE *s3 = missile(200.0f, 150.0f, HS_SEARCH, 270.0f);
    homing_move(s3);
    e->x = 0.0f;
    // This move sets the missile back to searching without a target, so the next one, which ends
    // its life, has nothing left to release.
    homing_move(s3);
    missile_of(s3)->life = 1.0f;
    homing_move(s3);
    EXPECT_EQ(s3->type, SP_DELETE);
    EXPECT_TRUE(e->flags & SF_TARGETED);
}

TEST_F(HomingTest, LaserPairIsTwoTaperingChainsOfTwentyFourHeldByControllers)
{
    hlaser_fire(player);
    // The head and 23 followers of the first laser come first, then those of the second, so
    // segment j of laser nr is at nr * 24 + j.
    const std::vector<SPRITE *> segs = created_type(SP_PL_HLASER);
    ASSERT_EQ(segs.size(), 48u);
    // The taper is made with picture numbers: the head alone has 5, groups of four follow with 4
    // down to 1, and segments 17 to 23 share 0.
    const int frames[HLASER_SEGMENTS] = {5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const float x = 148.0f + 12 - 5, y = 200.0f + 14 + 15;
    // Newest first: the second laser's controller heads the list.
    ASSERT_NE(controllers, nullptr);
    ASSERT_NE(controllers->next, nullptr);
    EXPECT_EQ(controllers->next->next, nullptr);
    const CONTROLLER *ctl[2] = {controllers->next, controllers};
    for (int nr = 0; nr < 2; nr++) {
        EXPECT_EQ(ctl[nr]->count, 24);
        EXPECT_EQ(ctl[nr]->work, hlaser_work);
        // The controller's data is a list of sprite ids, not pointers, which lets it notice a
        // segment that is gone.
        const auto *ids = static_cast<const int32_t *>(ctl[nr]->data);
        for (int j = 0; j < HLASER_SEGMENTS; j++) {
            SCOPED_TRACE(testing::Message() << "laser " << nr << " segment " << j);
            const SPRITE *s = segs[nr * HLASER_SEGMENTS + j];
            EXPECT_EQ(ids[j], s->id);
            EXPECT_EQ(s->img, play_surface("tshoot.png"));
            EXPECT_EQ(s->frames, 6);
            EXPECT_EQ(s->priority, 8);
            EXPECT_EQ(s->flags, SF_VISIBLE);
            EXPECT_EQ(s->anim_speed, 0);
            EXPECT_EQ(s->frame, frames[j]);
            EXPECT_EQ(s->x, x);
            EXPECT_EQ(s->y, y);
            // Only the head moves by itself and carries data; the controller places the rest.
            EXPECT_EQ(s->mover, j == 0 ? hlaser_move : nullptr);
            EXPECT_EQ(s->data != nullptr, j == 0);
        }
        const HOMING_LASER *h = laser_of(segs[nr * HLASER_SEGMENTS]);
        EXPECT_EQ(h->damage, 6);
        EXPECT_EQ(h->nr, nr);
        EXPECT_EQ(h->state, HS_LAUNCH);
        // Both lasers start at 100, unlike the missiles with 100 and 80, so nr alone decides which
        // way each one swings.
        EXPECT_EQ(h->angle, 100.0f);
        EXPECT_EQ(h->life, 200.0f);
        EXPECT_EQ(h->speed, 12.0f);
        EXPECT_EQ(h->target_id, -1);
    }
}

TEST_F(HomingTest, ChainTrailsTheHeadsPathOneFrameApart)
{
    hlaser_fire(player);
    const std::vector<SPRITE *> segs = created_type(SP_PL_HLASER);
    // path[0] is the start and path[f] the head's place after f frames, so path[30] is its last.
    // Segment 1 is compared with path[30] and segment 23 with path[8], so after 30 frames the
    // whole chain is in motion.
    std::vector<std::pair<float, float>> path = {{segs[0]->x, segs[0]->y}};
    for (int f = 0; f < 30; f++) {
        play_frame();
        path.emplace_back(segs[0]->x, segs[0]->y);
    }
    // The controllers run after the heads moved: segment 1 is where the head is now, segment k
    // where it was k - 1 frames ago.
    for (int k = 1; k < HLASER_SEGMENTS; k++) {
        EXPECT_EQ(segs[k]->x, path[31 - k].first) << k;
        EXPECT_EQ(segs[k]->y, path[31 - k].second) << k;
    }
}

TEST_F(HomingTest, ChainGoesWithItsHeadAndTheControllerEnds)
{
    hlaser_fire(player);
    // One of the 200 life units is left after 199 frames, so both chains are still complete.
    play_frame(199);
    EXPECT_EQ(created_type(SP_PL_HLASER).size(), 48u);
    play_frame();  // the heads' life runs out in the pass; the controllers see them gone
    EXPECT_TRUE(heads().empty());
    EXPECT_TRUE(created_type(SP_PL_HLASER).empty());
    EXPECT_EQ(controllers, nullptr);
    sprite_work(0);
    EXPECT_EQ(sprite_count(SP_PL_SHOT), 0);
}

TEST_F(HomingTest, ChainSkipsSegmentsThatAreGone)
{
    hlaser_fire(player);
    const std::vector<SPRITE *> segs = created_type(SP_PL_HLASER);
    // The segments start on one spot, so the shifts of 50 and 20 given below show which one
    // followed which.
    const float x0 = segs[5]->x;
    sprite_remove(segs[4]);
    segs[0]->x = x0 + 50.0f;
    segs[5]->x = x0 + 20.0f;
    // Each segment takes the place that the one ahead had before this pass, so segment 6 gets the
    // place of 5. With 4 gone, 5 stays where it is, yet the chain behind it still follows.
    controller_work();
    EXPECT_EQ(segs[1]->x, x0 + 50.0f);
    EXPECT_EQ(segs[5]->x, x0 + 20.0f);  // nothing ahead of it to follow
    EXPECT_EQ(segs[6]->x, x0 + 20.0f);
}

TEST_F(HomingTest, ShipFiresTheExtraWeaponEverySixtyFrameUnitsWhileFireIsHeld)
{
    hold(KEY_FIRE);
    p->extra = EX_HOMING;
    p->extra_time = 800.0f;
    pass();
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 2u);
    EXPECT_EQ(p->extra_wait, 60.0f);
    // The first shot sets the wait to 60 and each pass takes 1 off, so 59 passes leave 1 and the
    // 60th fires again.
    pass(59);
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 2u);
    pass();
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 4u);

    sprite_remove_all(SP_PL_SHOT | SP_ETC);
    p->extra = EX_HLASER;
    // The wait left over from the missiles is cleared, or the laser would not fire in the next
    // pass.
    p->extra_wait = 0.0f;
    pass();
    EXPECT_EQ(created_type(SP_PL_HLASER).size(), 48u);
    EXPECT_EQ(p->extra_wait, 60.0f);

    hold(KEY_FIRE, false);
    sprite_remove_all(SP_PL_SHOT | SP_ETC);
    controller_remove_all();
    // With no wait left, the released fire key is what holds the weapon back through these five
    // passes.
    p->extra_wait = 0.0f;
    pass(5);
    EXPECT_TRUE(created_type(SP_PL_HLASER).empty());
}

TEST_F(HomingTest, MissilesFiredFromTheShipFindAndShootDownAnEnemyInPlay)
{
    // Away from the column the ship's plasma flies up.
    SPRITE *e = enemy_block(40.0f, 60.0f, 100, 5);
    // The loop asks by id, because e can no longer be used once the enemy has been taken out of
    // the list.
    const int id = e->id;
    hold(KEY_FIRE);
    p->extra = EX_HOMING;
    p->extra_time = 800.0f;
    int frames = 0;
    bool marked = false;
    // 5 health is exactly one missile's damage, so a single hit ends the loop. The limit of 200
    // keeps the test from hanging if no missile finds the enemy.
    while (sprite_get_by_id(id) && frames < 200) {
        play_frame();
        frames++;
        for (SPRITE *m : created_type(SP_ETC)) {
            marked = marked || (m->flags & SF_VISIBLE);
        }
    }
    EXPECT_EQ(sprite_get_by_id(id), nullptr);
    EXPECT_GT(frames, 21);  // not before the launch swing is over
    EXPECT_TRUE(marked);
    EXPECT_EQ(p->score, 100);
    // A count of 1 also shows that the kill came before a second pair was fired.
    EXPECT_EQ(created_type(SP_PL_HOMING).size(), 1u);  // the other one of the pair flies on
}

}  // namespace
