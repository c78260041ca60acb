// The event source and the virtual pad: what the game polls, after the keyboard and mapped pads have
// become the console's joystick events.
#include "platform/pad.h"

#include <algorithm>
#include <array>
#include <csignal>

#include "platform/controls.h"
#include "platform/display.h"
#include "platform/replay.h"
#include "qorv_config.h"

namespace {

// SDL drops whatever comes while its event queue is full, a quit too, and the game takes one event
// a frame: under a flood of input the window could not be closed. Every event passes this filter
// before it is queued (a Ctrl+C from SDL's signal handler), so the quit is noted here instead and
// comes out of plat_poll_event first.
volatile sig_atomic_t quit_seen = 0;
void (*viewer_key)(int sym) = nullptr;

int SDLCALL note_quit(const SDL_Event *event)
{
    if (event->type != SDL_QUIT) {
        return 1;
    }
    quit_seen = 1;
    return 0;
}

// Stick button for each (dx, dy) with -1..1 in both; the centre is no button.
constexpr std::array<std::array<int, 3>, 3> stick_button = {{
    {PAD_UPLEFT, PAD_LEFT, PAD_DOWNLEFT},
    {PAD_UP, PAD_NONE, PAD_DOWN},
    {PAD_UPRIGHT, PAD_RIGHT, PAD_DOWNRIGHT},
}};

struct PAD {
    CONTROLS controls = controls_default();
    // Joystick 0's layout, an index into controls.pads; -1 keeps the console's numbering.
    int layout = -1;
    std::array<bool, SDLK_LAST> held{};
    std::array<bool, PAD_LAYOUT_BUTTONS> pad_held{};
    uint8_t hat_dirs = 0;
    // Keys and pad buttons held per console button and per direction: several share one.
    std::array<int, PAD_BUTTONS> holders{};
    std::array<int, 4> dir_holders{};
    int stick = PAD_NONE;
    // One input can make several joystick events; the game takes one event per poll.
    std::array<SDL_Event, 8> pending{};
    int pending_head = 0;
    int pending_count = 0;
};

PAD pad;

bool (*focus_listener)() = nullptr;

// Stays open for the life of the program.
SDL_Joystick *joystick = nullptr;

void pad_push_event(const SDL_Event &event)
{
    if (pad.pending_count == static_cast<int>(pad.pending.size()))
        return;
    pad.pending[(pad.pending_head + pad.pending_count) % pad.pending.size()] = event;
    pad.pending_count++;
}

void pad_push(int button, bool down)
{
    SDL_Event event{};
    event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<uint8_t>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    pad_push_event(event);
}

bool pad_pop(SDL_Event *event)
{
    if (pad.pending_count == 0) {
        return false;
    }
    *event = pad.pending[pad.pending_head];
    pad.pending_head = (pad.pending_head + 1) % pad.pending.size();
    pad.pending_count--;
    return true;
}

// The console's stick shows one direction button at a time.
void pad_stick_update()
{
    const int dx = int(pad.dir_holders[3] > 0) - int(pad.dir_holders[2] > 0);
    const int dy = int(pad.dir_holders[1] > 0) - int(pad.dir_holders[0] > 0);
    const int button = stick_button[dx + 1][dy + 1];
    if (button == pad.stick) {
        return;
    }
    if (pad.stick != PAD_NONE) {
        pad_push(pad.stick, false);
    }
    if (button != PAD_NONE) {
        pad_push(button, true);
    }
    pad.stick = button;
}

// A key or pad button pressed or let go.
void pad_control(CONTROL control, bool down)
{
    if (control.dirs != 0) {
        for (int d = 0; d < 4; d++)
            if (control.dirs & (1 << d))
                pad.dir_holders[d] += down ? 1 : -1;
        pad_stick_update();
    }
    if (control.button == PAD_NONE) {
        return;
    }
    pad.holders[control.button] += down ? 1 : -1;
    if ((down && pad.holders[control.button] == 1) || (!down && pad.holders[control.button] == 0)) {
        pad_push(control.button, down);
    }
}

void pad_key(const SDL_KeyboardEvent &key)
{
    const SDLKey sym = key.keysym.sym;
    const bool down = key.type == SDL_KEYDOWN;
    if (sym <= SDLK_UNKNOWN || sym >= SDLK_LAST || pad.held[sym] == down) {
        return;
    }
    pad.held[sym] = down;
    pad_control(pad.controls.keys[sym], down);
}

void pad_hat(uint8_t value)
{
    uint8_t dirs = 0;
    dirs |= (value & SDL_HAT_UP) ? DIR_UP : 0;
    dirs |= (value & SDL_HAT_DOWN) ? DIR_DOWN : 0;
    dirs |= (value & SDL_HAT_LEFT) ? DIR_LEFT : 0;
    dirs |= (value & SDL_HAT_RIGHT) ? DIR_RIGHT : 0;
    // Let go of what the hat no longer holds before holding the new directions.
    pad_control({PAD_NONE, static_cast<uint8_t>(pad.hat_dirs & ~dirs)}, false);
    pad_control({PAD_NONE, static_cast<uint8_t>(dirs & ~pad.hat_dirs)}, true);
    pad.hat_dirs = dirs;
}

void pad_axis(const SDL_JoyAxisEvent &motion)
{
    const PAD_LAYOUT &layout = pad.controls.pads[pad.layout];
    if (motion.axis >= PAD_LAYOUT_AXES || layout.axes[motion.axis] == AXIS_NONE) {
        return;
    }
    const int8_t to = layout.axes[motion.axis];
    SDL_Event event{};
    event.jaxis.type = SDL_JOYAXISMOTION;
    event.jaxis.which = 0;
    event.jaxis.axis = static_cast<uint8_t>(to == AXIS_X || to == AXIS_MINUS_X ? 0 : 1);
    const int value = to == AXIS_MINUS_X || to == AXIS_MINUS_Y ? -int(motion.value) : motion.value;
    event.jaxis.value = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    pad_push_event(event);
}

// A mapped pad's event becomes the console's events; returns false when it passes unchanged.
bool pad_joystick(const SDL_Event &event)
{
    if (pad.layout < 0) {
        return false;
    }
    const PAD_LAYOUT &layout = pad.controls.pads[pad.layout];
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const int n = event.jbutton.button;
        const bool down = event.type == SDL_JOYBUTTONDOWN;
        if (n < PAD_LAYOUT_BUTTONS && pad.pad_held[n] != down) {
            pad.pad_held[n] = down;
            pad_control(layout.buttons[n], down);
        }
        return true;
    }
    case SDL_JOYHATMOTION:
        if (event.jhat.hat == 0 && layout.hat_steers) {
            pad_hat(event.jhat.value);
        }
        return true;
    case SDL_JOYAXISMOTION:
        pad_axis(event.jaxis);
        return true;
    default:
        return false;
    }
}

