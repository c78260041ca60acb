// Support services: logging and the allocator that never returns null.
#pragma once

#include <cstdint>

#include "qorv_config.h"

enum : int {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    // Kept: a warning prints nothing. The game notes what it recovers from and goes on in silence.
    LOG_WARN = 2,
    LOG_FATAL = 3,
};

// LOG_FATAL prints and ends the program with status 1.
void logmsg(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Logs where the next warning or fatal message comes from; needs the caller's file and line.
#define CHECKPOINT() logmsg(LOG_DEBUG, "Checkpoint file:%s line:%d function:%s", __FILE__, __LINE__, __func__)

// Never returns null.
[[nodiscard]] void *safe_malloc(int size);

struct SIN_COS {
    double sin;
    double cos;
};
// std::sin and std::cos of `a`, remembered for the angles that come back frame after frame (a shot's or
// an enemy's course): on the console each costs a soft-float series.
SIN_COS sin_cos(double a);
