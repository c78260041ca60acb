// The platform layer: clock, virtual pad, enlarged desktop display and flip pacing.
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/replay.h"
#include "qorv_config.h"

namespace {

uint32_t (*installed_clock)() = nullptr;

// The clock itself, as the pacing of flips reads it: not part of a recording.
uint32_t clock_now()
{
    return installed_clock != nullptr ? installed_clock() : SDL_GetTicks();
}

// The console's joystick buttons the keyboard stands in for.
enum : int {
    PAD_UP = 0,
    PAD_UPLEFT = 1,
    PAD_LEFT = 2,
    PAD_DOWNLEFT = 3,
    PAD_DOWN = 4,
    PAD_DOWNRIGHT = 5,
    PAD_RIGHT = 6,
    PAD_UPRIGHT = 7,
    PAD_SELECT = 9,
    PAD_L = 10,
    PAD_A = 12,
    PAD_VOLUP = 16,
    PAD_VOLDOWN = 17,
    PAD_BUTTONS = 18,
    PAD_NONE = -1,
};

// Stick button for each (dx, dy) with -1..1 in both; the centre is no button.
constexpr std::array<std::array<int, 3>, 3> stick_button = {{
    {PAD_UPLEFT, PAD_LEFT, PAD_DOWNLEFT},
    {PAD_UP, PAD_NONE, PAD_DOWN},
    {PAD_UPRIGHT, PAD_RIGHT, PAD_DOWNRIGHT},
}};

int key_button(SDLKey key)
{
    switch (key) {
    case SDLK_SPACE:
    case SDLK_LCTRL:
        return PAD_A;
    case SDLK_ESCAPE:
        return PAD_SELECT;
    case SDLK_F12:
        return PAD_L;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return PAD_VOLUP;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return PAD_VOLDOWN;
    default:
        return PAD_NONE;
    }
}

struct PAD {
    std::array<bool, SDLK_LAST> held{};
    // Keys held per button: several keys share A and the volume buttons.
    std::array<int, PAD_BUTTONS> holders{};
    int stick = PAD_NONE;
    // One key can make two joystick events; the game takes one event per poll.
    std::array<SDL_Event, 4> pending{};
    int pending_head = 0;
    int pending_count = 0;
};

PAD pad;

void pad_push(int button, bool down)
{
    SDL_Event &event = pad.pending[(pad.pending_head + pad.pending_count) % pad.pending.size()];
    event = SDL_Event{};
    event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<uint8_t>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    pad.pending_count++;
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
    const int dx = int(pad.held[SDLK_RIGHT]) - int(pad.held[SDLK_LEFT]);
    const int dy = int(pad.held[SDLK_DOWN]) - int(pad.held[SDLK_UP]);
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

void pad_key(const SDL_KeyboardEvent &key)
{
    const SDLKey sym = key.keysym.sym;
    const bool down = key.type == SDL_KEYDOWN;
    if (sym <= SDLK_UNKNOWN || sym >= SDLK_LAST || pad.held[sym] == down) {
        return;
    }
    pad.held[sym] = down;
    if (sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT || sym == SDLK_RIGHT) {
        pad_stick_update();
        return;
    }
    const int button = key_button(sym);
    if (button == PAD_NONE) {
        return;
    }
    pad.holders[button] += down ? 1 : -1;
    if ((down && pad.holders[button] == 1) || (!down && pad.holders[button] == 0)) {
        pad_push(button, down);
    }
}

constexpr int window_margin = 64;

SDL_Surface *display = nullptr;
// The game's own surface when the display is enlarged; null when the game draws on the display.
SDL_Surface *game_surface = nullptr;
int scale = 1;
int offset_x = 0;
int offset_y = 0;
int desktop_w = -1;
int desktop_h = -1;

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
    if constexpr (qorv_config::virtual_pad == 0) {
        return SDL_PollEvent(event);
    }
    if (event == nullptr) {
        return pad.pending_count > 0 || SDL_PollEvent(nullptr);
    }
    if (pad_pop(event)) {
        return 1;
    }
    while (SDL_PollEvent(event)) {
        if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) {
            return 1;
        }
        pad_key(event->key);
        if (pad_pop(event)) {
            return 1;
        }
    }
    return 0;
}

// While a recording plays, the player's own input only ends it: the window's quit reaches the game.
int playback_poll_event(SDL_Event *event)
{
    SDL_Event live;
    bool quit = false;
    while (SDL_PollEvent(&live))
        quit = quit || live.type == SDL_QUIT;
    if (quit) {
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

SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags)
{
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

    int mode_w = 0;
    int mode_h = 0;
    if (qorv_config::windowed) {
        flags &= ~uint32_t(SDL_FULLSCREEN);
        scale = std::max(1, std::min((desktop_w - window_margin) / width, (desktop_h - window_margin) / height));
        mode_w = width * scale;
        mode_h = height * scale;
    } else {
        flags |= SDL_FULLSCREEN;
        scale = std::max(1, std::min(desktop_w / width, desktop_h / height));
        mode_w = desktop_w;
        mode_h = desktop_h;
        offset_x = (mode_w - width * scale) / 2;
        offset_y = (mode_h - height * scale) / 2;
    }
    SDL_WM_SetCaption("QORV", "QORV");
    display = SDL_SetVideoMode(mode_w, mode_h, bpp, flags);
    if (display == nullptr) {
        return nullptr;
    }
    SDL_FillRect(display, nullptr, 0);
    if (scale == 1 && offset_x == 0 && offset_y == 0) {
        return display;
    }
    game_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0);
    return game_surface;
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

int plat_flip(SDL_Surface *surface)
{
    int result = 0;
    if (surface == game_surface && game_surface != nullptr) {
        plat_scale_copy(game_surface, display, scale, offset_x, offset_y);
        result = SDL_Flip(display);
    } else {
        result = SDL_Flip(surface);
    }
    // A recording being played keeps its own pace.
    if constexpr (qorv_config::flip_pacing != 0) {
        if (!replay_playing())
            pace_after_flip();
    }
    return result;
}
