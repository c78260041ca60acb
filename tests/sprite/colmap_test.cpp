// Collision maps and tests: bit layout, shared entries, box and pixel tests, list order.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sprite/sprite_world.h"

namespace {

// Copies the first n bytes of one frame's mask so that a test can compare them as a vector.
// Nothing checks n against the length of the mask, so it must not exceed the bytes the frame
// needs, such as 2 for a 3x3 frame of 9 bits.
std::vector<uint8_t> bitmap_bytes(const COLMAP_CACHE *c, int frame, int n)
{
    return std::vector<uint8_t>(c->maps[frame], c->maps[frame] + n);
}

// A picture with only the given pixels solid.
SDL_Surface *dots(int w, int h, const std::vector<std::pair<int, int>> &solid)
{
    SDL_Surface *pic = make_picture(w, h, 0);
    for (auto [x, y] : solid)
        set_pixel16(pic, x, y, WHITE);
    return pic;
}

// Adds a sprite that is ready to collide: both flags are set and the type and position are filled
// in after sprite_add, which has already attached the collision map. The tests place the asking
// sprite at priority 8 and leave most candidates at 4.
SPRITE *place(SDL_Surface *pic, int frames, float x, float y, int32_t type = SP_ENEMY, int priority = 4)
{
    SPRITE *s = sprite_add(pic, frames, priority, 0);
    s->type = type;
    s->flags = SF_VISIBLE | SF_COLLIDE;
    s->x = x;
    s->y = y;
    return s;
}

using CollisionMaps = SpriteWorld;

TEST_F(CollisionMaps, RowsFollowEachOtherWithoutAlignment)
{
    // Pixel (0, 1) of a 10-wide frame is bit number 10: byte 1, bit 2.
    SPRITE *s = place(dots(10, 3, {{0, 1}}), 1, 0, 0);
    EXPECT_EQ(bitmap_bytes(s->cmap, 0, 3), (std::vector<uint8_t>{0x00, 0x04, 0x00}));

    // Frames are cut from the picture side by side; frame 1 here is columns 5 to 9.
    SPRITE *t = place(dots(10, 2, {{5, 0}, {9, 1}, {4, 1}}), 2, 0, 0);
    // Columns and rows count from the frame's own corner. Pixel (5, 0) becomes (0, 0), bit 0 of
    // byte 0; pixel (9, 1) becomes (4, 1), bit 1 * 5 + 4 = 9, which is bit 1 of byte 1.
    EXPECT_EQ(bitmap_bytes(t->cmap, 1, 2), (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_EQ(bitmap_bytes(t->cmap, 0, 2), (std::vector<uint8_t>{0x00, 0x02}));
}

TEST_F(CollisionMaps, NarrowFramesGetEveryBitTheyNeed)
{
    // Nine solid pixels need nine bits, so the mask runs one bit into a second byte.
    SPRITE *three = place(make_picture(3, 3, WHITE), 1, 0, 0);
    EXPECT_EQ(bitmap_bytes(three->cmap, 0, 2), (std::vector<uint8_t>{0xff, 0x01}));
    SPRITE *one = place(make_picture(2, 1, WHITE), 2, 0, 0);
    EXPECT_EQ(bitmap_bytes(one->cmap, 1, 1), (std::vector<uint8_t>{0x01}));
}

TEST_F(CollisionMaps, SharedPerImageAndFrameCountAndKeptAtZero)
{
    SDL_Surface *pic = make_picture(16, 8, WHITE);
    SPRITE *a = place(pic, 2, 0, 0);
    SPRITE *b = place(pic, 2, 0, 0);
    // The same picture cut into one frame instead of two has other masks, so it gets an entry of
    // its own.
    SPRITE *c = place(pic, 1, 0, 0);
    EXPECT_EQ(a->cmap, b->cmap);
    EXPECT_EQ(a->cmap->refcount, 2);
    EXPECT_NE(a->cmap, c->cmap);
    EXPECT_EQ(colmaps, c->cmap) << "new entries go to the head";

    // The entry outlives both sprites, so these pointers stay usable after the removals below.
    COLMAP_CACHE *entry = a->cmap;
    uint8_t *first_map = entry->maps[0];
    sprite_remove(a);
    sprite_remove(b);
    EXPECT_EQ(entry->refcount, 0);
    sprite_remove_colmap(entry);
    EXPECT_EQ(entry->refcount, 0) << "an empty count stays 0";

    // Built once: a later sprite of the image finds the old masks, even after the pixels changed.
    set_pixel16(pic, 0, 0, 0);
    SPRITE *d = place(pic, 2, 0, 0);
    EXPECT_EQ(d->cmap, entry);
    EXPECT_EQ(entry->refcount, 1);
    EXPECT_EQ(entry->maps[0], first_map);
    // The mask still has the bit of pixel (0, 0), which was cleared in the picture above.
    EXPECT_EQ(entry->maps[0][0] & 1, 1);
}

TEST_F(CollisionMaps, BoxesThatOnlyTouchDoNotCollide)
{
    SDL_Surface *pic = make_picture(16, 16, WHITE);
    SPRITE *s = place(pic, 1, 16, 16, SP_PLAYER, 8);
    struct Case {
        float x, y;
        bool hit;
    };
    // Half a pixel of overlap on the left is lost when the positions are truncated; on the right
    // it still covers a whole column.
    for (Case c :
         {Case{0, 16, false}, Case{32, 16, false}, Case{16, 0, false}, Case{16, 32, false}, Case{0.5f, 16, false},
          Case{31.5f, 16, true}, Case{16, 31.9f, true}, Case{0, 0.1f, false}, Case{1, 1, true}}) {
        // One candidate at a time, removed again below, so that an earlier case cannot answer for
        // a later one. With s covering 16 to 31, x = 0.5 becomes 0 and ends at column 15, while x
        // = 31.5 becomes 31 and shares that column.
        SPRITE *e = place(pic, 1, c.x, c.y);
        EXPECT_EQ(sprite_collide(s, SP_ENEMY) == e, c.hit) << c.x << "," << c.y;
        sprite_remove(e);
    }
}

TEST_F(CollisionMaps, OriginIsTheTruncatedCornerOfTheOverlap)
{
    SDL_Surface *pic = make_picture(8, 8, WHITE);
    SPRITE *s = place(pic, 1, 10.7f, 3.2f, SP_PLAYER, 8);
    // Truncation goes towards zero: the corners become (10, 3) and (12, -2), and the larger of
    // each coordinate gives the origin (12, 3).
    SPRITE *e = place(pic, 1, 12.9f, -2.5f);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), e);
    EXPECT_EQ(collide_origin.x, 12);
    EXPECT_EQ(collide_origin.y, 3);

    // sprite_collide_pixels reads the shared origin that sprite_collide leaves behind. Here x = 5
    // is the left edge of neither sprite, 10 or 12, so it reports no hit.
    collide_origin = {5, 3};
    EXPECT_EQ(sprite_collide_pixels(e, s), 0) << "an origin at neither sprite's edge";
}

TEST_F(CollisionMaps, PixelsDecideWithinTheBoxes)
{
    // Two diagonal dots: the boxes overlap, the solid pixels only where the offsets line up.
    SDL_Surface *corner = dots(4, 4, {{3, 3}});
    SPRITE *s = place(corner, 1, 0, 0, SP_PLAYER, 8);
    // The boxes share columns and rows 2 and 3, but the solid pixels lie at (3, 3) and (2, 2).
    // Moving e to (3, 3) puts one on the other.
    SPRITE *e = place(dots(4, 4, {{0, 0}}), 1, 2, 2);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), nullptr);
    e->x = 3;
    e->y = 3;
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), e);

    place(make_picture(8, 8, 0), 1, 0, 0, SP_EN_SHOT_KUGEL);
    SPRITE *solid = place(make_picture(8, 8, WHITE), 1, 0, 0, SP_PLAYER, 8);
    EXPECT_EQ(sprite_collide(solid, SP_EN_SHOT), nullptr) << "an image that is all colour key";
}

