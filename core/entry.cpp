// Program entry: find the data, start the game and run it until the player quits.
#include "core/data_dir.h"
#include "core/state.h"

int main(int, char **)
{
    data_dir_locate();
    game_init();
    game_run();
}
