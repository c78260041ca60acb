// The session runner: real start-up, then the real main loop frame by frame with injected joystick events.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/pad.h"
#include "tests/support/harness.h"

#include <SDL_mixer.h>

#include <array>
#include <map>

#include "core/attract.h"
#include "core/data_dir.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "enemies/swoop.h"
#include "frontend/menu.h"
#include "platform/replay.h"
#include "player/player.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"
#include "stage/background.h"
#include "stage/level.h"
#include "stage/stage.h"

namespace {
// Keyed by frame number. A multimap keeps entries with equal keys in insertion order, so two
// events for one frame go out in the order they were injected.
std::multimap<int, SDL_Event> injected;
int frames_run = 0;

// The game's plain globals as a program finds them at its start (they are constant-initialised, so
// they hold their first values before this is taken).
struct GAME_GLOBALS {
    // A field added here also needs a value at the same position in globals_now and an assignment
    // in globals_restore.
    int32_t state_main, state_sub, state_init;
    float frame_factor;
    int32_t difficulty, fps, show_fps;
    int32_t next_sprite_id;
    int32_t sound_enabled, volume, fx_volume;
    int32_t last_score, death_delay;
    uint32_t stage_start_ticks;
    int32_t killray_toggle, greeter_bonus, greeter_side;
    int32_t menu_key_delay;
    float menu_phase;
    uint32_t pause_start;
    int32_t bg_type;
    float bg_scroll, bg_fade;
    std::array<int32_t, CLOUD_COUNT> clouds;
    int screenshot_no;
};

// The values are matched to the fields by position alone, so two swapped entries of the same type
// would still compile.
GAME_GLOBALS globals_now()
{
    return {state_main,     state_sub,     state_init,   frame_factor,   difficulty,    fps,
            show_fps,       next_sprite_id, sound_enabled, volume,       fx_volume,      last_score,
            death_delay,    stage_start_ticks, killray_toggle, greeter_bonus, greeter_side, menu_key_delay,
            menu_phase,     pause_start,   bg_type,      bg_scroll,      bg_fade,       clouds,
            screenshot_no};
}

const GAME_GLOBALS at_program_start = globals_now();

void globals_restore(const GAME_GLOBALS &g)
{
    state_main = g.state_main;
    state_sub = g.state_sub;
    state_init = g.state_init;
    frame_factor = g.frame_factor;
    difficulty = g.difficulty;
    fps = g.fps;
    show_fps = g.show_fps;
    next_sprite_id = g.next_sprite_id;
    sound_enabled = g.sound_enabled;
    volume = g.volume;
    fx_volume = g.fx_volume;
    last_score = g.last_score;
    death_delay = g.death_delay;
    stage_start_ticks = g.stage_start_ticks;
    killray_toggle = g.killray_toggle;
    greeter_bonus = g.greeter_bonus;
    greeter_side = g.greeter_side;
    menu_key_delay = g.menu_key_delay;
    menu_phase = g.menu_phase;
    pause_start = g.pause_start;
    bg_type = g.bg_type;
    bg_scroll = g.bg_scroll;
    bg_fade = g.bg_fade;
    clouds = g.clouds;
    screenshot_no = g.screenshot_no;
}

void inject(int frame, const SDL_Event &event)
{
    injected.emplace(frame, event);
}

// Events injected for a frame already past go out with the next one.
void push_frame_events(int frame)
{
    // The range ends at the first event after this frame: with events at 3, 5, 5 and 8, frame 5
    // sends the first three and keeps the last.
    const auto last = injected.upper_bound(frame);
    for (auto it = injected.begin(); it != last; ++it) {
        // SDL copies the event into its own queue, so the map entry can be erased afterwards.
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

// The release comes hold frames after the press: frame 10 with hold 3 pushes the press before
// frame 10 and the release before frame 13. With hold 0 both go out before the same frame, press
// first.
void inject_press(int frame, int button, int hold)
{
    inject_button(frame, button, true);
    inject_button(frame + hold, button, false);
}

// Events injected before this call are kept, since only the frame count starts again.
void session_start()
{
    harness_use_dummy_drivers();
    test_clock_install(0);
    frames_run = 0;
    // Undos run newest first, so those registered later in the test run before game_reset. Outside
    // a test at_test_end registers nothing, and the caller has to reset the game itself.
    at_test_end(game_reset);
    game_init();
    // The program starts the title music before its first frame; so does a session.
    music_play("intro");
}

// Returns the frames really run, which can be fewer than n: if the fourth of ten ends the loop the
// result is 4, and it is 0 if the state is already ST_QUIT.
int session_run(int n, uint32_t frame_ms)
{
    int ran = 0;
    while (ran < n && state_main != ST_QUIT) {
        test_clock_advance(frame_ms);
        // Uses the session's count, not this call's: after a run of 10 frames, the next call
        // starts with the events for frame 10.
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

// This is also the number of the next frame to run, so an event injected for it goes out with that
// frame.
int session_frame()
{
    return frames_run;
}

namespace {

bool mixer_open()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns how many times the mixer has been opened, and 0 when it is closed.
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

void sound_close()
{
    // The mixer's calls are safe only while it is open.
    if (mixer_open()) {
        // Halting a channel reports it through this callback, so it is removed first.
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    // sound_record_start skips sound_init while sound_enabled is set, so the flag must not outlive
    // the open mixer.
    sound_enabled = at_program_start.sound_enabled;
    volume = at_program_start.volume;
    fx_volume = at_program_start.fx_volume;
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
    replay_off();
    plat_set_clock(nullptr);
    plat_set_focus_listener(nullptr);
    plat_set_display_listener(nullptr);
    plat_controls_reset();
    keys_clear();
    injected.clear();
    // Events pushed for frames that never ran.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event left;
        while (SDL_PollEvent(&left) != 0) {
        }
    }
    frames_run = 0;
    // Comes last, so that it overrides what the calls above leave in these globals.
    globals_restore(at_program_start);
}
