// Whole games through the real main loop on the test clock with injected joystick events: the stage
// starts and runs its script, the ship moves, fires and scores, the pause holds the stage clock, the
// last life and the last stage end the game; and a busy moment of stage 1 kept as a picture.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "effects/bonus.h"
#include "enemies/enemy.h"
#include "frontend/menu.h"
#include "platform/clock.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/support/harness.h"
#include "tests/support/sound_record.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t FRAME_MS = 28;
constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_RIGHT = 6;
constexpr int BUTTON_SELECT = 9;
constexpr int BUTTON_A = 12;

int count_type(int32_t type)
{
    int n = 0;
    for (SPRITE *s = sprites; s; s = s->next) {
        n += s->type == type;
    }
    return n;
}

int count_mask(int mask)
{
    int n = 0;
    for (SPRITE *s = sprites; s; s = s->next) {
        n += s->type != SP_DELETE && (s->type & mask) != 0;
    }
    return n;
}

SPRITE *first_of(int32_t type)
{
    for (SPRITE *s = sprites; s; s = s->next) {
        if (s->type == type) {
            return s;
        }
    }
    return nullptr;
}

PLAYER *ship()
{
    return static_cast<PLAYER *>(player->data);
}

// A game on a private copy of the episode-1 data with scripts of our own.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = copy_data_dir("session");
        use_data_dir(dir);
        for (int level = 1; level <= 5; level++) {
            write_level(level, "0|B||1\n");
        }
    }

    void write_level(int level, const std::string &text)
    {
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", level);
        std::ofstream(fs::path(dir) / file, std::ios::binary) << text;
    }

    // Straight into play, as the main menu's "NEW GAME" does it.
    static void new_game()
    {
        set_state(ST_PLAYING, 0, 1);
        harness_run(1, FRAME_MS);
        ASSERT_EQ(state_main, ST_PLAYING);
        ASSERT_NE(player, nullptr);
    }

    std::string dir;
};

TEST_F(Session, StageRunsItsScriptAndTheShipMovesFiresAndScores)
{
    harness_start();
    // A turret right above the middle of the ship's volleys.
    const int ship_w = loadbmp("ship-med.png")->w / 11;
    const int turret_w = loadbmp("grounder.png")->w / 9;
    const int turret_x = SCREEN_W / 2 + ship_w / 2 - turret_w / 2;
    write_level(1, "0|B||0\n0|5|GROUNDER|" + std::to_string(turret_x * 1000 + 30) + "\n30|T|HELLO|100\n");
    new_game();
    EXPECT_EQ(bg_type, BG_CLOUDS);
    EXPECT_EQ(count_type(SP_EN_GROUNDER), 1);
    SPRITE *turret = first_of(SP_EN_GROUNDER);
    const int32_t turret_id = turret->id;
    const int32_t turret_score = static_cast<ENEMY *>(turret->data)->score;
    EXPECT_GT(turret_score, 0);

    const float x0 = player->x;
    inject_button(harness_frames() + 1, BUTTON_LEFT, true);
    inject_button(harness_frames() + 11, BUTTON_LEFT, false);
    harness_run(12, FRAME_MS);
    EXPECT_FLOAT_EQ(player->x, x0 - 10 * 3.0f);
    EXPECT_LT(player->frame, 5);
    inject_button(harness_frames(), BUTTON_RIGHT, true);
    inject_button(harness_frames() + 10, BUTTON_RIGHT, false);
    harness_run(11, FRAME_MS);
    EXPECT_FLOAT_EQ(player->x, x0);

    inject_button(harness_frames(), BUTTON_A, true);
    harness_run(2, FRAME_MS);
    EXPECT_GT(count_type(SP_PL_PLASMA), 0);
    int frames = 0;
    while (sprite_get_by_id(turret_id) != nullptr && frames < 100) {
        harness_run(1, FRAME_MS);
        frames++;
    }
    EXPECT_EQ(sprite_get_by_id(turret_id), nullptr);
    EXPECT_EQ(ship()->score, turret_score);
    EXPECT_EQ(ship()->lives, 5);

    // The banner is due at 3.0 s on the stage clock: stage frame n runs at (n + 1) * 28 ms, the stage
    // began at 28 ms.
    LEVEL_ENTRY *banner = level_entries;
    ASSERT_EQ(banner->time, 30u);
    EXPECT_EQ(banner->done, 0);
    harness_run(108 - harness_frames(), FRAME_MS);
    EXPECT_EQ(banner->done, 0);
    harness_run(1, FRAME_MS);
    EXPECT_EQ(banner->done, 1);
    EXPECT_EQ(plat_ticks() - stage_start_ticks, 3024u);
}

