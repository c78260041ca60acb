// Support services: logging and the allocator that never returns null.
#include "core/support.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/image_cache.h"

void logmsg(int level, const char *format, ...)
{
    // Longer messages are cut to what fits.
    std::array<char, 128> text{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);

    switch (level) {
    case LOG_DEBUG:
        if (debug_mode)
            std::printf("DEBUG: %s\n", text.data());
        break;
    case LOG_INFO:
        std::printf("INFO: %s\n", text.data());
        break;
    case LOG_FATAL:
        std::printf("FATAL: %s\n", text.data());
        std::exit(1);
    default:
        break;
    }
}

namespace {

struct REMEMBERED {
    uint64_t bits = 0;
    bool known = false;
    SIN_COS value{};
};

// By the angle's bits, so that only the very same double is taken for one seen before.
std::array<REMEMBERED, 128> remembered;

}  // namespace

SIN_COS sin_cos(double a)
{
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    uint32_t h = static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    REMEMBERED &r = remembered[h % remembered.size()];
    if (!r.known || r.bits != bits)
        r = REMEMBERED{bits, true, SIN_COS{std::sin(a), std::cos(a)}};
    return r.value;
}

void *safe_malloc(int size)
{
    void *p = std::malloc(size);
    if (p)
        return p;
    logmsg(LOG_WARN, "can't alloc %d bytes, trying garbage collection", size);
    bmp_collect();
    p = std::malloc(size);
    if (!p)
        logmsg(LOG_FATAL, "I'm sorry, but you're out of memory!");
    return p;
}
