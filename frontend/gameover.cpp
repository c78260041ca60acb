// The game-over screen (not yet built).
#include "frontend/gameover.h"

void gameover_init() {}
void gameover_work() {}
