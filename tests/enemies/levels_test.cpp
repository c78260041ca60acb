// Tests of the stage scripts of both episodes: every line an entry of known things in range and in order,
// the banners and backgrounds that open a stage, the boss that ends it (the fifth ends by itself), each
// script run through the stage's own dispatch, and each stage played through the real main loop.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/state.h"
#include "enemies/enemy.h"
#include "platform/clock.h"
#include "stage/background.h"
#include "stage/enemy_kinds.h"
#include "stage/level.h"
#include "stage/stage.h"
#include "tests/enemies/world.h"

namespace fs = std::filesystem;

namespace {

struct EPISODE {
    const char *name;
    const char *scripts;  // the hand-written files
    const char *built;    // the generated data directory the game reads
};

const EPISODE episodes[] = {
    {"episode1", QORV_SOURCE_DIR "/data/episode1", QORV_TEST_DATA_DIR},
    {"ruvo", QORV_SOURCE_DIR "/data/ruvo", QORV_TEST_RUVO_DIR},
};

constexpr int LEVELS = 5;
constexpr uint32_t LAST_STAGE_END = 605;  // tenths of a second

struct SCRIPT {
    int episode;
    int level;
};

void PrintTo(const SCRIPT &s, std::ostream *os)
{
    *os << episodes[s.episode].name << " level " << s.level;
}

std::vector<SCRIPT> all_scripts()
{
    std::vector<SCRIPT> scripts;
    for (int e = 0; e < 2; e++)
        for (int level = 1; level <= LEVELS; level++)
            scripts.push_back({e, level});
    return scripts;
}

std::string script_name(const testing::TestParamInfo<SCRIPT> &info)
{
    return std::string(episodes[info.param.episode].name) + "_level0" + std::to_string(info.param.level);
}

// The sprite type each level keyword creates.
const std::map<std::string, int32_t> kind_types = {
    {"XEV", SP_EN_XEV},           {"CRUSHER", SP_EN_CRUSHER}, {"EYEFO", SP_EN_EYEFO},
    {"CUBE", SP_EN_CUBE},         {"DRAGER", SP_EN_DRAGER},   {"MINE", SP_EN_MINE},
    {"RWINGX", SP_EN_RWINGX},     {"CIR", SP_EN_CIR},         {"ZATAK", SP_EN_ZATAK},
    {"BADGUY", SP_EN_BADGUY},     {"PROBALL", SP_EN_PROBALL}, {"PLASMABALL", SP_EN_PLASMABALL},
    {"MING", SP_EN_MING},         {"GREETER", SP_EN_GREETER}, {"CURVER", SP_EN_CURVER},
    {"BOSS01", SP_EN_BOSS01},     {"BOSS02", SP_EN_BOSS02},   {"BOSS03", SP_EN_BOSS03},
    {"GROUNDER", SP_EN_GROUNDER}, {"BGPANEL", SP_EN_BGPANEL}, {"BGPANEL2", SP_EN_BGPANEL},
};

// The pictures and frame counts of the ground objects.
const std::map<std::string, std::pair<const char *, int>> ground_pictures = {
    {"BGPANEL", {"bgpanel.png", 3}},
    {"BGPANEL2", {"bgpanel2.png", 1}},
    {"GROUNDER", {"grounder.png", 9}},
};

bool is_boss(const LEVEL_ENTRY &e)
{
    return e.command == 'E' && std::strncmp(e.name, "BOSS", 4) == 0;
}

bool is_keyword(const char *name)
{
    for (const ENEMY_KIND &kind : enemy_kinds)
        if (std::strcmp(kind.keyword, name) == 0)
            return kind.add != nullptr;
    return false;
}

// The entries of a level in file order.
std::vector<LEVEL_ENTRY> entries_of(const char *dir, int level)
{
    const char *was = data_dir;
    data_dir = dir;
    EXPECT_GT(level_load(level), 0);
    std::vector<LEVEL_ENTRY> entries;
    for (LEVEL_ENTRY *e = level_entries; e != nullptr; e = e->next)
        entries.insert(entries.begin(), *e);
    level_free();
    data_dir = was;
    return entries;
}

std::string file_of(const char *dir, int level)
{
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.dat", level);
    return (fs::path(dir) / name).string();
}

// The lines that are neither empty nor comments: each of them must be an entry.
size_t entry_lines(const std::string &file)
{
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t\r\v\f");
        n += !line.empty() && (first == std::string::npos || line[first] != '#');
    }
    return n;
}

