// The generic menu and its six uses: texts and layout, fades, the swinging highlight and its trail,
// moves with wrap-around, key delays, the main menu's time-out, every choice, and memory.
#include "frontend/menu.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "core/font.h"
#include "core/pacing.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"
#include "stage/stage.h"
#include "tests/frontend/screen_world.h"
#include "tests/support/sound_record.h"

namespace {

// The sub state is used as the index with no range check, so the array has to stay in the order of
// the MENU_ sub state values.
MENU *menu_of(int sub)
{
    static MENU *const menus[] = {&main_menu, &pause_menu, &options_menu, &volume_menu, &difficulty_menu, &fps_menu};
    return menus[sub];
}

// Builds the menu of a sub state and runs its first frame.
MENU *open_menu(int sub)
{
    // The 1 goes into state_init and makes the next frame build the menu. That frame already
    // counts for the fade and the time-out: after it the text alpha is 8 and the main menu's count
    // stands at 499.
    set_state(ST_MENU, sub, 1);
    frame();
    return menu_of(sub);
}

// Lets the key delay run out, so the next frame reads up and down.
void wait_key_delay()
{
    // This waits for up and down only; fire is read during the delay too.
    while (menu_key_delay > 0)
        frame();
}

// One frame with the key held, then released.
void tap(int key)
{
    hold_key(key);
    frame();
    release_key(key);
}

// Counts every sprite still linked, those already marked SP_DELETE included, so it falls only when
// the list is really cleaned.
int list_length()
{
    int n = 0;
    for (SPRITE *s = sprites; s; s = s->next)
        n++;
    return n;
}

// Sprites marked for removal stay in the list until a later frame unlinks them; this tells them
// from the living ones.
int dead_sprites()
{
    int n = 0;
    for (SPRITE *s = sprites; s; s = s->next)
        n += s->type == SP_DELETE;
    return n;
}

int colmap_count()
{
    int n = 0;
    for (COLMAP_CACHE *c = colmaps; c; c = c->next)
        n++;
    return n;
}

// The item's resting place and its swing (glow) hang on the data of its first sprite, the leader.
// The sprite's own x moves with the swing, while the item's x stays put.
MENU_ITEM *item(MENU *m, int i)
{
    return static_cast<MENU_ITEM *>(m->item_sprites[i][0]->data);
}

// The expected rows are 19 pixels apart and start at 160 - 19 * n / 2 in whole numbers for n
// items: four start at 160 - 38 = 122, five at 160 - 47 = 113.
struct MENU_CASE {
    int sub;
    std::vector<std::string> items;
    std::vector<int> y;
};

// GoogleTest finds this by argument type and prints it when a case fails, in place of the raw
// bytes of the struct.
void PrintTo(const MENU_CASE &c, std::ostream *os)
{
    *os << "sub state " << c.sub;
}

class MenuLayout : public ScreenTest, public ::testing::WithParamInterface<MENU_CASE> {};

TEST_P(MenuLayout, ItemsAreTheTextsCentredAtTheirRows)
{
    const MENU_CASE &c = GetParam();
    MENU *m = open_menu(c.sub);
    ASSERT_EQ(m->item_count, static_cast<int>(c.items.size()));
    for (int i = 0; i < m->item_count; i++) {
        SCOPED_TRACE(c.items[i]);
        // The text is rendered afresh and compared by pixel hash, so a wrong word or a wrong font
        // both show up.
        SurfacePtr expected(font_render(c.items[i].c_str(), FONT_06));
        EXPECT_EQ(surface_hash(m->item_texts[i]), surface_hash(expected.get()));
        EXPECT_EQ(m->item_texts[i]->w, expected->w);
        // 160 is the middle of the screen, and the halved width is cut to a whole number: a text
        // 101 wide starts at 110.
        EXPECT_EQ(item(m, i)->x, 160 - expected->w / 2);
        EXPECT_EQ(item(m, i)->y, c.y[i]);
        for (int k = 0; k < MENU_ITEM_SPRITES; k++) {
            SPRITE *s = m->item_sprites[i][k];
            EXPECT_EQ(s->img, m->item_texts[i]);
            EXPECT_EQ(s->type, SP_MENUTEXT);
            EXPECT_EQ(s->priority, 5 + k);
        }
        // The leader only carries the position; what the player sees are the copies after it.
        EXPECT_FALSE(m->item_sprites[i][0]->flags & SF_VISIBLE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMenu, MenuLayout,
    ::testing::Values(
        MENU_CASE{MENU_MAIN, {"NEW GAME", "OPTIONS", "HIGH SCORES", "QUIT GAME"}, {122, 141, 160, 179}},
        MENU_CASE{MENU_PAUSE, {"CONTINUE GAME", "QUIT GAME"}, {141, 160}},
        MENU_CASE{MENU_OPTIONS, {"FX VOLUME", "DIFFICULTY", "SHOW FPS", "BACK TO MAIN MENU"}, {122, 141, 160, 179}},
        MENU_CASE{MENU_VOLUME, {"0", "1", "2", "3", "4"}, {113, 132, 151, 170, 189}},
        MENU_CASE{MENU_DIFFICULTY, {"EASY", "MEDIUM", "HARD"}, {132, 151, 170}},
        MENU_CASE{MENU_SHOWFPS, {"OFF", "ON"}, {141, 160}}),
    [](const auto &info) { return std::to_string(info.param.sub); });

using Menu = ScreenTest;

TEST_F(Menu, FadesInAndTheHighlightSwingsTrailingThreeCopies)
{
    // Set before the menu is opened, because the options menu keeps its last selection when it is
    // built.
    options_menu.selected = 1;
    set_state(ST_MENU, MENU_OPTIONS, 1);
    MENU *m = &options_menu;
    std::vector<float> leader_x;
    for (int n = 1; n < 40; n++) {
        frame();
        SCOPED_TRACE(n);
        // 31 frames give 8 * 31 = 248 and still fade in; the 32nd gives 256, which is cut to 255
        // and ends the fade.
        EXPECT_EQ(m->text_alpha, std::min(8 * n, 255));
        EXPECT_EQ(m->fade, 8 * n > 254 ? FADE_SHOWN : FADE_IN);
        SPRITE **s = m->item_sprites[1];
        leader_x.push_back(s[0]->x);
        // menu_phase is in degrees, and the swing reaches 12 pixels to either side from the very
        // first frame.
        const double c = std::cos(menu_phase * std::numbers::pi / 180.0);
        EXPECT_FLOAT_EQ(s[0]->x, static_cast<float>(item(m, 1)->x + c * 12));
        EXPECT_EQ(s[0]->y, item(m, 1)->y);
        // Copy k stands where the leader stood k - 1 frames ago, and shows once it has been somewhere.
        for (int k = 1; k < MENU_ITEM_SPRITES; k++) {
            EXPECT_EQ(s[k]->alpha, m->text_alpha);
            // leader_x[n - 1] belongs to frame n, so leader_x[n - k] is k - 1 frames old. In frame
            // 5 copy 3 takes leader_x[2], the place of frame 3. Copy k has no such place before
            // frame k and stays hidden until then.
            if (n - k >= 0) {
                EXPECT_EQ(s[k]->x, leader_x[n - k]) << "copy " << k;
                EXPECT_EQ(s[k]->y, item(m, 1)->y);
                EXPECT_TRUE(s[k]->flags & SF_VISIBLE) << "copy " << k;
            } else {
                EXPECT_FALSE(s[k]->flags & SF_VISIBLE) << "copy " << k;
            }
        }
        EXPECT_FALSE(s[0]->flags & SF_VISIBLE);
        // Items not highlighted stand still.
        EXPECT_EQ(m->item_sprites[0][0]->x, item(m, 0)->x);
    }
}

TEST_F(Menu, AReleasedItemLosesItsSwingOnePixelEveryThirdFrame)
{
    MENU *m = open_menu(MENU_OPTIONS);
    m->selected = 0;
    wait_key_delay();
    EXPECT_EQ(item(m, 0)->glow, 12);
    tap(KEY_DOWN);
    EXPECT_EQ(m->selected, 1);
    // The first pixel goes in the frame of the move itself; the 11 left take three frames each,
    // which makes the 33 below.
    EXPECT_EQ(item(m, 0)->glow, 11);
    EXPECT_EQ(frames_until([&] { return item(m, 0)->glow == 0; }), 33);
}

// The main menu has four items, so 0 and 3 are the ends where a move wraps. With both keys held
// the two moves cancel out, also across an end.
struct MOVE_CASE {
    int start;
    bool up;
    bool down;
    int selected;
};

void PrintTo(const MOVE_CASE &c, std::ostream *os)
{
    *os << "from " << c.start << (c.up ? " up" : "") << (c.down ? " down" : "") << " to " << c.selected;
}

class MenuMove : public ScreenTest, public ::testing::WithParamInterface<MOVE_CASE> {};

TEST_P(MenuMove, UpAndDownWrapAround)
{
    const MOVE_CASE &c = GetParam();
    MENU *m = open_menu(MENU_MAIN);
    m->selected = c.start;
    wait_key_delay();
    if (c.up)
        hold_key(KEY_UP);
    if (c.down)
        hold_key(KEY_DOWN);
    sound_record_start();
    frame();
    EXPECT_EQ(m->selected, c.selected);
    // Any move switches the time-out off, even up and down together, which leave the highlight
    // where it was.
    EXPECT_EQ(m->timeout, MENU_TIMEOUT_NONE);
    EXPECT_EQ(menu_key_delay, 10);
    // Each move its own sound, both when up and down are held together.
    EXPECT_EQ(sound_record_take()[SND_FOEDST], int(c.up) + int(c.down));
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuMove,
                         ::testing::Values(MOVE_CASE{0, true, false, 3}, MOVE_CASE{3, false, true, 0},
                                           MOVE_CASE{1, false, true, 2}, MOVE_CASE{2, true, false, 1},
                                           MOVE_CASE{0, true, true, 0}, MOVE_CASE{3, true, true, 3}));

// The pair is the frame length in milliseconds and the frames expected between two moves. The
// spacing is the delay plus the frame that moves: 10 + 1 = 11 at 28 ms, 5 + 1 = 6 at 56 ms.
class MenuKeyDelay : public ScreenTest, public ::testing::WithParamInterface<std::pair<uint32_t, int>> {};

TEST_P(MenuKeyDelay, AHeldKeyMovesOnceEveryTenFrameUnits)
{
    const auto [frame_ms, spacing] = GetParam();
    // Frames of the tested length run before the menu opens, so that its delays are counted at
    // that length from the start.
    harness_run(6, frame_ms);
    set_state(ST_MENU, MENU_VOLUME, 1);
    hold_key(KEY_DOWN);
    std::vector<int> moves;
    int last = -1;
    for (int n = 0; n < 60; n++) {
        harness_run(1, frame_ms);
        hold_key(KEY_DOWN);
        // last starts at -1, which is no item, so without n > 0 the opening selection would be
        // taken for a move.
        if (volume_menu.selected != last && n > 0)
            moves.push_back(n);
        last = volume_menu.selected;
    }
    // Three moves give at least two gaps; with fewer than two moves the loop below would compare
    // nothing and pass.
    ASSERT_GE(moves.size(), 3u);
    for (size_t i = 1; i < moves.size(); i++)
        EXPECT_EQ(moves[i] - moves[i - 1], spacing);
}

// A tap of down (a press and its release, as the stick sends them) that falls within the key delay after a
// move counts when the delay is over: every tap moves the highlight once, however short and whenever it comes.
TEST_F(Menu, ATapWithinTheKeyDelayCountsWhenItIsOver)
{
    MENU *m = open_menu(MENU_OPTIONS);
    m->selected = 0;
    wait_key_delay();
    // Presses are injected by absolute frame number, so the taps are placed relative to the frame
    // count now.
    const int first = harness_frames();
    // Taps one and two frames long; all but the first begin and end within the delay after a move.
    const int starts[] = {0, 4, 17, 30, 40, 52};
    for (int i = 0; i < 6; i++)
        inject_press(first + starts[i], 4, 1 + i % 2);
    std::vector<int> moved_at;
    for (int n = 0; n < 80; n++) {
        const int before = m->selected;
        frame();
        if (m->selected != before)
            moved_at.push_back(n);
    }
    EXPECT_EQ(moved_at.size(), 6u);
    // Six moves down through four items end on 6 % 4 = 2, which also shows that they all went the
    // same way.
    EXPECT_EQ(m->selected, 6 % m->item_count);
    // Never faster than the delay allows.
    for (size_t i = 1; i < moved_at.size(); i++)
        EXPECT_GE(moved_at[i] - moved_at[i - 1], 11);
}

// At 28 ms frame_factor is 1 and the delay 10 frames; at 56 ms it is 2 and the delay 5 frames.
INSTANTIATE_TEST_SUITE_P(FrameLengths, MenuKeyDelay,
                         ::testing::Values(std::pair<uint32_t, int>{28, 11}, std::pair<uint32_t, int>{56, 6}));

TEST_F(Menu, MainMenuLeftAloneShowsTheHighScoresWhateverIsHighlighted)
{
    // Item 3 is QUIT GAME: a time-out treated as a choice of the highlighted item would end in
    // ST_QUIT.
    main_menu.selected = 3;
    MENU *m = open_menu(MENU_MAIN);
    EXPECT_EQ(m->timeout, 499);
    EXPECT_EQ(frames_until([&] { return m->fade == FADE_OUT; }), 499);
    EXPECT_EQ(m->timeout, MENU_TIMEOUT_FADING);
    EXPECT_EQ(frames_until([&] { return m->done == 1; }), 33);
    // The closed mark outlives the fade, and the next frame reads it to go to the high scores
    // instead of acting on the selection.
    EXPECT_EQ(m->timeout, MENU_TIMEOUT_CLOSED);
    frame();
    EXPECT_EQ(state_main, ST_HISCORE_SHOW);
    EXPECT_EQ(state_sub, 0);
    EXPECT_EQ(state_init, 1);
    EXPECT_EQ(m->selected, 3);
}

TEST_F(Menu, TheTimeOutClosesOnlyWhenItLandsOnZero)
{
    // At frame_factor 5.5 the truncated count goes 500, 494, ... 8, 2, -3: never 0.
    harness_run(6, 154);
    set_state(ST_MENU, MENU_MAIN, 1);
    // 83 steps of 6 take the count from 500 to 2 and the 84th frame takes it to -3. The 200 frames
    // go well past that, so the test also shows that the count stops once it is below zero.
    harness_run(200, 154);
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(main_menu.fade, FADE_SHOWN);
    EXPECT_EQ(main_menu.timeout, -3);
}

TEST_F(Menu, AfterAMoveTheMainMenuNeverTimesOut)
{
    MENU *m = open_menu(MENU_MAIN);
    wait_key_delay();
    tap(KEY_DOWN);
    // More than twice the 499 frames after which an untouched menu starts to fade.
    harness_run(1200);
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(m->fade, FADE_SHOWN);
    EXPECT_EQ(m->timeout, MENU_TIMEOUT_NONE);
}

TEST_F(Menu, ValueMenusOpenOnTheSettingOthersOnTheLastChoice)
{
    // The value menus take their selection from these settings when they are built, with the
    // setting's value as the item index.
    fx_volume = 3;
    difficulty = 2;
    show_fps = 1;
    EXPECT_EQ(open_menu(MENU_VOLUME)->selected, 3);
    EXPECT_EQ(open_menu(MENU_DIFFICULTY)->selected, 2);
    EXPECT_EQ(open_menu(MENU_SHOWFPS)->selected, 1);
    options_menu.selected = 2;
    EXPECT_EQ(open_menu(MENU_OPTIONS)->selected, 2);
    main_menu.selected = 1;
    EXPECT_EQ(open_menu(MENU_MAIN)->selected, 1);
}

TEST_F(Menu, FireCountsDuringTheKeyDelayAndNotAgainDuringTheFadeOut)
{
    MENU *m = open_menu(MENU_OPTIONS);
    m->selected = 0;
    wait_key_delay();
    // The move restarts the key delay, so the fire that follows falls inside it.
    tap(KEY_DOWN);
    EXPECT_GT(menu_key_delay, 0);
    tap(KEY_FIRE);
    EXPECT_EQ(m->fade, FADE_OUT);
    const int alpha = m->text_alpha;
    tap(KEY_DOWN);
    tap(KEY_FIRE);
    EXPECT_EQ(m->fade, FADE_OUT);
    EXPECT_EQ(m->selected, 1);
    // Two more frames have passed at 8 each. A second fire that restarted the fade, or a move that
    // held it up, would give another value.
    EXPECT_EQ(m->text_alpha, std::max(alpha - 16, 0));
}

// The choice is made once: fire held on through the fade-out closes the menu in the frames a tap takes,
// with a single choice sound, and a press after the time-out keeps the time-out's high-score table.
TEST_F(Menu, FireDuringTheFadeOutChangesNothing)
{
    MENU *m = open_menu(MENU_OPTIONS);
    m->selected = 3;
    harness_run(40);
    sound_record_start();
    hold_key(KEY_FIRE);
    EXPECT_EQ(frames_until([&] { return m->done == 1; }, 100), 34);  // the press frame and 33 of fading
    EXPECT_EQ(sound_record_take()[SND_FOEDST], 1);
    frame();
    EXPECT_EQ(state_sub, MENU_MAIN);
    release_key(KEY_FIRE);

    // The time-out has begun the fade when fire is pressed. The sounds so far are taken away
    // first, so the last check counts only what this press adds.
    m = open_menu(MENU_MAIN);
    EXPECT_EQ(frames_until([&] { return m->fade == FADE_OUT; }), 499);
    (void)sound_record_take();
    tap(KEY_FIRE);
    // Closing takes 33 frames of fading and one that acts, 34 in all; the tap has used one of
    // them.
    EXPECT_EQ(frames_in(ST_MENU, MENU_MAIN), 33);
    EXPECT_EQ(state_main, ST_HISCORE_SHOW);
    EXPECT_EQ(sound_record_take()[SND_FOEDST], 0);
}

TEST_F(Menu, TheLastFrameShowsOnlyTheBackgroundAndTheSpritesGoWhenActedOn)
{
    // A colour of its own makes the snapshot taken at opening recognisable when the screen is
    // compared with it.
    fill_screen(0x1234);
    MENU *m = open_menu(MENU_OPTIONS);
    m->selected = 3;
    harness_run(40);
    EXPECT_NE(surface_hash(screen), surface_hash(m->background));
    tap(KEY_FIRE);
    EXPECT_EQ(frames_until([&] { return m->done == 1; }), 33);
    EXPECT_EQ(surface_hash(screen), surface_hash(m->background));
    // Four items with five sprites each: the hidden leader, the copy on its place and the three
    // trailing it. All are marked in the closing frame but still linked.
    EXPECT_EQ(list_length(), 20);
    EXPECT_EQ(dead_sprites(), 20);
    frame();
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_sub, MENU_MAIN);
    // The state is already the main menu's, but that menu builds its sprites only in its own first
    // frame, so none are left here.
    EXPECT_EQ(sprite_count(0xff00), 0);
    EXPECT_EQ(m->background, nullptr);
    EXPECT_EQ(m->done, 0);
}

TEST_F(Menu, ThePauseMenuDarkensTheStageToHalfAndBrightensItAgain)
{
    fill_screen(0xffff);
    MENU *m = open_menu(MENU_PAUSE);
    // With the frame that opened the menu this makes 32, the first with the fade complete.
    harness_run(31);
    EXPECT_EQ(m->fade, FADE_SHOWN);
    const uint16_t half = pixel_at(screen, 2, 2);
    // The pixel is RGB565: white is 31, 63 and 31 in its three fields, so half is about 16, 32 and
    // 16, with one step allowed for rounding.
    EXPECT_NEAR(half >> 11, 16, 1);
    EXPECT_NEAR((half >> 5) & 63, 32, 1);
    EXPECT_NEAR(half & 31, 16, 1);
    m->selected = 1;
    tap(KEY_FIRE);
    frames_until([&] { return m->done == 1; });
    EXPECT_EQ(pixel_at(screen, 2, 2), 0xffff);
}

// The three numbers of state are the expected state_main, state_sub and state_init once the choice
// has been acted on.
struct CHOICE_CASE {
    const char *name;
    int sub;
    int choice;
    std::array<int, 3> state;
    std::function<void()> check;
    // A stage behind the pause menu: its clock and one sprite of the game.
    bool stage = false;
};

void PrintTo(const CHOICE_CASE &c, std::ostream *os)
{
    *os << c.name;
}

class MenuChoice : public ScreenTest, public ::testing::WithParamInterface<CHOICE_CASE> {};

TEST_P(MenuChoice, ActsOnTheChoiceOnceFadedOut)
{
    const CHOICE_CASE &c = GetParam();
    // Every effect on its own channel, so that Mix_GetChunk finds it.
    for (int id = 0; id < SND_COUNT; id++)
        sound_play(id);
    if (c.stage) {
        stage_start_ticks = 1000;
        // A sprite that is not the menu's: it has to survive CONTINUE GAME and be gone after QUIT
        // GAME.
        sprite_add_file("kugel.png", 1, 4)->type = SP_ETC;
    }
    MENU *m = open_menu(c.sub);
    m->selected = c.choice;
    harness_run(40);
    tap(KEY_FIRE);
    // Both conditions are needed. A change from menu to menu shows only in state_init, while
    // CONTINUE GAME returns to the stage with state_init 0 and shows only in state_main. The 34
    // are 33 frames of fading and the one that acts.
    EXPECT_EQ(frames_until([] { return state_main != ST_MENU || state_init == 1; }, 100), 34);
    EXPECT_EQ(state_main, c.state[0]);
    EXPECT_EQ(state_sub, c.state[1]);
    EXPECT_EQ(state_init, c.state[2]);
    EXPECT_EQ(sprite_count(SP_MENUTEXT), 0);
    EXPECT_EQ(list_length(), c.stage && c.choice == 0 ? 1 : 0);
    c.check();
}

// Calling an empty std::function throws, so cases with nothing further to check pass this.
void nothing() {}

// Relies on effect id having been played on channel id, since Mix_GetChunk gives the chunk last
// played on a channel. A volume of -1 only asks for the current one. Setting 4 gives 120 of
// SDL_mixer's 128.
void fx_volume_is(int n)
{
    EXPECT_EQ(fx_volume, n);
    for (int id = 0; id < SND_COUNT; id++)
        EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(id), -1), n * 30) << "effect " << id;
}