TEST_F(Session, PauseMenuHoldsTheStageClock)
{
    write_level(1, "0|B||1\n100|T|LATE|100\n");
    harness_start();
    new_game();
    harness_run(49, FRAME_MS);
    const uint32_t began = stage_start_ticks;

    inject_press(harness_frames(), BUTTON_SELECT);
    harness_run(1, FRAME_MS);
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_sub, 1);
    harness_run(1, FRAME_MS);  // the pause menu starts and takes its tick count
    const uint32_t pause_start = plat_ticks();
    harness_run(400, FRAME_MS);
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(level_entries->done, 0);

    inject_press(harness_frames(), BUTTON_A);
    int frames = 0;
    while (state_main == ST_MENU && frames < 200) {
        harness_run(1, FRAME_MS);
        frames++;
    }
    ASSERT_EQ(state_main, ST_PLAYING);
    const uint32_t resumed = plat_ticks();
    EXPECT_EQ(stage_start_ticks, began + (resumed - pause_start));
    EXPECT_GT(resumed - began, 10000u);  // the wall clock is past the entry's time
    EXPECT_EQ(level_entries->done, 0);

    while ((plat_ticks() + FRAME_MS - stage_start_ticks) / 100 < 100) {
        harness_run(1, FRAME_MS);
        ASSERT_EQ(level_entries->done, 0);
    }
    harness_run(1, FRAME_MS);
    EXPECT_EQ(level_entries->done, 1);
}

TEST_F(Session, LosingTheLastLifeRunsOneHundredFramesThenTheGameIsOver)
{
    harness_start();
    new_game();
    harness_run(130, FRAME_MS);
    ASSERT_EQ(ship()->status, PL_NORMAL);
    ship()->lives = 1;
    ship()->score = 777;
    SPRITE *bullet = sprite_add_file("kugel.png", 1, 4);
    bullet->type = SP_EN_SHOT_KUGEL;
    bullet->flags = SF_COLLIDE | SF_VISIBLE;
    bullet->x = player->x + player->w / 2 - bullet->w / 2;
    bullet->y = player->y + player->h / 2 - bullet->h / 2;
    bullet->mover = nullptr;
    harness_run(1, FRAME_MS);
    ASSERT_EQ(ship()->lives, 0);

    last_score = -1;
    for (int i = 0; i < 100; i++) {
        harness_run(1, FRAME_MS);
        ASSERT_EQ(state_main, ST_PLAYING) << i;
    }
    EXPECT_EQ(death_delay, 0);
    harness_run(1, FRAME_MS);
    EXPECT_EQ(state_main, ST_GAMEOVER);
    EXPECT_EQ(last_score, 777);
    EXPECT_EQ(sprites, nullptr);
}

