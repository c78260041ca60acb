// Level files: reads a stage script into the list of timed level entries.
#include "stage/level.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/support.h"

LEVEL_ENTRY *level_entries = nullptr;

namespace {

constexpr int line_size = 128;
constexpr int field_size = 128;
constexpr int name_keep = 63;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Collects the digits at p into digits; false when there are too many to hold.
bool read_digits(const char *&p, char (&digits)[field_size])
{
    int n = 0;
    while (is_digit(*p)) {
        if (n == field_size - 1)
            return false;
        digits[n++] = *p++;
    }
    digits[n] = '\0';
    return true;
}

// Numbers too large for their field saturate rather than wrap.
uint32_t digits_to_time(const char *digits)
{
    const unsigned long long v = std::strtoull(digits, nullptr, 10);
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

int32_t digits_to_param(const char *digits)
{
    const unsigned long long v = std::strtoull(digits, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// One line "time|command|name|param"; false on any syntax error.
bool parse_entry(const char *p, LEVEL_ENTRY &e)
{
    char digits[field_size];
    if (!read_digits(p, digits))
        return false;
    e.time = digits_to_time(digits);
    if (*p++ != '|')
        return false;
    if (*p == '\0')
        return false;
    e.command = *p++;
    if (*p++ != '|')
        return false;
    int n = 0;
    while (*p != '|') {
        if (*p == '\0' || n == field_size - 1)
            return false;
        if (n < name_keep)
            e.name[n] = *p;
        n++;
        p++;
    }
    e.name[n < name_keep ? n : name_keep] = '\0';
    p++;
    if (!read_digits(p, digits))
        return false;
    e.param = digits_to_param(digits);
    return true;
}

}  // namespace

void level_free()
{
    while (level_entries != nullptr) {
        LEVEL_ENTRY *next = level_entries->next;
        free(level_entries);
        level_entries = next;
    }
}

namespace {

// The lines of a script as fgets(line, line_size) reads them, each entry parsed handed to `emit` in the
// file's order; the count of entries.
template <typename NEXT, typename EMIT>
int parse_script(NEXT next_line, const char *path, EMIT emit)
{
    int line_no = 0;
    int count = 0;
    char line[line_size];
    while (next_line(line)) {
        line_no++;
        if (line[0] == '\n')
            continue;
        const char *p = line;
        while (is_blank(*p))
            p++;
        if (*p == '#')
            continue;
        LEVEL_ENTRY parsed{};
        if (!parse_entry(p, parsed)) {
            logmsg(LOG_WARN, "syntax error in levelfile '%s', line no: %d", path, line_no);
            continue;
        }
        emit(parsed);
        count++;
    }
    return count;
}

// A script already read, cut into lines as fgets cuts a stream (at most line_size - 1 characters, up to
// and with the newline), without a stream over it.
struct TEXT_LINES {
    const std::string &text;
    size_t at = 0;

    bool operator()(char (&line)[line_size])
    {
        if (at >= text.size())
            return false;
        size_t n = 0;
        while (n < line_size - 1 && at < text.size()) {
            const char c = text[at++];
            line[n++] = c;
            if (c == '\n')
                break;
        }
        line[n] = '\0';
        return true;
    }
};

// Newest first, as the list keeps them.
void push_entry(const LEVEL_ENTRY &parsed)
{
    auto *e = static_cast<LEVEL_ENTRY *>(safe_malloc(sizeof(LEVEL_ENTRY)));
    *e = parsed;
    e->done = 0;
    e->next = level_entries;
    level_entries = e;
}

}  // namespace

int level_parse(FILE *f, const char *path)
{
    return parse_script([f](char (&line)[line_size]) { return std::fgets(line, line_size, f) != nullptr; }, path,
                        push_entry);
}

namespace {

// A level script is a few KiB; one far larger is no script of ours.
constexpr size_t level_file_limit = 1u << 20;

// Room for a stage's entries from the start: the scripts hold under a hundred.
constexpr size_t script_capacity = 256;

// The scripts of the levels a game can reach, as read when it started; index 0 is level 1. Each keeps the
// list's order (newest first).
std::vector<std::vector<LEVEL_ENTRY>> episode;

// A stage moves on to the next one only when its boss is destroyed.
bool brings_a_boss(const std::vector<LEVEL_ENTRY> &script)
{
    for (const LEVEL_ENTRY &e : script)
        if (e.command == 'E')
            for (const char *boss : {"BOSS01", "BOSS02", "BOSS03"})
                if (std::strcmp(e.name, boss) == 0)
                    return true;
    return false;
}

}  // namespace

namespace {

// The script of `level` read and parsed, each entry handed to `emit` in the file's order; a script that
// cannot be read, or holds no entry where one is needed, is fatal.
template <typename EMIT>
int read_script(int level, EMIT emit)
{
    char file[32];
    std::snprintf(file, sizeof file, "level%02d.dat", level);
    const std::string path = std::string(data_dir) + "/" + file;
    // Read whole first: a pipe or a device in its place, or a file far larger than a script, is
    // refused at once rather than read without end.
    std::string text;
    std::string why;
    const FILE_READ read = read_file_limited(path, level_file_limit, text, why);
    if (read == READ_MISSING)
        logmsg(LOG_FATAL, "can't read levelfile %s\nerrno: %d (%s)", path.c_str(), errno, std::strerror(errno));
    const int read_error = read == READ_REFUSED ? errno : 0;
    const int count = parse_script(TEXT_LINES{text}, path.c_str(), emit);
    // A stage without entries would never bring its boss nor end: such a file (empty, damaged,
    // a folder) is as fatal as a missing one. The last stage ends by its clock and may be empty.
    if (count == 0 && (level != LAST_LEVEL || read_error != 0)) {
        const int error = read_error != 0 ? read_error : ENODATA;
        logmsg(LOG_FATAL, "can't read levelfile %s\nerrno: %d (%s)", path.c_str(), error, std::strerror(error));
    }
    return count;
}

}  // namespace

int level_load(int level)
{
    level_free();
    return read_script(level, push_entry);
}

void level_episode_read()
{
    level_free();
    episode.clear();
    for (int level = 1;; level++) {
        std::vector<LEVEL_ENTRY> &script = episode.emplace_back();
        script.reserve(script_capacity);
        read_script(level, [&script](const LEVEL_ENTRY &parsed) { script.push_back(parsed); });
        // The list's order, newest first.
        std::reverse(script.begin(), script.end());
        for (LEVEL_ENTRY &e : script)
            e.next = nullptr;
        const bool more = level < LAST_LEVEL || brings_a_boss(script);
        if (!more)
            return;
    }
}

int level_episode_start(int level)
{
    level_free();
    if (level < 1 || static_cast<size_t>(level) > episode.size())
        return 0;
    const std::vector<LEVEL_ENTRY> &script = episode[static_cast<size_t>(level) - 1];
    LEVEL_ENTRY **tail = &level_entries;
    for (const LEVEL_ENTRY &kept : script) {
        auto *e = static_cast<LEVEL_ENTRY *>(safe_malloc(sizeof(LEVEL_ENTRY)));
        *e = kept;
        e->done = 0;
        e->next = nullptr;
        *tail = e;
        tail = &e->next;
    }
    return static_cast<int>(script.size());
}