// Losing the window's focus in play presses SELECT once, as the player would to pause.
void focus_lost()
{
    if (plat_display_just_switched()) {
        return;
    }
    if (focus_listener != nullptr && focus_listener() && pad.holders[PAD_SELECT] == 0) {
        pad_push(PAD_SELECT, true);
        pad_push(PAD_SELECT, false);
    }
}

bool toggle_key(const SDL_KeyboardEvent &key)
{
    return key.keysym.sym == SDLK_F11 || (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0);
}

// Takes one event from SDL into the pad; returns true when the game should see it as it is.
bool translate(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (toggle_key(event.key)) {
            if (event.type == SDL_KEYDOWN) {
                plat_display_toggle();
            }
            return false;
        }
        if constexpr (qorv_config::virtual_pad == 0) {
            return true;
        }
        pad_key(event.key);
        return false;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYHATMOTION:
    case SDL_JOYAXISMOTION:
        return !pad_joystick(event);
    case SDL_ACTIVEEVENT:
        if (event.active.gain == 0 && (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0) {
            focus_lost();
        }
        return true;
    default:
        return true;
    }
}

int live_poll_event(SDL_Event *event)
{
    if (quit_seen) {
        if (event != nullptr) {
            quit_seen = 0;
            *event = SDL_Event{};
            event->type = SDL_QUIT;
        }
        return 1;
    }
    if (event == nullptr) {
        return pad.pending_count > 0 || SDL_PollEvent(nullptr);
    }
    if (pad_pop(event)) {
        return 1;
    }
    while (SDL_PollEvent(event)) {
        if (translate(*event)) {
            // What the pad made of earlier events comes first.
            if (pad.pending_count == 0) {
                return 1;
            }
            pad_push_event(*event);
            pad_pop(event);
            return 1;
        }
        if (pad_pop(event)) {
            return 1;
        }
    }
    return 0;
}

// While a recording plays, the player's own input only ends it or steers the viewer: the window's
// quit reaches the game.
int playback_poll_event(SDL_Event *event)
{
    if (!plat_viewer_poll()) {
        replay_play_stop();
        if (event != nullptr) {
            *event = SDL_Event{};
            event->type = SDL_QUIT;
        }
        return 1;
    }
    return replay_play_event(event);
}

}  // namespace

void plat_set_viewer_listener(void (*key)(int sym))
{
    viewer_key = key;
}

bool plat_viewer_poll()
{
    SDL_Event live;
    bool quit = quit_seen != 0;
    quit_seen = 0;
    while (SDL_PollEvent(&live)) {
        quit = quit || live.type == SDL_QUIT;
        if (live.type == SDL_KEYDOWN && viewer_key != nullptr)
            viewer_key(live.key.keysym.sym);
    }
    return !quit;
}

int plat_poll_event(SDL_Event *event)
{
    if (replay_demo_playing())
        return replay_demo_event(event);
    return plat_poll_event_live(event);
}

int plat_poll_event_live(SDL_Event *event)
{
    if (replay_playing())
        return playback_poll_event(event);
    const int result = live_poll_event(event);
    if (event != nullptr)
        replay_event(result, *event);
    return result;
}

std::vector<std::string> plat_controls_add(const std::string &text)
{
    return controls_parse(text, pad.controls);
}

void plat_controls_reset()
{
    pad = PAD{};
}

void plat_pad_select(const char *name)
{
    const PAD_LAYOUT *layout = controls_find_pad(pad.controls, name);
    pad.layout = layout != nullptr ? static_cast<int>(layout - pad.controls.pads.data()) : -1;
}

bool plat_joystick_open(PAD_JOYSTICK *found)
{
    joystick = SDL_JoystickOpen(0);
    if (joystick == nullptr)
        return false;
    plat_pad_select(SDL_JoystickName(0));
    *found = {SDL_JoystickNumAxes(joystick), SDL_JoystickNumButtons(joystick), SDL_JoystickNumBalls(joystick)};
    return true;
}

int plat_joystick_count()
{
    return SDL_NumJoysticks();
}

const char *plat_joystick_name(int index)
{
    return SDL_JoystickName(index);
}

void plat_set_focus_listener(bool (*pause_wanted)())
{
    focus_listener = pause_wanted;
}

void plat_watch_quit()
{
    SDL_SetEventFilter(note_quit);
}
