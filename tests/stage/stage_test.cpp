// The stage loop: level entries on the stage clock, what each command does, the pause, the next
// level after a boss, the end of the last stage and the countdown after the last life.
#include "platform/clock.h"
#include "stage/stage.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "stage/background.h"
#include "stage/level.h"
#include "tests/player/play_world.h"

namespace {

// The clock does not start at 0, so a stage time taken from the raw ticks instead of from
// stage_start_ticks would give wrong results here.
constexpr uint32_t START_MS = 5000;

// Sprites, controllers, background and clock are globals, so the fixture clears them both before
// and after a test. A test writes its level files first, then calls start(), then steps the stage
// with frame().
class StageTest : public DisplayTest {
protected:
    void SetUp() override
    {
        levels.open("qorv_stage_");
        play_install();
        sprite_remove_all(0xff00);
        controller_remove_all();
        if (bg_type >= 0) {
            bg_destroy();
        }
        keymap_init();
        keys_clear();
        frame_factor = 1.0f;
        difficulty = 0;
        test_clock_install(START_MS);
        // Every level has an entry, one that comes too late for any test.
        for (int level = 1; level <= 5; level++) {
            // Entry times count tenths of a second. All five files need an entry because start()
            // reads them all, and an empty second level, for one, ends the program.
            levels.write_level(level, "99999|B||1\n");
        }
    }
    void TearDown() override
    {
        sprite_remove_all(0xff00);
        controller_remove_all();
        if (bg_type >= 0) {
            bg_destroy();
        }
        // The ship went with the sprites above, so the pointer must not outlive it into the next
        // test.
        player = nullptr;
        levels.close();
    }

    // A new game as the main menu starts it, the set-up already done by the main loop.
    void start()
    {
        // The last argument is the set-up flag. It is 0 because stage_start() is called directly
        // below; with 1 pending, stage_work() would run no entries.
        set_state(ST_PLAYING, 0, 0);
        stage_start();
        p = player_data();
    }

    // The clock moves before the work is done, so an entry due exactly ms later fires within this
    // call. With 0 the stage gets another frame at the same instant.
    static void frame(uint32_t ms = 0)
    {
        test_clock_advance(ms);
        stage_work();
    }

    // Covers the entries of the loaded level only, since loading a level replaces the list; the
    // sum is a count because done is 0 or 1.
    static int entries_done()
    {
        int n = 0;
        for (LEVEL_ENTRY *e = level_entries; e; e = e->next) {
            n += e->done;
        }
        return n;
    }

    LEVEL_DIR levels;
    PLAYER *p = nullptr;
};

TEST_F(StageTest, StartMakesANewShipClearsControllersAndLoadsLevelOne)
{
    levels.write_level(1, "0|B||1\n10|B||2\n");
    // A stray controller, a clock away from START_MS and a used-up countdown are set first, so
    // that each check below can only pass if the start resets them.
    controller_add();
    test_clock_set(12345);
    death_delay = 3;
    start();
    EXPECT_EQ(controllers, nullptr);
    EXPECT_EQ(death_delay, 100);
    EXPECT_EQ(stage_start_ticks, 12345u);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->lives, 5);
    EXPECT_EQ(created_type(SP_PLAYER).size(), 1u);
    ASSERT_NE(level_entries, nullptr);
    // The list runs from the last line of the file to the first, so its head is the entry for time
    // 10.
    EXPECT_EQ(level_entries->time, 10u);
    EXPECT_EQ(bg_type, BG_NONE);  // the script's first entry sets up the background
}

TEST_F(StageTest, EntriesFireOnTheFirstFrameAtOrAfterTheirTime)
{
    levels.write_level(1, "0|B||1\n25|B||2\n");
    start();
    frame();
    EXPECT_EQ(bg_type, BG_BLACK);
    EXPECT_EQ(entries_done(), 1);
    // Time 25 means 2500 ms: at 2499 ms the stage is still in tenth 24, and one more millisecond
    // makes the entry due.
    frame(2499);
    EXPECT_EQ(bg_type, BG_BLACK);
    frame(1);
    EXPECT_EQ(bg_type, BG_TILED);
    EXPECT_EQ(bg_image, play_surface("back1.jpg"));
    EXPECT_EQ(entries_done(), 2);
}