class LevelScript : public WorldTest, public testing::WithParamInterface<SCRIPT> {
protected:
    const EPISODE &episode() const { return episodes[GetParam().episode]; }
    int level() const { return GetParam().level; }
    std::vector<LEVEL_ENTRY> entries() const { return entries_of(episode().scripts, level()); }
};

TEST_P(LevelScript, EveryLineIsAnEntryOfKnownThingsInRangeAndInOrderOfTime)
{
    const std::vector<LEVEL_ENTRY> list = entries();
    EXPECT_EQ(list.size(), entry_lines(file_of(episode().scripts, level())));
    uint32_t last_time = 0;
    for (const LEVEL_ENTRY &e : list) {
        SCOPED_TRACE(testing::Message() << e.time << "|" << e.command << "|" << e.name << "|" << e.param);
        EXPECT_GE(e.time, last_time);
        last_time = e.time;
        switch (e.command) {
        case 'E':
            EXPECT_TRUE(is_keyword(e.name));
            // The kinds with a chance of 1 in (100 - 10 L) or (1000 - 100 L) need L up to 9; the others
            // keep to the same range.
            EXPECT_LE(e.param, 9);
            break;
        case 'T': {
            const FONT &font = fonts[FONT_04];
            const size_t n = std::strlen(e.name);
            EXPECT_GT(n, 0u);
            EXPECT_LE(n * font.w, (size_t)SCREEN_W);
            EXPECT_EQ(std::strspn(e.name, font.charset), n);
            EXPECT_LE(e.param + font.h, SCREEN_H);
            break;
        }
        case 'B':
            EXPECT_LE(e.param, 2);
            break;
        default: {
            const auto picture = ground_pictures.find(e.name);
            ASSERT_NE(picture, ground_pictures.end());
            EXPECT_TRUE(e.command >= '1' && e.command <= '9');
            const int w = fixture_surface(picture->second.first)->w / picture->second.second;
            EXPECT_LE(e.param / 1000 + w, SCREEN_W);
            break;
        }
        }
    }
}

TEST_P(LevelScript, OpensWithBackgroundAndBannersAndEndsWithItsBossOrItsClock)
{
    const std::vector<LEVEL_ENTRY> list = entries();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().command, 'B');
    EXPECT_EQ(list.front().time, 0u);

    std::vector<LEVEL_ENTRY> banners;
    std::copy_if(list.begin(), list.end(), std::back_inserter(banners),
                 [](const LEVEL_ENTRY &e) { return e.command == 'T'; });
    ASSERT_GE(banners.size(), 2u);
    // "Stage 2" and the like: the episode's word for a stage and the stage's number.
    char number[8];
    std::snprintf(number, sizeof number, " %d", level());
    const std::string first = banners[0].name;
    EXPECT_TRUE(first.ends_with(number) && first.size() > std::strlen(number)) << first;
    EXPECT_LE(banners[0].time, 20u);
    EXPECT_EQ(banners[1].time, banners[0].time);
    EXPECT_GT(banners[1].param, banners[0].param);

    std::vector<LEVEL_ENTRY> bosses;
    std::copy_if(list.begin(), list.end(), std::back_inserter(bosses), is_boss);
    if (level() < LEVELS) {
        // The next stage begins only when the boss is shot down: it is the last thing the stage does.
        ASSERT_EQ(bosses.size(), 1u);
        EXPECT_TRUE(is_boss(list.back()));
        EXPECT_GT(list.back().time, list[list.size() - 2].time);
        EXPECT_GE(list.back().time, 900u);
        EXPECT_LE(list.back().time, 1500u);
    } else {
        EXPECT_TRUE(bosses.empty());
        EXPECT_LE(list.back().time, LAST_STAGE_END);
        EXPECT_GE(list.back().time, LAST_STAGE_END - 60);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEpisodes, LevelScript, testing::ValuesIn(all_scripts()), script_name);

// The mean strength of the enemy waves (bosses aside) of each stage.
double mean_strength(const char *dir, int level)
{
    double sum = 0;
    int n = 0;
    for (const LEVEL_ENTRY &e : entries_of(dir, level))
        if (e.command == 'E' && !is_boss(e)) {
            sum += e.param;
            n++;
        }
    return n > 0 ? sum / n : 0;
}

