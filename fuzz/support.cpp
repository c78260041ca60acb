// What the fuzz targets share: their data directory, the dummy display and the clock.
#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/data_dir.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace fs = std::filesystem;

// Until a target makes its own: the generated episode 1 of this build.
const char *data_dir = QORV_FUZZ_DATA_DIR;

namespace {

// Folders handed out so far, for removal at exit. An empty list also means that the exit handler
// is not registered yet.
std::vector<fs::path> temp_dirs;
// Owns the characters `data_dir` points at once fuzz_data_dir has run, so it has to outlive every
// reader.
std::string data_dir_path;
uint32_t clock_ms = 0;

uint32_t fuzz_clock()
{
    return clock_ms;
}

void remove_temp_dirs()
{
    for (const fs::path &dir : temp_dirs) {
        // The overload with an error code does not throw; an exception leaving an exit handler
        // would terminate the program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

}  // namespace

std::string fuzz_temp_dir(const char *name)
{
    // In memory where there is such a folder: the targets write files in every run.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side apart; the removal below clears what an
    // earlier process with the same id left.
    const fs::path dir = base / ("qorv_fuzz_" + std::string(name) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (temp_dirs.empty())
        std::atexit(remove_temp_dirs);
    temp_dirs.push_back(dir);
    return dir.string();
}

std::string fuzz_data_dir(const char *name)
{
    const fs::path dir = fuzz_temp_dir(name);
    for (const fs::directory_entry &e : fs::directory_iterator(QORV_FUZZ_DATA_DIR)) {
        const std::string file = e.path().filename().string();
        // Left out rather than linked, because fuzz_write_file would write through a link into the
        // generated data.
        if (file.starts_with("level") || file == "highscore.txt")
            continue;
        fs::create_symlink(e.path(), dir / file);
    }
    data_dir_path = dir.string();
    data_dir = data_dir_path.c_str();
    return data_dir_path;
}

void fuzz_write_file(const std::string &path, const uint8_t *data, size_t size)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data), size);
}

void fuzz_display()
{
    // SDL reads these when its subsystems start, so they are set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat_set_clock(fuzz_clock);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        std::exit(2);
    }
    screen = plat_set_video_mode(SCREEN_W, SCREEN_H, 16, 0);
    if (screen == nullptr) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        std::exit(2);
    }
}

void fuzz_clock_advance(uint32_t ms)
{
    clock_ms += ms;
}
