// Review pictures of both episodes: real moments of the game driven through the main loop (splash, title, menus,
// high-score table, pause, game over, name entry) and the bosses placed in a stage of their own, written as PNG
// files (and copies enlarged twice) under build/review/<episode>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "core/data_dir.h"
#include "core/state.h"
#include "frontend/hiscore.h"
#include "frontend/menu.h"
#include "player/player.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/level.h"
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
    void SetUp() override
    {
        data_dir = GetParam().dir;
        session_start();
    }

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
            if (session_run(1, FRAME_MS) == 0)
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
        session_run(8, FRAME_MS);
    }

    // "NEW GAME" from the main menu, then some play with the ship weaving and firing until it is solid again.
    static void play_a_while()
    {
        reach_main_menu();
        inject_press(session_frame(), BUTTON_A);
        ASSERT_TRUE(run_until([] { return state_main == ST_PLAYING && player != nullptr; }, 100));
        inject_button(session_frame(), BUTTON_A, true);
        const int start = session_frame();
        for (int f = 10; f < 150; f += 40) {
            inject_press(start + f, f % 80 == 10 ? BUTTON_LEFT : BUTTON_RIGHT, 20);
        }
        session_run(150, FRAME_MS);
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
    session_run(1, FRAME_MS);
    save_screen("title");
    EXPECT_GT(colours_on_screen(), 50);

    reach_main_menu();
    save_screen("menu");

    // Left alone, the main menu gives way to the table.
    ASSERT_TRUE(run_until([] { return in(ST_HISCORE_SHOW, 2); }, 1000));
    session_run(10, FRAME_MS);
    save_screen("hiscores");
}

TEST_P(Review, OptionsPages)
{
    reach_main_menu();
    inject_press(session_frame(), BUTTON_DOWN);
    ASSERT_TRUE(run_until([] { return main_menu.selected == 1; }, 20));
    session_run(20, FRAME_MS);
    inject_press(session_frame(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_OPTIONS) && options_menu.fade == FADE_SHOWN; }, 200));
    session_run(8, FRAME_MS);
    save_screen("options");

    inject_press(session_frame(), BUTTON_DOWN);
    ASSERT_TRUE(run_until([] { return options_menu.selected == 1; }, 20));
    session_run(20, FRAME_MS);
    inject_press(session_frame(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_DIFFICULTY) && difficulty_menu.fade == FADE_SHOWN; }, 200));
    session_run(8, FRAME_MS);
    save_screen("difficulty");
}

TEST_P(Review, PauseGameOverAndNameEntry)
{
    play_a_while();
    inject_press(session_frame(), BUTTON_SELECT);
    ASSERT_TRUE(run_until([] { return in(ST_MENU, MENU_PAUSE) && pause_menu.fade == FADE_SHOWN; }, 100));
    session_run(8, FRAME_MS);
    save_screen("pause");

    inject_press(session_frame(), BUTTON_A);
    ASSERT_TRUE(run_until([] { return state_main == ST_PLAYING; }, 100));
    session_run(30, FRAME_MS);
    // Third place in the default table, so the entry's heading is the longer one.
    player_data()->score = 34560;
    player_data()->lives = 0;
    ASSERT_TRUE(run_until([] { return in(ST_GAMEOVER, 4); }, 300));
    session_run(20, FRAME_MS);
    save_screen("gameover");

    ASSERT_TRUE(run_until([] { return state_main == ST_HISCORE_ENTRY && state_init == 0 && entry_cursor == 0; }, 500));
    // A key counts when the entry looks at it; let go before it looks again.
    auto press = [](int button) {
        inject_button(session_frame(), button, true);
        ASSERT_TRUE(run_until([] { return entry_step == 20; }, 30));
        inject_button(session_frame(), button, false);
        session_run(1, FRAME_MS);
    };
    for (int button : {BUTTON_A, BUTTON_RIGHT, BUTTON_RIGHT, BUTTON_A, BUTTON_RIGHT, BUTTON_RIGHT, BUTTON_A}) {
        press(button);
    }
    ASSERT_EQ(std::string(entry_name, 4), "ACE ");
    session_run(12, FRAME_MS);
    save_screen("name_entry");
}

// Sprites shown as they stand, with no mover and nothing to collide with.
SPRITE *place(const char *file, int frames, int priority, int32_t type, float x, float y, int frame = 0)
{
    SPRITE *s = sprite_add_file(file, frames, priority);
    s->type = type;
    s->flags = SF_VISIBLE;
    s->mover = nullptr;
    s->anim_speed = 0;
    s->frame = frame;
    s->x = x;
    s->y = y;
    return s;
}

