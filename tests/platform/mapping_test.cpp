// Desktop pads and the mapping file: a known pad's buttons, hat and stick arrive as the console's,
// a mapping file can map any pad or key, and losing the window's focus pauses play.
#include "platform/pad.h"
#include "tests/support/harness.h"

#include <string>
#include <vector>

#include "core/input.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "platform/controls.h"
#include "qorv_config.h"

namespace {

// What the game receives: a button, or an axis with its value.
struct SEEN {
    // 'b' for a button, 'a' for an axis and 'h' for a hat passed through unchanged.
    char kind;
    int number;
    // For a button 1 is down and 0 is up, for an axis it is the position, for a hat the SDL_HAT_
    // bits.
    int value;
    // EXPECT_EQ on whole vectors of SEEN needs this comparison.
    bool operator==(const SEEN &) const = default;
};

// GoogleTest prints the elements of a failed comparison with this; an axis comes out as a1=-20000.
std::ostream &operator<<(std::ostream &out, const SEEN &s)
{
    return out << s.kind << s.number << (s.kind == 'a' ? "=" : s.value ? "+" : "-") << (s.kind == 'a' ? s.value : 0);
}

constexpr int D = 1;
constexpr int U = 0;

SEEN btn(int n, int down)
{
    return {'b', n, down};
}

SEEN axis(int n, int value)
{
    return {'a', n, value};
}

// An input of the real pad: 'b' button, 'h' hat 0, 'a' axis.
struct INPUT {
    // Besides the kinds above, 'k' is a keyboard key, with its SDLKey in number.
    char kind;
    int number;
    int value;
};

void push(const INPUT &in)
{
    // Zeroed first, so a key carries no modifiers: a plain SDLK_RETURN must not look like
    // Alt+Return, which is a full-screen key.
    SDL_Event e{};
    if (in.kind == 'b') {
        e.jbutton.type = in.value ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.button = static_cast<uint8_t>(in.number);
        e.jbutton.state = in.value ? SDL_PRESSED : SDL_RELEASED;
    } else if (in.kind == 'h') {
        e.jhat.type = SDL_JOYHATMOTION;
        e.jhat.hat = static_cast<uint8_t>(in.number);
        e.jhat.value = static_cast<uint8_t>(in.value);
    } else if (in.kind == 'a') {
        e.jaxis.type = SDL_JOYAXISMOTION;
        e.jaxis.axis = static_cast<uint8_t>(in.number);
        e.jaxis.value = static_cast<int16_t>(in.value);
    } else {
        // Every kind that is not 'b', 'h' or 'a' ends up here and is sent as a key.
        const bool down = in.value != 0;
        e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = static_cast<SDLKey>(in.number);
    }
    // SDL_PushEvent gives 0 on success. ASSERT_EQ returns from the function when it fails, which
    // is why push must return void.
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Everything the game takes now; only joystick events may reach it.
std::vector<SEEN> poll_all()
{
    std::vector<SEEN> seen;
    SDL_Event e;
    // Reads until the queue is empty, since one real input can become several events for the game,
    // such as a release and a press when the hat turns.
    while (plat_poll_event(&e)) {
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP)
            seen.push_back(btn(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN));
        else if (e.type == SDL_JOYAXISMOTION)
            seen.push_back(axis(e.jaxis.axis, e.jaxis.value));
        else if (e.type == SDL_JOYHATMOTION)
            seen.push_back({'h', e.jhat.hat, e.jhat.value});
        else
            ADD_FAILURE() << "event " << int(e.type) << " reached the game";
    }
    return seen;
}

struct CASE {
    const char *what;
    std::vector<INPUT> inputs;
    std::vector<SEEN> seen;
};

// Nothing is reset between cases: the pad chosen before the call stays, and so does whatever a
// case leaves held. The order of cases therefore matters, and a case that others follow should let
// go of its mapped buttons.
void run_cases(const std::vector<CASE> &cases)
{
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SEEN> seen;
        for (const INPUT &in : c.inputs) {
            // The queue is emptied after each single input, so the results keep the order of the
            // inputs and the mapping sees every step in between, such as a hat passing through a
            // diagonal.
            push(in);
            for (const SEEN &s : poll_all())
                seen.push_back(s);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

class MappingTest : public DisplayTest {
protected:
    void SetUp() override
    {
        plat_controls_reset();
        // Events left in the queue by an earlier step would otherwise be counted in the first
        // case.
        poll_all();
    }
    // The mapping is shared by the whole process, so tests that follow must not find the pads and
    // keys added here.
    void TearDown() override { plat_controls_reset(); }
};

TEST_F(MappingTest, KnownDesktopPadFiresPausesAndSteersAsTheConsole)
{
    plat_pad_select("Microsoft X-Box 360 pad");
    // Steering arrives as eight buttons, and a turn lets go of the old direction before pressing
    // the new one: up to up-left is 0 up, then 1 down. Two buttons on one control count as one:
    // with back held, pressing start sends nothing, and SELECT is released only when the second of
    // them is let go.
    run_cases({
        {"A fires", {{'b', 0, D}, {'b', 0, U}}, {btn(12, D), btn(12, U)}},
        {"B fires", {{'b', 1, D}, {'b', 1, U}}, {btn(13, D), btn(13, U)}},
        {"start pauses", {{'b', 7, D}, {'b', 7, U}}, {btn(9, D), btn(9, U)}},
        {"back and start are one SELECT",
         {{'b', 6, D}, {'b', 7, D}, {'b', 6, U}, {'b', 7, U}},
         {btn(9, D), btn(9, U)}},
        {"X does nothing", {{'b', 2, D}, {'b', 2, U}}, {}},
        {"the shoulders are the volume", {{'b', 5, D}, {'b', 5, U}, {'b', 4, D}, {'b', 4, U}},
         {btn(16, D), btn(16, U), btn(17, D), btn(17, U)}},
        {"d-pad up, then up-left, then centred",
         {{'h', 0, SDL_HAT_UP}, {'h', 0, SDL_HAT_LEFTUP}, {'h', 0, SDL_HAT_CENTERED}},
         {btn(0, D), btn(0, U), btn(1, D), btn(1, U)}},
        {"d-pad right to down-right to down",
         {{'h', 0, SDL_HAT_RIGHT}, {'h', 0, SDL_HAT_RIGHTDOWN}, {'h', 0, SDL_HAT_DOWN}, {'h', 0, SDL_HAT_CENTERED}},
         {btn(6, D), btn(6, U), btn(5, D), btn(5, U), btn(4, D), btn(4, U)}},
        {"left stick is the console's stick", {{'a', 0, -30000}, {'a', 1, 20000}},
         {axis(0, -30000), axis(1, 20000)}},
        {"triggers and right stick do nothing", {{'a', 2, 32767}, {'a', 3, -32768}, {'a', 5, 1000}}, {}},
        {"a second hat does nothing", {{'h', 1, SDL_HAT_UP}, {'h', 1, SDL_HAT_CENTERED}}, {}},
    });
}

TEST_F(MappingTest, ConsoleAndUnknownPadsKeepTheConsolesNumbering)
{
    // The cast gives all three entries the same type; a bare nullptr would leave the list's type
    // impossible to deduce. A pad without a name must be accepted like an unknown one.
    for (const char *name : {"GP2X", "Some Joystick", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(name != nullptr ? name : "no name");
        plat_pad_select(name);
        // Numbers pass unchanged here, even axis 2, which the known desktop pad drops.
        run_cases({
            {"buttons", {{'b', 0, D}, {'b', 0, U}, {'b', 12, D}}, {btn(0, D), btn(0, U), btn(12, D)}},
            {"axes", {{'a', 0, -20000}, {'a', 2, 5}}, {axis(0, -20000), axis(2, 5)}},
            {"hats pass as they are", {{'h', 0, SDL_HAT_UP}}, {{'h', 0, SDL_HAT_UP}}},
        });
    }
}

TEST_F(MappingTest, MappingFileMapsOtherPadsAndKeysAndNamesItsMistakes)
{
    // Good and bad lines are mixed on purpose: a mistake is reported and the lines after it still
    // count. A # after a value starts a comment, yet in "key # = SELECT" it is the key's name.
    const std::string text = "# my pads\n"
                             "[pad Retro Pad]  # the one with the long cable\n"
                             "button 2 = A\n"
                             "button 9 = pause\n"
                             "button 4 = UPLEFT\n"
                             "axis 1 = -Y\n"
                             "axis 0 = NONE\n"
                             "hat 0 = NONE   # no hat\n"
                             "button 40 = A\n"
                             "button 3 = JUMP\n"
                             "[keyboard]\n"
                             "key w = UP\n"
                             "key a = LEFT\n"
                             "key return = FIRE\n"
                             "key # = SELECT\n"
                             "key space = NONE\n"
                             "key no such key = A\n"
                             "[joystick]\n"
                             "button 1 = A\n";
    const std::vector<std::string> complaints = plat_controls_add(text);
    EXPECT_EQ(complaints, (std::vector<std::string>{
                              "line 9: buttons are 0 to 31",
                              "line 10: unknown control JUMP",
                              "line 17: expected key NAME = CONTROL",
                              "line 18: sections are [keyboard] and [pad NAME]",
                              "line 19: outside [keyboard] or [pad NAME]",
                          }));

    // The name in the file need only be part of the pad's name, and case does not matter: "Retro
    // Pad" is found in "RETRO PAD 2 (USB)".
    plat_pad_select("RETRO PAD 2 (USB)");
    // Turning an axis round has one edge case: -32768 would become 32768, which does not fit in 16
    // bits, so 32767 is expected.
    std::vector<CASE> cases = {
        {"button 2 fires", {{'b', 2, D}, {'b', 2, U}}, {btn(12, D), btn(12, U)}},
        {"button 9 pauses", {{'b', 9, D}, {'b', 9, U}}, {btn(9, D), btn(9, U)}},
        {"a button can steer diagonally", {{'b', 4, D}, {'b', 4, U}}, {btn(1, D), btn(1, U)}},
        {"unlisted buttons do nothing", {{'b', 0, D}, {'b', 0, U}}, {}},
        {"an axis turned round, one left out", {{'a', 1, 20000}, {'a', 0, 20000}, {'a', 1, -32768}},
         {axis(1, -20000), axis(1, 32767)}},
        {"its hat left out", {{'h', 0, SDL_HAT_UP}}, {}},
    };
    // Keys act as pad buttons only in a build with the virtual pad, so these cases are left out
    // otherwise.
    if (qorv_config::virtual_pad != 0) {
        // Two held keys join into one direction: w gives 0, adding a changes it to 1, letting go
        // of w leaves 2, and letting go of a releases that.
        cases.push_back({"keys added to the keyboard: w and a steer up-left",
                         {{'k', SDLK_w, D}, {'k', SDLK_a, D}, {'k', SDLK_w, U}, {'k', SDLK_a, U}},
                         {btn(0, D), btn(0, U), btn(1, D), btn(1, U), btn(2, D), btn(2, U)}});
        cases.push_back({"return fires, space no longer", {{'k', SDLK_RETURN, D}, {'k', SDLK_RETURN, U}, {'k', SDLK_SPACE, D}},
                         {btn(12, D), btn(12, U)}});
        cases.push_back({"a key named #", {{'k', SDLK_HASH, D}, {'k', SDLK_HASH, U}}, {btn(9, D), btn(9, U)}});
        // The file's [keyboard] section adds to the built-in keys and does not replace them.
        cases.push_back({"arrows still steer", {{'k', SDLK_UP, D}, {'k', SDLK_UP, U}}, {btn(0, D), btn(0, U)}});
    }
    run_cases(cases);

    // The built-in pads are still known, and a file's layout of the same name wins over them.
    plat_pad_select("Microsoft X-Box 360 pad");
    // Button 0 did nothing on the pad from the file, so a press of A here shows that selecting a
    // pad by name replaces the previous layout.
    run_cases({{"built in", {{'b', 0, D}, {'b', 0, U}}, {btn(12, D), btn(12, U)}}});
    CONTROLS own = controls_default();
    // Parsed into a separate set of controls, so the ones in use stay as they are. An empty list
    // of complaints means that every line was accepted.
    ASSERT_TRUE(controls_parse("[pad x-box 360]\nbutton 0 = B\n", own).empty());
    // Both the built-in layout and the new section match this name. Button 0 as B shows that the
    // file's one was chosen, and button 1, which the built-in layout maps, shows that the two are
    // not merged.
    const PAD_LAYOUT *layout = controls_find_pad(own, "Microsoft X-Box 360 pad");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->buttons[0].button, PAD_B);
    EXPECT_EQ(layout->buttons[1].button, PAD_NONE) << "a file's layout starts empty";
}

TEST_F(MappingTest, FullScreenKeysNeverReachTheGame)
{
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    // The same event is sent again with another key; SDL_PushEvent copies it into the queue, so
    // the F11 press already there is not changed.
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    SDL_Surface *before = screen;
    // poll_all reports any event that is not a joystick's as a failure, so this checks for stray
    // key events as well as for mapped buttons.
    EXPECT_EQ(poll_all(), std::vector<SEEN>{});
    // The dummy display is the whole screen: there is nothing to switch.
    EXPECT_EQ(screen, before);
    EXPECT_EQ(screen, SDL_GetVideoSurface());
}

void lose_focus(Uint8 state)
{
    SDL_Event e{};
    e.active.type = SDL_ACTIVEEVENT;
    // Gain 0 means lost; the state bits tell what was lost: pointer, input focus or the window
    // being shown.
    e.active.gain = 0;
    e.active.state = state;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

TEST(FocusLoss, OpensThePauseMenuDuringPlayOnly)
{
    // This test runs the whole game and not just the event queue, because whether a loss of focus
    // pauses depends on the game's state.
    harness_start();
    // The title ignores it: only a real button press moves on from there.
    harness_run(80);
    set_state(ST_TITLE, 0, 1);
    harness_run(5);
    lose_focus(SDL_APPINPUTFOCUS);
    harness_run(30);
    EXPECT_EQ(state_main, ST_TITLE);

    set_state(ST_PLAYING, 0, 1);
    harness_run(30);
    lose_focus(SDL_APPMOUSEFOCUS);
    harness_run(10);
    EXPECT_EQ(state_main, ST_PLAYING) << "the pointer leaving the window is not a loss of focus";

    lose_focus(SDL_APPINPUTFOCUS);
    harness_run(3);
    EXPECT_EQ(state_main, ST_MENU);
    EXPECT_EQ(state_sub, MENU_PAUSE);
    harness_run(30);
    EXPECT_EQ(state_sub, MENU_PAUSE) << "the pause menu stays up";
    // The pause arrives as a press of SELECT, so it needs a release too; without one the key would
    // still read as held after the window has lost the focus.
    EXPECT_EQ(keys[keymap[KEY_ESCAPE]], 0) << "SELECT was let go again";

    // Minimising the window (the application no longer shown) pauses too, once "CONTINUE GAME" has
    // closed the pause menu as a player closes it.
    inject_press(harness_frames(), PAD_A);
    // Closing the menu takes some frames, so play is waited for, but for 200 frames at most: if it
    // never resumes, the assertion below fails instead of the test hanging.
    for (int n = 0; n < 200 && state_main != ST_PLAYING; n++)
        harness_run(1);
    ASSERT_EQ(state_main, ST_PLAYING);
    harness_run(5);
    lose_focus(SDL_APPACTIVE);
    harness_run(3);
    EXPECT_EQ(state_main, ST_MENU);
}

}  // namespace
