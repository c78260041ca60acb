// The splash and title screens.
#pragma once

#include <cstdint>

extern float splash_zoom;
extern int32_t title_alpha;
extern float title_hold;
extern int32_t title_key_lock;

void splash_init();
void splash_work();
void title_init();
void title_work();
