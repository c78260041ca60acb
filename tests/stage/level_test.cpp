// Level files: the line syntax, the list order and the fatal missing file.
#include "stage/level.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// Holds a copy of one list node. The name is a std::string so that entries compare by content and
// the copy outlives the list.
struct Entry {
    uint32_t time;
    char command;
    std::string name;
    int32_t param;
    bool operator==(const Entry &) const = default;
};

// GoogleTest finds this through the namespace of Entry, so it has to stay beside the type. Without
// it a failed comparison would not show the fields by name order and quoting.
void PrintTo(const Entry &e, std::ostream *os)
{
    *os << "{" << e.time << ", '" << e.command << "', \"" << e.name << "\", " << e.param << "}";
}

// The list as it stands, head first.
std::vector<Entry> entries()
{
    std::vector<Entry> v;
    // Walks the global list that level_load leaves behind. The check on done is part of every
    // comparison: a freshly loaded entry must not count as already run.
    for (LEVEL_ENTRY *e = level_entries; e != nullptr; e = e->next) {
        EXPECT_EQ(e->done, 0);
        v.push_back({e->time, e->command, e->name, e->param});
    }
    return v;
}

// Gives each test an empty data directory of its own and frees the global list afterwards, so no
// entries pass from one test to the next.
class LevelFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::path(::testing::TempDir()) / ("qorv_level_" + std::to_string(getpid()));
        fs::create_directories(dir);
        use_data_dir(dir.string());
    }
    void TearDown() override
    {
        level_free();
        fs::remove_all(dir);
    }

    // Level 7 becomes level07.dat. Binary mode keeps "\r\n" and zero bytes as given, and the
    // temporary stream closes at the end of its statement, so the text is on disk before
    // level_load reads it.
    void write_level(int level, const std::string &text)
    {
        char file[32];
        std::snprintf(file, sizeof file, "level%02d.dat", level);
        std::ofstream(dir / file, std::ios::binary) << text;
    }

    fs::path dir;
};

struct SyntaxCase {
    const char *what;
    const char *line;
    // Empty when the line must be skipped.
    std::vector<Entry> expected;
};

// Digits must run straight up to the first bar, so "120 |" is rejected, while an empty number
// counts as 0. The param stops at its first non-digit: "3 remark" gives 3 and "-4" gives 0.
const std::vector<SyntaxCase> syntax_cases = {
    {"leading blanks", "  120|E|CRUSHER|3\n", {{120, 'E', "CRUSHER", 3}}},
    {"leading tab", "\t7|E|XEV|1\n", {{7, 'E', "XEV", 1}}},
    {"empty time and param", "|T|HELLO|\n", {{0, 'T', "HELLO", 0}}},
    {"blank before the first bar", "120 |E|CRUSHER|3\n", {}},
    {"minus sign param", "50|E|XEV|-4\n", {{50, 'E', "XEV", 0}}},
    {"background with empty name", "30|B||1\n", {{30, 'B', "", 1}}},
    {"rest after param ignored", "10|E|CUBE|3 remark|x\r\n", {{10, 'E', "CUBE", 3}}},
    {"object command", "200|g|GROUNDER|2\n", {{200, 'g', "GROUNDER", 2}}},
    {"name with blanks and digits", "5|T|Stage 1: go!|90\n", {{5, 'T', "Stage 1: go!", 90}}},
    {"comment", "# 10|E|XEV|1\n", {}},
    {"indented comment", "   #10|E|XEV|1\n", {}},
    {"empty line", "\n", {}},
    {"blank line", "  \t\n", {}},
    {"no third bar", "10|E|XEV\n", {}},
    {"two command characters", "10|EE|XEV|1\n", {}},
    {"no command", "10||XEV|1\n", {}},
    {"line ends after the first bar", "10|\n", {}},
    {"file ends after the first bar", "10|", {}},
    {"file ends after the command", "10|E", {}},
    {"sign on time", "+10|E|XEV|1\n", {}},
    {"letters for time", "abc|E|XEV|1\n", {}},
    {"last line without newline", "40|E|MINE|2", {{40, 'E', "MINE", 2}}},
};

