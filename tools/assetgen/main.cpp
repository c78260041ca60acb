// qorv_assetgen EPISODE LEVEL_DIR OUT_DIR: writes one episode's complete data directory.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "assetgen.h"

// Checks the arguments, then runs the generators on one shared context.
int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "episode1") != 0 && std::strcmp(argv[1], "ruvo") != 0)) {
        std::fprintf(stderr, "usage: qorv_assetgen episode1|ruvo LEVEL_DIR OUT_DIR\n");
        return 2;
    }
    // Output directory before level directory, the reverse of the command line.
    GenContext ctx{std::strcmp(argv[1], "ruvo") == 0 ? Episode::ruvo : Episode::episode1, argv[3], argv[2]};
    // Also makes OUT_DIR itself; gen_music and gen_levels create no directories.
    std::filesystem::create_directories(ctx.out_dir + "/sounds");
    gen_images(ctx);
    gen_fonts(ctx);
    gen_sounds(ctx);
    gen_music(ctx);
    gen_levels(ctx);
    return 0;
}
