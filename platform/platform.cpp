// The platform layer: clock, virtual pad, enlarged desktop display and flip pacing.
#include "platform/platform.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/controls.h"
#include "platform/overlay.h"
#include "platform/replay.h"
#include "qorv_config.h"

namespace {

uint32_t (*installed_clock)() = nullptr;

// The clock itself, as the pacing of flips reads it: not part of a recording.
uint32_t clock_now()
{
    return installed_clock != nullptr ? installed_clock() : SDL_GetTicks();
}

// SDL drops whatever comes while its event queue is full, a quit too, and the game takes one event
// a frame: under a flood of input the window could not be closed. Every event passes this filter
// before it is queued (a Ctrl+C from SDL's signal handler), so the quit is noted here instead and
// comes out of plat_poll_event first.
volatile sig_atomic_t quit_seen = 0;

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
void (*display_listener)() = nullptr;
// Switching the display makes some X servers take the focus away and give it back at once.
constexpr uint32_t switch_focus_ms = 1000;
bool switched = false;
uint32_t switched_at = 0;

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
    if (switched && plat_ticks() - switched_at < switch_focus_ms) {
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

void display_toggle();

// Takes one event from SDL into the pad; returns true when the game should see it as it is.
bool translate(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (toggle_key(event.key)) {
            if (event.type == SDL_KEYDOWN) {
                display_toggle();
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

constexpr int window_margin = 64;

SDL_Surface *display = nullptr;
// The game's own surface when the display is enlarged; null when the game draws on the display.
SDL_Surface *game_surface = nullptr;
int scale = 1;
// Faster viewing of a recording shows only every n-th frame.
int present_every = 1;
int present_count = 0;
void (*viewer_key)(int sym) = nullptr;
int offset_x = 0;
int offset_y = 0;
int desktop_w = -1;
int desktop_h = -1;
// The enlarged display's request, kept to switch between full screen and window.
int mode_bpp = 16;
uint32_t mode_flags = 0;
// Full screen (1) or window (0) as the player chose; -1 leaves it to the build.
int fullscreen_choice = -1;

bool fullscreen_wanted()
{
    return fullscreen_choice >= 0 ? fullscreen_choice != 0 : qorv_config::windowed == 0;
}

// The SDL 2 based compatibility library (it tells a version of 1.2.50 or later) enlarges a window
// itself when asked to, nearest pixel, as it presents the frame: far cheaper than our copy of every
// pixel followed by its presenting of the enlarged frame. Asks it for `factor` times (1: not at all);
// false where the library cannot.
bool library_enlarges_window(int factor)
{
    const SDL_version *v = SDL_Linked_Version();
    if (v->major != 1 || v->minor != 2 || v->patch < 50)
        return false;
    if (factor <= 1) {
        unsetenv("SDL12COMPAT_WINDOW_SCALING");
        return false;
    }
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(factor).c_str(), 1);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 1);
    return true;
}

// Opens the desktop's display enlarged the largest whole number of times that fits, in a window or
// the full screen with black borders.
SDL_Surface *open_enlarged(int width, int height)
{
    uint32_t flags = mode_flags;
    int mode_w = 0;
    int mode_h = 0;
    offset_x = 0;
    offset_y = 0;
    if (!fullscreen_wanted()) {
        flags &= ~uint32_t(SDL_FULLSCREEN);
        scale = std::max(1, std::min((desktop_w - window_margin) / width, (desktop_h - window_margin) / height));
        mode_w = width * scale;
        mode_h = height * scale;
        if (library_enlarges_window(scale)) {
            scale = 1;
            mode_w = width;
            mode_h = height;
        }
    } else {
        library_enlarges_window(1);
        flags |= SDL_FULLSCREEN;
        scale = std::max(1, std::min(desktop_w / width, desktop_h / height));
        mode_w = desktop_w;
        mode_h = desktop_h;
        offset_x = (mode_w - width * scale) / 2;
        offset_y = (mode_h - height * scale) / 2;
    }
    display = SDL_SetVideoMode(mode_w, mode_h, mode_bpp, flags);
    if (display != nullptr) {
        SDL_FillRect(display, nullptr, 0);
    }
    return display;
}

// Alt+Enter and F11: only an enlarged desktop display can switch.
void display_toggle()
{
    if (game_surface == nullptr) {
        return;
    }
    const int was = plat_fullscreen();
    plat_set_fullscreen(was == 0);
    switched = true;
    switched_at = plat_ticks();
    if (plat_fullscreen() != was && display_listener != nullptr) {
        display_listener();
    }
}

bool dummy_driver()
{
    std::array<char, 32> name{};
    return SDL_VideoDriverName(name.data(), name.size()) != nullptr && std::strcmp(name.data(), "dummy") == 0;
}

// Slot times in thirds of a millisecond, so that 60 slots make exactly one second.
constexpr uint64_t slot_thirds = 50;
uint64_t last_slot = 0;

// A flip that waited for the display ends at or after the next slot and so adds no wait. A clock
// that went back (a test clock given back, the tick count wrapping) starts the slots afresh.
void pace_after_flip()
{
    const uint64_t now = uint64_t(clock_now()) * 3;
    const uint64_t next = last_slot + slot_thirds;
    if (installed_clock != nullptr || now >= next || next - now > slot_thirds) {
        last_slot = now;
        return;
    }
    SDL_Delay(uint32_t((next - now + 2) / 3));
    last_slot = next;
}

}  // namespace

uint32_t plat_ticks()
{
    if (replay_playing())
        return replay_play_tick();
    return replay_tick(clock_now());
}

void plat_set_clock(uint32_t (*clock)())
{
    installed_clock = clock;
}

namespace {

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

int plat_poll_event(SDL_Event *event)
{
    if (replay_playing())
        return playback_poll_event(event);
    const int result = live_poll_event(event);
    if (event != nullptr)
        replay_event(result, *event);
    return result;
}

std::vector<std::string> plat_controls_load(const char *path)
{
    std::ifstream in(path);
    if (!in) {
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return controls_parse(text.str(), pad.controls);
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

void plat_set_focus_listener(bool (*pause_wanted)())
{
    focus_listener = pause_wanted;
}

void plat_set_display_listener(void (*changed)())
{
    display_listener = changed;
}

bool plat_display_missing()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    if (set("SDL_VIDEODRIVER")) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        std::array<char, 32> name{};
        if (SDL_VideoDriverName(name.data(), name.size()) == nullptr) {
            return false;
        }
        return std::strcmp(name.data(), "aalib") == 0 || std::strcmp(name.data(), "caca") == 0;
    }
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && access("/dev/fb0", W_OK) != 0 &&
           access("/dev/dri/card0", W_OK) != 0;
}

SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags)
{
    SDL_SetEventFilter(note_quit);
    if (desktop_w < 0) {
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        desktop_w = info != nullptr ? info->current_w : 0;
        desktop_h = info != nullptr ? info->current_h : 0;
    }
    if (game_surface != nullptr) {
        SDL_FreeSurface(game_surface);
        game_surface = nullptr;
    }
    scale = 1;
    offset_x = 0;
    offset_y = 0;

    const bool larger = desktop_w > width || desktop_h > height;
    if (dummy_driver() || !larger) {
        display = SDL_SetVideoMode(width, height, bpp, flags);
        return display;
    }
    // The game keeps its own surface even at 1x, so that switching the display leaves `screen` as it is.
    mode_bpp = bpp;
    mode_flags = flags;
    SDL_WM_SetCaption("QORV", "QORV");
    if (open_enlarged(width, height) == nullptr) {
        return nullptr;
    }
    game_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0);
    return game_surface;
}

void plat_set_fullscreen(int on)
{
    const int before = fullscreen_choice;
    fullscreen_choice = on != 0 ? 1 : 0;
    if (game_surface == nullptr || fullscreen_wanted() == (before >= 0 ? before != 0 : qorv_config::windowed == 0)) {
        return;
    }
    if (open_enlarged(game_surface->w, game_surface->h) == nullptr) {
        // Back to what worked.
        fullscreen_choice = before;
        open_enlarged(game_surface->w, game_surface->h);
    }
}

int plat_fullscreen()
{
    return fullscreen_wanted() ? 1 : 0;
}

void plat_scale_copy(SDL_Surface *src, SDL_Surface *dst, int factor, int x, int y)
{
    if (SDL_MUSTLOCK(dst)) {
        SDL_LockSurface(dst);
    }
    const int row_bytes = src->w * factor * 2;
    auto *dst_row = static_cast<uint8_t *>(dst->pixels) + y * dst->pitch + x * 2;
    for (int sy = 0; sy < src->h; sy++) {
        const auto *in =
            reinterpret_cast<const uint16_t *>(static_cast<const uint8_t *>(src->pixels) + sy * src->pitch);
        auto *out = reinterpret_cast<uint16_t *>(dst_row);
        for (int sx = 0; sx < src->w; sx++) {
            const uint16_t pixel = in[sx];
            for (int k = 0; k < factor; k++) {
                *out++ = pixel;
            }
        }
        // The other rows of the band are copies of the first.
        for (int k = 1; k < factor; k++) {
            std::memcpy(dst_row + k * dst->pitch, dst_row, row_bytes);
        }
        dst_row += factor * dst->pitch;
    }
    if (SDL_MUSTLOCK(dst)) {
        SDL_UnlockSurface(dst);
    }
}

namespace {

int present(SDL_Surface *surface)
{
    SDL_Surface *shown = surface;
    int unit = 1;
    if (surface == game_surface && game_surface != nullptr && display != nullptr) {
        plat_scale_copy(game_surface, display, scale, offset_x, offset_y);
        shown = display;
        unit = scale;
    }
    if (overlay_text().empty())
        return SDL_Flip(shown);
    overlay_draw(shown, unit);
    const int result = SDL_Flip(shown);
    overlay_restore(shown);
    return result;
}

}  // namespace

void plat_set_present_every(int n)
{
    present_every = std::max(1, n);
    present_count = 0;
}

void plat_present_again(SDL_Surface *surface)
{
    present(surface);
}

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

void plat_audio_pause(bool paused)
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        SDL_PauseAudio(paused ? 1 : 0);
}

void plat_restart(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    SDL_Quit();
    execv("/proc/self/exe", argv.data());
}

int plat_flip(SDL_Surface *surface)
{
    int result = 0;
    if (++present_count >= present_every) {
        present_count = 0;
        result = present(surface);
    }
    // A recording being played keeps its own pace.
    if constexpr (qorv_config::flip_pacing != 0) {
        if (!replay_playing())
            pace_after_flip();
    }
    return result;
}
