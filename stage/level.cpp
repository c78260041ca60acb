// Level files: reads a stage script into the list of timed level entries.
#include "stage/level.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

int level_parse(FILE *f, const char *path)
{
    int line_no = 0;
    int count = 0;
    char line[line_size];
    while (std::fgets(line, sizeof line, f) != nullptr) {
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
        auto *e = static_cast<LEVEL_ENTRY *>(safe_malloc(sizeof(LEVEL_ENTRY)));
        *e = parsed;
        e->done = 0;
        e->next = level_entries;
        level_entries = e;
        count++;
    }
    return count;
}

int level_load(int level)
{
    level_free();

    char file[32];
    std::snprintf(file, sizeof file, "level%02d.dat", level);
    const std::string path = std::string(data_dir) + "/" + file;
    FILE *f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        logmsg(LOG_FATAL, "can't read levelfile %s\nerrno: %d (%s)", path.c_str(), errno, std::strerror(errno));
    errno = 0;
    const int count = level_parse(f, path.c_str());
    const int read_error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    // A stage without entries would never bring its boss nor end: such a file (empty, damaged,
    // a folder) is as fatal as a missing one.
    if (count == 0) {
        const int error = read_error != 0 ? read_error : ENODATA;
        logmsg(LOG_FATAL, "can't read levelfile %s\nerrno: %d (%s)", path.c_str(), error, std::strerror(error));
    }
    return count;
}
