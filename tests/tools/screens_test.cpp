// Review pictures of both episodes: real moments of the game driven through the main loop (splash, title, menus,
// high-score table, pause, game over, name entry) and the three bosses fighting the ship, whole and shot up, written
// as PNG files (and copies enlarged twice) under build/review/<episode>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "bosses/boss01.h"
#include "bosses/boss02.h"
#include "bosses/boss03.h"
#include "core/data_dir.h"
#include "core/state.h"
#include "frontend/hiscore.h"
#include "frontend/hiscore_screen.h"
#include "frontend/menu.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t FRAME_MS = 28;
constexpr int BUTTON_DOWN = 4;
constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_RIGHT = 6;
constexpr int BUTTON_SELECT = 9;
constexpr int BUTTON_A = 12;

struct Episode {
    const char *name;
    const char *dir;
};

void PrintTo(const Episode &e, std::ostream *os)
{
    *os << e.name;
}

class Review : public ::testing::TestWithParam<Episode> {
protected:
    // On a copy of the episode's data: the name entry saves the table into the data directory.
    void SetUp() override
    {
        use_copy(GetParam().name);
        harness_start();
    }

    void use_copy(const std::string &name)
    {
        const Episode &episode = GetParam();
        data_copy = copy_data_dir(name);
        // The copy is of episode 1; the other episode's files have the same names and go over it.
        if (std::string(episode.dir) != QORV_TEST_DATA_DIR)
            fs::copy(episode.dir, data_copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        use_data_dir(data_copy);
    }

    std::string data_copy;

    // The screen as it stands, as <name>.png and <name>_2x.png in this episode's review folder.
    void save_screen(const std::string &name)
    {
        const fs::path folder = fs::path(QORV_BUILD_DIR) / "review" / GetParam().name;
        fs::create_directories(folder);
        ASSERT_EQ(screen->format->BytesPerPixel, 2);
        std::vector<uint8_t> rgb(SCREEN_W * SCREEN_H * 3);
        std::vector<uint8_t> big(SCREEN_W * SCREEN_H * 12);
        SDL_LockSurface(screen);
        for (int y = 0; y < SCREEN_H; y++) {
            const auto *row =
                reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(screen->pixels) + y * screen->pitch);
            for (int x = 0; x < SCREEN_W; x++) {
                const uint16_t p = row[x];
                const uint8_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
                uint8_t *out = &rgb[(y * SCREEN_W + x) * 3];
                // Repeating the top bits spreads the 5 and 6 bit channels over the whole 0-255 range.
                out[0] = static_cast<uint8_t>(r << 3 | r >> 2);
                out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
                out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        std::copy(out, out + 3, &big[((2 * y + dy) * 2 * SCREEN_W + 2 * x + dx) * 3]);
            }
        }
        SDL_UnlockSurface(screen);
        const std::string plain = (folder / (name + ".png")).string();
        const std::string doubled = (folder / (name + "_2x.png")).string();
        EXPECT_NE(stbi_write_png(plain.c_str(), SCREEN_W, SCREEN_H, 3, rgb.data(), SCREEN_W * 3), 0) << plain;
        EXPECT_NE(stbi_write_png(doubled.c_str(), 2 * SCREEN_W, 2 * SCREEN_H, 3, big.data(), 2 * SCREEN_W * 3), 0)
            << doubled;
    }

    // A picture worth keeping shows more than a few flat colours.
    static int colours_on_screen()
    {
        std::set<uint16_t> seen;
        SDL_LockSurface(screen);
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++)
                seen.insert(static_cast<const uint16_t *>(screen->pixels)[y * screen->pitch / 2 + x]);
        SDL_UnlockSurface(screen);
        return static_cast<int>(seen.size());
    }

    // Frames of the main loop until `done` holds; false when `limit` frames were not enough.
    static bool run_until(const std::function<bool()> &done, int limit)
    {
        for (int n = 0; n < limit; n++) {
            if (harness_run(1, FRAME_MS) == 0)
                return false;
            if (done())
                return true;
        }
        return false;
    }

    static bool in(int main, int sub) { return state_main == main && state_sub == sub; }

    // The main menu as the title leaves it, its items faded in and the highlight swinging.
    static void reach_main_menu()
    {
        ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_MAIN) && main_menu.fade == FADE_SHOWN; }, 1200));
        harness_run(8, FRAME_MS);
    }

    // "NEW GAME" from the main menu, then some play with the ship weaving and firing until it is solid again.
    static void play_a_while()
    {
        reach_main_menu();
        inject_press(harness_frames(), BUTTON_A);
        ASSERT_TRUE(run_until([] { return state_main == ST_PLAYING && player != nullptr; }, 100));
        inject_button(harness_frames(), BUTTON_A, true);
        const int start = harness_frames();
        for (int f = 10; f < 150; f += 40) {
            inject_press(start + f, f % 80 == 10 ? BUTTON_LEFT : BUTTON_RIGHT, 20);
        }
        harness_run(150, FRAME_MS);
        ASSERT_EQ(state_main, ST_PLAYING);
    }
};

