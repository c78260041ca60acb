// Frame pacing: frame_factor from the measured frame times, and the frame-rate overlay.
#pragma once

#include <cstdint>

extern float frame_factor;
extern int32_t fps;
extern int32_t show_fps;

// Everything as a program starts with it, the overlay's history too.
void pacing_reset();
void pacing_init();
void pacing_frame();
void fps_display();
