// Player weapons: every level's volley and cooldown, shot flight and bounds, the killray's picture
// and growth, shot_hit, the firebomb ring and the shield.
#include <cmath>
#include <utility>
#include <vector>

#include "effects/bonus.h"
#include "effects/particle.h"
#include "player/weapon.h"
#include "tests/player/play_world.h"
#include "tests/support/sound_record.h"

namespace {

// With the ship at this spot the expected places work out to whole numbers, such as 112 and 164
// for its centre.
constexpr float SHIP_X = 100.0f;
constexpr float SHIP_Y = 150.0f;
constexpr int SHIP_W = 24;
constexpr int SHIP_H = 28;

// The base class has to set up first, since place_ship needs the ship it creates. Tests then
// either fire through the ship or call a shot's mover directly, which keeps the other sprites
// still.
class WeaponTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        place_ship(SHIP_X, SHIP_Y);
    }

    // One volley of the current weapon through the ship's own firing.
    std::vector<SPRITE *> fire()
    {
        // The key is let go again, so later passes don't add volleys of their own.
        hold(KEY_FIRE);
        player_steer(player);
        hold(KEY_FIRE, false);
        // This returns every player shot still in the list, not just the new ones. A test that
        // wants the new shot at index 0 has to remove the old ones first and set weapon_wait to 0,
        // or nothing is fired.
        return created(SP_PL_SHOT);
    }

    // Right for volley shots and firebombs only; a shield ball's data is a PL_SHIELD_BALL.
    static PL_SHOT *shot_of(SPRITE *s) { return static_cast<PL_SHOT *>(s->data); }
};

// Offset from the point where the shot would sit centred just above the ship, and the flight angle
// in degrees. 270 is straight up, as y grows downwards.
struct VolleyShot {
    int dx, dy, angle;
};

// What one weapon level must produce. sw and sh are the size of one picture, from which the start
// place is worked out; a null image leaves the picture unchecked, as the killray's changes from
// volley to volley.
struct VolleyCase {
    int32_t weapon;
    int32_t type;
    const char *image;
    int frames;
    int sw, sh;
    int8_t anim_speed;
    int32_t damage;
    float speed;
    float cooldown;
    int volleys_in_20_frames;
    std::vector<VolleyShot> shots;
};