// The waves never come weaker than in the stage before, and the last stage's are stronger than the first's
// (the early stages differ in how many waves come, not in their strength).
TEST(LevelScripts, WavesGrowStrongerFromStageToStage)
{
    for (const EPISODE &episode : episodes) {
        SCOPED_TRACE(episode.name);
        for (int level = 2; level <= LEVELS; level++)
            EXPECT_GE(mean_strength(episode.scripts, level), mean_strength(episode.scripts, level - 1)) << level;
        EXPECT_GT(mean_strength(episode.scripts, LEVELS), mean_strength(episode.scripts, 1));
    }
}

TEST(LevelScripts, TheEpisodesHaveScriptsOfTheirOwn)
{
    for (int level = 1; level <= LEVELS; level++) {
        std::ifstream a(file_of(episodes[0].scripts, level)), b(file_of(episodes[1].scripts, level));
        const std::string one((std::istreambuf_iterator<char>(a)), {}), two((std::istreambuf_iterator<char>(b)), {});
        EXPECT_NE(one, two) << level;
    }
}

using Stage1Script = WorldTest;

// The first stage gives a new player ten seconds to find the ship (nothing that can hit it comes before),
// then fills up: a handful of waves within its first half minute.
TEST_F(Stage1Script, OpensWithTenQuietSecondsThenFillsUp)
{
    for (const EPISODE &episode : episodes) {
        SCOPED_TRACE(episode.name);
        int waves = 0;
        for (const LEVEL_ENTRY &e : entries_of(episode.scripts, 1)) {
            if (e.time < 100) {
                EXPECT_TRUE(e.command == 'B' || e.command == 'T' || std::strncmp(e.name, "BGPANEL", 7) == 0)
                    << e.time << " " << e.name;
            }
            waves += e.command == 'E' && e.time <= 300;
        }
        EXPECT_GE(waves, 5);
    }
}

using StageRun = LevelScript;

// The whole script through the stage's own dispatch at 60 frames a second, with a ship that never moves
// or dies: every entry fires, every kind the script names comes, the world stays bounded, the boss waits
// at the end, and without it the age limit and the edges clear the sky.
TEST_P(StageRun, WholeScriptRunsWithABoundedWorld)
{
    std::vector<LEVEL_ENTRY> list = entries();
    std::set<int32_t> named;
    for (const LEVEL_ENTRY &e : list)
        if (kind_types.count(e.name) != 0)
            named.insert(kind_types.at(e.name));
    const uint32_t end = level() < LEVELS ? list.back().time + 100 : LAST_STAGE_END;

    std::set<int32_t> seen;
    int peak = 0;
    bool bonus = false;
    size_t next = 0;
    for (int frame = 0; (uint32_t)(frame / 6) <= end; frame++) {
        const auto t = (uint32_t)(frame / 6);
        for (; next < list.size() && list[next].time <= t; next++)
            stage_run_entry(&list[next], level());
        bg_work();
        sprite_work(0xff00);
        sprite_display(0xff00);
        controller_work();
        for (SPRITE *s = sprites; s != nullptr; s = s->next)
            seen.insert(s->type);
        peak = std::max(peak, sprite_count(0xff00));
        bonus = bonus || sprite_count(SP_BONUS) > 0;
    }
    EXPECT_EQ(next, list.size());
    for (const int32_t type : named)
        EXPECT_EQ(seen.count(type), 1u) << std::hex << type;
    EXPECT_EQ(seen.count(SP_EN_SHOT_KUGEL), 1u);
    EXPECT_TRUE(bonus);
    EXPECT_LT(peak, 400);
    EXPECT_EQ(ship_data()->bossmode, level() < LEVELS ? BOSS_ACTIVE : BOSS_NONE);

    for (const int32_t boss : {SP_EN_BOSS01, SP_EN_BOSS02, SP_EN_BOSS03})
        sprite_remove_all_type(boss);
    for (int frame = 0; frame < 1100; frame++) {
        sprite_work(0xff00);
        controller_work();
    }
    EXPECT_EQ(sprite_count(SP_ENEMY | SP_EN_SHOT), 0);
    bg_destroy();
}

