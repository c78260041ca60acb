// The game-over screen: the frozen stage at half brightness, "GAME OVER" and the score growing in.
#pragma once

void gameover_init();
void gameover_work();
void gameover_draw_texts(float za, float zb);
