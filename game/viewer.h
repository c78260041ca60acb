// Watching a recording: pause, frame steps, faster speeds and jumps between checkpoints, with a line
// of time, frame and speed shown over the picture (never part of the game's screen).
#pragma once

#include <cstdint>
#include <string>

// The program's command line, kept to start it again for a jump back (playback runs only forwards).
void viewer_keep_command_line(int argc, char **argv);
// Runs the main loop of a recording being watched, from frame `from` on (the frames before it run
// unseen), until it ends or the player stops it.
void viewer_run(uint32_t from);

// The overlay's line for a frame: "mm:ss.t frame/length speed", and "PAUSED" while paused.
std::string viewer_text(uint32_t clock_ms, uint32_t frame, uint32_t length, int speed, bool paused);

// The checkpoint frame a jump of `seconds` (negative: back) from `frame` lands on: whole seconds of
// checkpoints; back from a frame close after a checkpoint passes it to the one before.
uint32_t viewer_jump_target(uint32_t frame, int seconds, uint32_t length);
