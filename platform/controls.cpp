// Pad layouts and the keyboard map: built in, and read from the mapping file.
#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace {

// One word of the mapping file and what it stands for: a pad button, or PAD_NONE with direction
// bits. A diagonal sets two bits.
struct CONTROL_NAME {
    const char *name;
    CONTROL control;
};

// The size has to match the number of rows: a spare row would have a null name, which named()
// would read.
constexpr std::array<CONTROL_NAME, 19> control_names = {{
    {"UP", {PAD_NONE, DIR_UP}},
    {"DOWN", {PAD_NONE, DIR_DOWN}},
    {"LEFT", {PAD_NONE, DIR_LEFT}},
    {"RIGHT", {PAD_NONE, DIR_RIGHT}},
    {"UPLEFT", {PAD_NONE, DIR_UP | DIR_LEFT}},
    {"UPRIGHT", {PAD_NONE, DIR_UP | DIR_RIGHT}},
    {"DOWNLEFT", {PAD_NONE, DIR_DOWN | DIR_LEFT}},
    {"DOWNRIGHT", {PAD_NONE, DIR_DOWN | DIR_RIGHT}},
    {"A", {PAD_A, 0}},
    {"B", {PAD_B, 0}},
    {"SELECT", {PAD_SELECT, 0}},
    {"START", {PAD_START, 0}},
    {"L", {PAD_L, 0}},
    {"R", {PAD_R, 0}},
    {"VOLUP", {PAD_VOLUP, 0}},
    {"VOLDOWN", {PAD_VOLDOWN, 0}},
    {"NONE", {PAD_NONE, 0}},
    // Friendlier names for what the game does with them.
    {"FIRE", {PAD_A, 0}},
    {"PAUSE", {PAD_SELECT, 0}},
}};

struct AXIS_NAME {
    const char *name;
    int8_t axis;
};

constexpr std::array<AXIS_NAME, 5> axis_names = {{
    {"X", AXIS_X},
    {"Y", AXIS_Y},
    {"-X", AXIS_MINUS_X},
    {"-Y", AXIS_MINUS_Y},
    {"NONE", AXIS_NONE},
}};

std::string lower(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char matters for bytes above 127, since tolower is undefined for
    // negative values.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Text of nothing but blanks gives an empty string. The '\r' is there for files with Windows line
// ends, where getline leaves it on the line.
std::string trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A whole number from 0 to `limit` - 1, or -1.
int index_of(const std::string &text, int limit)
{
    // Three digits at most keep atoi far from overflow. An empty text, a sign or a letter also
    // gives -1.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return -1;
    const int n = std::atoi(text.c_str());
    return n < limit ? n : -1;
}

// SDL's name of a key ("space", "left ctrl", "a"), or its number.
int key_of(const std::string &text)
{
    // A number is tried before a name, so "32" is the space bar. 0 is SDLK_UNKNOWN and goes on to
    // the names.
    if (const int n = index_of(text, SDLK_LAST); n > SDLK_UNKNOWN)
        return n;
    const std::string wanted = lower(text);
    for (int k = SDLK_UNKNOWN + 1; k < SDLK_LAST; k++)
        if (lower(SDL_GetKeyName(static_cast<SDLKey>(k))) == wanted)
            return k;
    return -1;
}

// The entry of a table of names (control_names, axis_names) that `text` names, in any case.
template <typename ROW, size_t N>
const ROW *named(const std::array<ROW, N> &table, const std::string &text)
{
    // The result points into the constant table, so it stays valid; null means that no row has the
    // name.
    for (const ROW &row : table)
        if (lower(text) == lower(row.name))
            return &row;
    return nullptr;
}

// Linux numbers XInput-style pads A 0, B 1, X 2, Y 3, LB 4, RB 5, back 6, start 7, the d-pad as
// hat 0 and the left stick as axes 0 and 1.
PAD_LAYOUT xinput_layout(const char *match)
{
    PAD_LAYOUT pad;
    pad.match = match;
    pad.buttons[0] = {PAD_A, 0};
    pad.buttons[1] = {PAD_B, 0};
    pad.buttons[3] = {PAD_L, 0};
    pad.buttons[4] = {PAD_VOLDOWN, 0};
    pad.buttons[5] = {PAD_VOLUP, 0};
    // Back and start both pause. Inputs not set here keep what PAD_LAYOUT starts with.
    pad.buttons[6] = {PAD_SELECT, 0};
    pad.buttons[7] = {PAD_SELECT, 0};
    return pad;
}

}  // namespace

CONTROLS controls_default()
{
    CONTROLS c;
    c.keys[SDLK_UP] = {PAD_NONE, DIR_UP};
    c.keys[SDLK_DOWN] = {PAD_NONE, DIR_DOWN};
    c.keys[SDLK_LEFT] = {PAD_NONE, DIR_LEFT};
    c.keys[SDLK_RIGHT] = {PAD_NONE, DIR_RIGHT};
    c.keys[SDLK_SPACE] = {PAD_A, 0};
    c.keys[SDLK_LCTRL] = {PAD_A, 0};
    c.keys[SDLK_ESCAPE] = {PAD_SELECT, 0};
    c.keys[SDLK_F12] = {PAD_L, 0};
    // On many keyboards plus is the shifted equals key, and SDL reports the key without shift, so
    // both are mapped.
    c.keys[SDLK_PLUS] = {PAD_VOLUP, 0};
    c.keys[SDLK_EQUALS] = {PAD_VOLUP, 0};
    c.keys[SDLK_KP_PLUS] = {PAD_VOLUP, 0};
    c.keys[SDLK_MINUS] = {PAD_VOLDOWN, 0};
    c.keys[SDLK_KP_MINUS] = {PAD_VOLDOWN, 0};
    // These are written in lower case because controls_find_pad puts the pad's name in lower case
    // before it searches.
    for (const char *name : {"x-box", "xbox", "xinput", "gamepad f310", "gamepad f710"})
        c.pads.push_back(xinput_layout(name));
    return c;
}