TEST_F(WeaponTest, EveryLevelFiresItsVolleyAndCoolsDown)
{
    const std::vector<VolleyShot> one = {{0, 20, 270}};
    const std::vector<VolleyShot> two = {{-5, 20, 270}, {5, 20, 270}};
    // The outer pair starts 5 pixels lower than the inner one and is tilted 5 degrees outwards, so
    // the volley spreads as it climbs.
    const std::vector<VolleyShot> four = {{-15, 25, 265}, {-5, 20, 270}, {5, 20, 270}, {15, 25, 275}};
    const VolleyCase cases[] = {
        {WP_PLASMA, SP_PL_PLASMA, "plasma.png", 1, 4, 10, 0, 1, 12.0f, 5.0f, 4, one},
        {WP_2X_PLASMA, SP_PL_PLASMA, "plasma.png", 1, 4, 10, 0, 1, 12.0f, 5.0f, 4, two},
        {WP_4X_PLASMA, SP_PL_PLASMA, "plasma.png", 1, 4, 10, 0, 1, 12.0f, 5.0f, 4, four},
        {WP_FIRERAY, SP_PL_FIRERAY, "fireball1.png", 11, 8, 12, 1, 2, 12.0f, 4.0f, 5, one},
        {WP_2X_FIRERAY, SP_PL_FIRERAY, "fireball1.png", 11, 8, 12, 1, 2, 12.0f, 4.0f, 5, two},
        {WP_4X_FIRERAY, SP_PL_FIRERAY, "fireball1.png", 11, 8, 12, 1, 2, 12.0f, 4.0f, 5, four},
        {WP_KILLRAY, SP_PL_KILLRAY, nullptr, 12, 10, 40, 0, 6, 5.0f, 4.0f, 5, one},
    };
    for (const VolleyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon);
        // Shots of the level before would be returned by fire() too and spoil the count.
        sprite_remove_all(SP_PL_SHOT);
        p->weapon = c.weapon;
        p->weapon_wait = 0.0f;
        const std::vector<SPRITE *> shots = fire();
        ASSERT_EQ(shots.size(), c.shots.size());
        EXPECT_EQ(p->weapon_wait, c.cooldown);
        // Whole-number halves: for plasma 100 + 12 - 2 gives 110, for the killray 100 + 12 - 5
        // gives 107.
        const float xc = SHIP_X + SHIP_W / 2 - c.sw / 2;
        const float y0 = SHIP_Y - c.sh;
        for (size_t i = 0; i < shots.size(); i++) {
            const SPRITE *s = shots[i];
            const PL_SHOT *shot = shot_of(shots[i]);
            EXPECT_EQ(s->type, c.type);
            if (c.image) {
                EXPECT_EQ(s->img, play_surface(c.image));
            }
            EXPECT_EQ(s->frames, c.frames);
            EXPECT_EQ(s->w, c.sw);
            EXPECT_EQ(s->priority, 8);
            EXPECT_EQ(s->flags, SF_VISIBLE);
            EXPECT_EQ(s->anim_speed, c.anim_speed);
            EXPECT_EQ(s->x, xc + c.shots[i].dx) << i;
            EXPECT_EQ(s->y, y0 + c.shots[i].dy) << i;
            EXPECT_EQ(shot->angle, c.shots[i].angle);
            EXPECT_EQ(shot->damage, c.damage);
            EXPECT_EQ(shot->speed, c.speed);
            EXPECT_EQ(shot->anim_time, 0.0f);
        }

        // Starting without a wait puts the first volley in frame 0. A cooldown of 5 then fires in
        // frames 0, 5, 10 and 15, four volleys; a cooldown of 4 adds frame 16 and makes five.
        p->weapon_wait = 0.0f;
        hold(KEY_FIRE);
        int volleys = 0;
        for (int frame = 0; frame < 20; frame++) {
            const float before = p->weapon_wait;
            player_steer(player);
            // Counting down only lowers the wait, so a rise can come from nothing but a new
            // volley.
            volleys += p->weapon_wait > before;
        }
        hold(KEY_FIRE, false);
        EXPECT_EQ(volleys, c.volleys_in_20_frames);
    }
}

// Shots 0 and 3 fly at 265 and 275 degrees and drift sideways by 12 times the sine of 5 degrees,
// about 1.05 pixels per frame unit. The inner ones must keep their x.
TEST_F(WeaponTest, ShotsFlyAlongTheirAngleAtTwelvePixelsPerFrameUnit)
{
    p->weapon = WP_4X_PLASMA;
    const std::vector<SPRITE *> shots = fire();
    ASSERT_EQ(shots.size(), 4u);
    // The start places are copied because the shots themselves are about to move.
    std::vector<std::pair<float, float>> start;
    for (SPRITE *s : shots) {
        start.emplace_back(s->x, s->y);
    }
    frame_factor = 1.0f;
    for (SPRITE *s : shots) {
        shot_move(s);
    }
    const double drift = std::sin(5.0 * DEG_TO_RAD) * 12.0;
    EXPECT_NEAR(shots[0]->x, start[0].first - drift, 1e-4);
    EXPECT_NEAR(shots[1]->x, start[1].first, 1e-4);
    EXPECT_NEAR(shots[1]->y, start[1].second - 12.0f, 1e-4);
    EXPECT_NEAR(shots[3]->x, start[3].first + drift, 1e-4);
    EXPECT_NEAR(drift, 1.0459, 1e-4);

    frame_factor = 2.0f;
    shot_move(shots[1]);
    // 12 pixels from the first move and 24 from the second, at factor 2, make 36.
    EXPECT_NEAR(shots[1]->y, start[1].second - 36.0f, 1e-4);
}