// Boss 1 and 3: six parts in two rows of three; `damaged` parts show their second picture.
void place_block(const char *prefix, int32_t type, const std::set<int> &damaged)
{
    static const char *const parts[] = {"lo", "mo", "ro", "lu", "mu", "ru"};
    std::vector<SPRITE *> block;
    for (int i = 0; i < 6; i++) {
        block.push_back(
            place((std::string(prefix) + "-" + parts[i] + ".png").c_str(), 2, 4, type, 0, 0, damaged.count(i) ? 1 : 0));
    }
    const int w = block[0]->w, h = block[0]->h;
    const float x0 = SCREEN_W / 2 - 3 * w / 2;
    const float y0 = 30;
    for (int i = 0; i < 6; i++) {
        block[i]->x = x0 + (i % 3) * w;
        block[i]->y = y0 + (i / 3) * h;
    }
    // A fan of ten shots on its way down from the lower middle part.
    for (int k = 0; k < 10; k++) {
        const double a = (45 + 10 * k) * std::numbers::pi / 180;
        place("kugel.png", 1, 5, SP_EN_SHOT_KUGEL, static_cast<float>(x0 + 1.5 * w + 60 * std::cos(a)),
              static_cast<float>(y0 + 2 * h + 60 * std::sin(a)));
    }
}

// Boss 2: the body with its two arms curling out of its underside and a spiral of shots around it.
void place_boss02()
{
    SPRITE *body = place("boss02_v2.png", 9, 4, SP_EN_BOSS02, 0, -10, 4);
    body->x = SCREEN_W / 2 - body->w / 2;
    const float bx = body->x, by = body->y;
    for (int side = 0; side < 2; side++) {
        // The head's path over 30 frames; each segment is where the head was k frames before.
        std::vector<std::pair<double, double>> path;
        std::vector<double> headings;
        double x = bx + (side == 0 ? 38 : 139), y = by + (side == 0 ? 135 : 138), angle = 90;
        for (int i = 0; i < 30; i++) {
            path.emplace_back(x, y);
            headings.push_back(angle);
            x += 5 * std::cos(angle * std::numbers::pi / 180);
            y += 5 * std::sin(angle * std::numbers::pi / 180);
            angle += side == 0 ? 5 : -5;
        }
        for (int k = 0; k < 30; k++) {
            const int i = 29 - k;
            const int frame = ((static_cast<int>(std::lround(headings[i])) - 90) / 10 % 36 + 36) % 36;
            place("boss02_w.png", 36, 5, SP_EN_SHOT_CHAIN, static_cast<float>(path[i].first),
                  static_cast<float>(path[i].second), frame);
        }
    }
    for (int j = 0; j < 12; j++) {
        const int degrees = 15 * (j + 1);
        const double a = degrees * std::numbers::pi / 180;
        const int frame = ((degrees - 90) / 10 % 18 + 18) % 18;
        place("bshoot.png", 18, 5, SP_EN_SHOT_BSHOOT, static_cast<float>(SCREEN_W / 2 + (95 + 4 * j) * std::cos(a)),
              static_cast<float>(by + 80 + (95 + 4 * j) * std::sin(a)), frame);
    }
}

TEST_P(Review, BossesInStagesOfTheirOwn)
{
    set_state(ST_PLAYING, 0, 1);
    for (int level = 1; level <= 3; level++) {
        if (level > 1) {
            player_data()->bossmode = BOSS_DEFEATED;
            session_run(1, FRAME_MS);
        }
        // The stage's background entries fire; the rest of its script and whatever it brought are put away.
        session_run(1, FRAME_MS);
        ASSERT_EQ(player_data()->level, level);
        for (LEVEL_ENTRY *e = level_entries; e; e = e->next) {
            e->done = 1;
        }
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT | SP_BONUS);
        controller_remove_all();
        if (level == 1) {
            place_block("boss01", SP_EN_BOSS01, {});
        } else if (level == 2) {
            place_boss02();
        } else {
            place_block("boss03", SP_EN_BOSS03, {3, 4});
        }
        // Long enough for the background to fade in and the ship to stop blinking.
        session_run(130, FRAME_MS);
        ASSERT_EQ(state_main, ST_PLAYING);
        save_screen("boss0" + std::to_string(level));
        sprite_remove_all(SP_ENEMY | SP_EN_SHOT);
    }
}

INSTANTIATE_TEST_SUITE_P(Episodes, Review,
                         ::testing::Values(Episode{"episode1", QORV_TEST_DATA_DIR},
                                           Episode{"ruvo", QORV_TEST_RUVO_DIR}),
                         [](const ::testing::TestParamInfo<Episode> &info) { return std::string(info.param.name); });

}  // namespace
