// Game states and the display surface.
#include "core/state.h"

// Holds the game's state values and the shared surface pointer; they start at zero, which for
// state_main means ST_SPLASH.
int32_t state_main = 0;
int32_t state_sub = 0;
int32_t state_init = 0;

void state_reset()
{
    state_main = 0;
    state_sub = 0;
    state_init = 0;
}

SDL_Surface *screen = nullptr;

void set_state(int main, int sub, int init)
{
    if (main >= 0)
        state_main = main;
    if (sub >= 0)
        state_sub = sub;
    if (init >= 0)
        state_init = init;
}