TEST_F(LevelFile, LineSyntax)
{
    // Each case follows one good line, so that every file has an entry.
    const Entry first = {0, 'B', "", 9};
    for (const SyntaxCase &c : syntax_cases) {
        SCOPED_TRACE(c.what);
        // The tested line comes last, which lets a case end the file without a newline.
        write_level(1, std::string("0|B||9\n") + c.line);
        std::vector<Entry> expected = c.expected;
        // Later lines stand nearer the head, so the good first line is the last entry. An accepted
        // case thus gives a count of 2, a skipped one 1.
        expected.push_back(first);
        EXPECT_EQ(level_load(1), static_cast<int>(expected.size()));
        EXPECT_EQ(entries(), expected);
    }
}

TEST_F(LevelFile, BadLinesAreSkippedAndTheRestIsRead)
{
    // Only the lines at times 10 and 30 are valid: the others are a comment, an empty line, a
    // blank before the bar and a missing third bar.
    write_level(2, "# stage\n"
                   "\n"
                   "10|E|XEV|1\n"
                   "10 |E|XEV|1\n"
                   "20|E|CUBE\n"
                   "30|T|HI|4\n");
    EXPECT_EQ(level_load(2), 2);
    EXPECT_EQ(entries(), (std::vector<Entry>{{30, 'T', "HI", 4}, {10, 'E', "XEV", 1}}));
}

TEST_F(LevelFile, ListRunsInReverseFileOrder)
{
    // Two entries share time 2, which shows that equal times are reversed as well.
    write_level(3, "1|E|XEV|1\n2|E|CUBE|2\n2|E|MINE|3\n");
    EXPECT_EQ(level_load(3), 3);
    EXPECT_EQ(entries(), (std::vector<Entry>{{2, 'E', "MINE", 3}, {2, 'E', "CUBE", 2}, {1, 'E', "XEV", 1}}));
}

TEST_F(LevelFile, NameIsCutTo63Characters)
{
    const std::string name(100, 'N');
    write_level(1, "1|T|" + name + "|5\n");
    // An assertion that stops the test, because the lines below dereference the head of the list.
    ASSERT_EQ(level_load(1), 1);
    EXPECT_EQ(std::strlen(level_entries->name), 63u);
    EXPECT_EQ(std::string(level_entries->name), name.substr(0, 63));
    // The param still arrives, so the 37 characters cut from the name are passed over up to the
    // bar.
    EXPECT_EQ(level_entries->param, 5);
}

TEST_F(LevelFile, LongLinesAreReadInPiecesOf127)
{
    // A comment of exactly 127 characters before its newline is a piece of its own; what
    // follows in the same line is read as the next line.
    const std::string comment = "# " + std::string(125, 'x');
    // A valid entry with a long remark: the remark's second piece is a line of its own.
    const std::string entry = "5|E|XEV|1";
    // The entry has 9 characters, so 118 blanks fill its piece to exactly 127 and the next piece
    // starts at "9|E|CUBE|4".
    const std::string remark(127 - entry.size(), ' ');
    write_level(1, comment + "7|T|TAIL|2\n" + entry + remark + "9|E|CUBE|4\n");
    EXPECT_EQ(level_load(1), 3);
    EXPECT_EQ(entries(), (std::vector<Entry>{{9, 'E', "CUBE", 4}, {5, 'E', "XEV", 1}, {7, 'T', "TAIL", 2}}));
}

TEST_F(LevelFile, LongNamePiecesAreSyntaxErrors)
{
    // The name runs past the first piece, so neither piece holds the whole entry.
    write_level(1, "1|T|" + std::string(130, 'A') + "|5\n2|E|XEV|1\n");
    // The first piece is "1|T|" with 123 letters and no third bar; the second is 7 letters and
    // "|5", which has no valid time.
    EXPECT_EQ(level_load(1), 1);
    EXPECT_EQ(entries(), (std::vector<Entry>{{2, 'E', "XEV", 1}}));
}

