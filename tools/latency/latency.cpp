// How soon the screen shows what the player pressed: plays a recorded session headless, as
// --replay --verify does, and for every press of a steering key and of fire finds the frame that took
// its event and the first frame whose picture shows its effect (the ship drawn elsewhere, a new shot
// drawn). The game takes at most one event a frame, at the frame's start, so an event reaches the game
// in the first frame after it arrived unless another event came just before it.
//
//   qorv_latency FILE.qrp      (run in the folder that holds the episode's data directory)
//
// Prints one line per kind of press, how often an event came right behind another (it may have waited
// a frame in SDL's queue then), and "worst N frames from the event to the screen": N is 1 when every
// press showed in the frame that took its event.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/data_dir.h"
#include "core/input.h"
#include "game/main.h"
#include "game/options.h"
#include "core/pacing.h"
#include "game/session.h"
#include "core/state.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/sprite.h"

const char *data_dir = "./_episode1";

namespace {

struct LOOK {
    bool ship = false;
    float x = 0;
    float y = 0;
    int w = 0;
    int h = 0;
    // The newest player shot drawn, by sprite id (-1: none).
    int newest_shot = -1;
    float weapon_wait = 0;
    // The frame factor the next frame runs with.
    float factor = 1.0f;
    std::array<int32_t, 5> held{};
};

constexpr std::array<int, 5> watched = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_FIRE};
constexpr int FIRE = 4;
// A press whose effect has not shown within this many frames is reported as never shown.
constexpr int GIVE_UP = 30;

LOOK look()
{
    LOOK l;
    l.factor = frame_factor;
    for (size_t i = 0; i < watched.size(); i++)
        l.held[i] = keys[keymap[watched[i]]];
    for (const SPRITE *s = sprites; s != nullptr; s = s->next) {
        if ((s->type & 0xff00) == SP_PL_SHOT && (s->flags & SF_VISIBLE))
            l.newest_shot = std::max(l.newest_shot, static_cast<int>(s->id));
        if (s == player && s->type == SP_PLAYER && s->data != nullptr && (s->flags & SF_VISIBLE)) {
            l.ship = true;
            l.x = s->x;
            l.y = s->y;
            l.w = s->w;
            l.h = s->h;
            l.weapon_wait = static_cast<const PLAYER *>(s->data)->weapon_wait;
        }
    }
    return l;
}

struct PENDING {
    int key = -1;
    int taken = 0;
    LOOK before;
};

struct TALLY {
    int presses = 0;
    int same_frame = 0;
    int worst = 0;
    int never = 0;
};

// Only presses the ship can answer: fire when its cooldown runs out in that frame; a steering key
// with no other steering key held and room to move that way.
bool can_answer(size_t k, const LOOK &l)
{
    if (k == FIRE)
        return l.weapon_wait <= l.factor;
    for (size_t other = 0; other < FIRE; other++)
        if (other != k && l.held[other])
            return false;
    switch (watched[k]) {
    case KEY_LEFT:
        return l.x > 0;
    case KEY_RIGHT:
        return l.x < 320 - l.w;
    case KEY_UP:
        return l.y > 0;
    default:
        return l.y < 240 - l.h;
    }
}

bool shows(const PENDING &p, const LOOK &now)
{
    if (!now.ship || !p.before.ship)
        return false;
    if (p.key == FIRE)
        return now.newest_shot > p.before.newest_shot;
    return now.x != p.before.x || now.y != p.before.y;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qorv_latency FILE.qrp\n");
        return 2;
    }
    const std::string path = argv[1];
    const bool ruvo = path.find("ruvo") != std::string::npos;
    data_dir = ruvo ? "./_ruvo" : "./_episode1";
    OPTIONS o;
    o.replay = path;
    o.verify = true;
    session_begin(o);
    game_init();
    music_play("intro");

    std::array<TALLY, 2> tally{};
    std::array<PENDING, 5> pending{};
    LOOK last = look();
    int frame = 0;
    int queued = 0;
    bool last_took = false;
    while (main_loop_frame()) {
        frame++;
        const LOOK now = look();
        bool took = false;
        for (size_t k = 0; k < watched.size(); k++) {
            if (now.held[k] == last.held[k])
                continue;
            took = true;
            if (now.held[k] && now.ship && last.ship && can_answer(k, last))
                pending[k] = PENDING{static_cast<int>(k), frame, last};
        }
        // Two events in a row: the second may have waited a frame behind the first.
        if (took && last_took)
            queued++;
        last_took = took;
        for (PENDING &p : pending) {
            if (p.key < 0)
                continue;
            TALLY &t = tally[p.key == FIRE ? 1 : 0];
            const int after = frame - p.taken;
            if (shows(p, now) || after > GIVE_UP) {
                t.presses++;
                if (after > GIVE_UP)
                    t.never++;
                else {
                    t.same_frame += after == 0;
                    t.worst = std::max(t.worst, after);
                }
                p.key = -1;
            }
        }
        last = now;
    }
    const char *names[] = {"steering", "fire"};
    int worst = 0;
    for (int i = 0; i < 2; i++) {
        const TALLY &t = tally[i];
        std::printf("%s: %d presses, shown in the frame that took the event %d, at most %d frames later, never %d\n",
                    names[i], t.presses, t.same_frame, t.worst, t.never);
        worst = std::max(worst, t.never > 0 ? GIVE_UP : t.worst);
    }
    std::printf("frames that took an event right after a frame that took one: %d\n", queued);
    // The event is taken at the start of the first frame after it arrived: one frame, plus any later.
    std::printf("worst %d frames from the event to the screen\n", worst + 1);
    return session_end();
}
