// Our stand-in for the console's system: starting SDL with the display (and the joystick), ending it,
// the mouse cursor, and what went wrong last.
#pragma once

// Starts SDL's video, and its joystick with `joystick`; false when it cannot (plat_error says why).
bool plat_init(bool joystick);
// Ends SDL (at exit).
void plat_quit();
// Hides the mouse cursor over the game.
void plat_cursor_hide();
// The text of the last error of SDL and its libraries.
const char *plat_error();
