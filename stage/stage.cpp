// The stage loop (not yet built: the playing state shows nothing).
#include "stage/stage.h"

int32_t last_score = 0;

void stage_start() {}
void stage_work() {}
