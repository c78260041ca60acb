// Program start-up, the game-state machine and the main loop.
#include "game/main.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/font.h"
#include "core/image_cache.h"
#include "core/input.h"
#include "core/pacing.h"
#include "core/state.h"
#include "core/support.h"
#include "frontend/gameover.h"
#include "frontend/hiscore.h"
#include "frontend/hiscore_screen.h"
#include "frontend/menu.h"
#include "frontend/splash.h"
#include "game/attract.h"
#include "game/options.h"
#include "game/session.h"
#include "game/settings.h"
#include "game/viewer.h"
#include "platform/display.h"
#include "platform/pad.h"
#include "platform/system.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "stage/practice.h"
#include "stage/stage.h"
#include "qorv_config.h"

namespace {

constexpr const char *controls_file = "controls.txt";

void joystick_open()
{
    if (debug_mode) {
        logmsg(LOG_DEBUG, "%i joysticks found", plat_joystick_count());
        for (int i = 0; i < plat_joystick_count(); i++)
            logmsg(LOG_DEBUG, "stick %d: %s", i, plat_joystick_name(i));
    }
    if (plat_joystick_count() <= 0)
        return;
    PAD_JOYSTICK stick{};
    if (plat_joystick_open(&stick)) {
        logmsg(LOG_DEBUG, "Joystick 0:");
        logmsg(LOG_DEBUG, "Name: %s", plat_joystick_name(0));
        logmsg(LOG_DEBUG, "Axes: %d", stick.axes);
        logmsg(LOG_DEBUG, "Buttons: %d", stick.buttons);
        logmsg(LOG_DEBUG, "Balls: %d", stick.balls);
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
    // On standard error, which is not held back in a buffer: the player sees a mistake as the game starts.
    for (const std::string &path : paths) {
        std::string text;
        std::string why;
        const FILE_READ read = read_file_limited(path, player_file_limit, text, why);
        if (read == READ_REFUSED)
            std::fprintf(stderr, "%s %s: it is not used\n", path.c_str(), why.c_str());
        if (read != READ_DONE)
            continue;
        for (const std::string &complaint : plat_controls_add(text))
            std::fprintf(stderr, "INFO: %s %s\n", path.c_str(), complaint.c_str());
    }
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

void game_init()
{
    if (plat_display_missing())
        no_display();
    if (!plat_init(qorv_config::joystick_support != 0)) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant init SDL: %s", plat_error());
    }
    if (std::atexit(plat_quit) != 0) {
        CHECKPOINT();
        logmsg(LOG_WARN, "atexit dont returns zero");
    }
    if (plat_display_missing())
        no_display();
    plat_set_title(episode_title().c_str());
    const Uint32 flags = qorv_config::fullscreen ? SDL_FULLSCREEN : 0;
    screen = plat_set_video_mode(SCREEN_W, SCREEN_H, qorv_config::color_depth, flags);
    if (!screen) {
        CHECKPOINT();
        logmsg(LOG_FATAL, "cant open screen: %s", plat_error());
    }
    controls_load();
    plat_set_focus_listener(focus_pauses);
    plat_set_display_listener(display_switched);
    if (qorv_config::joystick_support && !options.no_joystick)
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
    plat_cursor_hide();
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
