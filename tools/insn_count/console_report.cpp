// qorv_console_report: the console's frame budget from a run of qorv_console_frames under the ARM920T
// model (libqorv_arm920t): every frame's game, sound and present in estimated cycles, per stage, boss
// and screens, the checkpoints apart, the launch, and where the cycles went by thread and by file.
//
//   qorv_console_report [--gate CYCLES] NAME MODEL_OUT FRAMES_OUT
//   qorv_console_report --instructions NAME MODEL_OUT FRAMES_OUT    instructions only (another CPU's run)
//   qorv_console_report --launch MODEL_OUT                          a program's start to its first mark
//
// MODEL_OUT is the plugin's file, FRAMES_OUT the program's standard output. Cycles are the static
// timings plus the memory's costs, central (30 a line fill, 12 a dirty half line written back, 3 a
// single store that misses, 1.5 a word of a burst that misses, 20 a TLB walk), with a fast and a slow
// bound. With --gate, the exit status is 1 when a frame (game, sound and present) costs more than
// CYCLES at the central costs; the figures are deterministic, so this is no timing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A 200 MHz processor that draws 60 frames a second has 200e6 / 60 = 3.33e6 cycles for each of
// them.
constexpr double BUDGET = 3.33e6;
// A stricter line than the budget, which leaves about a tenth of a frame spare.
constexpr double TARGET = 3.0e6;

// Counts, not cycles. The order of the seven is a contract: parse() fills them in the order the
// model writes them, and cycles() picks them by index.
struct EVENTS {
    std::array<double, 7> v{};  // instructions, base, fills, writebacks, store misses, burst misses, walks

    EVENTS &operator+=(const EVENTS &o)
    {
        for (size_t i = 0; i < v.size(); i++)
            v[i] += o.v[i];
        return *this;
    }
    double insns() const { return v[0]; }
};

// Cycles per event, for v[2] to v[6] of EVENTS in that order.
struct COSTS {
    double fill, writeback, store_miss, burst_miss, walk;
};
// The rows follow the order of the enum below, so a row and its name must move together.
constexpr std::array<COSTS, 3> costs = {{{30, 12, 3, 1.5, 20}, {20, 8, 1.5, 1, 12}, {45, 20, 5, 3, 35}}};
enum { CENTRAL, FAST, SLOW };

// Base cycles already hold the static timings, so v[0], the instruction count, adds nothing here.
// With 1000 base cycles, 10 fills and 5 writebacks, the cost is 1000 + 300 + 60 = 1360 central,
// 1240 fast and 1550 slow.
double cycles(const EVENTS &e, int which = CENTRAL)
{
    const COSTS &c = costs[static_cast<size_t>(which)];
    return e.v[1] + e.v[2] * c.fill + e.v[3] * c.writeback + e.v[4] * c.store_miss + e.v[5] * c.burst_miss +
           e.v[6] * c.walk;
}

// Reads from where the stream stands, so the caller must first have taken the line's kind and any
// name or number after it. Numbers missing at the end of a line stay zero.
EVENTS parse(std::istringstream &in)
{
    EVENTS e;
    for (double &x : e.v)
        in >> x;
    return e;
}

struct FRAME {
    int number = 0;
    std::string group;
    bool checkpoint = false;
    std::string loads;
    EVENTS game, audio, present, check;
    // The check is left out on purpose: it is a hash made once more just to be measured, not part
    // of what the frame costs.
    EVENTS all() const
    {
        EVENTS e = game;
        e += audio;
        e += present;
        return e;
    }
};

// rfind with position 0 can match at the start alone, so this is a prefix test: "stage 3" and
// "boss 1" pass, "screens" and "paused" do not.
bool of_play(const std::string &group)
{
    return group.rfind("stage", 0) == 0 || group.rfind("boss", 0) == 0;
}

double M(double x)
{
    return x / 1e6;
}

// Running sums over a set of frames. top points at the caller's frame rather than a copy, so the
// vector of frames must not grow or move while a summary is in use.
struct SUMMARY {
    size_t n = 0;
    EVENTS game, audio, present, all;
    double busiest = 0;
    const FRAME *top = nullptr;
    size_t over_budget = 0, over_target = 0;

