// A run of the program as a session: every run records itself (to "last-session.qrp" and to the
// file of --record), or plays a recorded session back.
#pragma once

#include <cstdio>
#include <string>

#include "core/session_files.h"
#include "game/options.h"
#include "platform/replay.h"

// A recording is played to be watched (not verified).
bool session_watching();

// Before game_init: starts the playback or the recording the options ask for. A replay file that
// cannot be played, or a --record file that could not be written, ends the program here with one
// line on stderr and status 2.
void session_begin(const OPTIONS &o);
// Records to `path` alone, as if no player file existed, and writes none (for making recordings
// that do not depend on the machine).
void session_begin_sandboxed(const std::string &path);

// At the end of every frame: the recording's frame mark and checkpoints, or the playback's checks.
void session_frame_end();
// After the main loop: finishes and writes the recording or reports the playback; returns the exit
// status, 1 when the recording asked for with --record could not be written.
int session_end();

// The game's state and screen as a checkpoint sees them.
REPLAY_CHECK session_check();
// The state alone, without the screen (and leaving the screen's hashing to the session): an attract
// demo is compared by it.
REPLAY_CHECK session_state_check();
// Hash of the data directory's shipped files: pictures, fonts, sounds, music and level scripts.
uint64_t data_files_hash();
// The same as the session found it when it began (read again when the data directory is another).
uint64_t session_data_hash();
// The episode the data directory holds ("episode1", "ruvo").
std::string episode_name();
