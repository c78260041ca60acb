// Program start-up, the game states and the main loop.
#include "core/image_cache.h"
#include "core/pixels.h"
#include "core/state.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/attract.h"
#include "core/blit.h"
#include "core/data_dir.h"
#include "core/options.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/support.h"
#include "core/viewer.h"
#include "frontend/font.h"
#include "frontend/gameover.h"
#include "frontend/hiscore.h"
#include "frontend/hiscore_screen.h"
#include "frontend/menu.h"
#include "frontend/splash.h"
#include "qorv_config.h"
#include "platform/display.h"
#include "platform/pad.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "stage/practice.h"
#include "stage/stage.h"

int32_t state_main = 0;
int32_t state_sub = 0;
int32_t state_init = 0;

SDL_Surface *screen = nullptr;

namespace {

constexpr const char *controls_file = "controls.txt";

// Stays open for the life of the program.
SDL_Joystick *joystick = nullptr;

void joystick_open()
{
    if (debug_mode) {
        logmsg(LOG_DEBUG, "%i joysticks found", SDL_NumJoysticks());
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            logmsg(LOG_DEBUG, "stick %d: %s", i, SDL_JoystickName(i));
    }
    if (SDL_NumJoysticks() <= 0)
        return;
    joystick = SDL_JoystickOpen(0);
    if (joystick) {
        plat_pad_select(SDL_JoystickName(0));
        logmsg(LOG_DEBUG, "Joystick 0:");
        logmsg(LOG_DEBUG, "Name: %s", SDL_JoystickName(0));
        logmsg(LOG_DEBUG, "Axes: %d", SDL_JoystickNumAxes(joystick));
        logmsg(LOG_DEBUG, "Buttons: %d", SDL_JoystickNumButtons(joystick));
        logmsg(LOG_DEBUG, "Balls: %d", SDL_JoystickNumBalls(joystick));
    } else {
        CHECKPOINT();
        logmsg(LOG_WARN, "could not open joystick #0");
    }
}

// The mapping files of the data directory and then the player's own folder: the later one wins.
void controls_load()
{
    if (!settings_active())
        return;
    std::vector<std::string> paths = {std::string(data_dir) + "/" + controls_file};
    if (const std::string own = player_file(controls_file); own != paths.front())
        paths.push_back(own);
    for (const std::string &path : paths)
        for (const std::string &complaint : plat_controls_load(path.c_str()))
            logmsg(LOG_INFO, "%s %s", path.c_str(), complaint.c_str());
}

// Rather than let SDL draw the game as coloured text in the terminal.
void no_display()
{
    CHECKPOINT();
    logmsg(LOG_FATAL, "no display found: start the game on a desktop, or set SDL_VIDEODRIVER=dummy to run it "
                      "with nothing shown");
}

// Focus lost in play pauses the game; on every other screen it changes nothing.
bool focus_pauses()
{
    return state_main == ST_PLAYING;
}

void display_switched()
{
    settings_changed(SETTING_FULLSCREEN);
}

void playing_init()
{
    sound_play(SND_HIT);
    // A practice game opens with its own stage's music.
    music_play(practice_on() ? ("stage" + std::to_string(practice.stage)).c_str() : "stage1");
    stage_start();
}

void gameover_setup()
{
    sound_play(SND_SHIPDST);
    music_stop();
    gameover_init();
    music_play("intro");
}

struct STATE_HANDLERS {
    void (*init)();
    void (*work)();
};

// Indexed by state_main; the unused value 3 and ST_QUIT have no work.
constexpr std::array<STATE_HANDLERS, 8> state_handlers = {{
    {splash_init, splash_work},
    {title_init, title_work},
    {menu_screen_init, menu_screen_work},
    {nullptr, nullptr},
    {playing_init, stage_work},
    {gameover_setup, gameover_work},
    {hsc_show_init, hsc_show_work},
    {hsc_entry_init, hsc_entry_work},
}};

void state_dispatch()
{
    if (state_main < 0 || state_main >= static_cast<int32_t>(state_handlers.size()))
        return;
    const STATE_HANDLERS &h = state_handlers[state_main];
    if (!h.work)
        return;
    if (state_init) {
        h.init();
        // Also clears an init flag the set-up itself asked for.
        state_init = 0;
    }
    h.work();
}

// The screens around the game: neither play nor the pause menu over it, nor the end of the program.
bool on_screens()
{
    return state_main != ST_PLAYING && state_main != ST_QUIT && !(state_main == ST_MENU && state_sub == MENU_PAUSE);
}

}  // namespace

void set_state(int main, int sub, int init)
{
    if (main >= 0)
        state_main = main;
    if (sub >= 0)
        state_sub = sub;
    if (init >= 0)
        state_init = init;
}

void game_init()
{
    if (plat_display_missing())
        no_display();
    const Uint32 subsystems = qorv_config::joystick_support ? SDL_INIT_VIDEO | SDL_INIT_JOYSTICK : SDL_INIT_VIDEO;
    if (SDL_Init(subsystems) < 0) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant init SDL: %s", SDL_GetError());
    }
    if (std::atexit(SDL_Quit) != 0) {
        CHECKPOINT();
        logmsg(LOG_WARN, "atexit dont returns zero");
    }
    if (plat_display_missing())
        no_display();
    const Uint32 flags = qorv_config::fullscreen ? SDL_FULLSCREEN : 0;
    screen = plat_set_video_mode(SCREEN_W, SCREEN_H, qorv_config::color_depth, flags);
    if (!screen) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant open screen: %s", SDL_GetError());
    }
    controls_load();
    plat_set_focus_listener(focus_pauses);
    plat_set_display_listener(display_switched);
    surface_calls_init();
    fade_init();
    if (qorv_config::joystick_support)
        joystick_open();
    keymap_init();
    keys_clear();
    bmp_preload();
    sprite_pictures_preload();
    font_init();
    menus_clear_selected();
    hiscore_defaults();
    hiscore_load();
    pacing_init();
    set_state(ST_SPLASH, 0, 1);
    sound_init();
    settings_apply();
    SDL_ShowCursor(SDL_DISABLE);
}

bool main_loop_frame()
{
    if (state_main == ST_QUIT)
        return false;
    attract_frame_start();
    const bool played = state_main == ST_PLAYING;
    event_poll();
    const bool screens = on_screens();
    state_dispatch();
    attract_after_state();
    // Music that has played is read again here rather than when its next stage starts: in a frame that
    // neither starts nor ends play.
    if (screens && on_screens())
        music_reload();
    fps_display();
    plat_flip(screen);
    pacing_frame();
    settings_frame(played || state_main == ST_PLAYING);
    session_frame_end();
    attract_frame_end();
    return state_main != ST_QUIT;
}

void game_run()
{
    music_play("intro");
    if (session_watching())
        viewer_run(options.from);
    else
        while (main_loop_frame()) {
        }
    settings_flush();
    hiscore_save();
    std::exit(session_end());
}
