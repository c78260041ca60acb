// Any bytes as a level file: the parser reads them without a fault, and every entry it keeps is
// a well-formed one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stage/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fmemopen cannot open an empty buffer; an empty file reads as no lines at all.
    FILE *f = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r") : std::fopen("/dev/null", "r");
    if (f == nullptr)
        return 0;
    const int count = level_parse(f, "fuzz");
    std::fclose(f);
    int listed = 0;
    for (const LEVEL_ENTRY *e = level_entries; e != nullptr; e = e->next) {
        listed++;
        if (std::memchr(e->name, '\0', 64) == nullptr || e->done != 0 || e->param < 0)
            std::abort();
    }
    if (listed != count)
        std::abort();
    level_free();
    return 0;
}