// The shot moves first and is then tested. From 2 it lands exactly on -10, still counts as inside
// and kills the enemy waiting above the screen. From 1.99 it ends just below -10 and is removed
// before it can hit anything.
TEST_F(WeaponTest, ShotAtMinusTenStillHitsAndBelowItIsRemoved)
{
    const std::vector<SPRITE *> shots = fire();
    SPRITE *shot = shots[0];
    shot->y = 2.0f;
    SPRITE *enemy = enemy_block(shot->x - 10, -30.0f, 40, 1);
    shot_move(shot);
    EXPECT_EQ(shot->y, -10.0f);
    EXPECT_EQ(enemy->type, SP_DELETE);
    EXPECT_EQ(shot->type, SP_DELETE);
    EXPECT_EQ(p->score, 40);

    // The pass clears the first shot and its enemy away, so that fire()[0] is the new shot.
    pass();
    p->weapon_wait = 0.0f;
    SPRITE *other = fire()[0];
    other->y = 1.99f;
    SPRITE *spared = enemy_block(other->x - 10, -30.0f, 40, 1);
    shot_move(other);
    EXPECT_LT(other->y, -10.0f);
    EXPECT_EQ(other->type, SP_DELETE);
    EXPECT_EQ(spared->type, SP_EN_CRUSHER);
}

TEST_F(WeaponTest, KillrayPicturesAlternateAcrossVolleys)
{
    p->weapon = WP_KILLRAY;
    // The toggle is global and may hold either value when this test starts, so the expected order
    // is derived from it. 0 gives blue; three volleys flip it three times and leave the opposite
    // of the first value.
    const int32_t first_toggle = killray_toggle;
    std::vector<SDL_Surface *> images;
    for (int i = 0; i < 3; i++) {
        sprite_remove_all(SP_PL_SHOT);
        p->weapon_wait = 0.0f;
        images.push_back(fire()[0]->img);
    }
    SDL_Surface *blue = play_surface("killray-b.png");
    SDL_Surface *red = play_surface("killray-r.png");
    EXPECT_EQ(images[0], first_toggle == 0 ? blue : red);
    EXPECT_EQ(images[1], first_toggle == 0 ? red : blue);
    EXPECT_EQ(images[2], images[0]);
    EXPECT_EQ(killray_toggle, 1 - first_toggle);
}

TEST_F(WeaponTest, KillrayGrowsEveryFifthFrameToFrameElevenAndKeepsIt)
{
    p->weapon = WP_KILLRAY;
    // The ship is put far down so the ray has room: it starts at y 380 and climbs 70 times 5
    // pixels to 30, short of the upper bound.
    place_ship(SHIP_X, 400.0f);
    SPRITE *ray = fire()[0];
    const float y = ray->y;
    std::vector<int> changes;
    for (int frame = 1; frame <= 70; frame++) {
        const int before = ray->frame;
        killray_move(ray);
        if (ray->frame != before) {
            changes.push_back(frame);
        }
    }
    // The picture changes in frames 5, 10 and so on up to 55, eleven steps from 0 to the last of
    // the 12 pictures. The 15 frames after that would show a ray that starts over or runs past the
    // end.
    ASSERT_EQ(changes.size(), 11u);
    EXPECT_EQ(changes.front(), 5);
    EXPECT_EQ(changes.back(), 55);
    EXPECT_EQ(ray->frame, 11);
    EXPECT_NEAR(ray->y, y - 70 * 5.0f, 1e-3);
}

