// The splash and title screens (not yet built).
#include "frontend/splash.h"

void splash_init() {}
void splash_work() {}
void title_init() {}
void title_work() {}
