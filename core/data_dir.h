// The data directory the program reads its files from, and where the player's own files go.
#pragma once

#include <string>
#include <string_view>

// Fixed by each program ("./_episode1", "./_ruvo"); tests point it at a fixture folder.
extern const char *data_dir;

// Run once when the program starts: keeps `data_dir` when it exists (started from the build or the
// game's folder), else takes the one beside the program, else the installed one. When none exists
// `data_dir` stays as built, and the first missing picture says where it was looked for.
void data_dir_locate();

// The path of a file written for the player (the high-score table, the settings, the last session):
// in the data directory while that is writable and not the installed one, else in the player's own
// data folder, $XDG_DATA_HOME/qorv/<episode>/ (~/.local/share/qorv/<episode>/ without it), made
// when missing.
std::string player_file(const char *name);

// Writes the whole file beside `path` first, flushed to the disk, renames it over `path` (keeping the
// old file's mode) and flushes the folder: a crash, a power loss or a full disk leaves the old file or
// the new one, never half of one. False (errno says why) when it could not; the old file is then
// untouched.
bool write_file_atomically(const std::string &path, const std::string &bytes);

// A file that grows while the program runs (the recording of the session): `bytes` are written beside
// `path` and renamed over it, so that it never holds the start of one run and the rest of another, and
// the file is kept open for appending; -1 (errno says why) when it cannot be. What append_to_file
// writes reaches the system at once, so that a program killed at any moment leaves all of it.
int open_file_atomically(const std::string &path, const std::string &bytes);
bool append_to_file(int fd, std::string_view bytes);
