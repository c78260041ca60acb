// Finding the data directory, and the folder of the player's own files. (The build gives every file
// 64-bit sizes, inode numbers and directory offsets, also on 32-bit systems.)

#include "core/data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

std::string episode_title()
{
    const std::string name = episode_name();
    std::string title = "QORV";
    if (name == "qorv")
        return title;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < name.size(); i++) {
        if (i == 0 || (digit(name[i]) && !digit(name[i - 1])))
            title += ' ';
        title += i == 0 && name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    }
    return title;
}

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

std::string base_name(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string size_text(size_t bytes)
{
    constexpr size_t mib = size_t(1) << 20;
    return bytes >= mib && bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB"
                                            : std::to_string(bytes >> 10) + " KiB";
}

// The file a write to `path` lands in: where a symbolic link (or a chain of them) points, which
// need not exist yet. False (errno ELOOP) for links that go round in a circle.
bool link_target(const std::string &path, std::string &target)
{
    target = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::array<char, 4096> to{};
        const ssize_t n = readlink(target.c_str(), to.data(), to.size() - 1);
        if (n <= 0)
            return false;
        const std::string next(to.data(), static_cast<size_t>(n));
        target = next.front() == '/' ? next : parent_dir(target) + "/" + next;
    }
    errno = ELOOP;
    return false;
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

// The files beside `target` that writers make are "<name>.new.<pid>.<count>". One left by a writer
// cut short (its program no longer runs, and it is older than any write takes) is removed; those of
// a program still running are its own.
void remove_stale_temps(const std::string &target)
{
    const std::string prefix = base_name(target) + ".new.";
    const std::string dir = parent_dir(target);
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    const time_t now = time(nullptr);
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char *end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (end == name.c_str() + prefix.size() || *end != '.' || pid <= 0)
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || now - st.st_mtime < 60)
            continue;
        if (pid == getpid() || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            unlink(path.c_str());
    }
    closedir(d);
}

// Each reason for refusing a file leaves its errno.
std::string cannot_read()
{
    return std::string("cannot be read: ") + std::strerror(errno);
}

std::string too_large(size_t limit)
{
    errno = EFBIG;
    return "is larger than " + size_text(limit);
}

// Why a file of this kind is not read; empty for a plain file.
std::string not_plain(mode_t mode)
{
    if (S_ISREG(mode))
        return "";
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    return S_ISDIR(mode) ? "is a directory" : "is not a plain file";
}

// The rest of the file, up to `limit` bytes: false (`why` says so) when there is more, as from a
// file that grows while it is read, or when a read fails.
bool read_to_end(int fd, size_t limit, std::string &bytes, std::string &why)
{
    std::array<char, 1 << 14> buf{};
    for (;;) {
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = cannot_read();
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buf.data(), static_cast<size_t>(n));
        if (bytes.size() > limit) {
            why = too_large(limit);
            return false;
        }
    }
}

// A new file of this writer's beside the file `path` names, open for writing.
struct PREPARED {
    std::string target;
    std::string temp;
    int fd = -1;
};

bool prepare(const std::string &path, PREPARED &p)
{
    if (!link_target(path, p.target))
        return false;
    struct stat old {};
    const bool exists = stat(p.target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EPERM;
        return false;
    }
    // Also for root, who may write anything: the player's own marking counts.
    if (exists && ((old.st_mode & 0222) == 0 || access(p.target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    remove_stale_temps(p.target);
    static unsigned count = 0;
    const std::string stem = p.target + ".new." + std::to_string(getpid()) + ".";
    for (int tries = 0; tries < 100 && p.fd < 0; tries++) {
        p.temp = stem + std::to_string(count++);
        p.fd = open(p.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (p.fd < 0 && errno != EEXIST)
            return false;
    }
    if (p.fd < 0)
        return false;
    if (exists && fchmod(p.fd, old.st_mode & 07777) != 0) {
        const int why = errno;
        close(p.fd);
        unlink(p.temp.c_str());
        errno = why;
        return false;
    }
    return true;
}

}  // namespace

FILE_READ read_file_limited(const std::string &path, size_t limit, std::string &bytes, std::string &why)
{
    bytes.clear();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return READ_MISSING;
        why = cannot_read();
        return READ_REFUSED;
    }
    // What is not a plain file is not even opened: a device may do something on its opening.
    why = not_plain(st.st_mode);
    if (!why.empty())
        return READ_REFUSED;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = cannot_read();
        return READ_REFUSED;
    }
    // Looked at once more: it may have been replaced meanwhile.
    why = fstat(fd, &st) != 0                              ? cannot_read()
          : !not_plain(st.st_mode).empty()                 ? not_plain(st.st_mode)
          : static_cast<uintmax_t>(st.st_size) > limit     ? too_large(limit)
                                                           : std::string();
    const bool ok = why.empty() && read_to_end(fd, limit, bytes, why);
    const int error = errno;
    close(fd);
    errno = error;
    if (!ok)
        bytes.clear();
    return ok ? READ_DONE : READ_REFUSED;
}

bool write_file_atomically(const std::string &path, const std::string &bytes)
{
    PREPARED p;
    if (!prepare(path, p))
        return false;
    bool ok = write_fully(p.fd, bytes);
    ok = fsync(p.fd) == 0 && ok;
    ok = close(p.fd) == 0 && ok;
    if (ok && std::rename(p.temp.c_str(), p.target.c_str()) == 0) {
        sync_dir(parent_dir(p.target));
        return true;
    }
    const int why = errno;
    unlink(p.temp.c_str());
    errno = why;
    return false;
}

bool file_writable_atomically(const std::string &path)
{
    PREPARED p;
    if (!prepare(path, p))
        return false;
    close(p.fd);
    unlink(p.temp.c_str());
    return true;
}

FOLDER_LOCK folder_lock(const std::string &file_in_folder)
{
    FOLDER_LOCK lock;
    lock.fd = open(parent_dir(file_in_folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0)
        return lock;
    // Another program holds it only while it saves, which takes milliseconds.
    for (int tries = 0; tries < 200; tries++) {
        if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    close(lock.fd);
    lock.fd = -1;
    return lock;
}

void folder_unlock(FOLDER_LOCK &lock)
{
    if (lock.fd >= 0)
        close(lock.fd);
    lock.fd = -1;
}

int open_file_atomically(const std::string &path, const std::string &bytes)
{
    PREPARED p;
    if (!prepare(path, p))
        return -1;
    if (write_fully(p.fd, bytes) && std::rename(p.temp.c_str(), p.target.c_str()) == 0)
        return p.fd;
    const int why = errno;
    close(p.fd);
    unlink(p.temp.c_str());
    errno = why;
    return -1;
}

bool append_to_file(int fd, std::string_view bytes)
{
    return write_fully(fd, bytes);
}
