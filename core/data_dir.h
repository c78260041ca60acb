// The data directory the program reads its files from, and where the player's own files go.
#pragma once

#include <string>

// Fixed by each program ("./_episode1", "./_ruvo"); tests point it at a fixture folder.
extern const char *data_dir;

// Run once when the program starts: keeps `data_dir` when it exists (started from the build or the
// game's folder), else takes the one beside the program, else the installed one. When none exists
// `data_dir` stays as built, and the first missing picture says where it was looked for.
void data_dir_locate();

// The episode's name for its window, from the data directory's: "QORV Episode 1" for "_episode1",
// "QORV Ruvo" for "_ruvo".
std::string episode_title();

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
