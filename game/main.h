// Program start-up, the game-state machine and the main loop.
#pragma once

// Start-up: returns with everything ready or ends the program through LOG_FATAL.
void game_init();

// One turn of the main loop (poll, state work, overlay, flip, pacing).
// Returns false once the state is ST_QUIT.
bool main_loop_frame();

// The program's life after start-up: music, the loop, the table saved, exit (0 unless a
// recording being played goes wrong).
[[noreturn]] void game_run();