TEST_F(Session, TheFifthStageEndsSixtyPointFiveSecondsAfterItBegan)
{
    harness_start();
    new_game();
    ship()->level = 4;
    ship()->bossmode = BOSS_DEFEATED;
    harness_run(1, FRAME_MS);
    ASSERT_EQ(ship()->level, 5);
    const uint32_t began = stage_start_ticks;
    EXPECT_EQ(began, plat_ticks());

    int frames = 0;
    while (ship()->lives > 0 && frames < 3000) {
        harness_run(1, FRAME_MS);
        frames++;
        if (ship()->lives > 0) {
            ASSERT_LE((plat_ticks() - began) / 100, 605u);
        }
    }
    EXPECT_GT((plat_ticks() - began) / 100, 605u);
    EXPECT_EQ(plat_ticks() - began, 2165u * FRAME_MS);  // the first frame at 60.6 s or later
    for (int i = 0; i < 100; i++) {
        harness_run(1, FRAME_MS);
    }
    EXPECT_EQ(state_main, ST_PLAYING);
    harness_run(1, FRAME_MS);
    EXPECT_EQ(state_main, ST_GAMEOVER);
}

// Stage 1 as the episode's own script plays it, with the ship weaving and firing, kept as a picture
// under build/screenshots/ once several kinds of enemies, shots and a bonus item are on screen.
void busy_stage_picture(const char *episode_dir, const std::string &name)
{
    use_data_dir(episode_dir);
    harness_start();
    set_state(ST_PLAYING, 0, 1);
    inject_button(1, BUTTON_A, true);
    for (int f = 20; f < 2000; f += 60) {
        inject_button(f, f % 120 == 20 ? BUTTON_LEFT : BUTTON_RIGHT, true);
        inject_button(f + 30, f % 120 == 20 ? BUTTON_LEFT : BUTTON_RIGHT, false);
    }
    bool kept = false;
    while (harness_frames() < 2000 && !kept) {
        harness_run(1, FRAME_MS);
        if (state_main != ST_PLAYING) {
            break;
        }
        // The picture wants the game going, not its end.
        ship()->lives = std::max(ship()->lives, 3);
        int kinds = 0;
        for (int32_t type = SP_EN_EYEFO; type <= SP_EN_CURVER; type++) {
            for (SPRITE *s = sprites; s; s = s->next) {
                if (s->type == type && (s->flags & SF_VISIBLE) && s->x > 0 && s->x < SCREEN_W && s->y > 20 &&
                    s->y < SCREEN_H) {
                    kinds++;
                    break;
                }
            }
        }
        if (kinds >= 3 && first_of(SP_BONUS_WEAPON) == nullptr) {
            // Away from the ship, so it is not taken at once.
            bonus_add(player->x > SCREEN_W / 2 ? 40 : 220, 30, SP_BONUS_WEAPON);
        }
        const SPRITE *bonus = first_of(SP_BONUS_WEAPON);
        kept = kinds >= 3 && bonus && bonus->y > 20 && bonus->y < 200 && count_mask(SP_PL_SHOT) > 0 &&
               count_mask(SP_EN_SHOT) > 0 && ship()->status == PL_NORMAL && (player->flags & SF_VISIBLE);
    }
    ASSERT_TRUE(kept) << "no busy moment in " << harness_frames() << " frames";
    const fs::path folder = fs::path(QORV_BUILD_DIR) / "screenshots";
    fs::create_directories(folder);
    const std::string file = (folder / (name + ".bmp")).string();
    ASSERT_EQ(SDL_SaveBMP(screen, file.c_str()), 0) << SDL_GetError();
    EXPECT_TRUE(fs::exists(file));
}

TEST(StagePicture, BusyMomentOfStageOneEpisodeOne)
{
    busy_stage_picture(QORV_TEST_DATA_DIR, "stage1_busy_episode1");
}

TEST(StagePicture, BusyMomentOfStageOneRuvo)
{
    busy_stage_picture(QORV_TEST_RUVO_DIR, "stage1_busy_ruvo");
}