// The enemy has a health of 2 and each plasma shot takes 1, so the first hit only damages it and
// the second destroys it. Score, burst and text must come with the second alone.
TEST_F(WeaponTest, ShotHitDamagesAndKillsWithScoreExplosionAndScoreText)
{
    SPRITE *enemy = enemy_block(200.0f, 60.5f, 250, 2);
    const int32_t enemy_id = enemy->id;
    place_ship(200.0f, 90.0f);
    fire();
    SPRITE *first = created(SP_PL_SHOT)[0];
    first->x = 210.0f;
    first->y = 70.0f;
    // Recording starts after the first volley, so that its shot sound isn't counted.
    sound_record_start();
    // The second argument says whether the shot is used up by a hit, the third whether it also
    // takes enemy shots along.
    shot_hit(first, 1, 0);
    EXPECT_EQ(sound_record_take(), SOUND_PLAYS{});  // damaged, not destroyed
    EXPECT_EQ(first->type, SP_DELETE);
    EXPECT_EQ(static_cast<ENEMY *>(enemy->data)->health, 1);
    EXPECT_EQ(p->score, 0);
    EXPECT_TRUE(created(SP_ETC).empty());
    // Removed by hand, so that the next fire()[0] is the second shot.
    sprite_remove(first);

    p->weapon_wait = 0.0f;
    SPRITE *second = fire()[0];
    second->x = 210.0f;
    second->y = 70.0f;
    // Seeding twice with the same number tells the test which picture the explosion will draw. It
    // comes after the volley so that only shot_hit draws from the new seed.
    srand(5);
    const int type = rand() % 3 + 1;
    srand(5);
    shot_hit(second, 1, 0);
    EXPECT_EQ(enemy->type, SP_DELETE);
    EXPECT_EQ(p->score, 250);
    SOUND_PLAYS destroyed{};
    destroyed[SND_SHOT] = 1;  // the second volley
    destroyed[SND_FOEDST] = 1;
    EXPECT_EQ(sound_record_take(), destroyed);

    const std::vector<SPRITE *> etc = created(SP_ETC);
    ASSERT_EQ(etc.size(), 2u);
    const SPRITE *burst = etc[0];
    EXPECT_EQ(burst->mover, explosion_move);
    const char *images[] = {"ex.png", "tr_blue.png", "tr_red.png", "tr_green.png"};
    EXPECT_EQ(burst->img, play_surface(images[type]));
    EXPECT_EQ(burst->x, 200 - 12);
    EXPECT_EQ(burst->y, 65 - 12);

    const SPRITE *text = etc[1];
    EXPECT_EQ(text->mover, float_text_move);
    EXPECT_NE(text->flags & SF_TEXT, 0);
    EXPECT_EQ(text->x, 200.0f);
    EXPECT_EQ(text->y, 60.0f);
    SurfacePtr expected(font_render("250", FONT_07));
    // The text is rendered anew for the comparison, so the pixels are compared by hash; the two
    // surfaces are different objects.
    EXPECT_EQ(surface_hash(text->img), surface_hash(expected.get()));

    // A destroyed enemy is only marked SP_DELETE at first; the pass is what takes it out of the
    // list.
    pass();
    EXPECT_EQ(sprite_get_by_id(enemy_id), nullptr);
}

// An enemy and an enemy shot lie under the same player shot. The first call damages only the
// enemy, from 5 to 4; the second, with the sweep on, takes the enemy shot as well and leaves the
// health at 3.
TEST_F(WeaponTest, ShotHitWithoutRemoveKeepsTheShotAndSweepTakesAnEnemyShot)
{
    SPRITE *enemy = enemy_block(50.0f, 50.0f, 10, 5);
    SPRITE *en_shot = enemy_shot_block(52.0f, 52.0f);
    place_ship(40.0f, 200.0f);
    SPRITE *shot = fire()[0];
    shot->x = 53.0f;
    shot->y = 51.0f;
    SOUND_PLAYS swept{};
    swept[SND_FOEDST] = 1;

    sound_record_start();
    shot_hit(shot, 0, 0);
    EXPECT_EQ(sound_record_take(), SOUND_PLAYS{});
    EXPECT_EQ(shot->type, SP_PL_PLASMA);
    EXPECT_EQ(en_shot->type, SP_EN_SHOT_KUGEL);
    EXPECT_EQ(static_cast<ENEMY *>(enemy->data)->health, 4);

    shot_hit(shot, 0, 1);
    EXPECT_EQ(shot->type, SP_PL_PLASMA);
    EXPECT_EQ(en_shot->type, SP_DELETE);
    EXPECT_EQ(static_cast<ENEMY *>(enemy->data)->health, 3);
    EXPECT_EQ(sound_record_take(), swept);  // the enemy shot swept away, the enemy only damaged

    // With the enemy moved out of reach only the enemy shot is touched. The pass clears the swept
    // one away and may move the player's shot, which is therefore fetched and placed again.
    enemy->x = 150.0f;
    pass();
    shot = created(SP_PL_SHOT)[0];
    shot->x = 53.0f;
    shot->y = 51.0f;
    en_shot = enemy_shot_block(52.0f, 52.0f);
    shot_hit(shot, 1, 1);
    EXPECT_EQ(en_shot->type, SP_DELETE);
    EXPECT_EQ(shot->type, SP_PL_PLASMA);  // no enemy touched: the shot flies on
}

