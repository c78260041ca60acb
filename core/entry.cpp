// Program entry: start the game and run it until the player quits.
#include "core/state.h"

int main(int, char **)
{
    game_init();
    game_run();
}
