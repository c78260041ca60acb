// The display: the screen opened as the console has it, or enlarged on a desktop, and its flips.
#include "platform/display.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/overlay.h"
#include "platform/pad.h"
#include "platform/replay.h"
#include "qorv_config.h"

namespace {

void (*display_listener)() = nullptr;
// Switching the display makes some X servers take the focus away and give it back at once.
constexpr uint32_t switch_focus_ms = 1000;
bool switched = false;
uint32_t switched_at = 0;

constexpr int window_margin = 64;

SDL_Surface *display = nullptr;
// The game's own surface when the display is enlarged; null when the game draws on the display.
SDL_Surface *game_surface = nullptr;
int scale = 1;
// The window's enlargement the player asked for; 0 the largest that fits.
int window_scale_wanted = 0;
// Faster viewing of a recording shows only every n-th frame.
int present_every = 1;
int present_count = 0;
int offset_x = 0;
int offset_y = 0;
int desktop_w = -1;
int desktop_h = -1;
// The enlarged display's request, kept to switch between full screen and window.
std::string window_title = "QORV";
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
    if (!fullscreen_wanted()) {
        flags &= ~uint32_t(SDL_FULLSCREEN);
        const int factor = plat_window_scale(width, height, desktop_w, desktop_h);
        mode_w = width * factor;
        mode_h = height * factor;
        if (library_enlarges_window(factor)) {
            mode_w = width;
            mode_h = height;
        }
    } else {
        library_enlarges_window(1);
        flags |= SDL_FULLSCREEN;
        mode_w = desktop_w;
        mode_h = desktop_h;
    }
    display = SDL_SetVideoMode(mode_w, mode_h, mode_bpp, flags);
    if (display == nullptr) {
        return nullptr;
    }
    // Laid out on the display SDL gave, which need not be the size asked for (a full screen of a size
    // the device cannot show, a desktop that reported none).
    const PLAT_FIT fit = plat_fit(display->w, display->h, width, height);
    scale = fit.scale;
    offset_x = fit.x;
    offset_y = fit.y;
    SDL_FillRect(display, nullptr, 0);
    return display;
}

// Whether a connection can be opened to the X server that DISPLAY names ("[host]:number[.screen]"):
// its local socket, or its TCP port on another host. A DISPLAY of another form is taken as it is.
bool x_server_answers(const char *name)
{
    const std::string display = name;
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return true;
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // The abstract socket Linux X servers listen on first, then the file.
        for (const bool abstract : {true, false}) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return true;
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const size_t offset = abstract ? 1 : 0;
            std::memcpy(addr.sun_path + offset, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1 - offset));
            const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
            const bool answered = connect(fd, reinterpret_cast<const sockaddr *>(&addr), len) == 0;
            close(fd);
            if (answered)
                return true;
        }
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    for (addrinfo *a = found; a != nullptr && !answered; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            // A host that does not answer at all is given two seconds.
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answered = poll(&p, 1, 2000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

bool dummy_driver()
{
    std::array<char, 32> name{};
    return SDL_VideoDriverName(name.data(), name.size()) != nullptr && std::strcmp(name.data(), "dummy") == 0;
}

}  // namespace

// Only an enlarged desktop display can switch.
void plat_display_toggle()
{
    if (game_surface == nullptr) {
        return;
    }
    const int was = plat_fullscreen();
    plat_set_fullscreen(was == 0);
    switched = true;
    // The game never sees the switch: a clock read for it would be one more than a playback of the
    // session makes. What the switch does to the game's input (a loss of focus that still pauses)
    // reaches it as recorded events.
    switched_at = plat_clock_unrecorded();
    if (plat_fullscreen() != was && display_listener != nullptr) {
        display_listener();
    }
}

bool plat_display_just_switched()
{
    return switched && plat_clock_unrecorded() - switched_at < switch_focus_ms;
}

void plat_set_display_listener(void (*changed)())
{
    display_listener = changed;
}

void plat_set_title(const char *title)
{
    window_title = title;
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
        // Text in the terminal, or (the compatibility library's last resort) nothing shown at all.
        return std::strcmp(name.data(), "aalib") == 0 || std::strcmp(name.data(), "caca") == 0 ||
               std::strcmp(name.data(), "offscreen") == 0;
    }
    // Before SDL starts: a DISPLAY whose X server does not answer is no display, or SDL would fall back
    // to drawing text in the terminal's alternate screen, which takes the message away with it.
    const bool x = set("DISPLAY") && x_server_answers(std::getenv("DISPLAY"));
    return !x && !set("WAYLAND_DISPLAY") && access("/dev/fb0", W_OK) != 0 && access("/dev/dri/card0", W_OK) != 0;
}

SDL_Surface *plat_set_video_mode(int width, int height, int bpp, uint32_t flags)
{
    plat_watch_quit();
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
        // The game draws straight into the screen's pixels without locking it: a display that must be
        // locked (a console's framebuffer) gets a surface of the game's own, copied over at each flip.
        if (display != nullptr && SDL_MUSTLOCK(display) && display->format->BytesPerPixel == 2) {
            game_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0);
            return game_surface;
        }
        return display;
    }
    // The game keeps its own surface even at 1x, so that switching the display leaves `screen` as it is.
    mode_bpp = bpp;
    mode_flags = flags;
    SDL_WM_SetCaption(window_title.c_str(), window_title.c_str());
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

PLAT_FIT plat_fit(int display_w, int display_h, int width, int height)
{
    const int factor = std::min(display_w / width, display_h / height);
    if (factor < 1) {
        return {0, 0, 0};
    }
    return {factor, (display_w - width * factor) / 2, (display_h - height * factor) / 2};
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

void plat_set_window_scale(int factor)
{
    window_scale_wanted = std::max(0, factor);
}

int plat_window_scale(int width, int height, int desk_w, int desk_h)
{
    const int fits = std::max(1, std::min((desk_w - window_margin) / width, (desk_h - window_margin) / height));
    return window_scale_wanted > 0 ? std::min(window_scale_wanted, fits) : fits;
}

void plat_set_present_every(int n)
{
    present_every = std::max(1, n);
    present_count = 0;
}

void plat_present_again(SDL_Surface *surface)
{
    present(surface);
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
            plat_pace_flip();
    }
    return result;
}

void plat_save_bmp(SDL_Surface *surface, const char *file)
{
    if (SDL_RWops *rw = SDL_RWFromFile(file, "wb"))
        SDL_SaveBMP_RW(surface, rw, 1);
}