TEST_P(Review, SplashTitleMenuAndTheTableOfTheAttractMode)
{
    // Each splash picture at its full size, in the last frame of its step.
    for (int step = 1; step <= 3; step++) {
        ASSERT_TRUE(run_until([step] { return in(ST_SPLASH, step + 1); }, 400)) << "splash step " << step;
        save_screen("splash" + std::to_string(step));
        EXPECT_GT(colours_on_screen(), 2);
    }
    ASSERT_TRUE(run_until([] { return in(ST_TITLE, 3); }, 400));
    harness_run(1, FRAME_MS);
    save_screen("title");
    EXPECT_GT(colours_on_screen(), 50);

    reach_main_menu();
    save_screen("menu");

    // Left alone, the main menu gives way to the table.
    ASSERT_TRUE(run_until([] { return in(ST_HISCORE_SHOW, 2); }, 1000));
    harness_run(10, FRAME_MS);
    save_screen("hiscores");
}

TEST_P(Review, OptionsPages)
{
    reach_main_menu();
    inject_press(harness_frames(), BUTTON_DOWN);
    ASSERT_TRUE(run_until([] { return main_menu.selected == 1; }, 20));
    harness_run(20, FRAME_MS);
    inject_press(harness_frames(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_OPTIONS) && options_menu.fade == FADE_SHOWN; }, 200));
    harness_run(8, FRAME_MS);
    save_screen("options");

    inject_press(harness_frames(), BUTTON_DOWN);
    ASSERT_TRUE(run_until([] { return options_menu.selected == 1; }, 20));
    harness_run(20, FRAME_MS);
    inject_press(harness_frames(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_DIFFICULTY) && difficulty_menu.fade == FADE_SHOWN; }, 200));
    harness_run(8, FRAME_MS);
    save_screen("difficulty");
}

TEST_P(Review, PauseGameOverAndNameEntry)
{
    play_a_while();
    inject_press(harness_frames(), BUTTON_SELECT);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_PAUSE) && pause_menu.fade == FADE_SHOWN; }, 100));
    harness_run(8, FRAME_MS);
    save_screen("pause");

    inject_press(harness_frames(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return state_main == ST_PLAYING; }, 100));
    harness_run(30, FRAME_MS);
    // Third place in the default table, so the entry's heading is the longer one.
    player_data()->score = 34560;
    player_data()->lives = 0;
    ASSERT_TRUE(run_until([] { return in(ST_GAMEOVER, 4); }, 300));
    harness_run(20, FRAME_MS);
    save_screen("gameover");

    ASSERT_TRUE(run_until([] { return state_main == ST_HISCORE_ENTRY && state_init == 0 && entry_cursor == 0; }, 500));
    // A key counts when the entry looks at it; let go before it looks again.
    auto press = [](int button) {
        inject_button(harness_frames(), button, true);
        ASSERT_TRUE(run_until([] { return entry_step == 20; }, 30));
        inject_button(harness_frames(), button, false);
        harness_run(1, FRAME_MS);
    };
    for (int button : {BUTTON_A, BUTTON_RIGHT, BUTTON_RIGHT, BUTTON_A, BUTTON_RIGHT, BUTTON_RIGHT, BUTTON_A}) {
        press(button);
    }
    ASSERT_EQ(std::string(entry_name, 4), "ACE ");
    harness_run(12, FRAME_MS);
    save_screen("name_entry");
}

// Visible sprites, not yet removed, whose type shares a bit with `mask`.
int visible_in(int mask)
{
    int n = 0;
    for (const SPRITE *s = sprites; s; s = s->next)
        if (s->type != SP_DELETE && (s->type & mask) && (s->flags & SF_VISIBLE))
            n++;
    return n;
}