// An enemy whose type has a hit handler (a boss) gets the hit from its handler alone: its record is not
// damaged and it is not destroyed here; the shot is still used up. Other types are damaged as before.
TEST_F(WeaponTest, ShotHitGivesAnEnemyWithAHitHandlerToItsHandler)
{
    // The lambda captures nothing, so it can only reach a static list. That list outlives the test
    // and is emptied first.
    static std::vector<std::pair<SPRITE *, SPRITE *>> handled;
    handled.clear();
    shot_hit_handler(SP_EN_BOSS02, [](SPRITE *enemy, SPRITE *shot) { handled.emplace_back(enemy, shot); });
    // With a health of 1 an ordinary hit would destroy it, so a boss still there with 1 shows that
    // only the handler acted.
    SPRITE *boss = enemy_block(50.0f, 50.0f, 10, 1, SP_EN_BOSS02);
    place_ship(40.0f, 200.0f);
    SPRITE *shot = fire()[0];
    shot->x = 53.0f;
    shot->y = 51.0f;
    shot_hit(shot, 1, 0);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].first, boss);
    EXPECT_EQ(handled[0].second, shot);
    EXPECT_EQ(shot->type, SP_DELETE);
    EXPECT_EQ(boss->type, SP_EN_BOSS02);
    EXPECT_EQ(static_cast<ENEMY *>(boss->data)->health, 1);
    EXPECT_EQ(p->score, 0);

    // Once the program's state is put back, no handler is left: the same hit damages the record.
    weapon_reset();
    // The used shot must leave the list first, or fire()[0] would return it again.
    pass();
    p->weapon_wait = 0.0f;
    shot = fire()[0];
    shot->x = 53.0f;
    shot->y = 51.0f;
    shot_hit(shot, 1, 0);
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_EQ(boss->type, SP_DELETE);
    EXPECT_EQ(p->score, 10);
}

// The angles run in steps of 5 from 0 to 350, which makes 71 balls and none at 355. Ball i flies
// at 5 * i degrees, which the next test uses to pick its directions. The ball's top left corner,
// not its middle, is put at the ship's centre.
TEST_F(WeaponTest, FirebombRingOfSeventyOneFromTheShipsCentre)
{
    firebomb_fire();
    const std::vector<SPRITE *> balls = created(SP_PL_SHOT);
    ASSERT_EQ(balls.size(), 71u);
    for (size_t i = 0; i < balls.size(); i++) {
        const SPRITE *b = balls[i];
        const PL_SHOT *shot = shot_of(balls[i]);
        EXPECT_EQ(b->type, SP_PL_FIREBOMB);
        EXPECT_EQ(b->img, play_surface("fireball.png"));
        EXPECT_EQ(b->flags, SF_VISIBLE);
        EXPECT_EQ(b->x, SHIP_X + SHIP_W / 2);
        EXPECT_EQ(b->y, SHIP_Y + SHIP_H / 2);
        EXPECT_EQ(shot->angle, static_cast<int32_t>(5 * i));
        EXPECT_EQ(shot->damage, 2);
        EXPECT_EQ(shot->speed, 3.0f);
        EXPECT_EQ(b->mover, firebomb_move);
    }
}

// Each ball moves 3 pixels and is then tested. Landing on 320 is still inside, 320.5 is out;
// below, 240.5 is out, and on the left -1.
TEST_F(WeaponTest, FirebombBoundsAreTheFixedScreenNumbers)
{
    firebomb_fire();
    const std::vector<SPRITE *> balls = created(SP_PL_SHOT);
    SPRITE *right = balls[0];  // angle 0
    right->x = 317.0f;
    firebomb_move(right);
    EXPECT_EQ(right->x, 320.0f);
    EXPECT_EQ(right->type, SP_PL_FIREBOMB);
    right->x = 317.5f;
    firebomb_move(right);
    EXPECT_EQ(right->type, SP_DELETE);

    SPRITE *down = balls[18];  // angle 90
    down->y = 237.5f;
    firebomb_move(down);
    EXPECT_EQ(down->type, SP_DELETE);

    SPRITE *left = balls[36];  // angle 180
    left->x = 2.0f;
    firebomb_move(left);
    EXPECT_EQ(left->type, SP_DELETE);

    SPRITE *hitter = balls[54];  // angle 270
    // A firebomb does 2 damage, just enough for this enemy, and is used up by the hit like any
    // other shot.
    SPRITE *enemy = enemy_block(hitter->x - 8, hitter->y - 20, 5, 2);
    firebomb_move(hitter);
    EXPECT_EQ(hitter->type, SP_DELETE);
    EXPECT_EQ(enemy->type, SP_DELETE);
    EXPECT_EQ(p->score, 5);
}

