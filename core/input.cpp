// The key table filled from joystick events, the quit event, screenshots and the volume buttons.
#include "core/input.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>

#include "core/preferences.h"
#include "core/session_files.h"
#include "core/state.h"
#include "platform/display.h"
#include "platform/pad.h"

// Turns joystick events into the table of held keys that the rest of the game reads. event_poll
// takes at most one event per call and hands it to axis_pair or button, which name a logical key;
// set_key finds that key's SDL code in keymap and stores 1 or 0 in keys under it. keymap_init must
// therefore run before the first event, since an empty keymap would send each key to entry 0.
std::array<int32_t, KEY_TABLE_SIZE> keys{};
std::array<int32_t, KEY_COUNT> keymap{};
int screenshot_no = 0;

void input_reset()
{
    keys.fill(0);
    screenshot_no = 0;
}

namespace {

bool (*volume_buttons)(bool up) = nullptr;

// An axis counts as pushed from half its travel on.
constexpr int AXIS_THRESHOLD = 16384;

// The console's buttons as SDL joystick buttons.
enum : int {
    BUTTON_UP = 0,
    BUTTON_UPLEFT = 1,
    BUTTON_LEFT = 2,
    BUTTON_DOWNLEFT = 3,
    BUTTON_DOWN = 4,
    BUTTON_DOWNRIGHT = 5,
    BUTTON_RIGHT = 6,
    BUTTON_UPRIGHT = 7,
    BUTTON_SELECT = 9,
    BUTTON_L = 10,
    BUTTON_A = 12,
    BUTTON_B = 13,
    BUTTON_VOLUP = 16,
    BUTTON_VOLDOWN = 17,
};

// Presses of each logical key since the program started.
std::array<uint32_t, KEY_COUNT> presses{};

void set_key(int logical, int32_t value)
{
    int32_t &key = keys[keymap[logical]];
    if (value != 0 && key == 0)
        presses[logical]++;
    key = value;
}

// Pushed one way, pushed the other way, or centred.
void axis_pair(int value, int negative, int positive)
{
    // Both directions are written on each motion, so a stick thrown straight across releases the
    // old one: 20000 clears the negative key and sets the positive one, and 5000 clears both.
    set_key(negative, value <= -AXIS_THRESHOLD ? 1 : 0);
    set_key(positive, value >= AXIS_THRESHOLD ? 1 : 0);
}

void screenshot()
{
    // A recording being played leaves no files behind (the viewer takes its own on request).
    if (!session_may_write())
        return;
    screenshot_take();
}

}  // namespace

void screenshot_take()
{
    char name[32];
    // The pictures of earlier runs are the player's: their numbers are passed over, not written again.
    struct stat taken {};
    do {
        std::snprintf(name, sizeof name, "QORV%d.bmp", screenshot_no);
        screenshot_no++;
    } while (lstat(name, &taken) == 0);
    plat_save_bmp(screen, name);
}

namespace {

void button(int number, bool down)
{
    const int32_t value = down ? 1 : 0;
    switch (number) {
    case BUTTON_UP:
        set_key(KEY_UP, value);
        break;
    case BUTTON_UPLEFT:
        set_key(KEY_UPLEFT, value);
        break;
    case BUTTON_LEFT:
        set_key(KEY_LEFT, value);
        break;
    case BUTTON_DOWNLEFT:
        set_key(KEY_DOWNLEFT, value);
        break;
    case BUTTON_DOWN:
        set_key(KEY_DOWN, value);
        break;
    case BUTTON_DOWNRIGHT:
        set_key(KEY_DOWNRIGHT, value);
        break;
    case BUTTON_RIGHT:
        set_key(KEY_RIGHT, value);
        break;
    case BUTTON_UPRIGHT:
        set_key(KEY_UPRIGHT, value);
        break;
    case BUTTON_SELECT:
        set_key(KEY_ESCAPE, value);
        break;
    case BUTTON_L:
        if (down)
            screenshot();
        break;
    // Kept: A and B share the fire key, so releasing either one releases it.
    case BUTTON_A:
    case BUTTON_B:
        set_key(KEY_FIRE, value);
        break;
    case BUTTON_VOLUP:
    case BUTTON_VOLDOWN:
        if (down && volume_buttons != nullptr && volume_buttons(number == BUTTON_VOLUP))
            settings_changed(SETTING_VOLUME);
        break;
    default:
        break;
    }
}

}  // namespace

void key_look_start(KEY_LOOK &look)
{
    look.seen = presses;
}

bool key_look(KEY_LOOK &look, int logical)
{
    const bool tapped = presses[logical] != look.seen[logical];
    look.seen[logical] = presses[logical];
    return keys[keymap[logical]] != 0 || tapped;
}

void input_set_volume_buttons(bool (*pressed)(bool up))
{
    volume_buttons = pressed;
}

void keymap_init()
{
    // The order is that of the KEY_ constants: the fifth entry, Space, is KEY_FIRE (4), and the
    // last four are the diagonals.
    keymap = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_ESCAPE, SDLK_q, SDLK_e, SDLK_z, SDLK_x};
}

void event_poll()
{
    // Kept: one event a frame; the rest wait in the queue for the frames after.
    SDL_Event event;
    if (!plat_poll_event(&event))
        return;
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == 0)
            axis_pair(event.jaxis.value, KEY_LEFT, KEY_RIGHT);
        else if (event.jaxis.axis == 1)
            axis_pair(event.jaxis.value, KEY_UP, KEY_DOWN);
        break;
    case SDL_JOYBUTTONDOWN:
        button(event.jbutton.button, true);
        break;
    case SDL_JOYBUTTONUP:
        button(event.jbutton.button, false);
        break;
    case SDL_QUIT:
        set_state(ST_QUIT, 0, 1);
        break;
    default:
        break;
    }
}

void keys_clear()
{
    // A key still held down reads as released until its next event arrives.
    keys.fill(0);
}

int keys_any()
{
    for (int32_t k : keys)
        if (k)
            return 1;
    return 0;
}
