// Index of places and types: every collision question in a crowd gets the answer, and leaves the
// origin, that the walk of the list gives, whatever the movers do to the sprites in between.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "sprite/spatial.h"
#include "tests/sprite/sprite_world.h"

namespace {

class SpriteIndex : public SpriteWorld {
protected:
    void TearDown() override
    {
        SpriteWorld::TearDown();
        spatial_use_from(SPATIAL_FROM);
    }
};

// One scene, played the same way with and without the index.
struct SCENE {
    std::mt19937 rng;
    int first_id = 0;
    bool indexed = false;  // the index was in use for some question
    // Per question: the sprite found (as its number of creation, -1 for none) and collide_origin.
    std::vector<std::tuple<int, int, int>> answers;
};
SCENE *scene;

int pick(int n)
{
    return static_cast<int>(scene->rng() % static_cast<unsigned>(n));
}

// Pictures with scattered solid pixels, so that boxes often overlap without the pixels touching.
std::vector<std::pair<SDL_Surface *, int>> &pictures()
{
    static std::vector<std::pair<SDL_Surface *, int>> made = [] {
        std::mt19937 rng(5);
        std::vector<std::pair<SDL_Surface *, int>> list;
        for (auto [w, h, frames] : {std::tuple{4, 10, 1}, std::tuple{16, 8, 2}, std::tuple{72, 24, 3},
                                    std::tuple{48, 48, 1}, std::tuple{160, 96, 1}, std::tuple{3, 3, 3}}) {
            SDL_Surface *pic = make_picture(w, h, 0);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if (rng() % 3 == 0)
                        set_pixel16(pic, x, y, WHITE);
            list.emplace_back(pic, frames);
        }
        return list;
    }();
    return made;
}

float somewhere()
{
    const int r = pick(40);
    if (r < 28)
        return static_cast<float>(pick(4400)) / 10.0f - 60.0f;  // on the screen or just off it
    if (r < 32)
        return static_cast<float>(pick(16) * 16 - 64);  // on a cell's edge
    if (r < 35)
        return static_cast<float>(pick(2) ? 400 + pick(600) : -100 - pick(600));
    if (r < 38)
        return pick(2) ? 1.0e6f + static_cast<float>(pick(3)) : -1.0e5f;  // far away
    return pick(2) ? INFINITY : -INFINITY;
}

constexpr int32_t types[] = {SP_EN_EYEFO, SP_EN_CUBE,    SP_EN_SHOT_KUGEL, SP_EN_SHOT_CHAIN, SP_PL_PLASMA,
                             SP_PL_HLASER, SP_BONUS_COIN, SP_ETC,           SP_PLAYER,        SP_MENUTEXT,
                             0,            0x0c00,        0x10400,          SP_DELETE};
constexpr int masks[] = {SP_ENEMY, SP_EN_SHOT, SP_ENEMY | SP_EN_SHOT | SP_BONUS, 0xff00, SP_PL_SHOT, 0x0001,
                         0x0403,   0x10000,    -1,                               0};
constexpr uint8_t flag_choices[] = {SF_COLLIDE | SF_VISIBLE, SF_COLLIDE | SF_VISIBLE, SF_COLLIDE | SF_VISIBLE,
                                    SF_VISIBLE, SF_COLLIDE, 0};

int32_t some_type()
{
    return types[pick(static_cast<int>(std::size(types)) - (pick(8) ? 1 : 0))];
}

void ask(SPRITE *s)
{
    SPRITE *found = sprite_collide(s, masks[pick(static_cast<int>(std::size(masks)))]);
    scene->indexed |= sprite_places_indexed;
    scene->answers.emplace_back(found ? found->id - scene->first_id : -1, collide_origin.x, collide_origin.y);
}

SPRITE *some_sprite()
{
    const std::vector<SPRITE *> list = sprite_list();
    return list.empty() ? nullptr : list[pick(static_cast<int>(list.size()))];
}

void chaos_move(SPRITE *s);

SPRITE *add_random()
{
    const auto &[pic, frames] = pictures()[pick(static_cast<int>(pictures().size()))];
    SPRITE *s = sprite_add(pic, frames, pick(10), 0);
    s->type = some_type();
    s->flags = flag_choices[pick(static_cast<int>(std::size(flag_choices)))];
    s->frame = pick(frames);
    s->x = somewhere();
    s->y = somewhere();
    s->mover = chaos_move;
    return s;
}

void chaos_move(SPRITE *s)
{
    for (int n = pick(4); n >= 0; n--) {
        SPRITE *other = some_sprite();
        switch (pick(16)) {
        case 0:
        case 1:
        case 2:
            s->x += static_cast<double>(pick(81) - 40) / 8.0;
            s->y -= static_cast<float>(pick(81) - 40) / 4.0f;
            break;
        case 3:
            s->x = somewhere();
            s->y = somewhere();
            break;
        case 4:  // moved by another sprite's mover
            other->x = somewhere();
            other->y += pick(33) - 16;
            break;
        case 5:
            (pick(2) ? s : other)->type = some_type();
            break;
        case 6:
            other->flags = flag_choices[pick(static_cast<int>(std::size(flag_choices)))];
            break;
        case 7:
            if (other != s)
                sprite_remove(other);
            break;
        case 8:
            sprite_remove(s);
            s->x = somewhere();  // still the mover's own until the pass ends
            return;
        case 9:
        case 10:
            add_random();
            break;
        case 11:
            s->frame = pick(s->frames);
            break;
        default:
            ask(s);
        }
    }
    ask(s);
}

// Plays a scene from its seed: a crowd whose movers move, retype, create and remove sprites and ask
// for collisions; between the passes every sprite ever made is looked up by id.
SCENE play(unsigned seed, int index_from)
{
    spatial_use_from(index_from);
    SCENE sc;
    sc.rng.seed(seed);
    sc.first_id = next_sprite_id;
    collide_origin = {0, 0};
    scene = &sc;
    for (int n = 30 + pick(pick(2) ? 60 : 300); n > 0; n--)
        add_random();
    for (int frame = 0; frame < 6; frame++) {
        sprite_work(0xff00);
        const std::vector<SPRITE *> list = sprite_list();
        for (int id = sc.first_id; id < next_sprite_id; id++) {
            SPRITE *walked = nullptr;
            for (SPRITE *s : list)
                if (s->id == id)
                    walked = s;
            EXPECT_EQ(sprite_get_by_id(id), walked) << "id " << id - sc.first_id;
        }
        for (SPRITE *s : list)
            sc.answers.emplace_back(s->id - sc.first_id, static_cast<int>(s->frame), 0);
    }
    while (sprites)
        sprite_remove(sprites);
    scene = nullptr;
    return sc;
}

TEST_F(SpriteIndex, AnswersAsTheWalkOfTheListDoes)
{
    int hits = 0;
    int crossing = 0;
    for (unsigned seed = 1; seed <= 24; seed++) {
        const SCENE walked = play(seed, INT_MAX);
        ASSERT_FALSE(walked.indexed);
        // Always indexed, and indexed from a number that the scene crosses both ways.
        for (int from : {0, 60}) {
            const SCENE indexed = play(seed, from);
            if (from == 0)
                EXPECT_TRUE(indexed.indexed) << "seed " << seed;
            else
                crossing += indexed.indexed;
            ASSERT_EQ(indexed.answers.size(), walked.answers.size()) << "seed " << seed << " from " << from;
            for (size_t i = 0; i < walked.answers.size(); i++)
                ASSERT_EQ(indexed.answers[i], walked.answers[i]) << "seed " << seed << " from " << from << " answer " << i;
        }
        for (const auto &[found, x, y] : walked.answers)
            hits += found >= 0;
    }
    EXPECT_GT(hits, 500) << "the scenes should collide often";
    EXPECT_GT(crossing, 0) << "some scenes should grow past the number the index starts from";
}

SPRITE *target;
SPRITE *found;

void push_target(SPRITE *)
{
    target->x = 200;
    target->y += 120;
}

void shot_asks(SPRITE *s)
{
    found = sprite_collide(s, SP_ENEMY);
}

TEST_F(SpriteIndex, FindsASpriteWhereAnotherSpritesMoverPutIt)
{
    spatial_use_from(0);
    SDL_Surface *pic = make_picture(8, 8, WHITE);
    auto place = [pic](float x, float y, int32_t type, int priority) {
        SPRITE *s = sprite_add(pic, 1, priority, 0);
        s->type = type;
        s->flags = SF_VISIBLE | SF_COLLIDE;
        s->x = x;
        s->y = y;
        return s;
    };
    target = place(0, 0, SP_EN_EYEFO, 4);
    SPRITE *pusher = place(-100, -100, SP_ETC, 2);
    SPRITE *shot = place(202, 122, SP_PL_PLASMA, 8);
    SPRITE *old_place = place(2, 2, SP_PLAYER, 8);
    pusher->mover = push_target;
    shot->mover = shot_asks;

    EXPECT_EQ(sprite_collide(old_place, SP_ENEMY), target);
    EXPECT_EQ(sprite_collide(shot, SP_ENEMY), nullptr);
    ASSERT_TRUE(sprite_places_indexed);
    sprite_work(0xff00);
    EXPECT_EQ(found, target);
    EXPECT_EQ(sprite_collide(old_place, SP_ENEMY), nullptr);
}

}  // namespace
