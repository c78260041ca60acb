// Makes the replay corpus: plays scripted sessions through the keyboard and the virtual pad, on a
// clock that steps like a 60 Hz display, and records them as any run of the game records itself.
// The same program and data give the same file, byte for byte.
//
//   qorv_recorder DATA_DIR SCENARIO OUT.qrp      (run in the folder that holds DATA_DIR)
//
// Scenarios: "game" (a whole game: through stage 1 to its boss, game over, a name entered, quit)
// and "pause" (the options changed, a game paused, continued, paused and left, quit); "long" plays
// on as long as the ship lasts, up to ten minutes, for the benchmarks; "demo" is the attract demo, a
// new game from the main menu recorded from its start; "attract" a session with attract on (the
// demo on the idle menu, ended by a key, then the high-score table).
// With QORV_RECORDER_TRACE set, every lost life is logged with what was near the ship.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/attract.h"
#include "core/data_dir.h"
#include "core/state.h"
#include "frontend/hiscore_screen.h"
#include "frontend/menu.h"
#include "game/main.h"
#include "game/session.h"
#include "platform/clock.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/sprite.h"

const char *data_dir = "./_episode1";

namespace {

bool in_lookahead = false;
std::string out_path;
uint32_t now_ms = 0;
int frames = 0;
// No scenario runs longer than this; a session that does was steered into a corner.
constexpr int frame_limit = 60 * 60 * 12;

uint32_t clock_ms()
{
    return now_ms;
}

[[noreturn]] void give_up(const char *what)
{
    std::fprintf(stderr, "qorv_recorder: %s (frame %d, state %d/%d)\n", what, frames, state_main, state_sub);
    std::exit(1);
}

bool ship_in_play();

// 16, 17, 17 ms: three frames of a 60 Hz display take 50 ms.
void frame()
{
    now_ms += frames % 3 == 0 ? 16 : 17;
    frames++;
    if (frames > frame_limit)
        give_up("the session takes too long");
    static int lives = -1;
    main_loop_frame();
    if (!in_lookahead && std::getenv("QORV_RECORDER_TRACE") != nullptr && ship_in_play()) {
        const auto *p = static_cast<const PLAYER *>(player->data);
        if (p->lives != lives) {
            std::fprintf(stderr, "frame %d: lives %d score %d ship %.0f,%.0f\n", frames, p->lives, p->score,
                         static_cast<double>(player->x), static_cast<double>(player->y));
            for (const SPRITE *s = sprites; s != nullptr; s = s->next)
                if (s->y > player->y - 60 && s->y < player->y + 60 && s->x > player->x - 60 &&
                    s->x < player->x + 60)
                    std::fprintf(stderr, "  type %x at %.0f,%.0f size %dx%d flags %x\n", static_cast<int>(s->type),
                                 static_cast<double>(s->x), static_cast<double>(s->y),
                                 s->w, s->h, s->flags);
        }
        lives = p->lives;
    }
}

void key(SDLKey sym, bool down)
{
    SDL_Event e{};
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

bool run_until(const std::function<bool()> &done, int limit)
{
    for (int n = 0; n < limit; n++) {
        if (done())
            return true;
        frame();
    }
    return done();
}

void wait_frames(int n)
{
    for (int i = 0; i < n; i++)
        frame();
}

void tap(SDLKey sym, int hold = 3)
{
    key(sym, true);
    wait_frames(hold);
    key(sym, false);
    wait_frames(2);
}

// Holds the key until `moved` says the game took it, then lets go.
void hold_until(SDLKey sym, const std::function<bool()> &moved)
{
    key(sym, true);
    if (!run_until(moved, 120))
        give_up("a key had no effect");
    key(sym, false);
    wait_frames(2);
}

MENU *menu_of(int sub)
{
    static MENU *const menus[] = {&main_menu, &pause_menu, &options_menu, &volume_menu, &difficulty_menu, &fps_menu};
    return menus[sub];
}

// Moves the highlight of the menu on screen to `item` and chooses it.
void menu_pick(int item)
{
    if (!run_until([] { return state_main == ST_MENU && state_init == 0; }, 600))
        give_up("no menu");
    const int sub = state_sub;
    MENU *m = menu_of(sub);
    wait_frames(20);
    while (m->selected != item) {
        const int before = m->selected;
        hold_until(SDLK_DOWN, [&] { return m->selected != before; });
        wait_frames(8);
    }
    tap(SDLK_SPACE);
    if (!run_until([&] { return state_main != ST_MENU || state_sub != sub || state_init == 1; }, 200))
        give_up("the menu did not take the choice");
}

void entry_choose(int cell)
{
    while (entry_cursor != cell) {
        const int before = entry_cursor;
        SDLKey sym = SDLK_RIGHT;
        if (cell / 10 > before / 10)
            sym = SDLK_DOWN;
        else if (cell / 10 < before / 10)
            sym = SDLK_UP;
        else if (cell < before)
            sym = SDLK_LEFT;
        hold_until(sym, [&] { return entry_cursor != before; });
    }
    hold_until(SDLK_SPACE, [] { return entry_step == 20 || state_main != ST_HISCORE_ENTRY; });
}

// The held arrows of the autopilot.
struct STICK {
    int dx = 0;
    int dy = 0;
};
STICK stick;

void stick_set(int dx, int dy)
{
    if (dx != stick.dx) {
        if (stick.dx != 0)
            key(stick.dx < 0 ? SDLK_LEFT : SDLK_RIGHT, false);
        if (dx != 0)
            key(dx < 0 ? SDLK_LEFT : SDLK_RIGHT, true);
    }
    if (dy != stick.dy) {
        if (stick.dy != 0)
            key(stick.dy < 0 ? SDLK_UP : SDLK_DOWN, false);
        if (dy != 0)
            key(dy < 0 ? SDLK_UP : SDLK_DOWN, true);
    }
    stick = STICK{dx, dy};
}

bool ship_in_play()
{
    for (const SPRITE *s = sprites; s != nullptr; s = s->next)
        if (s == player && s->type == SP_PLAYER)
            return true;
    return false;
}

// What holding the stick one way for a while would bring, found out by a copy of the game: a
// forked process plays on from this very frame and reports back. The game is deterministic, so
// the copy sees exactly what the recorded session would.
struct OUTCOME {
    int hit_at;  // frames until the ship is hit; lookahead_frames + 1 when it is not
    int32_t score_gain;
    float x;
    float y;
};

constexpr int lookahead_frames = 45;
constexpr int decision_frames = 6;

const PLAYER *ship_data()
{
    return ship_in_play() ? static_cast<const PLAYER *>(player->data) : nullptr;
}

OUTCOME try_move(int dx, int dy)
{
    OUTCOME o{lookahead_frames + 1, 0, 0, 0};
    int fds[2];
    if (pipe(fds) != 0)
        give_up("no pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        give_up("no fork");
    if (pid == 0) {
        close(fds[0]);
        in_lookahead = true;
        const PLAYER *p = ship_data();
        const int32_t lives = p->lives;
        const int32_t score = p->score;
        stick_set(dx, dy);
        for (int t = 1; t <= lookahead_frames; t++) {
            frame();
            p = ship_data();
            if (p == nullptr || p->lives < lives || state_main != ST_PLAYING) {
                o.hit_at = t;
                break;
            }
        }
        if (p != nullptr) {
            o.score_gain = p->score - score;
            o.x = player->x;
            o.y = player->y;
        }
        const ssize_t n = write(fds[1], &o, sizeof o);
        _exit(n == sizeof o ? 0 : 1);
    }
    close(fds[1]);
    if (read(fds[0], &o, sizeof o) != sizeof o)
        give_up("a lookahead failed");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return o;
}

// Fire held; the stick goes where the ship lives longest, scores most and keeps to the lower
// middle of the screen. Without `dodge` it stands still and takes what comes.
void autopilot_step(bool dodge)
{
    if (!dodge || !ship_in_play() || ship_data()->status != PL_NORMAL) {
        stick_set(0, 0);
        return;
    }
    if (frames % decision_frames != 0)
        return;
    int best_dx = 0;
    int best_dy = 0;
    float best = -1e30f;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            const OUTCOME o = try_move(dx, dy);
            const float centre = std::abs(o.x + player->w / 2 - 160) + std::abs(o.y - 175) * 2;
            const float value = o.hit_at * 100000.0f + o.score_gain * 10.0f - centre;
            if (value > best) {
                best = value;
                best_dx = dx;
                best_dy = dy;
            }
        }
    }
    stick_set(best_dx, best_dy);
}

bool boss_on_screen()
{
    for (const SPRITE *s = sprites; s != nullptr; s = s->next)
        if (s->type == SP_EN_BOSS01 || s->type == SP_EN_BOSS02 || s->type == SP_EN_BOSS03)
            return true;
    return false;
}

void to_main_menu()
{
    if (!run_until([] { return state_main == ST_SPLASH && state_init == 0; }, 10))
        give_up("no splash");
    wait_frames(30);
    tap(SDLK_SPACE);
    if (!run_until([] { return state_main == ST_MENU; }, 900))
        give_up("no main menu");
}

void quit_from_title()
{
    if (!run_until([] { return state_main == ST_MENU && state_sub == MENU_MAIN; }, 900))
        give_up("no way back to the main menu");
    menu_pick(3);
    if (state_main != ST_QUIT)
        give_up("the game did not quit");
}

// A score beyond the default table's fifth place, with a margin.
constexpr int32_t TABLE_SCORE = 11000;

void scenario_game()
{
    to_main_menu();
    menu_pick(0);
    key(SDLK_SPACE, true);
    // Fight through the stage until its boss shows and a while after.
    if (!run_until(
            [] {
                autopilot_step(true);
                return boss_on_screen() || state_main != ST_PLAYING;
            },
            60 * 60 * 4))
        give_up("no boss");
    if (state_main != ST_PLAYING)
        give_up("the game ended before the boss");
    // On through the boss fight and into the next stage until the score takes the game into the table.
    run_until(
        [] {
            autopilot_step(true);
            const PLAYER *p = ship_data();
            return state_main != ST_PLAYING || (p && p->level > 1);
        },
        60 * 180);
    run_until(
        [] {
            autopilot_step(true);
            const PLAYER *p = ship_data();
            return state_main != ST_PLAYING || (p && p->score > TABLE_SCORE);
        },
        60 * 240);
    // Then let the ship be hit until the game is over.
    if (!run_until(
            [] {
                autopilot_step(false);
                return state_main != ST_PLAYING;
            },
            60 * 60 * 5))
        give_up("the game does not end");
    key(SDLK_SPACE, false);
    stick_set(0, 0);
    if (!run_until([] { return state_main == ST_HISCORE_ENTRY; }, 900))
        give_up("no name entry: the score does not make the table");
    if (!run_until([] { return entry_cursor == 0; }, 300))
        give_up("the name entry does not start");
    // "QORV", then OK.
    for (int cell : {16, 14, 23, 38, 39})
        entry_choose(cell);
    quit_from_title();
}

// As long a game as the ship lasts, up to ten minutes of play: the stages and bosses it reaches
// for the benchmarks of real frames (not part of the corpus the tests verify).
void scenario_long()
{
    to_main_menu();
    menu_pick(0);
    key(SDLK_SPACE, true);
    run_until(
        [] {
            autopilot_step(true);
            return state_main != ST_PLAYING;
        },
        60 * 60 * 10);
    key(SDLK_SPACE, false);
    stick_set(0, 0);
    if (state_main == ST_PLAYING) {
        tap(SDLK_ESCAPE);
        menu_pick(1);
    }
    if (!run_until([] { return state_main == ST_HISCORE_ENTRY || state_main == ST_TITLE; }, 900))
        give_up("no way out of the game");
    if (state_main == ST_HISCORE_ENTRY) {
        if (!run_until([] { return entry_cursor == 0; }, 300))
            give_up("the name entry does not start");
        entry_choose(39);
    }
    quit_from_title();
}

void scenario_pause()
{
    to_main_menu();
    // Options: FX volume 2, HARD, frame rate shown, back.
    menu_pick(1);
    menu_pick(0);
    menu_pick(2);
    menu_pick(1);
    menu_pick(2);
    menu_pick(2);
    menu_pick(1);
    menu_pick(3);
    menu_pick(0);
    key(SDLK_SPACE, true);
    run_until(
        [] {
            autopilot_step(true);
            return false;
        },
        400);
    stick_set(0, 0);
    key(SDLK_SPACE, false);
    tap(SDLK_ESCAPE);
    wait_frames(200);
    menu_pick(0);
    run_until(
        [] {
            autopilot_step(true);
            return false;
        },
        200);
    stick_set(0, 0);
    tap(SDLK_ESCAPE);
    wait_frames(60);
    menu_pick(1);
    quit_from_title();
}

// The attract demo: from the main menu a new game begins as the game begins its demos, recorded from
// there on (a demo is not a whole run), played by the autopilot for about 45 seconds or until it ends.
void scenario_demo()
{
    to_main_menu();
    run_until([] { return false; }, 30);
    REPLAY_HEADER header{episode_name(), data_files_hash(), replay_sdl_kind(), {}};
    header.blobs.push_back(REPLAY_BLOB{ATTRACT_DEMO_BLOB, true, "1"});
    replay_record_start(header);
    attract_demo_begin_state(0);
    key(SDLK_SPACE, true);
    run_until(
        [] {
            autopilot_step(true);
            return state_main != ST_PLAYING;
        },
        60 * 45);
    key(SDLK_SPACE, false);
    stick_set(0, 0);
    wait_frames(2);
    const REPLAY_CHECK last = session_check();
    replay_record_finish(&last);
    if (!write_file_atomically(out_path, replay_record_bytes()))
        give_up("cannot write the demo");
    std::exit(0);
}

// Attract on: the idle main menu plays the demo, watched a while and ended by a key; idle again, the
// high-score table comes instead; then quit.
void scenario_attract()
{
    to_main_menu();
    if (!run_until([] { return attract_playing(); }, 60 * 60))
        give_up("no demo on the idle menu");
    wait_frames(600);
    tap(SDLK_SPACE);
    if (!run_until([] { return state_main == ST_TITLE; }, 60))
        give_up("a key did not end the demo");
    if (!run_until([] { return state_main == ST_HISCORE_SHOW; }, 60 * 60) || attract_playing())
        give_up("no high-score table the second time");
    if (!run_until([] { return state_main != ST_HISCORE_SHOW; }, 60 * 60))
        give_up("the high-score table does not end");
    quit_from_title();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qorv_recorder DATA_DIR game|pause|long|demo|attract OUT.qrp\n");
        return 2;
    }
    data_dir = argv[1];
    const std::string scenario = argv[2];
    void (*run)() = scenario == "game"    ? scenario_game
                    : scenario == "pause" ? scenario_pause
                    : scenario == "long"  ? scenario_long
                    : scenario == "demo"  ? scenario_demo
                    : scenario == "attract" ? scenario_attract
                                          : nullptr;
    if (run == nullptr) {
        std::fprintf(stderr, "qorv_recorder: unknown scenario %s\n", argv[2]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // No sound, and so no audio thread that could hold a lock when a lookahead forks.
    setenv("SDL_AUDIODRIVER", "none", 1);
    plat_set_clock(clock_ms);
    out_path = argv[3];
    attract_enable(scenario == "attract");
    // A demo records itself from the new game on.
    if (scenario != "demo")
        session_begin_sandboxed(argv[3]);
    game_init();
    music_play("intro");
    run();
    session_end();
    std::printf("%s: %d frames, %.1f minutes of play\n", argv[3], frames, frames / 3600.0);
    return 0;
}
