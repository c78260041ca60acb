// Program entry: read the command line, start the game and run it until the player quits.
#include <cstdio>

#include "core/options.h"
#include "core/session.h"
#include "core/state.h"

int main(int argc, char **argv)
{
    const int status = options_parse(argc, argv, options, stdout, stderr);
    if (status != OPTIONS_RUN)
        return status;
    session_begin(options);
    game_init();
    game_run();
}