TEST_F(StageTest, OverdueEntriesFireTogetherTheLaterLineFirst)
{
    // At 5000 ms the stage time is 50, so all three are due in one frame. They run in list order:
    // the text, then line two, then line one.
    levels.write_level(1, "40|B||1\n40|B||2\n10|T|HELLO|50\n");
    start();
    frame(5000);
    EXPECT_EQ(entries_done(), 3);
    EXPECT_EQ(bg_type, BG_BLACK);  // line two set up tiles, then line one black
    bool text = false;
    for (SPRITE *s : created_type(SP_ETC)) {
        text |= (s->flags & SF_TEXT) != 0 && s->y == 50.0f;
    }
    EXPECT_TRUE(text);
}

TEST_F(StageTest, PausedTimeDoesNotCountOnTheStageClock)
{
    levels.write_level(1, "300|B||1\n");
    start();
    frame(10000);
    const uint32_t pause_start = plat_ticks();
    test_clock_advance(10000);
    // Moves the stage's start forward by the length of the pause: 25000 - 15000 = 10000 ms, so the
    // start goes from 5000 to 15000.
    stage_clock_resume(pause_start);
    EXPECT_EQ(stage_start_ticks, START_MS + 10000u);
    frame(19999);
    EXPECT_EQ(entries_done(), 0);
    frame(1);
    EXPECT_EQ(entries_done(), 1);
    // 10000 ms played, 10000 paused and 20000 played: the entry for 30000 ms of play comes 40000
    // ms after the start.
    EXPECT_EQ(plat_ticks() - START_MS, 40000u);
}

TEST_F(StageTest, EveryCommandReachesItsCreationAndUnknownOnesAreSkipped)
{
    levels.write_level(1, "0|E|XEV|1\n"
                          "0|E|NOSUCH|1\n"
                          "0|1|BGPANEL|100050\n"
                          "0|2|BGPANEL2|200050\n"
                          "0|3|GROUNDER|150020\n"
                          "0|4|NOTHING|5\n"
                          "0|B||7\n");
    start();
    frame();
    // The unknown enemy and the unknown object count as done too, so they are not tried again on
    // every frame.
    EXPECT_EQ(entries_done(), 7);
    EXPECT_EQ(bg_type, BG_CLOUDS);
    EXPECT_FALSE(created_type(SP_EN_XEV).empty());
    EXPECT_EQ(created_type(SP_EN_BGPANEL).size(), 2u);
    EXPECT_EQ(created_type(SP_EN_GROUNDER).size(), 1u);
}

TEST_F(StageTest, BackgroundNumbersChooseTheKind)
{
    // 1 is black and 2 is tiled; both 0 and the unlisted 9 give clouds.
    const int kinds[] = {BG_CLOUDS, BG_BLACK, BG_TILED, BG_CLOUDS};
    const int32_t params[] = {0, 1, 2, 9};
    start();
    for (int i = 0; i < 4; i++) {
        LEVEL_ENTRY e{};
        e.command = 'B';
        e.param = params[i];
        stage_run_entry(&e, 2);
        EXPECT_EQ(bg_type, kinds[i]) << params[i];
    }
    // The picture follows the level passed in, 2 here, and not the entry's number: the same number
    // 2 in level 1 gives back1.jpg.
    EXPECT_EQ(bg_image, play_surface("back2.jpg"));
    EXPECT_EQ(created_type(SP_ETC).size(), 8u);  // one set of clouds: the first was torn down
    sprite_work(0xff00);
    EXPECT_EQ(created_type(SP_ETC).size(), 8u);
}

TEST_F(StageTest, EscapeOpensThePauseMenuAfterThisFrame)
{
    levels.write_level(1, "0|B||1\n");
    start();
    keys[keymap[KEY_ESCAPE]] = 1;
    frame();
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_sub, 1);
    EXPECT_EQ(state_init, 1);
    // The key changes the state, but the frame is still finished, so the entry due at 0 has run.
    EXPECT_EQ(entries_done(), 1);
    EXPECT_EQ(bg_type, BG_BLACK);

    levels.write_level(1, "0|B||2\n");
    // A fresh script with an entry already due would show any stage work done by the next two
    // frames.
    level_load(1);
    frame();  // the menu's frame: no stage work
    EXPECT_EQ(entries_done(), 0);
    // Back in play but with the set-up still pending, the stage must also stand still.
    set_state(ST_PLAYING, 0, 1);
    frame();
    EXPECT_EQ(entries_done(), 0);
}

