// Support services: logging and the allocator that never returns null.
#include "core/support.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
