// Starting and ending SDL.
#include "platform/system.h"

#include <SDL.h>

// Thin calls into SDL: video is always requested, the joystick only when asked for, and a negative
// SDL_Init result becomes false.
bool plat_init(bool joystick)
{
    const Uint32 subsystems = joystick ? SDL_INIT_VIDEO | SDL_INIT_JOYSTICK : SDL_INIT_VIDEO;
    return SDL_Init(subsystems) >= 0;
}

void plat_quit()
{
    SDL_Quit();
}

void plat_cursor_hide()
{
    SDL_ShowCursor(SDL_DISABLE);
}

const char *plat_error()
{
    return SDL_GetError();
}
