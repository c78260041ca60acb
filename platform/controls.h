// What the pads and the keyboard do on the console: the built-in layouts and the mapping file.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The console's joystick buttons, as the game reads them.
enum : int8_t {
    PAD_NONE = -1,
    PAD_UP = 0,
    PAD_UPLEFT = 1,
    PAD_LEFT = 2,
    PAD_DOWNLEFT = 3,
    PAD_DOWN = 4,
    PAD_DOWNRIGHT = 5,
    PAD_RIGHT = 6,
    PAD_UPRIGHT = 7,
    PAD_START = 8,
    PAD_SELECT = 9,
    PAD_L = 10,
    PAD_R = 11,
    PAD_A = 12,
    PAD_B = 13,
    PAD_VOLUP = 16,
    PAD_VOLDOWN = 17,
    PAD_BUTTONS = 18,
};

// Directions held towards the console's stick; a diagonal holds two.
enum : uint8_t {
    DIR_UP = 1,
    DIR_DOWN = 2,
    DIR_LEFT = 4,
    DIR_RIGHT = 8,
};

// One key's or pad button's part: a console button, or directions of the stick.
struct CONTROL {
    int8_t button = PAD_NONE;
    uint8_t dirs = 0;
};

// Where a pad's axis goes: the console's stick axes, either way round, or nowhere.
enum : int8_t {
    AXIS_NONE = -1,
    AXIS_X = 0,
    AXIS_Y = 1,
    AXIS_MINUS_X = 2,
    AXIS_MINUS_Y = 3,
};

constexpr int PAD_LAYOUT_BUTTONS = 32;
constexpr int PAD_LAYOUT_AXES = 8;

// A pad recognised by a part of its name (compared in any case).
struct PAD_LAYOUT {
    std::string match;
    std::array<CONTROL, PAD_LAYOUT_BUTTONS> buttons{};
    std::array<int8_t, PAD_LAYOUT_AXES> axes{AXIS_X, AXIS_Y, AXIS_NONE, AXIS_NONE,
                                             AXIS_NONE, AXIS_NONE, AXIS_NONE, AXIS_NONE};
    // Hat 0 steers as the stick.
    bool hat_steers = true;
};

struct CONTROLS {
    std::array<CONTROL, SDLK_LAST> keys{};
    // Looked up from the last: a mapping file's layout wins over the built-in one.
    std::vector<PAD_LAYOUT> pads;
};

// The keyboard as the virtual pad has it, and the common layout Linux gives XInput-style pads.
CONTROLS controls_default();

// Adds a mapping file's text to `into`; returns one complaint per line it could not use
// ("line 3: ..."), those lines being skipped. Key names are SDL's, so SDL's video must be up.
std::vector<std::string> controls_parse(const std::string &text, CONTROLS &into);

// The layout of the pad of that name, or null when the console's own numbering applies.
const PAD_LAYOUT *controls_find_pad(const CONTROLS &controls, const char *name);