// Reads the mapping text on top of what `into` already holds, so inputs the file does not mention
// keep their control. A bad line adds one complaint with its line number, changes no mapping, and
// reading goes on. An empty result means every line was understood.
std::vector<std::string> controls_parse(const std::string &text, CONTROLS &into)
{
    std::vector<std::string> complaints;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    // Where the lines go: the keyboard, a pad (its index in into.pads), or nowhere yet.
    enum { NOWHERE, KEYBOARD, PAD } section = NOWHERE;
    // An index rather than a pointer, because a later push_back may move the layouts.
    size_t pad = 0;
    auto complain = [&](const std::string &why) {
        complaints.push_back("line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(lines, raw)) {
        number++;
        std::string line = trim(raw);
        // A comment is a line of its own or follows a section or a control, so that "key #" names a key.
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Only a '#' after the bracket starts a comment, so a pad name may contain one: "[pad
            // Foo #2] # mine" is cut to "[pad Foo #2]".
            const size_t close = line.find(']');
            if (close != std::string::npos && line.find('#', close) != std::string::npos)
                line = trim(line.substr(0, line.find('#', close)));
            // The line begins with '[', so one that ends in ']' has at least two characters and
            // size() - 2 cannot wrap. Without the closing bracket the head is empty and is refused
            // below.
            const std::string head = line.back() == ']' ? trim(std::string_view(line).substr(1, line.size() - 2)) : "";
            const std::string name = head.size() > 4 ? trim(std::string_view(head).substr(4)) : "";
            // Cleared first, so the lines under a bad heading are complained about and do not land
            // in the section before it.
            section = NOWHERE;
            if (lower(head) == "keyboard") {
                section = KEYBOARD;
            } else if (lower(head.substr(0, 4)) == "pad " && !name.empty()) {
                PAD_LAYOUT layout;
                layout.match = lower(name);
                // A repeated name gets a new layout too, not the old one. It stands later in the
                // list, so controls_find_pad meets it first.
                into.pads.push_back(layout);
                pad = into.pads.size() - 1;
                section = PAD;
            } else {
                complain("sections are [keyboard] and [pad NAME]");
            }
            continue;
        }
        // The first '=' splits the line, so the equals key itself has to be given by its number,
        // 61.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            complain("expected INPUT = CONTROL");
            continue;
        }
        const std::string input = trim(std::string_view(line).substr(0, eq));
        const std::string after = line.substr(eq + 1);
        // The comment is cut off the control only. In "key # = FIRE # shoot" the input stays "key
        // #" and the target is "FIRE".
        const std::string target = trim(after.substr(0, after.find('#')));
        const size_t space = input.find_first_of(" \t");
        // The first word is the kind and the rest, inner blanks included, says which one: "key
        // left ctrl" gives "key" and "left ctrl".
        const std::string kind = lower(input.substr(0, space));
        const std::string which = space == std::string::npos ? std::string() : trim(input.substr(space));
        if (section == NOWHERE) {
            complain("outside [keyboard] or [pad NAME]");
        } else if (section == KEYBOARD) {
            const int key = key_of(which);
            const CONTROL_NAME *control = named(control_names, target);
            // The input is checked before the control, so a line wrong on both sides gives a
            // single complaint.
            if (kind != "key" || key < 0)
                complain("expected key NAME = CONTROL");
            else if (control == nullptr)
                complain("unknown control " + target);
            else
                into.keys[key] = control->control;
        } else if (kind == "button") {
            const int n = index_of(which, PAD_LAYOUT_BUTTONS);
            const CONTROL_NAME *control = named(control_names, target);
            if (n < 0)
                complain("buttons are 0 to " + std::to_string(PAD_LAYOUT_BUTTONS - 1));
            else if (control == nullptr)
                complain("unknown control " + target);
            else
                into.pads[pad].buttons[n] = control->control;
        } else if (kind == "axis") {
            const int n = index_of(which, PAD_LAYOUT_AXES);
            const AXIS_NAME *axis = named(axis_names, target);
            if (n < 0)
                complain("axes are 0 to " + std::to_string(PAD_LAYOUT_AXES - 1));
            else if (axis == nullptr)
                complain("an axis goes to X, Y, -X, -Y or NONE");
            else
                into.pads[pad].axes[n] = axis->axis;
        } else if (kind == "hat") {
            const std::string t = lower(target);
            // Only hat 0 can be mapped, and the choice is whether it steers or not.
            if (which != "0" || (t != "stick" && t != "none"))
                complain("expected hat 0 = STICK or NONE");
            else
                into.pads[pad].hat_steers = t == "stick";
        } else {
            complain("expected button, axis or hat");
        }
    }
    return complaints;
}

// Finds the layout whose match text occurs anywhere in the pad's name, in any case; "Some X-Box
// pad" contains "x-box". The pointer leads into controls.pads and is good only until that list
// changes.
const PAD_LAYOUT *controls_find_pad(const CONTROLS &controls, const char *name)
{
    if (name == nullptr)
        return nullptr;
    const std::string wanted = lower(name);
    // Searched from the end, so sections read from the mapping file win over the built-in layouts
    // added before them.
    for (auto it = controls.pads.rbegin(); it != controls.pads.rend(); ++it)
        if (wanted.find(it->match) != std::string::npos)
            return &*it;
    return nullptr;
}
