// High scores: the five-place table and its file in the data directory.
#include "frontend/hiscore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/font.h"
#include "core/session_files.h"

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

using TABLE = std::array<HISCORE, 5>;

// The table as this program last read or wrote it: what the table holds beyond it are this
// session's entries, which a save adds to the file as it is by then.
TABLE known_table;

void table_defaults(TABLE &t)
{
    for (int i = 0; i < 5; i++) {
        name_set(t[i], "GP2X");
        t[i].score = 50000 - 10000 * i;
    }
}

void table_read(FILE *f, TABLE &t)
{
    for (HISCORE &h : t) {
        if (!read_name(f, h))
            break;
        int32_t score;
        if (read_score(f, score))
            h.score = score;
    }
}

void table_read_text(const std::string &text, TABLE &t)
{
    if (text.empty())
        return;
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (f == nullptr)
        return;
    table_read(f, t);
    std::fclose(f);
}

bool same_entry(const HISCORE &a, const HISCORE &b)
{
    const size_t n = name_length(a);
    return a.score == b.score && n == name_length(b) && std::memcmp(a.name, b.name, n) == 0;
}

// The entries of `now` that `before` did not hold (each entry of `before` accounts for one equal one).
std::vector<HISCORE> new_entries(const TABLE &before, const TABLE &now)
{
    std::array<bool, 5> matched{};
    std::vector<HISCORE> added;
    for (const HISCORE &h : now) {
        size_t i = 0;
        while (i < before.size() && (matched[i] || !same_entry(before[i], h)))
            i++;
        if (i < before.size())
            matched[i] = true;
        else
            added.push_back(h);
    }
    return added;
}

// Each entry goes below those of the same score, as the name entry places a new score; what falls
// off the fifth place is gone.
void table_insert(TABLE &t, const HISCORE &h)
{
    size_t place = 0;
    while (place < t.size() && t[place].score >= h.score)
        place++;
    if (place == t.size())
        return;
    for (size_t i = t.size() - 1; i > place; i--)
        t[i] = t[i - 1];
    t[place] = h;
}

// The whole of a table, as highscore.txt holds it.
std::string table_text(const TABLE &t)
{
    std::string text;
    for (const HISCORE &h : t) {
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
    table_defaults(hiscores);
    known_table = hiscores;
}

void hiscore_load()
{
    const SESSION_FILE f = session_file(hiscore_name);
    if (f.status == READ_DONE)
        table_read_text(f.bytes, hiscores);
    known_table = hiscores;
}

// Another program on the same folder may have saved since this one read the table: the file is
// read again as it is now, under a lock on its folder, and only this session's entries are added
// to what it holds. The new table is written to a file of its own and synced, and only then
// replaces the old one, so that a failed save, a crash or a power loss at any moment leaves one
// whole table or the other. The table shown stays this session's own, as a recording of it plays
// back.
void hiscore_save()
{
    if (!session_may_write())
        return;
    const std::string path = player_file(hiscore_name);
    FOLDER_LOCK lock = folder_lock(path);
    std::string text;
    std::string why;
    const FILE_READ read = read_file_limited(path, player_file_limit, text, why);
    // A table that is there but cannot be used is the player's to mend, not to be replaced.
    if (read != READ_REFUSED) {
        // Without a table there the whole of this one is written, as at a first start.
        TABLE merged = hiscores;
        if (read == READ_DONE) {
            table_defaults(merged);
            table_read_text(text, merged);
            for (const HISCORE &h : new_entries(known_table, hiscores))
                table_insert(merged, h);
        }
        const std::string merged_text = table_text(merged);
        if ((read == READ_DONE && merged_text == text) || write_file_atomically(path, merged_text))
            known_table = hiscores;
    }
    folder_unlock(lock);
}
