// Screen copies: the frozen picture the menus and the high-score screens draw over.
#pragma once

#include <SDL.h>

// A new picture of the screen's size holding what the screen shows now. A copy that cannot be
// made ends the program ("cant create background surface").
[[nodiscard]] SDL_Surface *copy_of_screen();
