// The virtual pad: keyboard events arrive as the console's joystick buttons, one event per poll.
#include "platform/pad.h"
#include "tests/support/harness.h"

#include <utility>
#include <vector>

#include "qorv_config.h"

namespace {

using KeyStep = std::pair<SDLKey, bool>;
using Button = std::pair<int, bool>;

// Takes every event still waiting in SDL's queue out before a test pushes its own, since a
// leftover would be read as the answer to this test's first key.
class PadTest : public DisplayTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and the test body is not run, so a build without
        // the pad reports these tests as skipped.
        if (qorv_config::virtual_pad == 0) {
            GTEST_SKIP() << "built without the virtual pad";
        }
        SDL_Event event;
        while (plat_poll_event(&event)) {
        }
    }
};

// SDL_PushEvent copies the event into the queue, so a local one will do, and returns 0 when it was
// taken. The ASSERT leaves only this function: if a push fails, the test is marked as failed but
// its caller carries on.
void push_key(SDLKey key, bool down)
{
    SDL_Event event{};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// Everything the game would see now, one poll at a time; keyboard events must never come through.
std::vector<Button> poll_buttons()
{
    std::vector<Button> seen;
    SDL_Event event;
    // Polls until the source reports nothing more, because one key can give two button events when
    // the direction changes.
    while (plat_poll_event(&event)) {
        // EXPECT rather than ASSERT, as gtest's ASSERT macros need a function that returns void. A
        // wrong event is reported and still lands in the list.
        EXPECT_TRUE(event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) << int(event.type);
        EXPECT_EQ(event.jbutton.which, 0);
        EXPECT_EQ(event.jbutton.state, event.type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED);
        seen.emplace_back(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
    }
    return seen;
}

// One scenario: the keys are pushed in order, and `buttons` is the whole output of the case joined
// together, not split by key.
struct PAD_CASE {
    const char *name;
    std::vector<KeyStep> keys;
    std::vector<Button> buttons;
};

// Short names that keep the table readable; they mark down and up for the keys and for the buttons
// alike.
constexpr bool D = true;
constexpr bool U = false;

// Every case lets go of all its keys, so the pad is at rest for the next one.
const std::vector<PAD_CASE> pad_cases = {
    {"up", {{SDLK_UP, D}, {SDLK_UP, U}}, {{0, D}, {0, U}}},
    {"left", {{SDLK_LEFT, D}, {SDLK_LEFT, U}}, {{2, D}, {2, U}}},
    {"down", {{SDLK_DOWN, D}, {SDLK_DOWN, U}}, {{4, D}, {4, U}}},
    {"right", {{SDLK_RIGHT, D}, {SDLK_RIGHT, U}}, {{6, D}, {6, U}}},
    {"up-left, up let go first",
     {{SDLK_UP, D}, {SDLK_LEFT, D}, {SDLK_UP, U}, {SDLK_LEFT, U}},
     {{0, D}, {0, U}, {1, D}, {1, U}, {2, D}, {2, U}}},
    {"down-left",
     {{SDLK_LEFT, D}, {SDLK_DOWN, D}, {SDLK_DOWN, U}, {SDLK_LEFT, U}},
     {{2, D}, {2, U}, {3, D}, {3, U}, {2, D}, {2, U}}},
    {"down-right, down let go first",
     {{SDLK_DOWN, D}, {SDLK_RIGHT, D}, {SDLK_DOWN, U}, {SDLK_RIGHT, U}},
     {{4, D}, {4, U}, {5, D}, {5, U}, {6, D}, {6, U}}},
    {"up-right",
     {{SDLK_RIGHT, D}, {SDLK_UP, D}, {SDLK_RIGHT, U}, {SDLK_UP, U}},
     {{6, D}, {6, U}, {7, D}, {7, U}, {0, D}, {0, U}}},
    {"left and right cancel",
     {{SDLK_LEFT, D}, {SDLK_RIGHT, D}, {SDLK_RIGHT, U}, {SDLK_LEFT, U}},
     {{2, D}, {2, U}, {2, D}, {2, U}}},
    {"up and down cancel, left stays",
     {{SDLK_UP, D}, {SDLK_DOWN, D}, {SDLK_LEFT, D}, {SDLK_UP, U}, {SDLK_DOWN, U}, {SDLK_LEFT, U}},
     {{0, D}, {0, U}, {2, D}, {2, U}, {3, D}, {3, U}, {2, D}, {2, U}}},
    {"three arrows: the opposite pair cancels",
     {{SDLK_UP, D}, {SDLK_LEFT, D}, {SDLK_RIGHT, D}, {SDLK_LEFT, U}, {SDLK_RIGHT, U}, {SDLK_UP, U}},
     {{0, D}, {0, U}, {1, D}, {1, U}, {0, D}, {0, U}, {7, D}, {7, U}, {0, D}, {0, U}}},
    {"space fires", {{SDLK_SPACE, D}, {SDLK_SPACE, U}}, {{12, D}, {12, U}}},
    {"left ctrl fires", {{SDLK_LCTRL, D}, {SDLK_LCTRL, U}}, {{12, D}, {12, U}}},
    {"both fire keys are one A button",
     {{SDLK_SPACE, D}, {SDLK_LCTRL, D}, {SDLK_SPACE, U}, {SDLK_LCTRL, U}},
     {{12, D}, {12, U}}},
    {"firing while steering",
     {{SDLK_UP, D}, {SDLK_SPACE, D}, {SDLK_LEFT, D}, {SDLK_SPACE, U}, {SDLK_LEFT, U}, {SDLK_UP, U}},
     {{0, D}, {12, D}, {0, U}, {1, D}, {12, U}, {1, U}, {0, D}, {0, U}}},
    {"escape is SELECT", {{SDLK_ESCAPE, D}, {SDLK_ESCAPE, U}}, {{9, D}, {9, U}}},
    {"F12 is L", {{SDLK_F12, D}, {SDLK_F12, U}}, {{10, D}, {10, U}}},
    {"plus", {{SDLK_PLUS, D}, {SDLK_PLUS, U}}, {{16, D}, {16, U}}},
    {"equals as plus", {{SDLK_EQUALS, D}, {SDLK_EQUALS, U}}, {{16, D}, {16, U}}},
    {"keypad plus", {{SDLK_KP_PLUS, D}, {SDLK_KP_PLUS, U}}, {{16, D}, {16, U}}},
    {"minus", {{SDLK_MINUS, D}, {SDLK_MINUS, U}}, {{17, D}, {17, U}}},
    {"keypad minus", {{SDLK_KP_MINUS, D}, {SDLK_KP_MINUS, U}}, {{17, D}, {17, U}}},
    {"other keys are swallowed",
     {{SDLK_a, D}, {SDLK_q, D}, {SDLK_RETURN, D}, {SDLK_a, U}, {SDLK_q, U}, {SDLK_RETURN, U}},
     {}},
    {"a repeated press is one press",
     {{SDLK_SPACE, D}, {SDLK_SPACE, D}, {SDLK_SPACE, U}, {SDLK_SPACE, U}},
     {{12, D}, {12, U}}},
    {"a release without a press is nothing", {{SDLK_UP, U}, {SDLK_SPACE, U}}, {}},
};

// Directions are buttons 0 to 7, counted from up by way of left, down and right, with the
// diagonals between. The old direction is let go before the new one is pressed. In "up-left, up
// let go first", UP gives 0 down, LEFT gives 0 up and 1 down, letting go of UP gives 1 up and 2
// down, and letting go of LEFT gives 2 up.
TEST_F(PadTest, KeySequencesBecomeJoystickButtons)
{
    for (const PAD_CASE &c : pad_cases) {
        // Puts the case name into each failure message below, including those raised inside the
        // helpers.
        SCOPED_TRACE(c.name);
        std::vector<Button> seen;
        // Polled after every key, as the game does once a frame.
        for (const auto &[key, down] : c.keys) {
            push_key(key, down);
            for (const Button &b : poll_buttons()) {
                seen.push_back(b);
            }
        }
        EXPECT_EQ(seen, c.buttons);
    }
}

// Four keys wait in the queue before the first poll and must come out as six events: UP down makes
// one, LEFT down two (0 up, 1 down), LEFT up two (1 up, 0 down) and UP up one. The second event of
// a pair has to wait for the next poll without getting lost.
TEST_F(PadTest, KeysQueuedTogetherComeOutOneEventPerPoll)
{
    push_key(SDLK_UP, D);
    push_key(SDLK_LEFT, D);
    push_key(SDLK_LEFT, U);
    push_key(SDLK_UP, U);
    SDL_Event event;
    std::vector<Button> seen;
    for (int poll = 0; poll < 6; poll++) {
        ASSERT_EQ(plat_poll_event(&event), 1) << "poll " << poll;
        seen.emplace_back(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
    }
    // The seventh poll finds nothing, so no extra event trails behind the six.
    EXPECT_EQ(plat_poll_event(&event), 0);
    EXPECT_EQ(seen, (std::vector<Button>{{0, D}, {0, U}, {1, D}, {1, U}, {0, D}, {0, U}}));
}

TEST_F(PadTest, RealJoystickAndOtherEventsPassUnchangedInOrder)
{
    SDL_Event axis{};
    axis.jaxis.type = SDL_JOYAXISMOTION;
    axis.jaxis.which = 0;
    axis.jaxis.axis = 1;
    axis.jaxis.value = -20000;
    SDL_Event button{};
    button.jbutton.type = SDL_JOYBUTTONDOWN;
    button.jbutton.which = 0;
    button.jbutton.button = 13;
    button.jbutton.state = SDL_PRESSED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    // The keys are mixed with the other events to check the order. The two arrows become three
    // button events, which must all come before the axis move although the last of them needs a
    // poll of its own.
    push_key(SDLK_UP, D);
    push_key(SDLK_LEFT, D);
    SDL_PushEvent(&axis);
    push_key(SDLK_a, D);
    SDL_PushEvent(&button);
    SDL_PushEvent(&quit);

    SDL_Event event;
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, 0);
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(event.jbutton.button, 0);
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, 1);
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_JOYAXISMOTION);
    EXPECT_EQ(event.jaxis.axis, 1);
    EXPECT_EQ(event.jaxis.value, -20000);
    // The press of `a` sat between the axis move and this button. It must vanish within the poll,
    // not show up as an empty one, or the game would stop reading too early.
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(event.jbutton.button, 13);
    ASSERT_TRUE(plat_poll_event(&event));
    EXPECT_EQ(event.type, SDL_QUIT);
    EXPECT_EQ(plat_poll_event(&event), 0);

    // The arrows are still held from above, so LEFT up turns up-left back into up (1 up, 0 down)
    // and UP up ends it. This also leaves the pad at rest for the next test.
    push_key(SDLK_LEFT, U);
    push_key(SDLK_UP, U);
    push_key(SDLK_a, U);
    EXPECT_EQ(poll_buttons(), (std::vector<Button>{{1, U}, {0, D}, {0, U}}));
}

}  // namespace
