// The cost of real frames: plays a recorded session of the corpus headless, as --replay --verify
// does, and measures every frame of the main loop, grouped by what the frame shows (the screens
// around the game, each stage, each boss fight).
//
//   qorv_replay_frames FILE [--busy-out LIST]     run in build/: the table, and the frames to count
//                                                 one by one written to LIST: each group's busiest
//                                                 1 % ("busy") and every frame that loaded more than
//                                                 the masks of rendered texts ("one")
//   valgrind --tool=callgrind --collect-atstart=no qorv_replay_frames FILE --busy-in LIST
//                                                 one dump per run of frames of one group and one per
//                                                 listed frame, labelled "GROUP", "GROUP#busy#N" or
//                                                 "GROUP#one#N"; lines "load N|GROUP|WHAT" name what
//                                                 a frame loaded. scripts/bench-replays adds them up
//
// A frame's group is what the game is at when the frame starts. A frame loads when it reads a picture
// file, builds a set of collision masks or loads a music file.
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
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "frontend/menu.h"
#include "game/main.h"
#include "game/options.h"
#include "game/session.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sprite/colmap.h"
#include "sprite/sprite.h"
#include "tools/insn_count/frame_group.h"

const char *data_dir = "./_episode1";

namespace {

uint64_t now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// What a frame read or built, from the game's own counters and the cached pictures' flags.
struct LOADS {
    uint32_t images = 0;
    uint32_t masks = 0;
    uint32_t text_masks = 0;
    uint32_t music = 0;
};

LOADS loads_now()
{
    return LOADS{bmp_files_read, colmap_builds, 0, music_files_loaded};
}

bool cached(const SDL_Surface *s)
{
    for (const BMP_CACHE *e = bmp_cache; e != nullptr; e = e->next)
        if (e->surface == s)
            return true;
    return false;
}

// The masks built in a frame are the newest entries, at the head of the list; those of rendered texts
// (surfaces that are not cached pictures) are told apart.
LOADS loads_between(const LOADS &a, const LOADS &b)
{
    LOADS l{b.images - a.images, b.masks - a.masks, 0, b.music - a.music};
    uint32_t n = 0;
    for (const COLMAP_CACHE *c = colmaps; c != nullptr && n < l.masks; c = c->next, n++)
        if (!cached(c->img))
            l.text_masks++;
    l.masks -= l.text_masks;
    return l;
}

std::string describe(const LOADS &l)
{
    std::string d;
    auto add = [&d](uint32_t n, const char *what) {
        if (n > 0)
            d += (d.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(l.images, "pictures read");
    add(l.masks, "mask sets built");
    add(l.text_masks, "text mask sets");
    add(l.music, "music files");
    return d;
}

struct FRAME {
    int number;
    std::string group;
    uint64_t ns;
    std::string loads;
    // Loaded more than the masks of rendered texts (which many frames of play build, at little cost).
    bool loaded;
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
    std::map<int, std::string> listed;
    const bool counting = argc == 4 && std::string(argv[2]) == "--busy-in";
    if (argc == 4 && std::string(argv[2]) == "--busy-out")
        busy_out = argv[3];
    if (counting) {
        std::ifstream in(argv[3]);
        int f;
        for (std::string kind; in >> f >> kind;)
            listed[f] = kind;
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
        const std::string group = frame_group();
        if (counting) {
            const auto it = listed.find(n);
            const std::string want = it != listed.end() ? group + "#" + it->second + "#" + std::to_string(n) : group;
            if (want != label) {
                if (!label.empty())
                    CALLGRIND_DUMP_STATS_AT(label.c_str());
                label = want;
            }
            label_frames[label]++;
            CALLGRIND_TOGGLE_COLLECT;
        }
        const LOADS before = loads_now();
        const uint64_t start = now_ns();
        going = main_loop_frame();
        const uint64_t ns = now_ns() - start;
        if (counting)
            CALLGRIND_TOGGLE_COLLECT;
        const LOADS l = loads_between(before, loads_now());
        const std::string loads = describe(l);
        if (counting && !loads.empty())
            std::printf("load %d|%s|%s\n", n, group.c_str(), loads.c_str());
        frames.push_back(FRAME{n, group, ns, loads, l.images + l.masks + l.music > 0});
    }
    if (counting) {
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        for (const auto &[name, count] : label_frames)
            std::printf("frames %s|%d\n", name.c_str(), count);
        std::exit(session_end());
    }

    // Per group: the mean, the mean of its busiest 1 % (at least one frame) and its busiest frame.
    std::map<std::string, std::vector<const FRAME *>> groups;
    for (const FRAME &f : frames)
        groups[f.group].push_back(&f);
    std::ofstream list;
    if (!busy_out.empty())
        list.open(busy_out);
    std::printf("%-10s %8s %10s %16s %10s %12s  %s\n", "frames of", "count", "mean us", "busiest 1% us", "busiest", "us",
                "loaded");
    for (auto &[name, members] : groups) {
        std::sort(members.begin(), members.end(), [](const FRAME *a, const FRAME *b) { return a->ns > b->ns; });
        uint64_t total = 0;
        for (const FRAME *f : members)
            total += f->ns;
        const size_t top = std::max<size_t>(1, members.size() / 100);
        uint64_t top_total = 0;
        for (size_t i = 0; i < members.size(); i++) {
            if (i < top)
                top_total += members[i]->ns;
            if (list.is_open() && (i < top || members[i]->loaded))
                list << members[i]->number << (i < top ? " busy" : " one") << "\n";
        }
        const FRAME &worst = *members.front();
        std::printf("%-10s %8zu %10.1f %16.1f %10d %12.1f  %s\n", name.c_str(), members.size(),
                    total / 1000.0 / members.size(), top_total / 1000.0 / top, worst.number, worst.ns / 1000.0,
                    worst.loads.empty() ? "-" : worst.loads.c_str());
    }
    list.close();
    std::exit(session_end());
}
