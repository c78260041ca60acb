// High-score table: defaults, reading and writing "highscore.txt" in the data directory.
#include "frontend/hiscore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string file_text(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What each fsync of the program synced while `sync_watch` names a table: the synced file or
// folder, and what the table held at that moment.
struct Sync {
    std::string synced;
    std::string table;
    bool operator==(const Sync &) const = default;
};
fs::path sync_watch;
std::vector<Sync> syncs;

}  // namespace

// Stands in for the C library's fsync in this program, to see what the save makes durable and when.
extern "C" int fsync(int fd)
{
    if (!sync_watch.empty()) {
        std::error_code ignored;
        const fs::path synced = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
        syncs.push_back({synced.filename().string().empty() ? synced.parent_path().filename().string()
                                                            : synced.filename().string(),
                         file_text(sync_watch)});
    }
#ifdef SYS_fsync
    return static_cast<int>(syscall(SYS_fsync, fd));
#else
    // The web build's C library has no system call to pass it on to; its files are synced by the page.
    (void)fd;
    return 0;
#endif
}

namespace {

struct Place {
    std::string name;
    int32_t score;
    bool operator==(const Place &) const = default;
};

void PrintTo(const Place &p, std::ostream *os)
{
    *os << "{\"" << p.name << "\", " << p.score << "}";
}

void PrintTo(const Sync &s, std::ostream *os)
{
    *os << "{" << s.synced << ", \"" << s.table << "\"}";
}

std::vector<Place> table()
{
    std::vector<Place> v;
    for (const HISCORE &h : hiscores)
        v.push_back({h.name, h.score});
    return v;
}

void set_table(const std::vector<Place> &places)
{
    for (size_t i = 0; i < hiscores.size(); i++) {
        std::strcpy(hiscores[i].name, places[i].name.c_str());
        hiscores[i].score = places[i].score;
    }
}

const std::vector<Place> default_table = {
    {"GP2X", 50000}, {"GP2X", 40000}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000},
};

class HiscoreFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("qorv_hiscore_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        use_data_dir(dir.string());
        // Where the table goes when the data directory cannot take it: inside the test's folder.
        set_env_for_test("XDG_DATA_HOME", (dir / "player").c_str());
        hiscore_defaults();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write_file(const std::string &text) { std::ofstream(dir / "highscore.txt", std::ios::binary) << text; }
    std::string read_file() { return file_text(dir / "highscore.txt"); }

    fs::path dir;
};

TEST_F(HiscoreFile, DefaultsAndMissingFile)
{
    EXPECT_EQ(table(), default_table);
    hiscore_load();
    EXPECT_EQ(table(), default_table);
}

TEST_F(HiscoreFile, SaveWritesFiveLinesBestFirst)
{
    set_table({{"ABCD", 90000}, {"ZED", 12}, {"Q", 0}, {"1234567", 7}, {"GP2X", -5}});
    hiscore_save();
    EXPECT_EQ(read_file(), "ABCD 90000\nZED 12\nQ 0\n1234567 7\nGP2X -5\n");
    // The new table was written beside the old one; nothing else is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir))
        files++;
    EXPECT_EQ(files, 1);
}

TEST_F(HiscoreFile, RoundTripKeepsOrderAndBlankNames)
{
    // Trailing blanks come back without them; a name entry left empty comes back as its four blanks.
    set_table({{"AB  ", 80000}, {"    ", 70000}, {"X.-9", 60000}, {"    ", 50000}, {"ZZZZ", 100}});
    hiscore_save();
    hiscore_defaults();
    hiscore_load();
    EXPECT_EQ(table(),
              (std::vector<Place>{{"AB", 80000}, {"    ", 70000}, {"X.-9", 60000}, {"    ", 50000}, {"ZZZZ", 100}}));
}

TEST_F(HiscoreFile, OnlyBlankNamesUseThePlaceholder)
{
    set_table({{"    ", 5}, {"A   ", 4}, {"AAAA", 3}, {"    ", 2}, {"B", 1}});
    hiscore_save();
    EXPECT_EQ(read_file(), "_ 5\nA    4\nAAAA 3\n_ 2\nB 1\n");
}

