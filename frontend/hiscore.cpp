// High scores: the five-place table, its file in the data directory and its two screens.
#include "frontend/hiscore.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_dir.h"

std::array<HISCORE, 5> hiscores;

namespace {

// A name of blanks only (the name entry left empty) cannot be read back by "%s", so it is
// written as this character, which the name entry cannot type; reading turns it back into
// the four blanks the name entry left.
constexpr char blank_name_mark[] = "_";
constexpr char blank_name[] = "    ";

std::string hiscore_path()
{
    return std::string(data_dir) + "/highscore.txt";
}

bool name_is_blank(const char *name)
{
    for (const char *p = name; *p != '\0'; p++)
        if (*p != ' ')
            return false;
    return true;
}

// Reads the next name into the field; a longer name in the file is cut to what fits and the
// rest of it is skipped, so the number after it still belongs to this entry.
bool read_name(FILE *f, HISCORE &h)
{
    char name[sizeof h.name];
    if (std::fscanf(f, "%7s", name) != 1)
        return false;
    int c;
    while ((c = std::getc(f)) != EOF && !std::isspace(c)) {
    }
    if (c != EOF)
        std::ungetc(c, f);
    std::strcpy(h.name, std::strcmp(name, blank_name_mark) == 0 ? blank_name : name);
    return true;
}

}  // namespace

void hiscore_defaults()
{
    for (int i = 0; i < 5; i++) {
        std::strcpy(hiscores[i].name, "GP2X");
        hiscores[i].score = 50000 - 10000 * i;
    }
}

void hiscore_load()
{
    FILE *f = std::fopen(hiscore_path().c_str(), "r");
    if (f == nullptr)
        return;
    for (HISCORE &h : hiscores) {
        if (!read_name(f, h))
            break;
        int score;
        if (std::fscanf(f, "%d", &score) == 1)
            h.score = score;
    }
    std::fclose(f);
}

// The new table goes to a file of its own first and replaces the old one only when complete.
void hiscore_save()
{
    const std::string path = hiscore_path();
    const std::string temp = path + ".new";
    FILE *f = std::fopen(temp.c_str(), "w");
    if (f == nullptr)
        return;
    bool ok = true;
    for (const HISCORE &h : hiscores) {
        const char *name = name_is_blank(h.name) ? blank_name_mark : h.name;
        if (std::fprintf(f, "%s %d\n", name, h.score) < 0)
            ok = false;
    }
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        std::remove(temp.c_str());
}

// The table display and the name entry are not built yet: entering them shows nothing.
void hsc_show_init() {}
void hsc_show_work() {}
void hsc_entry_init() {}
void hsc_entry_work() {}