TEST_F(CollisionMaps, CandidatesNeedBothFlagsALiveTypeAndTheMask)
{
    SDL_Surface *pic = make_picture(8, 8, WHITE);
    SPRITE *s = place(pic, 1, 0, 0, SP_PLAYER, 8);
    s->flags = 0;  // the asking sprite's flags do not matter
    SPRITE *e = place(pic, 1, 2, 2);
    e->flags = SF_VISIBLE;
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), nullptr);
    e->flags = SF_COLLIDE;
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), nullptr);
    e->flags = SF_COLLIDE | SF_VISIBLE;
    EXPECT_EQ(sprite_collide(s, SP_BONUS), nullptr);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), e);
    e->type = SP_DELETE;
    // A sprite marked SP_DELETE is not found even with a mask this wide.
    EXPECT_EQ(sprite_collide(s, 0xff00), nullptr);
    e->type = SP_EN_EYEFO;
    // Here s becomes the candidate, so it needs both flags again.
    s->flags = SF_COLLIDE | SF_VISIBLE;
    EXPECT_EQ(sprite_collide(e, SP_ENEMY), nullptr) << "a sprite never finds itself";
    EXPECT_EQ(sprite_collide(e, SP_PLAYER), s);
}

TEST_F(CollisionMaps, FirstMatchInListOrderWins)
{
    SDL_Surface *pic = make_picture(8, 8, WHITE);
    SPRITE *s = place(pic, 1, 20, 20, SP_PLAYER, 8);
    // This one covers s completely, yet it comes after the two of priority 4, which share a single
    // corner pixel with s: (27, 27) and (20, 20). Lower priorities come first in the list, and
    // among equals the newest; the amount of overlap does not count.
    SPRITE *near_high = place(pic, 1, 20, 20, SP_EN_SHOT_KUGEL, 5);
    SPRITE *far_old = place(pic, 1, 27, 27, SP_EN_EYEFO, 4);
    SPRITE *far_new = place(pic, 1, 13, 13, SP_EN_EYEFO, 4);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY | SP_EN_SHOT), far_new);
    sprite_remove(far_new);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY | SP_EN_SHOT), far_old);
    EXPECT_EQ(sprite_collide(s, SP_EN_SHOT), near_high);
}

TEST_F(CollisionMaps, MasksOfTheCurrentFrameAreCompared)
{
    // Frame 0 solid, frame 1 empty.
    SDL_Surface *pic = make_picture(16, 8, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            set_pixel16(pic, x, y, WHITE);
    SPRITE *s = place(make_picture(8, 8, WHITE), 1, 0, 0, SP_PLAYER, 8);
    SPRITE *e = place(pic, 2, 4, 4);
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), e);
    // Changing the frame number is enough: the next test picks that frame's mask from the shared
    // entry.
    e->frame = 1;
    EXPECT_EQ(sprite_collide(s, SP_ENEMY), nullptr);
}

}  // namespace