TEST_F(StageTest, AfterTheLastLifeTheWorldRunsOneHundredFramesThenTheGameIsOver)
{
    levels.write_level(1, "0|B||1\n50|B||2\n");
    start();
    frame();
    enemy_block(100.0f, 20.0f, 10, 1);
    controller_add();
    p->lives = 0;
    p->score = 4321;
    // Escape is held through the whole countdown, and the state must stay ST_PLAYING: there is no
    // pause once the last life is gone.
    keys[keymap[KEY_ESCAPE]] = 1;
    // The delay goes from 99 to 0 in these frames while 10 seconds pass. The entry for 5 seconds
    // still does not fire, though the enemy stays in the world.
    for (int i = 0; i < 100; i++) {
        frame(100);
        ASSERT_EQ(state_main, ST_PLAYING) << i;
        ASSERT_EQ(player->flags & SF_VISIBLE, 0);
        ASSERT_EQ(death_delay, 99 - i);
    }
    EXPECT_EQ(entries_done(), 1);
    EXPECT_EQ(bg_type, BG_BLACK);
    EXPECT_EQ(created_type(SP_EN_CRUSHER).size(), 1u);

    last_score = 0;
    // With the delay at 0, frame 101 ends the game, keeps the score and clears the world.
    frame(100);
    EXPECT_EQ(state_main, ST_GAMEOVER);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
    EXPECT_EQ(last_score, 4321);
    EXPECT_EQ(sprites, nullptr);
    EXPECT_EQ(controllers, nullptr);
    EXPECT_EQ(bg_type, BG_NONE);
}

TEST_F(StageTest, ADefeatedBossBringsTheNextLevelAndItsClock)
{
    levels.write_level(1, "0|B||1\n");
    levels.write_level(2, "0|B||2\n30|B||1\n");
    start();
    frame();
    SPRITE *left_over = enemy_block(100.0f, 20.0f, 10, 1);
    // Puts the stage clock well past 0, so that its restart with the next level can be seen.
    frame(7000);
    p->bossmode = BOSS_DEFEATED;
    frame(100);
    EXPECT_EQ(p->bossmode, BOSS_NONE);
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(stage_start_ticks, plat_ticks());
    // The frame that changes level runs none of the new entries. The old background and the
    // leftover enemy stay, and the entry for time 0 waits for the next frame.
    EXPECT_EQ(entries_done(), 0);
    EXPECT_EQ(bg_type, BG_BLACK);
    EXPECT_EQ(created_type(SP_EN_CRUSHER).front(), left_over);
    frame(28);
    EXPECT_EQ(bg_type, BG_TILED);
    EXPECT_EQ(bg_image, play_surface("back2.jpg"));
    EXPECT_EQ(entries_done(), 1);
}

TEST_F(StageTest, TheFifthStageEndsAfterSixtyPointFiveSecondsWithoutDrawingThatFrame)
{
    levels.write_level(4, "0|B||1\n");
    start();
    // Jumps to the fourth stage without playing the first three; the boss's defeat then leads to
    // the fifth and restarts the clock.
    p->level = 4;
    p->score = 99;
    frame();
    p->bossmode = BOSS_DEFEATED;
    frame(10);
    EXPECT_EQ(p->level, 5);

    // 60499 ms is tenth 604. The next 100 ms reach 60599, still tenth 605, and 1 ms more makes it
    // 606, which ends the stage.
    frame(60499);
    EXPECT_EQ(p->lives, 5);
    // On a plain white screen a frame that draws anything changes the hash, and one that skips
    // drawing leaves it equal to blank.
    SDL_FillRect(screen, nullptr, rgb(255, 255, 255));
    const uint64_t blank = surface_hash(screen);
    frame(100);
    EXPECT_EQ(p->lives, 5);
    EXPECT_NE(surface_hash(screen), blank);  // t = 605 still draws

    SDL_FillRect(screen, nullptr, rgb(255, 255, 255));
    frame(1);
    EXPECT_EQ(p->lives, 0);
    EXPECT_EQ(surface_hash(screen), blank);
    EXPECT_EQ(state_main, ST_PLAYING);
    // The ending takes the last lives and so uses the same countdown as a defeat: 100 more frames
    // in play, then the game over on the next.
    for (int i = 0; i < 100; i++) {
        frame(28);
    }
    EXPECT_EQ(state_main, ST_PLAYING);
    frame(28);
    EXPECT_EQ(state_main, ST_GAMEOVER);
    EXPECT_EQ(last_score, 99);
}

