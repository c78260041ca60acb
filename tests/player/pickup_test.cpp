// Tests of what touching things does to the ship: every bonus, boss parts, enemies and enemy shots.
#include "player/pickup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "effects/bonus.h"
#include "effects/particle.h"
#include "player/weapon.h"
#include "tests/enemies/world.h"
#include "tests/support/sound_record.h"

namespace {

using Pickups = WorldTest;

// What the ship reacts to in normal play. player_collide takes the mask from its caller, and the
// respawn test passes SP_BONUS alone.
constexpr int32_t SHIP_MASK = SP_ENEMY | SP_EN_SHOT | SP_BONUS;

// A sprite of the given type right on the ship.
SPRITE *touching(int32_t type, const char *image, int frames, int priority)
{
    // The shift of 3.7 and 2.2 keeps the boxes overlapping and, with the ship on whole
    // coordinates, gives the sprite a fractional place. That lets the tests see that positions are
    // cut to whole numbers. SF_COLLIDE is needed for the ship to be able to touch it.
    SPRITE *s = sprite_add_file(image, frames, priority);
    s->type = type;
    s->flags = SF_COLLIDE | SF_VISIBLE;
    s->x = player->x + 3.7f;
    s->y = player->y + 2.2f;
    return s;
}

SPRITE *touching_bonus(int32_t type)
{
    // The first item of the type is the one moved onto the ship, so an earlier one has to be
    // removed before the call. at(0) throws if bonus_add made none.
    bonus_add(0, 0, type);
    SPRITE *s = sprites_of_type(type).at(0);
    s->x = player->x + 3.7f;
    s->y = player->y + 2.2f;
    return s;
}

// The caption showing `file` at (x, y), if there is one.
SPRITE *caption(const char *file, int x, int y)
{
    // The compare is exact and with whole numbers, so a caption left at the item's fractional
    // place is not found.
    for (SPRITE *s : sprites_of_type(SP_ETC))
        if (s->img == fixture_surface(file) && s->x == static_cast<float>(x) && s->y == static_cast<float>(y))
            return s;
    return nullptr;
}

// Rendered floating texts at (x, y): FONT_04 glyphs are 18 wide, so the width tells the text.
int text_width_at(int x, int y)
{
    // Captions share SP_ETC and the same position, so the flag and the mover tell the texts apart
    // from them. The -1 for no text cannot match an expected width.
    for (SPRITE *s : sprites_of_type(SP_ETC))
        if ((s->flags & SF_TEXT) != 0 && s->mover == float_text_move && s->x == static_cast<float>(x) &&
            s->y == static_cast<float>(y))
            return s->w;
    return -1;
}

TEST_F(Pickups, EveryBonusRowIncludingTheLimits)
{
    // The ship's state before the pickup, then the state wanted after it, and the picture its
    // caption should show.
    struct ROW {
        int32_t type;
        int32_t weapon, speed, lives;
        int32_t want_weapon, want_speed, want_lives, want_score;
        const char *caption;
    };
    // Weapons climb to 6, and one more item at 6 gives 5, so the last two levels alternate. Speed
    // stops at 6 and lives at 9; there the item gives 1000 points instead, and the caption becomes
    // the coin's plus1000.png.
    const ROW rows[] = {
        {SP_BONUS_WEAPON, 0, 3, 5, 1, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 1, 3, 5, 2, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 2, 3, 5, 3, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 3, 3, 5, 4, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 4, 3, 5, 5, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 5, 3, 5, 6, 3, 5, 0, "weapon.png"},
        {SP_BONUS_WEAPON, 6, 3, 5, 5, 3, 5, 0, "weapon.png"},
        {SP_BONUS_SPEED, 0, 3, 5, 0, 4, 5, 0, "speed.png"},
        {SP_BONUS_SPEED, 0, 5, 5, 0, 6, 5, 0, "speed.png"},
        {SP_BONUS_SPEED, 0, 6, 5, 0, 6, 5, 1000, "plus1000.png"},
        {SP_BONUS_COIN, 0, 3, 5, 0, 3, 5, 1000, "plus1000.png"},
        {SP_BONUS_ENERGY, 0, 3, 5, 0, 3, 6, 0, "energy.png"},
        {SP_BONUS_ENERGY, 0, 3, 8, 0, 3, 9, 0, "energy.png"},
        {SP_BONUS_ENERGY, 0, 3, 9, 0, 3, 9, 1000, "plus1000.png"},
    };
    sound_record_start();
    for (const ROW &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.type << std::dec << " weapon " << r.weapon << " speed "
                                        << r.speed << " lives " << r.lives);
        // Leftovers of the row before would mislead the lookups, which go by type and position.
        sprite_remove_all(SP_BONUS | SP_ETC);
        PLAYER *p = ship_data();
        p->weapon = r.weapon;
        p->speed = r.speed;
        p->lives = r.lives;
        p->score = 0;
        SPRITE *item = touching_bonus(r.type);
        // Cut to whole numbers as the caption's position is: an item at x 103.7 should have its
        // caption at 103.
        const int bx = static_cast<int>(item->x);
        const int by = static_cast<int>(item->y);
        player_collide(player, SHIP_MASK);
        EXPECT_EQ(p->weapon, r.want_weapon);
        EXPECT_EQ(p->speed, r.want_speed);
        EXPECT_EQ(p->lives, r.want_lives);
        EXPECT_EQ(p->score, r.want_score);
        EXPECT_EQ(item->type, SP_DELETE);
        EXPECT_NE(caption(r.caption, bx, by), nullptr);
        // An extra life sounds its own, even when it comes as points; every other item the bonus sound.
        SOUND_PLAYS heard{};
        // The other counts stay 0, so the compare also fails on a wrong or an additional sound.
        // Taking the record has to empty it, or the next row would find more than its own sound.
        heard[r.type == SP_BONUS_ENERGY ? SND_EXTEND : SND_BONUS] = 1;
        EXPECT_EQ(sound_record_take(), heard);
        EXPECT_EQ(p->status, PL_NORMAL);
        EXPECT_NE(player->flags & SF_VISIBLE, 0);
    }
}