int visible_of(int32_t type)
{
    int n = 0;
    for (const SPRITE *s = sprites; s; s = s->next)
        if (s->type == type && (s->flags & SF_VISIBLE))
            n++;
    return n;
}

// Solid and in the picture: neither just hit nor see-through while it comes back.
bool ship_solid()
{
    return player_data()->status == PL_NORMAL && (player->flags & SF_VISIBLE);
}

// What the episode's own script of a boss's stage has when the boss comes.
struct BOSS_ENTRY {
    int background;  // the last background set before the boss
    int strength;
};

BOSS_ENTRY boss_entry(const std::string &dir, int level, const std::string &keyword)
{
    char file[32];
    std::snprintf(file, sizeof file, "level%02d.dat", level);
    std::ifstream in(fs::path(dir) / file);
    std::vector<std::pair<long, int>> backgrounds;
    long boss_time = -1;
    BOSS_ENTRY found{0, 0};
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string time, command, name, param;
        std::getline(fields, time, '|');
        std::getline(fields, command, '|');
        std::getline(fields, name, '|');
        std::getline(fields, param);
        const long t = std::atol(time.c_str());
        if (command == "B")
            backgrounds.emplace_back(t, std::atoi(param.c_str()));
        else if (command == "E" && name == keyword) {
            boss_time = t;
            found.strength = std::atoi(param.c_str());
        }
    }
    EXPECT_GE(boss_time, 0) << keyword << " in " << dir << "/" << file;
    long latest = -1;
    for (const auto &[t, background] : backgrounds) {
        if (t <= boss_time && t > latest) {
            latest = t;
            found.background = background;
        }
    }
    return found;
}

const BOSS_PART &part_of(const BOSS_PARTS &parts, int i)
{
    return *static_cast<const BOSS_PART *>(parts[i]->data);
}

// The boss 2 body in play; the one it replaces on damage is already marked for removal.
const BOSS2 *boss02_body()
{
    for (const SPRITE *s = sprites; s; s = s->next)
        if (s->type == SP_EN_BOSS02)
            return static_cast<const BOSS2 *>(s->data);
    return nullptr;
}

// Each boss in its own stage of the episode: the stage's script cut down to the background its real script
// shows when the boss comes and the boss's keyword, reached by "NEW GAME" and the empty stages before it.
class BossReview : public Review {
protected:
    // Each test starts the session itself, on its own copy of the data.
    void SetUp() override {}

    void start_boss_stage(int level, const std::string &keyword)
    {
        const Episode &episode = GetParam();
        use_copy(std::string(episode.name) + "_" + keyword);
        const BOSS_ENTRY boss = boss_entry(episode.dir, level, keyword);
        // Nothing on the way to the boss's stage: one entry that comes too late.
        for (int n = 1; n < level; n++)
            write_level(n, "99999|B||1\n");
        // Eight seconds of the background first, so its clouds have drifted in as they have when a boss comes.
        write_level(level, "0|B||" + std::to_string(boss.background) + "\n80|E|" + keyword + "|" +
                               std::to_string(boss.strength) + "\n");
        harness_start();
        reach_main_menu();
        inject_press(harness_frames(), BUTTON_A);
        ASSERT_TRUE(run_until([] { return state_main == ST_PLAYING && player != nullptr; }, 100));
        // The empty stages end the way a shot-down boss ends its own.
        for (int n = 1; n < level; n++) {
            player_data()->bossmode = BOSS_DEFEATED;
            harness_run(1, FRAME_MS);
        }
        ASSERT_EQ(player_data()->level, level);
        // From the middle of the bottom to the right end of its weave.
        weave_start = harness_frames() + WEAVE_FRAMES / 2;
        inject_press(harness_frames(), BUTTON_RIGHT, WEAVE_FRAMES / 2);
    }

    // Frames of the fight. The ship weaves 96 pixels to and fro under the middle of the screen, so aimed shots
    // mostly miss it while its own rake the boss, and gets back every life it loses, so the game goes on.
    static bool fight_until(const std::function<bool()> &done, int limit)
    {
        return run_until(
            [&done] {
                const int f = harness_frames() - weave_start;
                if (f >= 0 && f % (2 * WEAVE_FRAMES) == 0)
                    inject_press(harness_frames(), BUTTON_LEFT, WEAVE_FRAMES);
                else if (f >= 0 && f % (2 * WEAVE_FRAMES) == WEAVE_FRAMES)
                    inject_press(harness_frames(), BUTTON_RIGHT, WEAVE_FRAMES);
                player_data()->lives = PLAYER_START_LIVES;
                return done();
            },
            limit);
    }