    void add(const FRAME &f)
    {
        n++;
        game += f.game;
        audio += f.audio;
        present += f.present;
        const EVENTS e = f.all();
        all += e;
        const double c = cycles(e);
        // Strictly greater, so of frames with equal cost the earliest stays the busiest.
        if (c > busiest) {
            busiest = c;
            top = &f;
        }
        over_budget += c > BUDGET ? 1 : 0;
        over_target += c > TARGET ? 1 : 0;
    }
};

// scale is 1 for a single frame and 1/n for the mean of a sum. Scaling after cycles() is sound
// because the cost is linear in the counts: the cost of the sum over n is the mean of the costs. A
// cost of 1.665 M shows as 50 %.
void row(const char *label, const EVENTS &e, double scale)
{
    std::printf("  %-52s %8.3f M %8.3f M %5.0f %%   %8.3f M %8.3f M\n", label, M(e.insns() * scale),
                M(cycles(e) * scale), 100 * cycles(e) * scale / BUDGET, M(cycles(e, FAST) * scale),
                M(cycles(e, SLOW) * scale));
}

// The list is taken by value, so sorting leaves the caller's order alone. Percentages are of the
// whole list, including the entries past the first shown, so the printed ones need not add up to
// 100.
void by_file(const char *what, std::vector<std::pair<std::string, EVENTS>> list, size_t shown = 8)
{
    std::sort(list.begin(), list.end(), [](const auto &x, const auto &y) { return cycles(x.second) > cycles(y.second); });
    double total = 0;
    for (const auto &[file, e] : list)
        total += cycles(e);
    std::printf("  by file, %s (%.1f M cycles):", what, M(total));
    for (size_t i = 0; i < list.size() && i < shown; i++)
        std::printf(" %s %.1f %%;", list[i].first.c_str(), 100 * cycles(list[i].second) / total);
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    double gate = 0;
    bool instructions = false;
    // Index of the first argument after the options. For --gate 3330000 NAME MODEL FRAMES, argc is
    // 6 and a becomes 3, which leaves the three names the check below asks for.
    int a = 1;
    if (argc > 2 && std::string(argv[1]) == "--gate") {
        gate = std::atof(argv[2]);
        a = 3;
    } else if (argc > 1 && std::string(argv[1]) == "--instructions") {
        instructions = true;
        a = 2;
    }
    // This form has one name instead of three, so it is told apart here and exempted from the
    // count of arguments.
    const bool launch = argc == 3 && std::string(argv[1]) == "--launch";
    if (!launch && argc - a != 3) {
        std::fprintf(stderr, "usage: qorv_console_report [--gate CYCLES | --instructions] NAME MODEL_OUT FRAMES_OUT\n"
                             "       qorv_console_report --launch MODEL_OUT\n");
        return 2;
    }
    const std::string name = launch ? "launch" : argv[a];
    std::ifstream model(launch ? argv[2] : argv[a + 1]);
    std::ifstream labels(launch ? "/dev/null" : argv[a + 2]);
    EVENTS start;
    // One entry for each measured part, in the order they ran. They carry no names; the program's
    // output supplies those further down.
    std::vector<EVENTS> spans;
    std::map<int, EVENTS> threads;
    std::vector<std::pair<std::string, EVENTS>> libs, libs_start, functions, functions_start;
    // The first word of a line decides where its counts go; lines of other kinds are passed over.
    for (std::string line; std::getline(model, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "start") {
            start = parse(in);
        } else if (kind == "span") {
            spans.push_back(parse(in));
        } else if (kind == "thread") {
            int t = 0;
            in >> t;
            threads[t] = parse(in);
        } else if (kind == "lib" || kind == "lib-start" || kind == "function" || kind == "function-start") {
            std::string file;
            in >> file;
            (kind == "lib"         ? libs
             : kind == "lib-start" ? libs_start
             : kind == "function"  ? functions
                                   : functions_start)
                .emplace_back(file, parse(in));
        }
    }
    // The launch needs nothing but the model's file, so it is reported before any frame labels are
    // read.
    if (launch) {
        std::printf("the program's start to its first frame, on the ARM920T model:\n");
        row("launch to first frame", start, 1);
        by_file("the launch", libs_start);
        by_file("the launch, the program's functions", functions_start, 16);
        return 0;
    }
    std::vector<FRAME> frames;
    // Next span to hand out. Labels and spans are paired purely by position, so one label too many
    // or too few would shift the counts of all the parts after it.
    size_t span = 0;
    bool complete = false;
    for (std::string line; std::getline(labels, line);) {
        std::istringstream in(line);
        std::string kind;
        int n = 0;
        in >> kind >> n;
        if (kind == "frames") {
            complete = true;
            continue;
        }
        // Other kinds, such as "wait", take no span, so the model's spans must stand for these
        // four kinds alone, in the same order.
        if (kind != "game" && kind != "audio" && kind != "present" && kind != "check")
            continue;
        // With more labels than spans the pairing cannot be right, so the run is refused rather
        // than reported in part.
        if (span >= spans.size()) {
            std::fprintf(stderr, "%s: the model counted %zu parts of frames, the program ran more\n", name.c_str(),
                         spans.size());
            return 2;
        }
        const EVENTS &e = spans[span++];
        if (kind == "game") {
            FRAME f;
            f.number = n;
            std::string word;
            in >> word;
            f.group = word;
            // These groups are two words. In "game 12 stage 3 1 -" the 3 must be taken here,
            // giving "stage 3", or it would be read as the checkpoint flag.
            if (word == "stage" || word == "boss") {
                in >> word;
                f.group += " " + word;
            }
            int cp = 0;
            in >> cp >> f.loads;
            f.checkpoint = cp != 0;
            f.game = e;
            frames.push_back(f);
        } else if (frames.empty()) {
            // Parts belong to the latest game line. One that comes before the first has no frame
            // and is dropped, though its span has been used up.
            continue;
        } else if (kind == "audio") {
            frames.back().audio = e;
        } else if (kind == "present") {
            frames.back().present = e;
        } else {
            frames.back().check = e;
        }
    }
    // The "frames" line is printed after the session has ended, so its absence means a run cut
    // short, whose means and maxima would mislead.
    if (!complete || frames.empty()) {
        std::fprintf(stderr, "%s: the session did not play to its end\n", name.c_str());
        return 2;
    }

    // From here on frames no longer grows, which keeps the pointers in the summaries valid. The
    // map sorts by name: bosses, paused, screens, then stages.
    std::map<std::string, SUMMARY> groups;
    // A checkpoint frame has the hash inside its game part, so play_plain leaves such frames out
    // to show the play by itself.
    SUMMARY play, play_plain, all;
    EVENTS checks;
    size_t check_n = 0;
    double check_top = 0;
    for (const FRAME &f : frames) {
        groups[f.group].add(f);
        all.add(f);
        if (of_play(f.group)) {
            play.add(f);
            if (!f.checkpoint)
                play_plain.add(f);
        }
        if (f.checkpoint) {
            checks += f.check;
            check_n++;
            check_top = std::max(check_top, cycles(f.check));
        }
    }

    if (instructions) {
        // Kept apart because the frame with the most game instructions need not be the one with
        // the most once sound and present are added.
        const FRAME *top = nullptr, *top_all = nullptr;
        for (const FRAME &f : frames) {
            if (!of_play(f.group))
                continue;
            if (top == nullptr || f.game.insns() > top->game.insns())
                top = &f;
            if (top_all == nullptr || f.all().insns() > top_all->all().insns())
                top_all = &f;
        }
        // Without a frame of play there is nothing to print, and the means below would divide by
        // zero.
        if (top == nullptr)
            return 0;
        std::printf("  %-16s frames of play: mean %.3f M, busiest %.3f M (%s, frame %d); with sound and present: mean "
                    "%.3f M, busiest %.3f M (frame %d)\n",
                    name.c_str(), M(play.game.insns() / static_cast<double>(play.n)), M(top->game.insns()),
                    top->group.c_str(), top->number, M(play.all.insns() / static_cast<double>(play.n)),
                    M(top_all->all().insns()), top_all->number);
        return 0;
    }
    std::printf("%s: %zu frames (%zu of play), on the ARM920T model (200 MHz: 3.33 M cycles a 60 Hz frame)\n",
                name.c_str(), frames.size(), play.n);
    std::printf("  %-52s %10s %10s %7s   %10s %10s\n", "per frame", "guest ins", "cycles", "of 3.33M", "fast",
                "slow");
    if (play.n > 0) {
        const double k = 1.0 / static_cast<double>(play.n);
        row("frame of play, mean (game)", play.game, k);
        row("its audio, mean", play.audio, k);
        row("its present, mean", play.present, k);
        row("frame of play with audio and present, mean", play.all, k);
        // Busiest by the whole frame, sound and present included, so the game cost in the first
        // row need not be the largest game cost of the run.
        const FRAME &t = *play.top;
        char label[128];
        std::snprintf(label, sizeof label, "busiest frame of play (%s, frame %d)", t.group.c_str(), t.number);
        row(label, t.game, 1);
        row("  ... plus its audio and present", t.all(), 1);
    }
    if (check_n > 0) {
        row("checkpoint, extra, mean", checks, 1.0 / static_cast<double>(check_n));
        std::printf("  %-52s %19.3f M\n", "checkpoint, extra, largest", M(check_top));
    }
    // find() rather than [], which would add an empty group to the table below when the session
    // showed no screens.
    if (const auto s = groups.find("screens"); s != groups.end()) {
        const FRAME &t = *s->second.top;
        char label[128];
        std::snprintf(label, sizeof label, "busiest frame of the screens (frame %d, loads %s)", t.number,
                      t.loads.c_str());
        row(label, t.all(), 1);
    }
    row("launch to first frame", start, 1);
    if (play.n > 0)
        std::printf("  frames of play over 3.33 M: %.2f %% (%.2f %% without checkpoint frames); over 3.0 M: %.2f %%\n",
                    100.0 * static_cast<double>(play.over_budget) / static_cast<double>(play.n),
                    play_plain.n ? 100.0 * static_cast<double>(play_plain.over_budget) / static_cast<double>(play_plain.n)
                                 : 0.0,
                    100.0 * static_cast<double>(play.over_target) / static_cast<double>(play.n));

    std::printf("  %-10s %7s %10s %10s %10s %10s %12s %8s %8s\n", "frames of", "count", "mean", "game", "audio",
                "busiest", "(frame)", ">3.33M", ">3.0M");
    // A group exists because a frame was added to it, so s.n is at least 1. The mean includes the
    // present, which has no column: it is what remains after game and audio.
    for (const auto &[g, s] : groups) {
        const double k = 1.0 / static_cast<double>(s.n);
        std::printf("  %-10s %7zu %8.3f M %8.3f M %8.3f M %8.3f M %12d %7.2f%% %7.2f%%\n", g.c_str(), s.n,
                    M(cycles(s.all) * k), M(cycles(s.game) * k), M(cycles(s.audio) * k), M(s.busiest),
                    s.top->number, 100.0 * static_cast<double>(s.over_budget) / static_cast<double>(s.n),
                    100.0 * static_cast<double>(s.over_target) / static_cast<double>(s.n));
    }

    std::printf("  by thread (whole run): ");
    for (const auto &[t, e] : threads)
        std::printf(" thread %d %.1f M cycles;", t, M(cycles(e)));
    std::printf("\n");
    by_file("the frames", libs);
    by_file("the frames, the program's functions", functions, 16);

    if (gate > 0) {
        int over = 0;
        // Every group is held to the gate, screens and paused frames too, not just play.
        for (const FRAME &f : frames) {
            if (cycles(f.all()) > gate) {
                // Names the first ten and counts on: with 12 over, ten lines appear and the total
                // says 12.
                if (over++ < 10)
                    std::printf("%s: frame %d (%s) costs %.3f M cycles, over the budget of %.3f M\n", name.c_str(),
                                f.number, f.group.c_str(), M(cycles(f.all())), M(gate));
            }
        }
        if (over > 0) {
            std::printf("%s: %d frames over budget\n", name.c_str(), over);
            return 1;
        }
    }
    return 0;
}
