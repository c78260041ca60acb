// The player's files as the session sees them: each is read once as a recording starts and carried
// in it exactly as read; what a recording started with is served while it plays, and nothing of the
// player's is written then.
#pragma once

#include <string>
#include <vector>

#include "core/data_dir.h"
#include "platform/replay.h"

// One of the player's files that a session reads at its start ("highscore.txt", "settings.txt"), as
// it read it then. One that is there but was refused (see read_file_limited) was reported on stderr
// then and is not to be written over.
struct SESSION_FILE {
    FILE_READ status = READ_MISSING;
    std::string bytes;
};
SESSION_FILE session_file(const char *name);
// False while a recording plays, or while a sandboxed one records: nothing of the player's is written then.
bool session_may_write();
// As a recording starts: reads the player's files a session carries and returns them as the
// recording's files. A sandboxed recording reads and writes none of them.
std::vector<REPLAY_BLOB> session_files_start(bool sandboxed);
