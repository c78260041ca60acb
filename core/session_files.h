// The player's files as the session sees them: what a recording started with is served while it plays,
// and nothing of the player's is written then.
#pragma once

#include <cstdio>

// Opens one of the player's files that a session reads at its start, for reading; null when
// there is none. While a recording plays, its copy from the recording is served instead.
FILE *session_file_open(const char *name);
// False while a recording plays: nothing of the player's is written then.
bool session_may_write();
// A sandboxed recording reads and writes none of the player's files (set as the recording starts).
void session_files_sandbox(bool on);