INSTANTIATE_TEST_SUITE_P(
    EveryChoice, MenuChoice,
    ::testing::Values(
        CHOICE_CASE{"NewGame", MENU_MAIN, 0, {ST_PLAYING, 0, 1}, nothing},
        CHOICE_CASE{"Options", MENU_MAIN, 1, {ST_MENU, MENU_OPTIONS, 1}, nothing},
        CHOICE_CASE{"HighScores", MENU_MAIN, 2, {ST_HISCORE_SHOW, 0, 1}, nothing},
        CHOICE_CASE{"QuitGame", MENU_MAIN, 3, {ST_QUIT, 0, 1}, nothing},
        CHOICE_CASE{"FxVolume", MENU_OPTIONS, 0, {ST_MENU, MENU_VOLUME, 1}, nothing},
        CHOICE_CASE{"Difficulty", MENU_OPTIONS, 1, {ST_MENU, MENU_DIFFICULTY, 1}, nothing},
        CHOICE_CASE{"ShowFps", MENU_OPTIONS, 2, {ST_MENU, MENU_SHOWFPS, 1}, nothing},
        CHOICE_CASE{"BackToMainMenu", MENU_OPTIONS, 3, {ST_MENU, MENU_MAIN, 1}, nothing},
        CHOICE_CASE{"Volume0", MENU_VOLUME, 0, {ST_MENU, MENU_OPTIONS, 1}, [] { fx_volume_is(0); }},
        CHOICE_CASE{"Volume3", MENU_VOLUME, 3, {ST_MENU, MENU_OPTIONS, 1}, [] { fx_volume_is(3); }},
        CHOICE_CASE{"Volume4", MENU_VOLUME, 4, {ST_MENU, MENU_OPTIONS, 1}, [] { fx_volume_is(4); }},
        CHOICE_CASE{"Hard", MENU_DIFFICULTY, 2, {ST_MENU, MENU_OPTIONS, 1}, [] { EXPECT_EQ(difficulty, 2); }},
        CHOICE_CASE{"Medium", MENU_DIFFICULTY, 1, {ST_MENU, MENU_OPTIONS, 1}, [] { EXPECT_EQ(difficulty, 1); }},
        CHOICE_CASE{"FpsOn", MENU_SHOWFPS, 1, {ST_MENU, MENU_OPTIONS, 1}, [] { EXPECT_EQ(show_fps, 1); }},
        CHOICE_CASE{"FpsOff", MENU_SHOWFPS, 0, {ST_MENU, MENU_OPTIONS, 1}, [] { EXPECT_EQ(show_fps, 0); }},
        // Opened in the first frame, acted on 75 frames of 28 ms later.
        CHOICE_CASE{"Continue",
                    MENU_PAUSE,
                    0,
                    {ST_PLAYING, 0, 0},
                    [] {
                        EXPECT_EQ(pause_start, 28u);
                        // The time spent in the menu is added to the stage's start, so the stage
                        // clock does not count it: 40 frames of waiting, the tap and 34 more make
                        // 75, or 2100 ms, and 1000 becomes 3100.
                        EXPECT_EQ(stage_start_ticks, 1000u + 75u * 28u);
                    },
                    true},
        CHOICE_CASE{"QuitToTitle", MENU_PAUSE, 1, {ST_TITLE, 0, 1}, nothing, true}));