// Eight balls 45 degrees apart circle the ship's centre at a radius of 40; the 6 taken off puts a
// ball's middle on the circle rather than its corner.
TEST_F(WeaponTest, ShieldBallsCircleTheShipAndTurnTheirPicture)
{
    p->extra = EX_SHIELD;
    p->extra_time = 800.0f;
    shield_add();
    const std::vector<SPRITE *> balls = created(SP_PL_SHOT);
    ASSERT_EQ(balls.size(), 8u);
    const float cx = SHIP_X + SHIP_W / 2;
    const float cy = SHIP_Y + SHIP_H / 2;
    for (size_t i = 0; i < balls.size(); i++) {
        const SPRITE *b = balls[i];
        const auto *ball = static_cast<PL_SHIELD_BALL *>(b->data);
        EXPECT_EQ(b->type, SP_PL_SHIELD);
        EXPECT_EQ(b->frames, 18);
        EXPECT_EQ(b->flags, SF_VISIBLE);
        EXPECT_EQ(ball->angle, 45.0f * i);
        EXPECT_EQ(ball->radius, 40);
        EXPECT_EQ(ball->angle_speed, 5.0f);
        const double a = 45.0 * i * DEG_TO_RAD;
        EXPECT_NEAR(b->x, cx + std::cos(a) * 40 - 6, 1e-4) << i;
        EXPECT_NEAR(b->y, cy + std::sin(a) * 40 - 6, 1e-4) << i;
    }

    SPRITE *b = balls[7];
    auto *ball = static_cast<PL_SHIELD_BALL *>(b->data);
    // The angle wraps: 358 plus 5 gives 3, not 363. The ship is moved as well, to show that the
    // ball takes its centre from where the ship is now.
    ball->angle = 358.0f;
    player->x += 10.0f;
    shield_move(b);
    EXPECT_FLOAT_EQ(ball->angle, 3.0f);
    EXPECT_EQ(b->frame, 0);
    EXPECT_NEAR(b->x, cx + 10 + std::cos(3.0 * DEG_TO_RAD) * 40 - 6, 1e-4);
    // One picture covers 10 degrees and the 18 of them half a turn. 175 degrees shows picture 17,
    // and 180 starts again at 0.
    ball->angle = 170.0f;
    shield_move(b);
    EXPECT_EQ(b->frame, 17);
    shield_move(b);
    EXPECT_EQ(b->frame, 0);  // 180 degrees look like 0
}

// A touch destroys the enemy whatever its health, here 900000, and pays its full score. One move
// deals with both the enemy shot and the enemy, and the ball isn't used up.
TEST_F(WeaponTest, ShieldBallRemovesTheEnemyShotAndTheEnemyItTouchesAndSurvives)
{
    p->extra = EX_SHIELD;
    p->extra_time = 800.0f;
    shield_add();
    SPRITE *ball = created(SP_PL_SHOT)[0];
    SPRITE *boss_sized = enemy_block(ball->x - 4, ball->y - 4, 7000, 900000);
    SPRITE *en_shot = enemy_shot_block(ball->x + 2, ball->y + 2);
    // Without turning, the ball stays where it was created, on top of the two sprites placed
    // around it.
    static_cast<PL_SHIELD_BALL *>(ball->data)->angle_speed = 0.0f;
    shield_move(ball);
    EXPECT_EQ(en_shot->type, SP_DELETE);
    EXPECT_EQ(boss_sized->type, SP_DELETE);
    EXPECT_EQ(ball->type, SP_PL_SHIELD);
    EXPECT_EQ(p->score, 7000);
}

// Two passes count the time from 2 down to 0 and the balls are still there. The third finds it
// used up, and all eight must go in that same pass.
TEST_F(WeaponTest, ShieldEndsWithTheExtraWeaponsTime)
{
    p->extra = EX_SHIELD;
    p->extra_time = 2.0f;
    shield_add();
    pass();
    EXPECT_EQ(created_type(SP_PL_SHIELD).size(), 8u);
    pass();
    EXPECT_EQ(created_type(SP_PL_SHIELD).size(), 8u);
    EXPECT_FLOAT_EQ(p->extra_time, 0.0f);
    pass();
    EXPECT_TRUE(created_type(SP_PL_SHIELD).empty());
}

}  // namespace
