// The session runner: real start-up, then the real main loop frame by frame with injected joystick events.
#include "tests/support/harness.h"

#include <map>

#include "core/data_dir.h"
#include "core/state.h"
#include "sound/sound.h"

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

void session_start()
{
    harness_use_dummy_drivers();
    test_clock_install(0);
    frames_run = 0;
    game_init();
    // The program starts the title music before its first frame; so does a session.
    music_play("intro");
}

int session_run(int n, uint32_t frame_ms)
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

int session_frame()
{
    return frames_run;
}