// What a game sounds like around its stages: the start, the stage after a destroyed boss, and the
// game-over screen, each heard once and alone in its frame.
TEST_F(Session, TheStartTheDefeatedBossAndTheEndOfAGameAreHeard)
{
    harness_start();
    sound_record_start();
    const auto only = [](int id) {
        SOUND_PLAYS heard{};
        heard[id] = 1;
        return heard;
    };
    new_game();
    EXPECT_EQ(sound_record_take(), only(SND_HIT));
    harness_run(10, FRAME_MS);
    EXPECT_EQ(sound_record_take(), SOUND_PLAYS{});

    ship()->bossmode = BOSS_DEFEATED;
    harness_run(1, FRAME_MS);
    EXPECT_EQ(ship()->level, 2);
    EXPECT_EQ(sound_record_take(), only(SND_BOSSDST));

    ship()->lives = 0;
    int frames = 0;
    while (!(state_main == ST_GAMEOVER && state_init == 0) && frames++ < 200)
        harness_run(1, FRAME_MS);
    EXPECT_EQ(state_main, ST_GAMEOVER);
    EXPECT_EQ(sound_record_take(), only(SND_SHIPDST));
}

// One game of stage 1 from its set-up to a fight with its boss, with a weaving, firing ship that keeps its
// lives, then the game lost or quit from the pause menu: the screen's hash of every frame.
std::vector<uint64_t> play_to_the_boss_and_end(bool quit)
{
    std::srand(1);
    set_state(ST_PLAYING, 0, 1);
    const int start = harness_frames();
    inject_button(start, BUTTON_A, true);
    std::vector<uint64_t> hashes;
    int boss_frames = 0;
    int held = -1;
    while (boss_frames < 60 && harness_frames() < start + 1000) {
        // Weaving: 40 frames to one side, 40 frames to the other, counted from the game's start.
        const int f = harness_frames() - start;
        if (f % 40 == 10) {
            if (held >= 0)
                inject_button(harness_frames(), held, false);
            held = (f / 40) % 2 == 0 ? BUTTON_LEFT : BUTTON_RIGHT;
            inject_button(harness_frames(), held, true);
        }
        harness_run(1, FRAME_MS);
        hashes.push_back(surface_hash(screen));
        ship()->lives = PLAYER_START_LIVES;
        boss_frames += ship()->bossmode == BOSS_ACTIVE;
    }
    EXPECT_EQ(boss_frames, 60) << "the boss did not come";
    inject_button(harness_frames(), BUTTON_A, false);
    if (held >= 0)
        inject_button(harness_frames(), held, false);
    if (quit) {
        inject_press(harness_frames(), BUTTON_SELECT);
        harness_run(5, FRAME_MS);
        EXPECT_EQ(state_sub, MENU_PAUSE);
        pause_menu.selected = 1;
        inject_press(harness_frames() + 20, BUTTON_A);
        for (int n = 0; n < 200 && state_main != ST_TITLE; n++)
            harness_run(1, FRAME_MS);
        EXPECT_EQ(state_main, ST_TITLE);
    } else {
        ship()->lives = 0;
        for (int n = 0; n < 200 && state_main != ST_GAMEOVER; n++)
            harness_run(1, FRAME_MS);
        EXPECT_EQ(state_main, ST_GAMEOVER);
    }
    return hashes;
}

// Nothing of a game lost or quit in a boss fight carries over into the next one in the same program run:
// with the same random numbers and moves, the second game shows the first one's frames.
TEST_F(Session, SecondGamePlaysLikeTheFirstAfterABossFightLostOrQuit)
{
    // A ring of eyes launching rockets by chance, then the block boss two seconds in.
    write_level(1, "0|B||0\n0|E|EYEFO|5\n20|E|BOSS01|1\n");
    harness_start();
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "lost");
        const std::vector<uint64_t> first = play_to_the_boss_and_end(quit);
        const std::vector<uint64_t> second = play_to_the_boss_and_end(quit);
        ASSERT_EQ(second.size(), first.size());
        const auto differs = std::mismatch(first.begin(), first.end(), second.begin());
        EXPECT_EQ(differs.first, first.end()) << "first different frame " << differs.first - first.begin();
    }
}

}  // namespace
