// High scores: the five-place table and its file in the data directory.
#include "frontend/hiscore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
// A byte of a name in the file that the table's font has no glyph for (a NUL, a control or
// lower-case letter, a byte above 0x7F) loads as this one, which it shows and which saves back as it is.
constexpr char unshown_mark = '?';

constexpr char hiscore_name[] = "highscore.txt";

bool name_is_blank(const char *name)
{
    for (const char *p = name; *p != '\0'; p++)
        if (*p != ' ')
            return false;
    return true;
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
    if (std::strcmp(word, blank_name_mark) == 0) {
        std::strcpy(h.name, blank_name);
        return true;
    }
    for (size_t i = 0; i < n; i++)
        h.name[i] = font_has_glyph(FONT_06, word[i]) ? word[i] : unshown_mark;
    h.name[n] = '\0';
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
        std::strcpy(t[i].name, "GP2X");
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
    return a.score == b.score && std::strcmp(a.name, b.name) == 0;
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
        char line[32];
        std::snprintf(line, sizeof line, "%s %d\n", name_is_blank(h.name) ? blank_name_mark : h.name, h.score);
        text += line;
    }
    return text;
}

}  // namespace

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
