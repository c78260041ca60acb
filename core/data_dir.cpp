// Finding the data directory, and the folder of the player's own files.
#include "core/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The data directory chosen at start; data_dir points into it.
std::string located;
// An installed data directory is shared by every player of the machine, even when it is writable.
bool installed = false;

bool is_dir(const fs::path &p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

fs::path program_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// "./_episode1" gives "_episode1" (the folder's name) and "episode1" (the episode's).
std::string folder_name()
{
    return fs::path(data_dir).filename().string();
}

std::string episode_name()
{
    std::string name = folder_name();
    if (!name.empty() && name.front() == '_')
        name.erase(0, 1);
    return name.empty() ? std::string("qorv") : name;
}

}  // namespace

void data_dir_locate()
{
    if (is_dir(data_dir))
        return;
    const fs::path name = folder_name();
    // Without the program's own path only the installed folder is left.
    const fs::path beside = program_folder();
    const fs::path nowhere = "";
    const std::array<fs::path, 3> candidates = {
        beside.empty() ? nowhere : beside / name,
        // Installed under any prefix: <prefix>/bin/qorv_episode1 reads <prefix>/share/qorv/_episode1.
        beside.empty() ? nowhere : beside / QORV_DATA_FROM_BIN / name,
        fs::path(QORV_INSTALL_DATA) / name,
    };
    for (size_t i = 0; i < candidates.size(); i++) {
        if (!candidates[i].empty() && is_dir(candidates[i])) {
            located = candidates[i].lexically_normal().string();
            data_dir = located.c_str();
            installed = i > 0;
            return;
        }
    }
}

std::string player_file(const char *name)
{
    if (!installed && access(data_dir, W_OK) == 0)
        return std::string(data_dir) + "/" + name;
    fs::path base;
    const char *xdg = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (home != nullptr && home[0] != '\0')
        base = fs::path(home) / ".local" / "share";
    else
        return std::string(data_dir) + "/" + name;
    const fs::path folder = base / "qorv" / episode_name();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!is_dir(folder))
        return std::string(data_dir) + "/" + name;
    return (folder / name).string();
}

namespace {

std::string parent_dir(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool write_fully(int fd, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself survive a power loss.
void sync_dir(const std::string &dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool write_file_atomically(const std::string &path, const std::string &bytes)
{
    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    const std::string temp = path + ".new";
    // Left over from a save that was cut short; never written through, it may be a link.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
    ok = write_fully(fd, bytes) && ok;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        sync_dir(parent_dir(path));
        return true;
    }
    const int why = errno;
    unlink(temp.c_str());
    errno = why;
    return false;
}

int open_file_atomically(const std::string &path, const std::string &bytes)
{
    const std::string temp = path + ".new";
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0666);
    if (fd < 0)
        return -1;
    if (write_fully(fd, bytes) && std::rename(temp.c_str(), path.c_str()) == 0)
        return fd;
    const int why = errno;
    close(fd);
    unlink(temp.c_str());
    errno = why;
    return -1;
}

bool append_to_file(int fd, std::string_view bytes)
{
    return write_fully(fd, bytes);
}
