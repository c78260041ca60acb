// The splash and title screens.
#pragma once

void splash_init();
void splash_work();
void title_init();
void title_work();
