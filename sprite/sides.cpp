// The ship's sprite, which both sides of the fight refer to, and the headings of their pictures.
#include "sprite/sides.h"

#include <cmath>

SPRITE *player = nullptr;

int32_t picture_degrees(double degrees, int32_t step)
{
    // Far beyond a float's rounding of a heading (about 0.00003 degrees), far below a picture's step.
    constexpr double NOISE = 0.001;
    const double nearest = std::round(degrees / step) * step;
    return static_cast<int32_t>(std::fabs(nearest - degrees) < NOISE ? nearest : degrees);
}

int32_t heading_degrees(float angle, int32_t step)
{
    return picture_degrees(static_cast<double>(angle) * RAD_TO_DEG + 360.0, step);
}
