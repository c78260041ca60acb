// The key table filled from joystick events, the quit event, screenshots and the volume buttons.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int KEY_TABLE_SIZE = 323;

enum : int {
    KEY_UP = 0,
    KEY_DOWN,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_FIRE,
    KEY_ESCAPE,
    KEY_UPLEFT,
    KEY_UPRIGHT,
    KEY_DOWNLEFT,
    KEY_DOWNRIGHT,
    KEY_COUNT
};

// 1 while held, indexed by SDL key code; a reader may clear an entry to consume a press.
extern std::array<int32_t, KEY_TABLE_SIZE> keys;
// SDL key code of each logical key.
extern std::array<int32_t, KEY_COUNT> keymap;
// The number of the next screenshot file.
// Kept: never reset while the program runs.
extern int screenshot_no;
// Nothing held and screenshots numbered from 0 again, as a program starts.
void input_reset();

// What the volume buttons do: louder (up) or quieter, true when the volume changed. Sound sets it
// as it starts; before, the buttons do nothing, as sound does while it is off.
void input_set_volume_buttons(bool (*pressed)(bool up));

// A screen that looks at held keys only now and then: a key counts at a look while it is held, as always,
// and also when it was pressed since the screen's last look at it (a tap that began and ended between two
// looks). Presses before key_look_start do not count.
struct KEY_LOOK {
    std::array<uint32_t, KEY_COUNT> seen{};
};
void key_look_start(KEY_LOOK &look);
[[nodiscard]] bool key_look(KEY_LOOK &look, int logical);

void keymap_init();
void event_poll();
void keys_clear();
int keys_any();
// Saves the game's screen as the next QORVn.bmp in the current folder, as F12 does in play.
void screenshot_take();