TEST_F(LevelFile, LoadReplacesTheOldList)
{
    write_level(1, "1|E|XEV|1\n2|E|XEV|1\n");
    write_level(12, "# one entry\n\n3|B||1\n");
    EXPECT_EQ(level_load(1), 2);
    // The count covers the new file alone, not the sum of both loads.
    EXPECT_EQ(level_load(12), 1);
    EXPECT_EQ(entries(), (std::vector<Entry>{{3, 'B', "", 1}}));
}

TEST_F(LevelFile, MissingFileIsFatal)
{
    const std::string path = (dir / "level07.dat").string();
    // The exit happens in a child process. GoogleTest matches only stderr there, so stdout is
    // pointed at it first to catch the message on either stream.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            level_load(7);
        },
        ::testing::ExitedWithCode(1),
        "FATAL: can't read levelfile " + path + "\nerrno: 2 \\(No such file or directory\\)");
}

// A stage with no entry never brings its boss and never ends: a file that gives none is as
// fatal as a missing one.
TEST_F(LevelFile, FileWithoutAnyEntryIsFatal)
{
    struct Case {
        const char *what;
        // A std::string with an explicit length of 19, since a plain C string would end at the
        // first zero byte, after 8 characters.
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"only comments and blank lines", "# stage 7\n\n   \n\t# more\n"},
        {"truncated in its first line", "120|E|CRUS"},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff|\xfe", 19)},
    };
    const std::string path = (dir / "level07.dat").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_level(7, c.text);
        // The file opens and reads here, so the error number is 61 instead of the 2 of a missing
        // file.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                level_load(7);
            },
            ::testing::ExitedWithCode(1),
            "FATAL: can't read levelfile " + path + "\nerrno: 61 \\(No data available\\)");
    }
    fs::remove(dir / "level07.dat");
    // A directory under the level's name must be reported as 21, not be mistaken for a file
    // without entries.
    fs::create_directory(dir / "level07.dat");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            level_load(7);
        },
        ::testing::ExitedWithCode(1), "FATAL: can't read levelfile " + path + "\nerrno: 21 \\(Is a directory\\)");
}

// A pipe in a script's place would keep the game waiting for a writer, and a file far larger than any
// script is none of ours: both are refused at once, as fatal as a missing file.
TEST_F(LevelFile, APipeOrAFileFarTooLargeIsFatalAtOnce)
{
    const std::string path = (dir / "level07.dat").string();
    std::string huge;
    while (huge.size() <= (1u << 20))
        huge += "1|E|XEV|1\n";
    write_level(7, huge);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            level_load(7);
        },
        ::testing::ExitedWithCode(1), "FATAL: can't read levelfile " + path + "\nerrno: 27 \\(File too large\\)");
    fs::remove(dir / "level07.dat");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            level_load(7);
        },
        ::testing::ExitedWithCode(1), "FATAL: can't read levelfile " + path + "\nerrno: 22 \\(Invalid argument\\)");
    fs::remove(dir / "level07.dat");
}

// Every script of both episodes parses completely: one entry for every line that is not
// empty or a comment.
TEST(LevelData, EveryScriptLineIsAnEntry)
{
    for (const char *episode : {"episode1", "ruvo"}) {
        const std::string dir = std::string(QORV_SOURCE_DIR) + "/data/" + episode;
        use_data_dir(dir);
        for (int level = 1; level <= 5; level++) {
            SCOPED_TRACE(std::string(episode) + " level " + std::to_string(level));
            char file[32];
            std::snprintf(file, sizeof file, "/level%02d.dat", level);
            std::ifstream in(dir + file);
            int lines = 0;
            for (std::string line; std::getline(in, line);) {
                // getline leaves the "\r" of a "\r\n" ending in place, so it counts as blank here.
                const auto first = line.find_first_not_of(" \t\r");
                if (first != std::string::npos && line[first] != '#')
                    lines++;
            }
            // A stream that failed to open yields no lines, so a missing script shows up here.
            EXPECT_GT(lines, 0);
            EXPECT_EQ(level_load(level), lines);
        }
    }
}

}  // namespace