    // Boss 1 and 3 with the whole block on the screen, past its entry, its shots and the ship's on their way: once
    // whole, and once the ship's shots have torn its lower middle part away and are on to the next one.
    void block_boss_pictures(int level, const std::string &keyword, const BOSS_PARTS &parts)
    {
        ASSERT_NO_FATAL_FAILURE(start_boss_stage(level, keyword));
        const auto state = [&parts] {
            return player_data()->bossmode == BOSS_ACTIVE ? part_of(parts, PART_CORE).state : -1;
        };
        // Fire opens as the block drops to its resting place, so the first picture shows it whole.
        ASSERT_TRUE(fight_until([&] { return state() >= 3; }, 1000));
        inject_button(harness_frames(), BUTTON_A, true);
        const auto fighting = [&] {
            return state() >= 4 && parts[PART_TOP_LEFT]->x >= 0 &&
                   parts[PART_TOP_RIGHT]->x + parts[PART_TOP_RIGHT]->w <= SCREEN_W && ship_solid() &&
                   visible_in(SP_EN_SHOT) >= 2 && visible_in(SP_PL_SHOT) >= 1;
        };
        ASSERT_TRUE(fight_until(fighting, 1500));
        for (int i = 0; i < BLOCK_PARTS; i++)
            EXPECT_EQ(part_of(parts, i).damaged, 0) << "part " << i;
        const std::string name = "boss0" + std::to_string(level);
        save_screen(name);

        ASSERT_TRUE(fight_until([&] { return !(parts[PART_BOTTOM_MIDDLE]->flags & SF_VISIBLE) && fighting(); }, 3000));
        EXPECT_EQ(parts[PART_CORE]->frame, 1);
        save_screen(name + "_damaged");
    }

    void write_level(int n, const std::string &script)
    {
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", n);
        std::ofstream(fs::path(data_copy) / file) << script;
    }

    static constexpr int WEAVE_FRAMES = 32;
    static inline int weave_start = 0;
};

TEST_P(BossReview, Boss01)
{
    block_boss_pictures(1, "BOSS01", boss01_parts);
}

TEST_P(BossReview, Boss02)
{
    ASSERT_NO_FATAL_FAILURE(start_boss_stage(2, "BOSS02"));
    const auto state = [] { return boss02_body() ? boss02_body()->state : -1; };
    // Fire opens on the way back from the first swing, so the body is still whole when its arms come out.
    ASSERT_TRUE(fight_until([&] { return state() >= 5; }, 1500));
    inject_button(harness_frames(), BUTTON_A, true);
    // The arms curled for a while below the body and a spiral volley well under way.
    const auto arms_out = [&](int in_state) {
        return state() == in_state && boss02_body()->timer <= 50 &&
               visible_of(SP_EN_SHOT_CHAIN) >= 2 * CHAIN_SEGMENTS && visible_of(SP_EN_SHOT_BSHOOT) >= 3 && ship_solid();
    };
    ASSERT_TRUE(fight_until([&] { return arms_out(8); }, 1000));
    EXPECT_EQ(boss02_body()->damaged, 0);
    save_screen("boss02");

    // Shot down to its damaged picture; the ship holds fire until the next spiral volley, so the body is still
    // there when its arms come out again.
    ASSERT_TRUE(fight_until([] { return boss02_body() && boss02_body()->damaged == 1; }, 2000));
    inject_button(harness_frames(), BUTTON_A, false);
    ASSERT_TRUE(fight_until([&] { return state() == 6; }, 1000));
    inject_button(harness_frames(), BUTTON_A, true);
    ASSERT_TRUE(fight_until([&] { return arms_out(8); }, 300));
    save_screen("boss02_damaged");
}

TEST_P(BossReview, Boss03)
{
    block_boss_pictures(3, "BOSS03", boss03_parts);
}

const auto episodes = ::testing::Values(Episode{"episode1", QORV_TEST_DATA_DIR}, Episode{"ruvo", QORV_TEST_RUVO_DIR});

std::string episode_name(const ::testing::TestParamInfo<Episode> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Episodes, Review, episodes, episode_name);
INSTANTIATE_TEST_SUITE_P(Episodes, BossReview, episodes, episode_name);

}  // namespace