// Each build renders texts, makes sprites with their masks and copies the screen; acting on the
// menu gives all of it back.
TEST_F(Menu, OpeningMenusAThousandTimesHoldsNoMoreThanOnce)
{
    // Expects the state to be set but the menu not built yet. Fire comes in the second frame,
    // while the text is still fading in. A failed ASSERT leaves only this lambda, not the test.
    const auto open_and_choose = [](int sub, int choice) {
        ASSERT_EQ(state_sub, sub);
        frame();
        menu_of(sub)->selected = choice;
        tap(KEY_FIRE);
        ASSERT_GT(frames_until([] { return state_init == 1; }, 100), 0);
    };
    const auto options_and_back = [&](int times) {
        for (int i = 0; i < times; i++) {
            // BACK TO MAIN MENU and then OPTIONS lead back to where the round began, so rounds can
            // follow one another.
            open_and_choose(MENU_OPTIONS, 3);
            open_and_choose(MENU_MAIN, 1);
        }
    };
    set_state(ST_MENU, MENU_OPTIONS, 1);
    // A few rounds first fill what is kept on purpose, such as the mask cache, so that it is not
    // counted as growth.
    options_and_back(5);
    const size_t heap = heap_in_use();
    const int masks = colmap_count();
    // 500 rounds of two menus each. With 32 KB of slack, a loss of about 33 bytes per menu is
    // enough to fail.
    options_and_back(500);
    EXPECT_EQ(list_length(), 0);
    EXPECT_EQ(colmap_count(), masks);
    // One menu kept would be its 150 KB snapshot alone.
    EXPECT_LT(heap_in_use(), heap + 32 * 1024);
}

}  // namespace
