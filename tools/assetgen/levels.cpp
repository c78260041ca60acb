// Data generator: copies the hand-written level scripts into the data directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "assetgen.h"

// Copies the regular files named level*.dat from ctx.level_dir into ctx.out_dir under their own
// names, replacing existing ones; the first failed copy ends the program with status 1.
void gen_levels(const GenContext &ctx)
{
    namespace fs = std::filesystem;
    for (const auto &entry : fs::directory_iterator(ctx.level_dir)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only there, so rfind is a prefix test.
        if (!entry.is_regular_file() || name.rfind("level", 0) != 0 || entry.path().extension() != ".dat")
            continue;
        std::error_code err;
        fs::copy_file(entry.path(), fs::path(ctx.out_dir) / name, fs::copy_options::overwrite_existing, err);
        if (err) {
            std::fprintf(stderr, "qorv_assetgen: cannot copy %s: %s\n", entry.path().c_str(), err.message().c_str());
            std::exit(1);
        }
    }
}
