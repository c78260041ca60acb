// The game-over screen.
#pragma once

void gameover_init();
void gameover_work();
