// The recording viewer. The recording only runs forwards, so a jump back starts the program again
// from the recording's start and runs the frames up to the checkpoint unseen and unheard; a jump
// forward runs them unseen in place.
#include "game/viewer.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/input.h"
#include "core/state.h"
#include "game/main.h"
#include "platform/overlay.h"
#include "platform/display.h"
#include "platform/pad.h"
#include "platform/replay.h"

namespace {

constexpr std::array<int, 4> speeds = {1, 2, 4, 8};
// Frames between checkpoints, and so the smallest jump.
constexpr uint32_t JUMP_FRAMES = REPLAY_CHECK_FRAMES;
// A jump back from this close after a checkpoint goes to the one before it.
constexpr uint32_t BACK_SLACK = JUMP_FRAMES / 2;
// Carries speed and pause into the program started again for a jump back.
constexpr char state_variable[] = "QORV_VIEWER";

// SDL key symbols of the viewer's keys (the same numbers on both SDL 1.2 libraries).
enum : int {
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PERIOD = 46,
    VK_1 = 49,
    VK_4 = 52,
    VK_RIGHT = 275,
    VK_LEFT = 276,
    VK_PAGEUP = 280,
    VK_PAGEDOWN = 281,
    VK_F12 = 293,
};

struct VIEWER {
    bool paused = false;
    int speed_index = 0;
    bool step = false;
    bool stop = false;
    bool shot = false;
    // Seconds to jump (0: none).
    int jump = 0;
};

VIEWER viewer;
std::vector<std::string> command_line;

void key(int sym)
{
    switch (sym) {
    case VK_ESCAPE:
        viewer.stop = true;
        break;
    case VK_SPACE:
        viewer.paused = !viewer.paused;
        break;
    case VK_PERIOD:
        viewer.step = viewer.paused;
        break;
    case VK_RIGHT:
        viewer.jump = 1;
        break;
    case VK_LEFT:
        viewer.jump = -1;
        break;
    case VK_PAGEDOWN:
        viewer.jump = 10;
        break;
    case VK_PAGEUP:
        viewer.jump = -10;
        break;
    case VK_F12:
        viewer.shot = true;
        break;
    default:
        if (sym >= VK_1 && sym <= VK_4)
            viewer.speed_index = sym - VK_1;
        break;
    }
}

int speed()
{
    return speeds[static_cast<size_t>(viewer.speed_index)];
}

void show_speed()
{
    replay_play_set_speed(static_cast<uint32_t>(speed()));
    plat_set_present_every(speed());
}

void update_overlay()
{
    const REPLAY_STEP at = replay_play_position();
    overlay_set(viewer_text(replay_play_clock(), at.frame, replay_play_length(), speed(), viewer.paused));
}

// Runs frames unseen and unheard up to `frame` (or the recording's end); false when the game ended.
bool run_unseen_to(uint32_t frame)
{
    plat_audio_pause(true);
    replay_play_set_paced(false);
    plat_set_present_every(1 << 30);
    bool going = true;
    while (going && replay_play_position().frame < frame)
        going = main_loop_frame();
    replay_play_set_paced(true);
    show_speed();
    plat_audio_pause(viewer.paused);
    return going;
}

[[noreturn]] void start_again_at(uint32_t frame)
{
    const std::vector<std::string> &args = command_line;
    std::vector<std::string> again;
    for (size_t i = 0; i < args.size(); i++) {
        // The earlier start frame is replaced (both of its forms).
        if (args[i] == "--from" && i + 1 < args.size()) {
            i++;
            continue;
        }
        if (args[i].rfind("--from=", 0) == 0)
            continue;
        again.push_back(args[i]);
    }
    again.push_back("--from=" + std::to_string(frame));
    // The display the player has now, not the one the program was started with.
    again.push_back(plat_fullscreen() ? "--fullscreen" : "--window");
    setenv(state_variable, (std::to_string(viewer.speed_index) + (viewer.paused ? " paused" : "")).c_str(), 1);
    plat_restart(again);
    std::fprintf(stderr, "cannot start the viewer again\n");
    std::_Exit(1);
}

void take_state_from_environment()
{
    const char *kept = std::getenv(state_variable);
    if (kept == nullptr)
        return;
    const std::string text = kept;
    if (!text.empty() && text[0] >= '0' && text[0] < '0' + static_cast<int>(speeds.size()))
        viewer.speed_index = text[0] - '0';
    viewer.paused = text.find("paused") != std::string::npos;
    unsetenv(state_variable);
}

}  // namespace

std::string viewer_text(uint32_t clock_ms, uint32_t frame, uint32_t length, int speed_factor, bool paused)
{
    char line[80];
    const uint32_t tenths = clock_ms / 100;
    std::snprintf(line, sizeof line, "%02u:%02u.%u %u/%u x%d%s", tenths / 600, tenths / 10 % 60, tenths % 10, frame,
                  length, speed_factor, paused ? " PAUSED" : "");
    return line;
}

uint32_t viewer_jump_target(uint32_t frame, int seconds, uint32_t length)
{
    if (seconds >= 0) {
        const uint32_t target = (frame / JUMP_FRAMES + static_cast<uint32_t>(seconds)) * JUMP_FRAMES;
        return std::min(target, length);
    }
    const uint32_t back = static_cast<uint32_t>(-seconds) * JUMP_FRAMES;
    const uint32_t passed = frame / JUMP_FRAMES * JUMP_FRAMES;
    const uint32_t from = frame - passed < BACK_SLACK ? passed : passed + JUMP_FRAMES;
    return from > back ? from - back : 0;
}

void viewer_keep_command_line(int argc, char **argv)
{
    command_line.assign(argv, argv + argc);
}

void viewer_run(uint32_t from)
{
    viewer = VIEWER{};
    take_state_from_environment();
    plat_set_viewer_listener(key);
    show_speed();
    int shown_speed = speed();
    bool going = from == 0 || run_unseen_to(from);
    bool closed = false;
    bool sound_held = viewer.paused;
    plat_audio_pause(sound_held);
    while (going && !viewer.stop) {
        update_overlay();
        if (speed() != shown_speed) {
            shown_speed = speed();
            show_speed();
        }
        if (viewer.paused != sound_held) {
            sound_held = viewer.paused;
            plat_audio_pause(sound_held);
        }
        if (viewer.shot) {
            viewer.shot = false;
            screenshot_take();
        }
        if (viewer.jump != 0) {
            const uint32_t frame = replay_play_position().frame;
            const uint32_t target = viewer_jump_target(frame, viewer.jump, replay_play_length());
            viewer.jump = 0;
            if (target < frame)
                start_again_at(target);
            going = run_unseen_to(target);
            update_overlay();
            plat_present_again(screen);
            continue;
        }
        if (viewer.paused && !viewer.step) {
            plat_present_again(screen);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            closed = !plat_viewer_poll();
            going = !closed;
            continue;
        }
        // A step is shown whatever the speed.
        const bool stepping = viewer.step;
        viewer.step = false;
        if (stepping)
            plat_set_present_every(1);
        going = main_loop_frame();
        if (stepping)
            show_speed();
    }
    // Stopped by the player: the recording counts as watched to its end.
    if (viewer.stop || closed)
        replay_play_stop();
    overlay_set("");
}
