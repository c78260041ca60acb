// What play loads: nothing. The pictures (read, keyed and their collision masks built) and the music are
// ready before a game starts, so no frame that starts, ends or lies within play reads a file or builds any
// of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "effects/bonus.h"
#include "effects/particle.h"
#include "frontend/menu.h"
#include "game/main.h"
#include "game/options.h"
#include "game/session.h"
#include "platform/controls.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/support/harness.h"

namespace {

// What no frame of play may add to.
struct READY {
    uint32_t pictures_read;
    uint32_t music_loaded;
    // Mask sets of cached pictures (rendered texts get theirs when they appear).
    size_t picture_masks;
    bool operator==(const READY &) const = default;
};

std::string describe(const READY &r)
{
    std::ostringstream s;
    s << r.pictures_read << " pictures read, " << r.music_loaded << " music files, " << r.picture_masks
      << " mask sets of pictures";
    return s.str();
}

READY ready_now()
{
    std::set<const SDL_Surface *> cached;
    for (const BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next) {
        cached.insert(e->surface);
    }
    size_t masks = 0;
    for (const COLMAP_CACHE *c = colmaps; c != nullptr; c = c->next)
        if (cached.count(c->img))
            masks++;
    return READY{bmp_files_read, music_files_loaded, masks};
}

bool in_play()
{
    return state_main == ST_PLAYING || (state_main == ST_MENU && state_sub == MENU_PAUSE);
}

// Runs a frame; true while the session goes on. One that starts, ends or lies within play must leave
// everything as ready as it found it.
bool checked_frame(const std::function<bool()> &frame, const std::string &what)
{
    const bool playing = in_play();
    const READY before = ready_now();
    const bool going = frame();
    if (playing || in_play()) {
        const READY after = ready_now();
        EXPECT_TRUE(after == before) << what << ": " << describe(before) << " before, " << describe(after)
                                     << " after";
    }
    return going;
}

class PlayLoading : public ::testing::TestWithParam<const char *> {};

void play_back(const std::string &name)
{
    harness_use_dummy_drivers();
    use_data_dir(name.rfind("ruvo", 0) == 0 ? QORV_TEST_RUVO_DIR : QORV_TEST_DATA_DIR);
    OPTIONS o;
    o.replay = std::string(QORV_SOURCE_DIR) + "/tests/replays/" + name + ".qrp";
    o.verify = true;
    session_begin(o);
    game_init();
    music_play("intro");
    int played = 0;
    for (int n = 0; checked_frame(main_loop_frame, "frame " + std::to_string(n)) && !::testing::Test::HasFailure(); n++)
        if (in_play())
            played++;
    EXPECT_GT(played, 500);
    EXPECT_EQ(session_end(), 0) << "the session did not play back exactly";
}

// The sessions of the replay corpus, played back in this program: their whole games, pauses and the
// screens between. Each in a fresh run of the program of its own, as the game plays one: the title
// keeps the pictures of the first data directory it showed for the rest of a run. Under an emulator
// the program cannot start itself again; there a forked copy is as fresh, since ctest gives every
// test a process of its own.
TEST_P(PlayLoading, ReplayCorpusFramesOfPlayLoadNothing)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    at_test_end([style] { GTEST_FLAG_SET(death_test_style, style); });
    GTEST_FLAG_SET(death_test_style, *QORV_TEST_EMULATOR != '\0' ? "fast" : "threadsafe");
    EXPECT_EXIT(
        {
            // What the checks report, where the parent shows it.
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            play_back(GetParam());
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, PlayLoading,
                         ::testing::Values("episode1-game", "episode1-pause", "ruvo-game", "ruvo-pause"),
                         [](const auto &info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

constexpr uint32_t FRAME_MS = 28;

bool play_frame()
{
    // Lives topped up, so every stage is played to its end.
    if (state_main == ST_PLAYING && player != nullptr && player_data()->lives < PLAYER_START_LIVES)
        player_data()->lives = PLAYER_START_LIVES;
    return harness_run(1, FRAME_MS) == 1;
}

void run_entry(char command, const char *name, int32_t param, int level)
{
    LEVEL_ENTRY e{};
    e.command = command;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.param = param;
    stage_run_entry(&e, level);
}

// Everything a level script can make, on every stage, with the bonus items and explosions, each
// stage then played for a while with the fire button held: none of it is read or built in play.
TEST(PlayLoadingEveryStage, EveryEnemyBossBackgroundAndBonusIsReady)
{
    harness_start();
    for (int i = 0; i < 1500 && !(state_main == ST_MENU && state_sub == MENU_MAIN && main_menu.fade == FADE_SHOWN);
         i++)
        harness_run(1, FRAME_MS);
    harness_run(8, FRAME_MS);
    inject_press(harness_frames(), PAD_A);
    for (int i = 0; i < 100 && !(state_main == ST_PLAYING && player != nullptr); i++)
        checked_frame(play_frame, "starting the game");
    ASSERT_TRUE(state_main == ST_PLAYING && player != nullptr) << "no game started";
    inject_button(harness_frames(), PAD_A, true);

    static constexpr const char *enemies[] = {"XEV",    "CRUSHER", "EYEFO", "CUBE",       "DRAGER", "MINE",
                                       "RWINGX", "CIR",     "ZATAK", "BADGUY",     "PROBALL", "PLASMABALL",
                                       "MING",   "GREETER", "CURVER", "BOSS01",    "BOSS02", "BOSS03"};
    for (int level = 1; level <= 5; level++) {
        if (level > 1) {
            player_data()->bossmode = BOSS_DEFEATED;
            checked_frame(play_frame, "the way to stage " + std::to_string(level));
        }
        ASSERT_EQ(player_data()->level, level);
        checked_frame(
            [level] {
                for (int kind : {0, 2})
                    run_entry('B', "", kind, level);
                for (const char *name : enemies)
                    run_entry('E', name, 2, level);
                for (const char *name : {"BGPANEL", "BGPANEL2", "GROUNDER"})
                    run_entry('G', name, 100, level);
                run_entry('T', "STAGE", 100, level);
                for (int type = SP_BONUS_WEAPON; type <= SP_BONUS_ENERGY; type++)
                    bonus_add(60 + 30 * (type - SP_BONUS_WEAPON), 60, type);
                for (int type : {EXPL_EX, EXPL_BLUE, EXPL_RED, EXPL_GREEN})
                    explosion_add(160, 120, 0.0f, type);
                return true;
            },
            "stage " + std::to_string(level) + "'s entries");
        for (int i = 0; i < 300; i++) {
            if (i % 64 == 0)
                inject_press(harness_frames(), i % 128 == 0 ? PAD_LEFT : PAD_RIGHT, 32);
            ASSERT_TRUE(checked_frame(play_frame, "stage " + std::to_string(level) + ", frame " + std::to_string(i)));
            ASSERT_EQ(state_main, ST_PLAYING);
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