// Every level a game can reach is read when it starts: a damaged one ends the program then, before any
// score exists, and never in the middle of a game.
TEST_F(StageTest, EveryReachableLevelFileIsCheckedWhenTheGameStarts)
{
    struct Case {
        const char *what;
        int level;
        std::string text;  // "/" makes a folder of that name, "-" leaves the file out
        const char *error;
    };
    // The numbers are Linux errno values. 61 is reported for a file that opens but gives no entry
    // or a cut-off one.
    const std::vector<Case> cases = {
        {"a missing third level", 3, "-", "2 \\(No such file or directory\\)"},
        {"an empty second level", 2, "", "61 \\(No data available\\)"},
        {"a damaged fourth level", 4, "120|E|CRUS", "61 \\(No data available\\)"},
        {"a folder as the fifth level", 5, "/", "21 \\(Is a directory\\)"},
        {"a missing fifth level", 5, "-", "2 \\(No such file or directory\\)"},
        {"no sixth level after a boss in the fifth", 6, "-", "2 \\(No such file or directory\\)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A boss in the fifth level makes a sixth reachable, so only then is the missing
        // level06.dat an error.
        for (int level = 1; level <= 5; level++)
            levels.write_level(level, level == 5 && c.level == 6 ? "0|E|BOSS01|0\n" : "99999|B||1\n");
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", c.level);
        // The default file has to go first: a folder can't be made over it, and "-" needs it
        // absent. Removing a file that isn't there, as for level 6, does no harm.
        std::filesystem::remove(levels.path / file);
        if (c.text == "/")
            std::filesystem::create_directory(levels.path / file);
        else if (c.text != "-")
            levels.write_level(c.level, c.text);
        // The start runs in a child process, so its exit doesn't end the test. Only stderr is
        // matched against the pattern, so stdout is sent there as well.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                start();
            },
            ::testing::ExitedWithCode(1),
            "^FATAL: can't read levelfile " + (levels.path / file).string() + "\nerrno: " + c.error + "\n$");
        // Takes away a folder as well as a file; a folder left behind would block the level file
        // that the next case writes.
        std::filesystem::remove_all(levels.path / file);
    }
}

// A stage goes on with the script read when the game started, whatever happened to its file since.
TEST_F(StageTest, TheNextLevelComesFromTheScriptReadAtTheStart)
{
    levels.write_level(2, "0|B||2\n30|B||1\n");
    start();
    frame();
    // Reading either file now would end the program, as the cases above show, so going on proves
    // that the copy in memory is used.
    levels.write_level(2, "");
    std::filesystem::remove(levels.path / "level03.dat");
    p->bossmode = BOSS_DEFEATED;
    frame(100);
    EXPECT_EQ(p->level, 2);
    frame(28);
    EXPECT_EQ(entries_done(), 1);
    EXPECT_EQ(bg_type, BG_TILED);
}

// The fifth stage ends by its clock, so its file may give no entry: it plays, empty, to its end.
TEST_F(StageTest, AnEntryLessFifthStagePlaysToItsEnd)
{
    // A comment and a blank line give no entries, which leaves the list null; in the second level
    // an empty file is fatal.
    levels.write_level(5, "# the stage ends by itself\n\n");
    start();
    p->level = 4;
    frame();
    p->bossmode = BOSS_DEFEATED;
    frame(10);
    EXPECT_EQ(p->level, 5);
    EXPECT_EQ(level_entries, nullptr);
    frame(60600);
    EXPECT_EQ(p->lives, 0);
    // 100 frames of countdown and the one that ends the game.
    for (int i = 0; i < 101; i++)
        frame(28);
    EXPECT_EQ(state_main, ST_GAMEOVER);
}

}  // namespace
