// The runner: real start-up, then the real main loop frame by frame with injected joystick events.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/pad.h"
#include "tests/support/harness.h"

#include <SDL_mixer.h>

#include <array>
#include <map>

#include "game/attract.h"
#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "enemies/swoop.h"
#include "frontend/menu.h"
#include "game/main.h"
#include "platform/replay.h"
#include "player/player.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/level.h"
#include "stage/practice.h"
#include "stage/stage.h"

namespace {
std::multimap<int, SDL_Event> injected;
int frames_run = 0;

void inject(int frame, const SDL_Event &event)
{
    injected.emplace(frame, event);
}

// Events injected for a frame already past go out with the next one.
void push_frame_events(int frame)
{
    const auto last = injected.upper_bound(frame);
    for (auto it = injected.begin(); it != last; ++it) {
        SDL_PushEvent(&it->second);
    }
    injected.erase(injected.begin(), last);
}
}  // namespace

void inject_button(int frame, int button, bool down)
{
    SDL_Event event{};
    event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<uint8_t>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    inject(frame, event);
}

void inject_axis(int frame, int axis, int16_t value)
{
    SDL_Event event{};
    event.jaxis.type = SDL_JOYAXISMOTION;
    event.jaxis.which = 0;
    event.jaxis.axis = static_cast<uint8_t>(axis);
    event.jaxis.value = value;
    inject(frame, event);
}

void inject_quit(int frame)
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    inject(frame, event);
}

void inject_press(int frame, int button, int hold)
{
    inject_button(frame, button, true);
    inject_button(frame + hold, button, false);
}

void harness_start()
{
    harness_use_dummy_drivers();
    test_clock_install(0);
    frames_run = 0;
    at_test_end(game_reset);
    game_init();
    // The program starts the title music before its first frame; so does the runner.
    music_play("intro");
}

int harness_run(int n, uint32_t frame_ms)
{
    int ran = 0;
    while (ran < n && state_main != ST_QUIT) {
        test_clock_advance(frame_ms);
        push_frame_events(frames_run);
        const bool going_on = main_loop_frame();
        frames_run++;
        ran++;
        if (!going_on) {
            break;
        }
    }
    return ran;
}

int harness_frames()
{
    return frames_run;
}

namespace {

bool mixer_open()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

void sound_close()
{
    // The mixer's calls are safe only while it is open.
    if (mixer_open()) {
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    sound_reset();
    // Every start of sound opened the mixer once more.
    while (mixer_open())
        Mix_CloseAudio();
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void game_reset()
{
    bg_destroy();
    sprite_remove_all(0xff00);
    controller_remove_all();
    level_free();
    player = nullptr;
    sound_close();
    attract_reset();
    practice_reset();
    replay_off();
    plat_set_clock(nullptr);
    plat_set_focus_listener(nullptr);
    plat_set_display_listener(nullptr);
    plat_controls_reset();
    injected.clear();
    // Events pushed for frames that never ran.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event left;
        while (SDL_PollEvent(&left) != 0) {
        }
    }
    frames_run = 0;
    // Every module's plain globals as a program starts with them.
    state_reset();
    pacing_reset();
    difficulty_reset();
    input_reset();
    sprite_reset();
    sound_reset();
    stage_reset();
    bg_reset();
    weapon_reset();
    swoop_reset();
    menu_reset();
}
