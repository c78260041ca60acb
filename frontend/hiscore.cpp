// High scores: the five-place table and its file in the data directory.
#include "frontend/hiscore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_dir.h"
#include "core/session.h"
#include "frontend/font.h"

std::array<HISCORE, 5> hiscores;

namespace {

// A name of blanks only (the name entry left empty) cannot be read back by "%s", so it is
// written as this character, which the name entry cannot type; reading turns it back into
// the four blanks the name entry left.
constexpr char blank_name_mark[] = "_";
constexpr char blank_name[] = "    ";

constexpr char hiscore_name[] = "highscore.txt";

// A name's bytes: every byte of its field up to the last one that is not NUL. A name keeps whatever the
// file held, even a NUL (which ends it on the screen) or bytes the table's font cannot show (gaps there),
// and saves back as it was read. Names are put in their fields with what follows cleared.
size_t name_length(const HISCORE &h)
{
    size_t n = sizeof h.name - 1;
    while (n > 0 && h.name[n - 1] == '\0')
        n--;
    return n;
}

bool name_is_blank(const HISCORE &h)
{
    const size_t n = name_length(h);
    return n > 0 && std::all_of(h.name, h.name + n, [](char c) { return c == ' '; });
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// The next character that is not white space, or EOF.
int skip_space(FILE *f)
{
    int c;
    while ((c = std::getc(f)) != EOF && is_space(c)) {
    }
    return c;
}

// Reads the next word of the file as a name: the first seven bytes of it are kept, the rest of
// the word is skipped, so the number after it still belongs to this entry.
bool read_name(FILE *f, HISCORE &h)
{
    int c = skip_space(f);
    if (c == EOF)
        return false;
    char word[sizeof h.name] = {};
    size_t n = 0;
    for (; c != EOF && !is_space(c); c = std::getc(f))
        if (n < sizeof word - 1)
            word[n++] = static_cast<char>(c);
    if (c != EOF)
        std::ungetc(c, f);
    if (n == std::strlen(blank_name_mark) && std::memcmp(word, blank_name_mark, n) == 0)
        name_set(h, blank_name);
    else
        std::memcpy(h.name, word, sizeof h.name);
    return true;
}

// A decimal number as "%d" reads it (white space, a sign, digits), except that one beyond the
// range of a score saturates at INT32_MIN or INT32_MAX instead of wrapping, so the table keeps its order.
bool read_score(FILE *f, int32_t &score)
{
    int c = skip_space(f);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(f);
    if (!is_digit(c)) {
        if (c != EOF)
            std::ungetc(c, f);
        return false;
    }
    // Magnitudes up to 2^31 fit, so both ends of the range come out exact.
    constexpr int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t v = 0;
    for (; is_digit(c); c = std::getc(f))
        v = std::min(v * 10 + (c - '0'), limit);
    if (c != EOF)
        std::ungetc(c, f);
    score = static_cast<int32_t>(negative ? -v : std::min(v, int64_t(INT32_MAX)));
    return true;
}

// The whole of the new table, as highscore.txt holds it.
std::string table_text()
{
    std::string text;
    for (const HISCORE &h : hiscores) {
        if (name_is_blank(h)) {
            text += blank_name_mark;
        } else {
            // A name of NULs only still needs a word of its own, and a name that was "_" and a NUL must
            // not read back as the mark.
            size_t n = std::max<size_t>(name_length(h), 1);
            if (n == std::strlen(blank_name_mark) && std::memcmp(h.name, blank_name_mark, n) == 0)
                n++;
            text.append(h.name, n);
        }
        text += ' ' + std::to_string(h.score) + '\n';
    }
    return text;
}

}  // namespace

void name_set(HISCORE &h, const char *name)
{
    std::strncpy(h.name, name, sizeof h.name - 1);
    h.name[sizeof h.name - 1] = '\0';
}

void hiscore_defaults()
{
    for (int i = 0; i < 5; i++) {
        name_set(hiscores[i], "GP2X");
        hiscores[i].score = 50000 - 10000 * i;
    }
}

void hiscore_read(FILE *f)
{
    for (HISCORE &h : hiscores) {
        if (!read_name(f, h))
            break;
        int32_t score;
        if (read_score(f, score))
            h.score = score;
    }
}

void hiscore_load()
{
    FILE *f = session_file_open(hiscore_name);
    if (f == nullptr)
        return;
    hiscore_read(f);
    std::fclose(f);
}

// The new table is written to a file of its own and synced, and only then replaces the old one,
// so that a failed save, a crash or a power loss at any moment leaves one whole table or the other.
void hiscore_save()
{
    if (!session_may_write())
        return;
    const std::string path = player_file(hiscore_name);
    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    // A table the player made read-only (or that is not a plain file) may not be written.
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0))
        return;
    write_file_atomically(path, table_text());
}
