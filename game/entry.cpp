// Program entry: read the command line, find the data, start the game and run it until the player quits.
#include <cstdio>

#include "core/data_dir.h"
#include "core/state.h"
#include "game/main.h"
#include "game/options.h"
#include "game/session.h"
#include "game/settings.h"
#include "game/viewer.h"
#include "platform/display.h"

int main(int argc, char **argv)
{
    const int status = options_parse(argc, argv, options, stdout, stderr);
    if (status != OPTIONS_RUN)
        return status;
    viewer_keep_command_line(argc, argv);
    data_dir_locate();
    session_begin(options);
    settings_load();
    if (options.fullscreen >= 0)
        plat_set_fullscreen(options.fullscreen);
    if (options.scale > 0)
        plat_set_window_scale(options.scale);
    game_init();
    game_run();
}
