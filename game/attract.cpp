// The attract demo, played inside a session: the demo's recording serves the game's clock and events,
// while the session goes on recording (or playing back) the player's own input, which only ends it.
// A session with a demo in it so plays back exactly, as long as the same demo is shipped.
#include "game/attract.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/data_dir.h"
#include "core/difficulty.h"
#include "core/input.h"
#include "core/pacing.h"
#include "game/main.h"
#include "game/session.h"
#include "game/settings.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "platform/pad.h"
#include "platform/replay.h"
#include "player/weapon.h"
#include "sound/sound.h"
#include "sprite/controller.h"
#include "sprite/sprite.h"

namespace {

constexpr int ALL_SPRITES = 0xff00;

struct ATTRACT {
    bool enabled = false;
    // Idle time-outs of the main menu so far: every second one shows the demo.
    uint32_t timeouts = 0;
    bool wanted = false;
    bool playing = false;
    // What the player had set, back after the demo.
    int32_t difficulty = 0;
    int32_t show_fps = 0;
    int32_t killray_toggle = 0;
    ATTRACT_END last{ATTRACT_ENDED_NONE, 0};
};

ATTRACT attract;

bool read_demo(REPLAY_FILE &file)
{
    std::ifstream in(std::string(data_dir) + "/" + ATTRACT_DEMO_FILE, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!attract_demo_check(bytes.str(), episode_name(), session_data_hash()).empty())
        return false;
    return replay_parse(bytes.str(), file).empty();
}

int32_t recorded_difficulty(const REPLAY_FILE &file)
{
    for (const REPLAY_BLOB &b : file.header.blobs) {
        SETTINGS s;
        if (b.name == "settings.txt" && b.present && settings_parse(b.data, s) && (s.known & SETTING_DIFFICULTY))
            return s.difficulty;
    }
    return 0;
}

void start()
{
    REPLAY_FILE file;
    if (!read_demo(file))
        return;
    attract.difficulty = difficulty;
    attract.show_fps = show_fps;
    attract.killray_toggle = killray_toggle;
    const int32_t demo_difficulty = recorded_difficulty(file);
    replay_demo_start(std::move(file));
    attract.playing = true;
    attract_demo_begin_state(demo_difficulty);
}

void end(int how)
{
    attract.last = ATTRACT_END{how, replay_demo_frames()};
    replay_demo_stop();
    attract.playing = false;
    controller_remove_all();
    sprite_remove_all(ALL_SPRITES);
    // Back on the player's own clock before anything measures it.
    pacing_init();
    difficulty = attract.difficulty;
    show_fps = attract.show_fps;
    killray_toggle = attract.killray_toggle;
    keys_clear();
    music_play("intro");
    if (state_main != ST_QUIT)
        set_state(ST_TITLE, 0, 1);
}

}  // namespace

void attract_enable(bool on)
{
    attract.enabled = on;
}

void attract_reset()
{
    if (attract.playing)
        replay_demo_stop();
    attract = ATTRACT{};
}

ATTRACT_END attract_last_end()
{
    return attract.last;
}

bool attract_enabled()
{
    return attract.enabled;
}

bool attract_playing()
{
    return attract.playing;
}

void attract_demo_begin_state(int32_t demo_difficulty)
{
    // Whatever the screen before it left in the list (the menu's items) goes.
    controller_remove_all();
    sprite_remove_all(ALL_SPRITES);
    std::srand(1);
    difficulty = demo_difficulty;
    killray_toggle = 0;
    pacing_init();
    keys_clear();
    set_state(ST_PLAYING, 0, 1);
}

std::string attract_demo_check(const std::string &bytes, std::string episode, uint64_t data_hash)
{
    REPLAY_FILE file;
    const std::string problem = replay_parse(bytes, file);
    if (!problem.empty())
        return problem;
    bool is_demo = false;
    for (const REPLAY_BLOB &b : file.header.blobs)
        is_demo = is_demo || b.name == ATTRACT_DEMO_BLOB;
    if (!is_demo)
        return "not a demo";
    if (file.header.episode != episode)
        return "a demo of another episode";
    if (file.header.data_hash != data_hash)
        return "a demo of other data files";
    return "";
}

void attract_frame_start()
{
    if (!attract.playing)
        return;
    SDL_Event e;
    while (plat_poll_event_live(&e)) {
        if (e.type == SDL_QUIT) {
            set_state(ST_QUIT, 0, 1);
            end(ATTRACT_ENDED_BY_PLAYER);
            return;
        }
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_KEYDOWN) {
            end(ATTRACT_ENDED_BY_PLAYER);
            return;
        }
    }
}

void attract_after_state()
{
    // Only the main menu's own time-out, never the HIGH SCORES item.
    if (!attract.enabled || attract.playing || state_main != ST_HISCORE_SHOW || state_init != 1 ||
        main_menu.timeout != -3)
        return;
    attract.timeouts++;
    attract.wanted = attract.timeouts % 2 == 1;
}

void attract_frame_end()
{
    if (attract.wanted) {
        attract.wanted = false;
        start();
        return;
    }
    if (!attract.playing)
        return;
    const REPLAY_STEP step = replay_demo_frame_end(session_state_check);
    if (step.result == REPLAY_FINISHED)
        end(ATTRACT_ENDED_AT_ITS_END);
    else if (step.result != REPLAY_GO)
        end(ATTRACT_ENDED_DIFFERENT);
}
