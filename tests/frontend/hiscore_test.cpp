// High-score table: defaults, reading and writing "highscore.txt" in the data directory.
#include "frontend/hiscore.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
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
// Every fsync fails as on a full disk.
bool fail_syncs = false;

// "highscore.txt.new.<pid>.<count>" without its count.
std::string without_count(const std::string &name)
{
    return name.find(".new.") == std::string::npos ? name : name.substr(0, name.rfind('.'));
}

}  // namespace

// Stands in for the C library's fsync in this program, to see what the save makes durable and when.
extern "C" int fsync(int fd)
{
    if (!sync_watch.empty()) {
        std::error_code ignored;
        const fs::path synced = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
        syncs.push_back({synced.filename().string().empty() ? synced.parent_path().filename().string()
                                                            : without_count(synced.filename().string()),
                         file_text(sync_watch)});
    }
    if (fail_syncs) {
        errno = EIO;
        return -1;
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
    for (const HISCORE &h : hiscores) {
        // Every byte of the name, a NUL in it too.
        std::string name(h.name, sizeof h.name);
        name.erase(name.find_last_not_of('\0') + 1);
        v.push_back({name, h.score});
    }
    return v;
}

void set_table(const std::vector<Place> &places)
{
    for (size_t i = 0; i < hiscores.size(); i++) {
        name_set(hiscores[i], places[i].name.c_str());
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
    void TearDown() override
    {
        fail_syncs = false;
        fs::remove_all(dir);
    }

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
         {{"A", 12}, {"B", INT32_MIN}, {"C", 7}, {"x", -5}, {"D", 10000}}},
        // The table's font has no glyph for these: they are kept as read and show as gaps.
        {"bytes the font cannot show",
         "A\0B 5\n\x01x 4\nabc\xff 3\n_ 2\n__ 1\n"s,
         {{"A\0B"s, 5}, {"\x01x", 4}, {"abc\xff", 3}, {"    ", 2}, {"__", 1}}},
        {"a name of NULs only, and the blank mark with a NUL",
         "\0\0 5\n\0 4\n_\0 3\n"s,
         {{"", 5}, {"", 4}, {"_", 3}, {"GP2X", 20000}, {"GP2X", 10000}}},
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

// A table whose names hold bytes the font cannot show saves back to the very file it was read from.
TEST_F(HiscoreFile, NamesKeepEveryByteAndSaveBackAsRead)
{
    const std::string file = "A\0B 5\n\x01\x7f 4\nabc\xff\x80 3\n\x1b[2J 2\nz 1\n"s;
    write_file(file);
    hiscore_load();
    EXPECT_EQ(table()[1], (Place{"\x01\x7f", 4}));
    hiscore_save();
    EXPECT_EQ(read_file(), file);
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
    EXPECT_EQ(read_file(), "OLD 5\nGP2X 40000\nGP2X 30000\nGP2X 20000\nGP2X 10000\n");
    EXPECT_EQ(fs::status(dir / "highscore.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The new table is on the disk before it replaces the old one, and the replacing is on the disk
// before the save returns: after a power loss there is one whole table or the other.
TEST_F(HiscoreFile, SaveIsSyncedBeforeAndAfterTheRename)
{
    const std::string old_table = "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    write_file(old_table);
    set_table({{"NEW", 10}, {"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}});
    const std::string new_table = "NEW 10\nNEW 9\nNEW 8\nNEW 7\nNEW 6\n";
    sync_watch = dir / "highscore.txt";
    syncs.clear();
    hiscore_save();
    sync_watch.clear();
    const std::string temp = "highscore.txt.new." + std::to_string(getpid());
    EXPECT_EQ(syncs, (std::vector<Sync>{{temp, old_table}, {dir.filename().string(), new_table}}));
    EXPECT_EQ(read_file(), new_table);
}

TEST_F(HiscoreFile, FailedSaveKeepsTheOldFile)
{
    const std::string old_table = "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    write_file(old_table);
    set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
    fail_syncs = true;
    hiscore_save();
    fail_syncs = false;
    EXPECT_EQ(read_file(), old_table);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing left beside it";
    // The entries not saved are still this session's: the next save brings them.
    hiscore_save();
    EXPECT_EQ(read_file(), "NEW 9\nNEW 8\nNEW 7\nNEW 6\nOLD 5\n");
}

TEST_F(HiscoreFile, SaveIntoMissingDirectoryDoesNothing)
{
    const std::string missing = (dir / "nowhere").string();
    use_data_dir(missing);
    hiscore_save();
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace

namespace {

// Another copy of the game on the same folder saves while this one runs: neither loses the other's
// entries, whichever saves last, and saving again adds nothing twice.
TEST_F(HiscoreFile, TwoProgramsOnOneFolderKeepEachOthersEntries)
{
    write_file("ANNA 90000\nBEN 8000\nCARL 700\nDORA 60\nEVE 5\n");
    hiscore_load();
    // The other one enters a name and saves; this one, idle since its start, quits later.
    write_file("ANNA 90000\nOTTO 9000\nBEN 8000\nCARL 700\nDORA 60\n");
    hiscore_save();
    EXPECT_EQ(read_file(), "ANNA 90000\nOTTO 9000\nBEN 8000\nCARL 700\nDORA 60\n");
    // This one's own entry goes into the table as it is now, as do those of the other.
    set_table({{"ANNA", 90000}, {"ME", 7000}, {"BEN", 8000}, {"CARL", 700}, {"DORA", 60}});
    hiscore_save();
    EXPECT_EQ(read_file(), "ANNA 90000\nOTTO 9000\nBEN 8000\nME 7000\nCARL 700\n");
    write_file("ANNA 90000\nOTTO 9000\nBEN 8000\nME 7000\nPIA 6000\n");
    hiscore_save();
    EXPECT_EQ(read_file(), "ANNA 90000\nOTTO 9000\nBEN 8000\nME 7000\nPIA 6000\n");
    // What is shown stays this session's own table.
    EXPECT_EQ(table(), (std::vector<Place>{{"ANNA", 90000}, {"ME", 7000}, {"BEN", 8000}, {"CARL", 700}, {"DORA", 60}}));
}

// The save holds a lock on the folder while it reads, merges and writes: one that begins while
// another program holds it waits, and then merges with what that one wrote.
TEST_F(HiscoreFile, ASaveWaitsForAnotherProgramsSave)
{
    write_file("OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n");
    hiscore_load();
    set_table({{"ME", 9}, {"OLD", 5}, {"OLD", 4}, {"OLD", 3}, {"OLD", 2}});
    const int other = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::thread saving(hiscore_save);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(read_file(), "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n") << "saved while the other held the lock";
    write_file("HER 8\nOLD 5\nOLD 4\nOLD 3\nOLD 2\n");
    close(other);
    saving.join();
    EXPECT_EQ(read_file(), "ME 9\nHER 8\nOLD 5\nOLD 4\nOLD 3\n");
}

// The file beside the table is this program's own: another's, even of the old name, is not removed
// nor written through (it may be a link to some other file of the player's).
TEST_F(HiscoreFile, OtherWritersFilesBesideTheTableAreLeftAlone)
{
    const fs::path victim = dir / "letter.txt";
    std::ofstream(victim) << "dear";
    fs::create_symlink(victim, dir / "highscore.txt.new");
    // pid 1 runs as long as the machine does, so this one belongs to a program that runs, however old.
    std::ofstream(dir / "highscore.txt.new.1.0") << "half";
    fs::last_write_time(dir / "highscore.txt.new.1.0", fs::file_time_type::clock::now() - std::chrono::hours(1));
    // One of a writer that no longer runs, long ago: left over from a crash.
    std::ifstream max_file("/proc/sys/kernel/pid_max");
    long pid_max = 0;
    max_file >> pid_max;
    ASSERT_GT(pid_max, 1);
    const fs::path stale = dir / ("highscore.txt.new." + std::to_string(pid_max) + ".0");
    std::ofstream(stale) << "stale";
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));

    hiscore_save();
    EXPECT_EQ(read_file(), "GP2X 50000\nGP2X 40000\nGP2X 30000\nGP2X 20000\nGP2X 10000\n");
    EXPECT_EQ(file_text(victim), "dear");
    EXPECT_TRUE(fs::is_symlink(dir / "highscore.txt.new"));
    EXPECT_EQ(file_text(dir / "highscore.txt.new.1.0"), "half");
    EXPECT_FALSE(fs::exists(stale));
}

// A table that is there but cannot be used gives the defaults at once and is never written over:
// one that cannot be read, a folder, a pipe (which would keep the game waiting for a writer) and
// one too large to be a table.
TEST_F(HiscoreFile, ATableThatCannotBeUsedIsLeftAlone)
{
    const fs::path path = dir / "highscore.txt";
    const std::string big = "BIG 99\n" + std::string(player_file_limit, ' ');
    struct Case {
        const char *what;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"a link to itself", [&] { fs::create_symlink("highscore.txt", path); }},
        {"a folder", [&] { fs::create_directory(path); }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"larger than a table can be", [&] { write_file(big); }},
        {"unreadable",
         [&] {
             write_file("OLD 5\n");
             fs::permissions(path, fs::perms::owner_write);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        c.make();
        if (std::string(c.what) == "unreadable" && access(path.c_str(), R_OK) == 0) {
            std::printf("[ SKIPPED  ] %s: this user reads files of any mode\n", c.what);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
        hiscore_load();
        EXPECT_EQ(table()[0], (Place{"NEW", 9})) << "nothing read";
        hiscore_defaults();
        hiscore_load();
        EXPECT_EQ(table(), default_table);
        set_table({{"NEW", 9}, {"NEW", 8}, {"NEW", 7}, {"NEW", 6}, {"NEW", 5}});
        hiscore_save();
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        if (c.what == std::string("larger than a table can be")) {
            EXPECT_EQ(read_file(), big);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// A table that is a link is read through it and written to the file it points to; the link stays.
TEST_F(HiscoreFile, ALinkedTableIsWrittenWhereTheLinkPoints)
{
    fs::create_directories(dir / "sync");
    std::ofstream(dir / "sync" / "table") << "OLD 5\nOLD 4\nOLD 3\nOLD 2\nOLD 1\n";
    fs::permissions(dir / "sync" / "table", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("sync/table", dir / "highscore.txt");
    hiscore_load();
    EXPECT_EQ(table()[0], (Place{"OLD", 5}));
    set_table({{"NEW", 9}, {"OLD", 5}, {"OLD", 4}, {"OLD", 3}, {"OLD", 2}});
    hiscore_save();
    EXPECT_TRUE(fs::is_symlink(dir / "highscore.txt"));
    EXPECT_EQ(file_text(dir / "sync" / "table"), "NEW 9\nOLD 5\nOLD 4\nOLD 3\nOLD 2\n");
    EXPECT_EQ(fs::status(dir / "sync" / "table").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sync"), fs::directory_iterator()), 1);

    // A link to a table not made yet: the first save makes it there.
    fs::remove(dir / "highscore.txt");
    fs::create_symlink("sync/first", dir / "highscore.txt");
    hiscore_save();
    EXPECT_TRUE(fs::is_symlink(dir / "highscore.txt"));
    EXPECT_EQ(file_text(dir / "sync" / "first"), "NEW 9\nOLD 5\nOLD 4\nOLD 3\nOLD 2\n");
}

}  // namespace