TEST_F(HiscoreFile, ReadingCases)
{
    struct Case {
        const char *what;
        std::string file;
        std::vector<Place> expected;
    };
    const std::vector<Case> cases = {
        {"long name is cut, its score kept",
         "ABCDEFGHIJKLMNOP 777\nBOB 666\n",
         {{"ABCDEFG", 777}, {"BOB", 666}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
        {"seven characters fit",
         "ABCDEFG 1\n",
         {{"ABCDEFG", 1}, {"GP2X", 40000}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
        {"missing lines keep their entries",
         "AAA 9\nBBB 8\n",
         {{"AAA", 9}, {"BBB", 8}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
        {"name without a number",
         "AAA 9\nBBB",
         {{"AAA", 9}, {"BBB", 40000}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
        {"any white space separates",
         "A 1 B\t2\n\nC\n3 D 4 E 5 F 6\n",
         {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}}},
        {"no number shifts the next name in",
         "AAA BBB 7\n",
         {{"AAA", 50000}, {"BBB", 7}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
        {"empty file", "", default_table},
        // Scores beyond int32 saturate, so they keep their order instead of wrapping.
        {"scores out of range saturate",
         "A 2147483647\nB 2147483648\nC 99999999999\nD -2147483649\nE -99999999999999999999999\n",
         {{"A", INT32_MAX}, {"B", INT32_MAX}, {"C", INT32_MAX}, {"D", INT32_MIN}, {"E", INT32_MIN}}},
        {"signs and digits as %d reads them",
         "A +12\nB -2147483648\nC 0007x\n-5 D -\nE 1\n",
         {{"A", 12}, {"B", INT32_MIN}, {"C", 7}, {"?", -5}, {"D", 10000}}},
        // The table's font has no glyph for these: each such byte shows as '?'.
        {"bytes the font cannot show",
         "A\0B 5\n\x01x 4\nabc\xff 3\n_ 2\n__ 1\n"s,
         {{"A?B", 5}, {"??", 4}, {"????", 3}, {"    ", 2}, {"??", 1}}},
        {"the font's own signs stay",
         "A.-/:<>?'()@!#, 9\n",
         {{"A.-/:<>", 9}, {"GP2X", 40000}, {"GP2X", 30000}, {"GP2X", 20000}, {"GP2X", 10000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        hiscore_defaults();
        write_file(c.file);
        hiscore_load();
        EXPECT_EQ(table(), c.expected);
        // Whatever loads saves back as the same table.
        hiscore_save();
        hiscore_defaults();
        hiscore_load();
        EXPECT_EQ(table(), c.expected);
    }
}

TEST_F(HiscoreFile, ReadOnlyTableIsLeftAlone)
{
    const std::string old_table = "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    write_file(old_table);
    fs::permissions(dir / "highscore.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
    hiscore_save();
    EXPECT_EQ(read_file(), old_table);
    EXPECT_FALSE(fs::exists(dir / "highscore.txt.new"));
}

TEST_F(HiscoreFile, SaveKeepsTheFileMode)
{
    write_file("OLD 5\n");
    fs::permissions(dir / "highscore.txt", fs::perms::owner_read | fs::perms::owner_write);
    hiscore_save();
    EXPECT_EQ(read_file(), "GP2X 50000\nGP2X 40000\nGP2X 30000\nGP2X 20000\nGP2X 10000\n");
    EXPECT_EQ(fs::status(dir / "highscore.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The new table is on the disk before it replaces the old one, and the replacing is on the disk
// before the save returns: after a power loss there is one whole table or the other.
TEST_F(HiscoreFile, SaveIsSyncedBeforeAndAfterTheRename)
{
    const std::string old_table = "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    write_file(old_table);
    set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
    const std::string new_table = "NEW 9\nNEW 8\nNEW 7\nNEW 6\nNEW 5\n";
    sync_watch = dir / "highscore.txt";
    syncs.clear();
    hiscore_save();
    sync_watch.clear();
    EXPECT_EQ(syncs, (std::vector<Sync>{{"highscore.txt.new", old_table}, {dir.filename().string(), new_table}}));
    EXPECT_EQ(read_file(), new_table);
}

TEST_F(HiscoreFile, FailedSaveKeepsTheOldFile)
{
    const std::string old_table = "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    write_file(old_table);
    // The new table cannot be written where it is prepared.
    fs::create_directory(dir / "highscore.txt.new");
    set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
    hiscore_save();
    EXPECT_EQ(read_file(), old_table);
}

TEST_F(HiscoreFile, SaveIntoMissingDirectoryDoesNothing)
{
    const std::string missing = (dir / "nowhere").string();
    use_data_dir(missing);
    hiscore_save();
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
