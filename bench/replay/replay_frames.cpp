// The cost of real frames: plays a recorded session of the corpus headless, as --replay --verify
// does, and measures every frame of the main loop, grouped by what the frame shows (the screens
// around the game, each stage, each boss fight).
//
//   qorv_replay_frames FILE [--busy-out LIST]     run in build/: the table, and the busiest 1 % of
//                                                 each group's frames written to LIST
//   valgrind --tool=callgrind --collect-atstart=no qorv_replay_frames FILE --busy-in LIST
//                                                 one dump per run of frames of one label
//                                                 ("stage 1", "stage 1 busy", ...); scripts/bench
//                                                 adds them up
//
// A frame's group is what the game is at when the frame starts.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header the counting run is not available; the timing still is.
#define CALLGRIND_DUMP_STATS_AT(label) ((void)(label))
#define CALLGRIND_TOGGLE_COLLECT ((void)0)
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/options.h"
#include "core/session.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/sprite.h"

const char *data_dir = "./_episode1";

namespace {

std::string group_now()
{
    if (state_main != ST_PLAYING && !(state_main == ST_MENU && state_sub == MENU_PAUSE))
        return "screens";
    int level = 0;
    std::string boss;
    for (const SPRITE *s = sprites; s != nullptr; s = s->next) {
        if (s == player && s->type == SP_PLAYER && s->data != nullptr)
            level = static_cast<const PLAYER *>(s->data)->level;
        if (s->type == SP_EN_BOSS01 || s->type == SP_EN_BOSS02 || s->type == SP_EN_BOSS03)
            boss = "boss " + std::to_string(s->type - SP_EN_BOSS01 + 1);
    }
    if (state_main == ST_MENU)
        return "paused";
    // The frame that sets the stage up has no ship yet.
    if (level == 0)
        return "screens";
    return boss.empty() ? "stage " + std::to_string(level) : boss;
}

uint64_t now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

struct FRAME {
    int number;
    std::string group;
    uint64_t ns;
};

std::string episode_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    REPLAY_FILE file;
    if (!replay_parse(bytes, file).empty())
        return "episode1";
    return file.header.episode;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qorv_replay_frames FILE [--busy-out LIST | --busy-in LIST]\n");
        return 2;
    }
    const std::string path = argv[1];
    std::string busy_out;
    std::set<int> busy;
    const bool counting = argc == 4 && std::string(argv[2]) == "--busy-in";
    if (argc == 4 && std::string(argv[2]) == "--busy-out")
        busy_out = argv[3];
    if (counting) {
        std::ifstream in(argv[3]);
        for (int f; in >> f;)
            busy.insert(f);
    }
    static const std::string dir = "./_" + episode_of(path);
    data_dir = dir.c_str();
    OPTIONS o;
    o.replay = path;
    o.verify = true;
    session_begin(o);
    game_init();
    music_play("intro");

    std::vector<FRAME> frames;
    std::map<std::string, int> label_frames;
    std::string label;
    bool going = true;
    for (int n = 0; going; n++) {
        const std::string group = group_now();
        if (counting) {
            const std::string want = busy.count(n) ? group + " busy" : group;
            if (want != label) {
                if (!label.empty())
                    CALLGRIND_DUMP_STATS_AT(label.c_str());
                label = want;
            }
            label_frames[label]++;
            CALLGRIND_TOGGLE_COLLECT;
        }
        const uint64_t start = now_ns();
        going = main_loop_frame();
        const uint64_t ns = now_ns() - start;
        if (counting)
            CALLGRIND_TOGGLE_COLLECT;
        frames.push_back(FRAME{n, group, ns});
    }
    if (counting) {
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        for (const auto &[name, count] : label_frames)
            std::printf("frames %s|%d\n", name.c_str(), count);
        std::exit(session_end());
    }

    // Per group: the mean, and the mean of its busiest 1 % (at least one frame).
    std::map<std::string, std::vector<const FRAME *>> groups;
    for (const FRAME &f : frames)
        groups[f.group].push_back(&f);
    std::ofstream list;
    if (!busy_out.empty())
        list.open(busy_out);
    std::printf("%-10s %8s %10s %16s\n", "frames of", "count", "mean us", "busiest 1% us");
    for (auto &[name, members] : groups) {
        std::sort(members.begin(), members.end(), [](const FRAME *a, const FRAME *b) { return a->ns > b->ns; });
        uint64_t total = 0;
        for (const FRAME *f : members)
            total += f->ns;
        const size_t top = std::max<size_t>(1, members.size() / 100);
        uint64_t top_total = 0;
        for (size_t i = 0; i < top; i++) {
            top_total += members[i]->ns;
            if (list.is_open())
                list << members[i]->number << "\n";
        }
        std::printf("%-10s %8zu %10.1f %16.1f\n", name.c_str(), members.size(), total / 1000.0 / members.size(),
                    top_total / 1000.0 / top);
    }
    list.close();
    std::exit(session_end());
}