TEST_F(Pickups, FirebombFiresTheRingFromTheShip)
{
    SPRITE *item = touching_bonus(SP_BONUS_FIREBOMB);
    player_collide(player, SHIP_MASK);
    EXPECT_EQ(sprites_of_type(SP_PL_FIREBOMB).size(), 71u);
    EXPECT_EQ(item->type, SP_DELETE);
    // The item can still be read after the collision, because removal marks it as SP_DELETE first.
    EXPECT_NE(caption("firebomb.png", static_cast<int>(item->x), static_cast<int>(item->y)), nullptr);
}

// A seed whose first draw gives this extra weapon.
unsigned seed_for_extra(int32_t extra)
{
    // Seeds are tried upward until the first draw fits; an extra of 2, for example, needs rand() %
    // 3 to be 1. extra must be from 1 to 3, or the loop does not end. The second srand puts the
    // sequence back to its start, so the next rand() call repeats the fitting draw.
    for (unsigned seed = 1;; seed++) {
        std::srand(seed);
        if (std::rand() % 3 + 1 == extra) {
            std::srand(seed);
            return seed;
        }
    }
}

TEST_F(Pickups, ExtraEndsTheShieldAndDrawsANewExtraWeapon)
{
    struct ROW {
        int32_t extra;
        float time;
        const char *text;
        size_t balls;
    };
    // The time is set anew, not added to the 12 left. The shield alone brings sprites with it, 8
    // balls that appear in the pickup itself.
    const ROW rows[] = {
        {EX_HOMING, 800.0f, "homing missiles", 0},
        {EX_SHIELD, 800.0f, "shield", 8},
        {EX_HLASER, 1000.0f, "homing laser", 0},
    };
    for (const ROW &r : rows) {
        SCOPED_TRACE(r.text);
        sprite_remove_all(SP_BONUS | SP_ETC | SP_PL_SHOT);
        // Balls of a running shield, without movers so that new ones can be told apart.
        for (int i = 0; i < 3; i++)
            touching(SP_PL_SHIELD, "cshoot.png", 18, 8)->flags = SF_VISIBLE;
        PLAYER *p = ship_data();
        p->extra = EX_SHIELD;
        p->extra_time = 12.0f;
        // This has to come through unchanged: the pickup neither restarts nor clears the wait
        // between shots.
        p->extra_wait = 17.0f;
        SPRITE *item = touching_bonus(SP_BONUS_EXTRA);
        const int bx = static_cast<int>(item->x);
        const int by = static_cast<int>(item->y);
        // This stands right before the collision, since a rand() call in between would use up the
        // prepared draw.
        seed_for_extra(r.extra);
        player_collide(player, SHIP_MASK);
        EXPECT_EQ(p->extra, r.extra);
        EXPECT_EQ(p->extra_time, r.time);
        EXPECT_EQ(p->extra_wait, 17.0f);
        // At 18 a letter, "shield" has to be 6 * 18 = 108 wide.
        EXPECT_EQ(text_width_at(bx, by), 18 * static_cast<int>(std::strlen(r.text)));
        EXPECT_NE(caption("extra.png", bx, by), nullptr);
        EXPECT_EQ(item->type, SP_DELETE);
        // The three old balls go in every row, even when a new shield is drawn: then 8 are left,
        // not 11, and each has the mover that the old ones lack.
        const auto balls = sprites_of_type(SP_PL_SHIELD);
        ASSERT_EQ(balls.size(), r.balls);
        for (SPRITE *b : balls)
            EXPECT_EQ(b->mover, shield_move);
    }
}