INSTANTIATE_TEST_SUITE_P(BothEpisodes, StageRun, testing::ValuesIn(all_scripts()), script_name);

constexpr uint32_t FRAME_MS = 28;
constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_RIGHT = 6;
constexpr int BUTTON_A = 12;

class StagePlay : public testing::TestWithParam<SCRIPT> {};

// The stage as the game plays it: the episode's generated data, the stage entered as the boss of the one
// before is destroyed, a ship that weaves and fires and gets its lives back. Pictures of four moments are
// kept under build/screenshots/.
TEST_P(StagePlay, PlaysThroughTheMainLoop)
{
    const EPISODE &episode = episodes[GetParam().episode];
    const int level = GetParam().level;
    use_data_dir(episode.built);
    const std::vector<LEVEL_ENTRY> list = entries_of(episode.built, level);
    const uint32_t boss_time = level < LEVELS ? list.back().time : LAST_STAGE_END;

    harness_start();
    set_state(ST_PLAYING, 0, 1);
    harness_run(1, FRAME_MS);
    ASSERT_EQ(state_main, ST_PLAYING);
    auto *p = static_cast<PLAYER *>(player->data);
    if (level > 1) {
        p->level = level - 1;
        p->bossmode = BOSS_DEFEATED;
        harness_run(1, FRAME_MS);
        ASSERT_EQ(p->level, level);
    }
    const uint32_t began = stage_start_ticks;
    inject_button(harness_frames(), BUTTON_A, true);
    for (int f = harness_frames() + 10; f < harness_frames() + 10000; f += 80) {
        const int button = (f / 80) % 2 == 0 ? BUTTON_LEFT : BUTTON_RIGHT;
        inject_button(f, button, true);
        inject_button(f + 40, button, false);
    }

    const fs::path folder = fs::path(QORV_BUILD_DIR) / "screenshots";
    fs::create_directories(folder);
    std::set<uint32_t> pictures = {boss_time / 4, boss_time / 2, boss_time * 3 / 4,
                                   level < LEVELS ? boss_time + 60 : LAST_STAGE_END - 25};
    int peak = 0;
    bool boss_came = false;
    for (;;) {
        harness_run(1, FRAME_MS);
        const uint32_t t = (plat_ticks() - began) / 100;
        if (state_main != ST_PLAYING || (level < LEVELS && t > boss_time + 100))
            break;
        if (p->level != level) {
            // Shot down by the weaving ship: the next stage has begun.
            EXPECT_EQ(p->level, level + 1);
            break;
        }
        if (t < LAST_STAGE_END || level < LEVELS)
            p->lives = PLAYER_START_LIVES;
        boss_came = boss_came || p->bossmode == BOSS_ACTIVE;
        peak = std::max(peak, sprite_count(0xff00));
        if (!pictures.empty() && t >= *pictures.begin()) {
            const std::string file = (folder / (std::string(episode.name) + "_level0" + std::to_string(level) + "_" +
                                                std::to_string(t / 10) + "s.bmp"))
                                         .string();
            EXPECT_EQ(SDL_SaveBMP(screen, file.c_str()), 0) << SDL_GetError();
            pictures.erase(pictures.begin());
        }
    }
    EXPECT_LT(peak, 400);
    // Once the game has ended the ship and its record are gone; the score is kept in last_score.
    EXPECT_GT(state_main == ST_PLAYING ? p->score : last_score, 0);
    if (level < LEVELS) {
        EXPECT_TRUE(boss_came);
        EXPECT_EQ(state_main, ST_PLAYING);
    } else {
        // The last stage ends the game by itself.
        EXPECT_FALSE(boss_came);
        EXPECT_EQ(state_main, ST_GAMEOVER);
    }
    // The game ends as a player's does, so a next game in this process starts as a player's second game.
    if (state_main == ST_PLAYING)
        p->lives = 0;
    for (int f = 0; f < 200 && state_main == ST_PLAYING; f++)
        harness_run(1, FRAME_MS);
    EXPECT_EQ(state_main, ST_GAMEOVER);
    EXPECT_EQ(sprite_count(0xff00), 0);
}

INSTANTIATE_TEST_SUITE_P(BothEpisodes, StagePlay, testing::ValuesIn(all_scripts()), script_name);

}  // namespace
