// The command line: one table row per option, its argument, its help text and what it sets.
#include "game/options.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/data_dir.h"
#include "stage/practice.h"
#include "qorv_config.h"

// Filled by options_parse from main before anything else starts; game_init and game_run read it
// later. The table below drives both the parser and the help text, so an option is added in one
// place, while rules between two options stand at the end of options_parse.
OPTIONS options;

namespace {

enum : int {
    ACT_NONE = 0,
    ACT_HELP,
    ACT_VERSION,
};

// One option. `value_name` decides whether the parser asks for a value, and `set` may be null for
// a row that only carries an action.
struct OPTION_ROW {
    const char *name;
    // Null for an option that takes no value.
    const char *value_name;
    const char *help;
    // Stores the value (or sets the flag); returns a complaint, or null when the value is fine.
    const char *(*set)(OPTIONS &o, const char *value);
    int action;
};

// Keep the size equal to the number of rows: a missing row would be filled with nulls, and
// find_row would then compare against a null name. The help prints the rows in this order.
constexpr std::array<OPTION_ROW, 13> option_rows = {{
    {"--record", "FILE", "play and write the session to FILE",
     [](OPTIONS &o, const char *v) -> const char * {
         o.record = v;
         return nullptr;
     },
     ACT_NONE},
    {"--replay", "FILE", "show the session recorded in FILE at its own pace",
     [](OPTIONS &o, const char *v) -> const char * {
         o.replay = v;
         return nullptr;
     },
     ACT_NONE},
    {"--verify", nullptr, "with --replay: run headless at full speed and check every checkpoint",
     [](OPTIONS &o, const char *) -> const char * {
         o.verify = true;
         return nullptr;
     },
     ACT_NONE},
    {"--from", "N", "with --replay: start showing at frame N (the frames before it run unseen)",
     [](OPTIONS &o, const char *v) -> const char * {
         const std::string_view text(v);
         // Digits only, so a sign or a space is refused. At most nine of them, so the largest
         // value, 999999999, fits 32 bits and std::stoul cannot throw.
         if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
             return "not a frame number";
         o.from = static_cast<uint32_t>(std::stoul(std::string(text)));
         return nullptr;
     },
     ACT_NONE},
    {"--fullscreen", nullptr, "start in full screen this time (F11 or Alt+Enter switch while playing)",
     [](OPTIONS &o, const char *) -> const char * {
         // Shares its field with --window, so the later of the two on the command line wins. main
         // leaves the display mode alone when the field is negative.
         o.fullscreen = 1;
         return nullptr;
     },
     ACT_NONE},
    {"--window", nullptr, "start in a window this time",
     [](OPTIONS &o, const char *) -> const char * {
         o.fullscreen = 0;
         return nullptr;
     },
     ACT_NONE},
    {"--scale", "N", "a window N times the game (1 to 8; at most what fits the desktop) this time",
     [](OPTIONS &o, const char *v) -> const char * {
         const std::string_view text(v);
         // Exactly one character, so "10" is refused by its length and "3" becomes '3' - '0' = 3.
         if (text.size() != 1 || text[0] < '1' || text[0] > '8')
             return "the scale is 1 to 8";
         o.scale = text[0] - '0';
         return nullptr;
     },
     ACT_NONE},
    {"--attract", nullptr, "every other time the idle title would show the high scores, play a demo game",
     [](OPTIONS &o, const char *) -> const char * {
         o.attract = true;
         return nullptr;
     },
     ACT_NONE},
    {"--stage", "N", "practice: every game starts at stage N (1 to 5); its score stays off the table",
     [](OPTIONS &o, const char *v) -> const char * {
         const std::string_view text(v);
         // Comparing one character works only while PRACTICE_STAGE_MAX is a single digit. The
         // complaint and the help text spell out the 5 themselves and have to change with it.
         if (text.size() != 1 || text[0] < '1' || text[0] > '0' + PRACTICE_STAGE_MAX)
             return "the stage is 1 to 5";
         o.stage = text[0] - '0';
         return nullptr;
     },
     ACT_NONE},
    {"--weapon", "W", "with --stage: start with weapon W (plasma, 2x-plasma, 4x-plasma, fireray, 2x-fireray, "
                      "4x-fireray, killray, or 0 to 6)",
     [](OPTIONS &o, const char *v) -> const char * {
         // A negative result means an unknown name. Weapon 0 is a real choice, so zero cannot
         // stand for "none given".
         o.weapon = practice_weapon_from_name(v);
         return o.weapon < 0 ? "no such weapon" : nullptr;
     },
     ACT_NONE},
    {"--no-joystick", nullptr, "read no joystick: keys alone drive the game (a handheld's key mapper makes them)",
     [](OPTIONS &o, const char *) -> const char * {
         o.no_joystick = true;
         return nullptr;
     },
     ACT_NONE},
    {"--help", nullptr, "print this text and exit", nullptr, ACT_HELP},
    {"--version", nullptr, "print the version and exit", nullptr, ACT_VERSION},
}};

const char *base_name(const char *path)
{
    // "/usr/games/qorv" gives "qorv". The result points into the argument itself, so nothing is
    // allocated or freed.
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Whole names only: "--rec" does not find "--record". The row returned lives in the constant
// table, so the pointer stays valid.
const OPTION_ROW *find_row(std::string_view name)
{
    for (const OPTION_ROW &row : option_rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Returns the exit status so that a caller can report and leave in one statement.
int usage_error(FILE *err, const char *program, const char *what, const char *arg)
{
    std::fprintf(err, "%s: %s: %s\n", program, what, arg);
    options_usage(err, program);
    return OPTIONS_EXIT_USAGE;
}

}  // namespace

void options_usage(FILE *to, const char *program)
{
    std::fprintf(to, "usage: %s [options]\n", program);
    for (const OPTION_ROW &row : option_rows) {
        std::string left = row.name;
        if (row.value_name != nullptr)
            left = left + " " + row.value_name;
        // Pads name and value to 18 columns; a longer pair would push its help text to the right.
        std::fprintf(to, "  %-18s %s\n", left.c_str(), row.help);
    }
    // main parses the options before data_dir_locate, so a --help run names the folder `data_dir`
    // starts with, not one found by searching.
    const std::string folder = std::filesystem::path(data_dir).filename().string();
    // Drops one leading underscore: "_abc" becomes "abc", while a lone "_" stays as it is.
    const std::string episode = folder.size() > 1 && folder[0] == '_' ? folder.substr(1) : folder;
    std::fprintf(to,
                 "\n"
                 "Watching a recording (--replay without --verify): Space pauses and resumes, . steps a\n"
                 "frame while paused, 1 2 3 4 choose 1x 2x 4x 8x speed, Right and Left jump a second\n"
                 "forward and back (Page Down and Page Up ten), F12 saves a screenshot, Escape stops.\n"
                 "\n"
                 "Keys: the arrows steer, Space or Left Ctrl fires, Escape pauses, F12 saves a screenshot,\n"
                 "+ and - set the volume, F11 or Alt+Enter switch between full screen and window.\n"
                 "A pad works with the console's numbering; Xbox-style pads are recognised by name.\n"
                 "\n"
                 "Files: the game's data is read from ./%s when it exists, else from beside the program,\n"
                 "else from the installed copy. The high-score table (highscore.txt) and the settings\n"
                 "(settings.txt) are kept in the data directory, or, for the installed one, in\n"
                 "$XDG_DATA_HOME/qorv/%s (without it ~/.local/share/qorv/%s).\n"
                 "controls.txt in either place maps other pads and keys (see the README).\n"
                 "\n"
                 "Without a display set SDL_VIDEODRIVER=dummy to run it with nothing shown.\n",
                 folder.c_str(), episode.c_str(), episode.c_str());
}

// Reads all arguments first, then acts on --help or --version, then checks the options against
// each other. Values go into `into` as they are read, so after a usage error it holds those that
// came before; only OPTIONS_RUN means the whole set is good.
int options_parse(int argc, char **argv, OPTIONS &into, FILE *out, FILE *err)
{
    const char *program = argc > 0 && argv[0] != nullptr ? base_name(argv[0]) : "qorv";
    int action = ACT_NONE;
    for (int i = 1; i < argc; i++) {
        const std::string_view arg = argv[i];
        // Both "--name value" and "--name=value".
        const size_t eq = arg.find('=');
        // Splits at the first '=' only: "--record=a=b" gives the name "--record" and the value
        // "a=b". Without one, `eq` is npos and substr takes the whole argument.
        const std::string name(arg.substr(0, eq));
        const OPTION_ROW *row = find_row(name);
        if (row == nullptr)
            return usage_error(err, program, "unknown option", argv[i]);
        std::string value;
        if (row->value_name == nullptr) {
            if (eq != std::string_view::npos)
                return usage_error(err, program, "takes no value", argv[i]);
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            // Takes the next argument whatever it looks like, even one starting with "--". It also
            // moves `i`, so a later complaint shows the value: "--scale 9" reports "the scale is 1
            // to 8: 9".
            value = argv[++i];
        } else {
            return usage_error(err, program, "needs a value", argv[i]);
        }
        // Catches "--record=" and an empty argument. The checks after the loop read an empty
        // record or replay name as "not given", so one must not get through here.
        if (row->value_name != nullptr && value.empty())
            return usage_error(err, program, "needs a value", argv[i]);
        // `value` is gone after this turn of the loop, so a setter has to copy or convert what it
        // gets, not keep the pointer.
        if (row->set != nullptr)
            if (const char *complaint = row->set(into, value.c_str()))
                return usage_error(err, program, complaint, argv[i]);
        // The first of --help and --version wins, but the loop goes on, so a bad option after
        // --help is still a usage error.
        if (action == ACT_NONE)
            action = row->action;
    }
    // Ahead of the checks on combinations, so "--verify --help" prints the help instead of asking
    // for --replay.
    if (action == ACT_HELP) {
        options_usage(out, program);
        return OPTIONS_EXIT_OK;
    }
    if (action == ACT_VERSION) {
        std::fprintf(out, "%s %s\n", program, qorv_config::version);
        return OPTIONS_EXIT_OK;
    }
    // These checks wait until everything is read, so the order of options does not matter:
    // --verify may come before --replay.
    if (into.verify && into.replay.empty())
        return usage_error(err, program, "needs --replay", "--verify");
    // Frame 0 counts as not given, so "--from 0" passes even without a replay.
    if (into.from != 0 && (into.replay.empty() || into.verify))
        return usage_error(err, program, "for watching a replay only", "--from");
    if (into.weapon >= 0 && into.stage == 0)
        return usage_error(err, program, "needs --stage", "--weapon");
    if (into.stage != 0 && !into.replay.empty())
        return usage_error(err, program, "a replay plays as it was recorded", "--stage");
    if (!into.record.empty() && !into.replay.empty())
        return usage_error(err, program, "cannot record while replaying", "--record");
    return OPTIONS_RUN;
}