TEST_F(Pickups, BossPartsAreIgnored)
{
    for (const int32_t type : {SP_EN_BOSS01, SP_EN_BOSS02, SP_EN_BOSS03}) {
        SCOPED_TRACE(type);
        SPRITE *boss = touching(type, "crusher.png", 15, 4);
        // The part overlaps the ship with SF_COLLIDE set, yet no life is lost, no burst appears
        // and the part stays.
        player_collide(player, SHIP_MASK);
        EXPECT_EQ(boss->type, type);
        EXPECT_EQ(ship_data()->lives, 5);
        EXPECT_EQ(ship_data()->status, PL_NORMAL);
        EXPECT_EQ(sprite_count(SP_ETC), 0);
        // Removed so that the next type is alone on the ship.
        sprite_remove(boss);
    }
}

TEST_F(Pickups, EnemiesAndEnemyShotsHitTheShip)
{
    struct ROW {
        int32_t type;
        const char *image;
        int frames;
    };
    const ROW rows[] = {
        {SP_EN_XEV, "crusher.png", 15}, {SP_EN_BGPANEL, "bgpanel.png", 3}, {SP_EN_SHOT_KUGEL, "kugel.png", 1}};
    for (const ROW &r : rows) {
        SCOPED_TRACE(r.image);
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_ETC);
        PLAYER *p = ship_data();
        // A hit leaves the ship in PL_HIT and invisible, so each row puts its state back. explode
        // starts at 7 to show that the hit sets it to 0.
        p->status = PL_NORMAL;
        p->lives = 3;
        p->explode = 7;
        player->flags = SF_COLLIDE | SF_VISIBLE;
        SPRITE *other = touching(r.type, r.image, r.frames, 4);
        const float x = other->x;
        const float y = other->y;
        player_collide(player, SHIP_MASK);
        EXPECT_EQ(p->status, PL_HIT);
        EXPECT_EQ(p->lives, 2);
        EXPECT_EQ(p->explode, 0);
        // Ramming an enemy removes it but earns nothing.
        EXPECT_EQ(p->score, 0);
        EXPECT_EQ(player->flags & SF_VISIBLE, 0);
        EXPECT_EQ(other->type, SP_DELETE);
        const auto bursts = sprites_of_type(SP_ETC);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0]->mover, explosion_move);
        // A coloured burst (24 wide) centred on the touched sprite's corner + 5.
        EXPECT_EQ(bursts[0]->x, static_cast<float>(static_cast<int>(x + 5) - 12));
        // The order is add 5, cut, subtract 12: a corner at 52.2 gives 57.2, then 57, then 45.
        EXPECT_EQ(bursts[0]->y, static_cast<float>(static_cast<int>(y + 5) - 12));
    }
}

TEST_F(Pickups, OnlyTheFirstTouchingSpriteInListOrderIsHandled)
{
    SPRITE *item = touching_bonus(SP_BONUS_COIN);
    SPRITE *enemy = touching(SP_EN_DRAGER, "iris.png", 11, 4);
    // Both sprites overlap the ship, but one call handles one of them, here the enemy. The coin is
    // left for a later call, so a life is lost and no points come.
    player_collide(player, SHIP_MASK);
    EXPECT_EQ(enemy->type, SP_DELETE);
    EXPECT_EQ(item->type, SP_BONUS_COIN);
    EXPECT_EQ(ship_data()->score, 0);
    EXPECT_EQ(ship_data()->lives, 4);
}

TEST_F(Pickups, WhileRespawningOnlyBonusItemsAreTouched)
{
    SPRITE *enemy = touching(SP_EN_BADGUY, "badguy.png", 9, 4);
    player_collide(player, SP_BONUS);
    EXPECT_EQ(enemy->type, SP_EN_BADGUY);
    EXPECT_EQ(ship_data()->lives, 5);
    SPRITE *item = touching_bonus(SP_BONUS_COIN);
    // The enemy is still on the ship and must not keep the coin from being found.
    player_collide(player, SP_BONUS);
    EXPECT_EQ(item->type, SP_DELETE);
    EXPECT_EQ(ship_data()->score, 1000);
}

TEST_F(Pickups, NothingTouchingChangesNothing)
{
    SPRITE *enemy = touching(SP_EN_XEV, "crusher.png", 15, 4);
    // The boxes still overlap in y, so the edges in x alone decide: the enemy begins just where
    // the ship's 24 end.
    enemy->x = player->x + 24.0f;  // boxes that only touch do not overlap
    player_collide(player, SHIP_MASK);
    EXPECT_EQ(enemy->type, SP_EN_XEV);
    EXPECT_EQ(ship_data()->lives, 5);
    EXPECT_EQ(sprite_count(SP_ETC), 0);
}

}  // namespace
