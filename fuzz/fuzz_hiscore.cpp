// Any bytes as the high-score file: the table loads without a fault, every name fits its field
// and shows in the table's font, and what loaded saves and loads back as the same table.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/data_dir.h"
#include "core/font.h"
#include "frontend/hiscore.h"
#include "fuzz/support.h"

namespace {

std::string dir;

bool name_ok(const HISCORE &h)
{
    const void *end = std::memchr(h.name, '\0', sizeof h.name);
    if (end == nullptr || end == h.name)
        return false;
    if (std::strcmp(h.name, "    ") == 0)
        return true;
    for (const char *p = h.name; *p != '\0'; p++)
        if (!font_has_glyph(FONT_06, *p) || *p == ' ')
            return false;
    return true;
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
        if (std::strcmp(hiscores[i].name, loaded[i].name) != 0 || hiscores[i].score != loaded[i].score)
            std::abort();
    return 0;
}
