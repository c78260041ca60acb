// Any bytes as the high-score file: the table loads without a fault, every name fits its field,
// and what loaded saves and loads back as the same table, byte for byte.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/data_dir.h"
#include "frontend/hiscore.h"
#include "fuzz/support.h"

namespace {

std::string dir;

bool name_ok(const HISCORE &h)
{
    return h.name[sizeof h.name - 1] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = fuzz_temp_dir("hiscore");
    data_dir = dir.c_str();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file(dir + "/highscore.txt", data, size);
    hiscore_defaults();
    hiscore_load();
    const auto loaded = hiscores;
    for (const HISCORE &h : loaded)
        if (!name_ok(h))
            std::abort();
    hiscore_save();
    hiscore_defaults();
    hiscore_load();
    for (size_t i = 0; i < loaded.size(); i++)
        if (std::memcmp(hiscores[i].name, loaded[i].name, sizeof loaded[i].name) != 0 ||
            hiscores[i].score != loaded[i].score)
            std::abort();
    return 0;
}
