// The data directory the program reads its files from, and where the player's own files go.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The most a file of the player's may hold (the table, the settings, the mapping file): what is
// read of one is what a recording carries of it.
inline constexpr size_t player_file_limit = 64u << 10;

enum FILE_READ : int {
    READ_MISSING,
    READ_DONE,
    // It is there but not to be used: it cannot be read, it is not a plain file or it is too large.
    READ_REFUSED,
};

// Reads a whole plain file of at most `limit` bytes into `bytes`, following symbolic links. Opening
// never waits: a pipe or a device in its place is refused at once, as is a directory. `why` says in a few
// words why a file was refused, and errno says it too (EISDIR, EINVAL for what is not a plain file,
// EFBIG for one too large, else the error of the read); for a missing file errno is ENOENT or ENOTDIR.
FILE_READ read_file_limited(const std::string &path, size_t limit, std::string &bytes, std::string &why);

// Writes the whole file beside `path` first, flushed to the disk, renames it over `path` (keeping the
// old file's mode) and flushes the folder: a crash, a power loss or a full disk leaves the old file or
// the new one, never half of one. Where `path` is a symbolic link the file it points to is written
// (the link stays). The file beside is a new one of this writer's alone, never opened through a link;
// another program's files beside `path` are left alone. A file the player made read-only, or that
// is not a plain file, is not replaced. False (errno says why) when it could not; the old file is
// then untouched.
bool write_file_atomically(const std::string &path, const std::string &bytes);
// Whether write_file_atomically(path, ...) could write there now: the same checks and the same
// file beside, made and removed again; `path` itself is not touched.
bool file_writable_atomically(const std::string &path);

// An advisory lock on the folder of `file_in_folder`, so that programs sharing the folder read,
// change and write a file there one after another. Waits a little for another holder to let go;
// where the folder cannot be locked in time it goes on without (fd stays -1).
struct FOLDER_LOCK {
    int fd = -1;
};
FOLDER_LOCK folder_lock(const std::string &file_in_folder);
void folder_unlock(FOLDER_LOCK &lock);

// A file that grows while the program runs (the recording of the session): `bytes` are written beside
// `path` and renamed over it, so that it never holds the start of one run and the rest of another, and
// the file is kept open for appending; -1 (errno says why) when it cannot be. What append_to_file
// writes reaches the system at once, so that a program killed at any moment leaves all of it.
int open_file_atomically(const std::string &path, const std::string &bytes);
bool append_to_file(int fd, std::string_view bytes);
