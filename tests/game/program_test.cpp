// The built programs, run as the player starts them: a missing image, and quitting through SIGINT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/replay.h"

namespace fs = std::filesystem;

namespace {

struct RUN {
    pid_t pid = -1;
    int out = -1;
};

// Variables set for the program (null: removed from its environment).
using ENVIRONMENT = std::vector<std::pair<const char *, const char *>>;

// Starts a program (a name in the build folder, or a path) in `cwd` with the dummy drivers and the
// given arguments and environment, its standard output (and standard error, when asked) in a pipe.
RUN start(const std::string &program, const fs::path &cwd, std::vector<std::string> args = {},
          bool with_stderr = false, const ENVIRONMENT &env = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (with_stderr)
            dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto &[name, value] : env) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        const std::string path =
            program.find('/') != std::string::npos ? program : std::string(QORV_BUILD_DIR) + "/" + program;
        // A build for another CPU starts its programs through the emulator.
        std::vector<std::string> words;
        std::istringstream emulator(QORV_TEST_EMULATOR);
        for (std::string w; emulator >> w;)
            words.push_back(w);
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(const_cast<char *>(path.c_str()));
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

std::string read_all(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Exit status, or -1 when the program did not end by itself within the time limit (it is then killed).
int wait_exit(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SDL turns SIGINT into its quit event once it has installed its handler; before that the signal
// would simply kill the program.
bool catches_sigint(pid_t pid)
{
    // An emulator catches every signal itself from its start and hands them to the program: its own
    // handlers cannot be seen from here, so the program is given time to start instead.
    if (*QORV_TEST_EMULATOR != '\0') {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Until the child runs the program it is a copy of this one, with this one's handlers.
    const auto running_self = [pid] {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::read_symlink("/proc/self/exe", ec);
    };
    while (std::chrono::steady_clock::now() < end) {
        if (running_self()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // Ended already (a zombie until waited for).
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
                return false;
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                if (mask & (1ull << (SIGINT - 1)))
                    return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

fs::path work_folder(const std::string &name, const char *data, const char *data_name)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("qorv_program_" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(data, dir / data_name, fs::copy_options::recursive);
    // What a run of the game beside the build's data leaves there is no part of the data.
    fs::remove(dir / data_name / "highscore.txt");
    fs::remove(dir / data_name / "last-session.qrp");
    return dir;
}

std::string file_text(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Program, MissingPreloadImageIsFatal)
{
    const fs::path dir = work_folder("missing", QORV_TEST_DATA_DIR, "_episode1");
    ASSERT_TRUE(fs::remove(dir / "_episode1" / "kugel.png"));
    RUN run = start("qorv_episode1", dir);
    ASSERT_GT(run.pid, 0);
    const std::string out = read_all(run.out);
    EXPECT_EQ(wait_exit(run.pid), 1);
    const std::string want = "FATAL: cant load image ./_episode1/kugel.png: ";
    const size_t at = out.find(want);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t end = out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(end, at + want.size()) << "SDL's error text is missing";
    EXPECT_EQ(end + 1, out.size()) << "the fatal message is the last line";
    fs::remove_all(dir);
}

class ProgramQuit : public ::testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(ProgramQuit, SigintSavesTheTableAndExitsZero)
{
    const auto [program, data_name] = GetParam();
    const char *data = std::string(data_name) == "_ruvo" ? QORV_TEST_RUVO_DIR : QORV_TEST_DATA_DIR;
    const fs::path dir = work_folder(program, data, data_name);
    RUN run = start(program, dir);
    ASSERT_GT(run.pid, 0);
    if (!catches_sigint(run.pid)) {
        const int status = wait_exit(run.pid);
        FAIL() << "ended before it could be stopped, status " << status << ":\n" << read_all(run.out);
    }
    // Let it run frames before the quit arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid, SIGINT);
    const int status = wait_exit(run.pid);
    const std::string out = read_all(run.out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(file_text(dir / data_name / "highscore.txt"),
              "GP2X 50000\nGP2X 40000\nGP2X 30000\nGP2X 20000\nGP2X 10000\n");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramQuit,
                         ::testing::Values(std::make_pair("qorv_episode1", "_episode1"),
                                           std::make_pair("qorv_ruvo", "_ruvo")),
                         [](const auto &info) { return std::string(info.param.first); });

constexpr const char *default_table = "GP2X 50000\nGP2X 40000\nGP2X 30000\nGP2X 20000\nGP2X 10000\n";

// Runs a program until it shows its screens, then stops it as Ctrl+C does; its exit status.
int run_and_quit(const std::string &program, const fs::path &cwd, const ENVIRONMENT &env = {})
{
    RUN run = start(program, cwd, {}, false, env);
    if (run.pid <= 0)
        return -1;
    if (!catches_sigint(run.pid)) {
        const int status = wait_exit(run.pid);
        ADD_FAILURE() << "ended before it could be stopped, status " << status << ":\n" << read_all(run.out);
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid, SIGINT);
    const int status = wait_exit(run.pid);
    const std::string out = read_all(run.out);
    EXPECT_EQ(status, 0) << out;
    return status;
}

// The program copied into a folder of its own, with its data directory at `data_at` below it.
fs::path lay_out(const std::string &name, const fs::path &program_at, const fs::path &data_at)
{
    const fs::path root = fs::path(::testing::TempDir()) / ("qorv_layout_" + std::to_string(getpid())) / name;
    fs::remove_all(root);
    fs::create_directories((root / program_at).parent_path());
    fs::create_directories((root / data_at).parent_path());
    fs::copy_file(std::string(QORV_BUILD_DIR) + "/qorv_episode1", root / program_at);
    fs::copy(QORV_TEST_DATA_DIR, root / data_at, fs::copy_options::recursive);
    fs::remove(root / data_at / "highscore.txt");
    fs::create_directories(root / "elsewhere");
    return root;
}

TEST(Program, StartedFromAnotherFolderUsesTheDataBesideIt)
{
    const fs::path root = lay_out("beside", "game/qorv_episode1", "game/_episode1");
    ASSERT_EQ(run_and_quit((root / "game/qorv_episode1").string(), root / "elsewhere"), 0);
    EXPECT_EQ(file_text(root / "game/_episode1/highscore.txt"), default_table);
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    fs::remove_all(root);
}

// Installed, the shared data stays untouched: the table goes to the player's own folder, and a
// table left in the installed folder is not the player's.
TEST(Program, InstalledKeepsThePlayersFilesInTheirDataFolder)
{
    const fs::path root = lay_out("installed", "usr/bin/qorv_episode1", "usr/share/qorv/_episode1");
    {
        std::ofstream shared(root / "usr/share/qorv/_episode1/highscore.txt");
        shared << "ROOT 99999\nROOT 99998\nROOT 99997\nROOT 99996\nROOT 99995\n";
    }
    const std::string program = (root / "usr/bin/qorv_episode1").string();
    const std::string xdg = (root / "xdg").string();
    const std::string home = (root / "home").string();
    struct CASE {
        const char *what;
        ENVIRONMENT env;
        fs::path table;
    };
    const std::array<CASE, 3> cases = {{
        {"XDG_DATA_HOME", {{"XDG_DATA_HOME", xdg.c_str()}, {"HOME", home.c_str()}}, root / "xdg/qorv/episode1"},
        {"no XDG_DATA_HOME", {{"XDG_DATA_HOME", nullptr}, {"HOME", home.c_str()}}, root / "home/.local/share/qorv/episode1"},
        {"a relative XDG_DATA_HOME", {{"XDG_DATA_HOME", "rel"}, {"HOME", home.c_str()}},
         root / "home/.local/share/qorv/episode1"},
    }};
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "xdg");
        fs::remove_all(root / "home");
        ASSERT_EQ(run_and_quit(program, root / "elsewhere", c.env), 0);
        EXPECT_EQ(file_text(c.table / "highscore.txt"), default_table);
    }
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    fs::remove_all(root);
}

TEST(Program, CommandLineHelpVersionAndMistakes)
{
    const fs::path dir = work_folder("options", QORV_TEST_DATA_DIR, "_episode1");
    struct CASE {
        std::vector<std::string> args;
        int status;
        const char *starts;
    };
    const CASE cases[] = {
        {{"--help"}, 0, "usage: qorv_episode1 [options]\n"},
        {{"--version"}, 0, "qorv_episode1 "},
        {{"--frobnicate"}, 2, "qorv_episode1: unknown option: --frobnicate\nusage: "},
    };
    for (const CASE &c : cases) {
        RUN run = start("qorv_episode1", dir, c.args, true);
        ASSERT_GT(run.pid, 0);
        const std::string out = read_all(run.out);
        EXPECT_EQ(wait_exit(run.pid), c.status) << c.args[0];
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << c.args[0] << ":\n" << out;
    }
    // None of them starts the game, so nothing is written into the data directory.
    EXPECT_FALSE(fs::exists(dir / "_episode1" / "highscore.txt"));
    fs::remove_all(dir);
}

namespace {

std::string file_bytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put_file(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

const fs::path corpus = fs::path(QORV_SOURCE_DIR) / "tests" / "replays";

struct PLAYED {
    int status;
    std::string out;
};

PLAYED verify(const std::string &program, const fs::path &cwd, const fs::path &replay)
{
    RUN run = start(program, cwd, {"--replay", replay.string(), "--verify"}, true);
    const std::string out = read_all(run.out);
    return {wait_exit(run.pid, std::chrono::seconds(60)), out};
}

}  // namespace

TEST(Program, BadReplayFilesAreRefusedInOneLineWithStatusTwo)
{
    const fs::path dir = work_folder("bad_replays", QORV_TEST_DATA_DIR, "_episode1");
    const std::string good = file_bytes(corpus / "episode1-pause.qrp");
    ASSERT_GT(good.size(), 1000u);
    std::string version = good;
    version[8] = 9;
    std::string random(4096, '\0');
    for (size_t i = 0; i < random.size(); i++)
        random[i] = static_cast<char>((i * 2654435761u) >> 13);
    put_file(dir / "empty.qrp", "");
    put_file(dir / "random.qrp", random);
    put_file(dir / "version.qrp", version);
    put_file(dir / "header.qrp", good.substr(0, 30));
    fs::create_directory(dir / "folder.qrp");
    ASSERT_EQ(mkfifo((dir / "fifo.qrp").c_str(), 0600), 0);
    {
        std::ofstream(dir / "huge.qrp") << "";
    }
    fs::resize_file(dir / "huge.qrp", (uintmax_t(1) << 31) - 1);
    // Shipped data that differs from the recording's.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    fs::copy(dir / "_episode1", other / "_episode1", fs::copy_options::recursive);
    std::ofstream(other / "_episode1" / "level01.dat", std::ios::app) << "2000|T|changed|10\n";

    const struct {
        const char *program;
        fs::path cwd;
        fs::path file;
        const char *reason;
    } cases[] = {
        {"qorv_episode1", dir, dir / "empty.qrp", "empty file"},
        {"qorv_episode1", dir, dir / "random.qrp", "not a QORV replay"},
        {"qorv_episode1", dir, dir / "version.qrp", "replay format version 9"},
        {"qorv_episode1", dir, dir / "header.qrp", "truncated header"},
        {"qorv_episode1", dir, dir / "folder.qrp", "is a directory"},
        {"qorv_episode1", dir, dir / "missing.qrp", "cannot read"},
        // Neither waits for a writer or reads without end.
        {"qorv_episode1", dir, dir / "fifo.qrp", "is not a plain file"},
        {"qorv_episode1", dir, "/dev/zero", "is not a plain file"},
        {"qorv_episode1", dir, dir / "huge.qrp", "is larger than 64 MiB"},
        {"qorv_ruvo", QORV_BUILD_DIR, corpus / "episode1-pause.qrp", "recorded with episode1, this is ruvo: play it with qorv_episode1"},
        {"qorv_episode1", other, corpus / "episode1-pause.qrp", "recorded with other data files"},
    };
    for (const auto &c : cases) {
        const PLAYED p = verify(c.program, c.cwd, c.file);
        EXPECT_EQ(p.status, 2) << c.file << ": " << p.out;
        const std::string want = "replay " + c.file.string() + ": " + c.reason;
        EXPECT_EQ(p.out.rfind(want, 0), 0u) << p.out;
        EXPECT_EQ(p.out.find('\n'), p.out.size() - 1) << "one line: " << p.out;
    }
    fs::remove_all(dir);
}

TEST(Program, ACutRecordingPlaysUpToItsLastCompleteFrame)
{
    const fs::path dir = work_folder("cut_replay", QORV_TEST_DATA_DIR, "_episode1");
    const std::string good = file_bytes(corpus / "episode1-pause.qrp");
    put_file(dir / "cut.qrp", good.substr(0, good.size() / 2));
    const PLAYED p = verify("qorv_episode1", QORV_BUILD_DIR, dir / "cut.qrp");
    EXPECT_EQ(p.status, 2) << p.out;
    EXPECT_NE(p.out.find(": cut short after frame "), std::string::npos) << p.out;
    fs::remove_all(dir);
}

TEST(Program, AnAlteredInputShowsAsTheFirstFrameThatDiffers)
{
    const fs::path dir = work_folder("altered_replay", QORV_TEST_DATA_DIR, "_episode1");
    std::string bytes = file_bytes(corpus / "episode1-pause.qrp");
    // The press of A that ends the splash becomes a button the game does not use.
    const std::string press("\x42\x00\x0c", 3);
    const size_t at = bytes.find(press, 64);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = 11;
    put_file(dir / "altered.qrp", bytes);
    const PLAYED p = verify("qorv_episode1", QORV_BUILD_DIR, dir / "altered.qrp");
    EXPECT_EQ(p.status, 1) << p.out;
    EXPECT_NE(p.out.find(": frame 60 differs: recorded score 0, lives 0, level 0, state 1/"), std::string::npos)
        << p.out;
    EXPECT_NE(p.out.find("; replayed score 0, lives 0, level 0, state 0/"), std::string::npos) << p.out;
    fs::remove_all(dir);
}

// A run records itself; its recording carries the table and the settings it read and plays back
// without touching the player's files.
TEST(Program, ARunRecordsItselfAndPlaysBackWithoutWritingThePlayersFiles)
{
    const fs::path dir = work_folder("record", QORV_TEST_DATA_DIR, "_episode1");
    const std::string table = "ANNA 90000\nBEN 8000\nCARL 700\nDORA 60\nEVE 5\n";
    put_file(dir / "_episode1" / "highscore.txt", table);
    const std::string settings = "difficulty 2\nshow_fps 1\n";
    put_file(dir / "_episode1" / "settings.txt", settings);
    RUN run = start("qorv_episode1", dir, {"--record", (dir / "mine.qrp").string()});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(catches_sigint(run.pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(wait_exit(run.pid), 0);
    read_all(run.out);

    const std::string recorded = file_bytes(dir / "mine.qrp");
    EXPECT_EQ(file_bytes(dir / "_episode1" / "last-session.qrp"), recorded);
    EXPECT_FALSE(fs::exists(dir / "mine.qrp.new"));
    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(recorded, file), "");
    EXPECT_TRUE(file.complete);
    EXPECT_EQ(file.header.episode, "episode1");
    ASSERT_EQ(file.header.blobs.size(), 2u);
    EXPECT_EQ(file.header.blobs[0].name, "highscore.txt");
    EXPECT_EQ(file.header.blobs[0].data, table);
    EXPECT_EQ(file.header.blobs[1].name, "settings.txt");
    EXPECT_EQ(file.header.blobs[1].data, settings);

    // The player's table changes after the session; the playback still uses the recorded one.
    const std::string later = "ZED 1\nZED 1\nZED 1\nZED 1\nZED 1\n";
    put_file(dir / "_episode1" / "highscore.txt", later);
    fs::remove(dir / "_episode1" / "settings.txt");
    fs::remove(dir / "_episode1" / "last-session.qrp");
    const PLAYED p = verify("qorv_episode1", dir, dir / "mine.qrp");
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find("checkpoints match"), std::string::npos) << p.out;
    EXPECT_EQ(file_bytes(dir / "_episode1" / "highscore.txt"), later);
    EXPECT_FALSE(fs::exists(dir / "_episode1" / "settings.txt"));
    EXPECT_FALSE(fs::exists(dir / "_episode1" / "last-session.qrp"));
    fs::remove_all(dir);
}

// A handheld's launcher ends the game with SIGKILL, when nothing runs at exit: the last session's file
// then holds everything up to its last checkpoint, at most a second before, and plays back to there.
TEST(Program, AKilledRunLeavesItsSessionUpToTheLastSecond)
{
    const fs::path dir = work_folder("killed", QORV_TEST_DATA_DIR, "_episode1");
    const fs::path last = dir / "_episode1" / "last-session.qrp";
    RUN run = start("qorv_episode1", dir);
    ASSERT_TRUE(catches_sigint(run.pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(run.pid, SIGKILL);
    wait_exit(run.pid);
    read_all(run.out);

    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(file_bytes(last), file), "");
    EXPECT_FALSE(file.complete);
    EXPECT_GE(file.frames, REPLAY_CHECK_FRAMES);
    EXPECT_EQ(file.frames % REPLAY_CHECK_FRAMES, 0u);
    EXPECT_EQ(file.checks, file.frames / REPLAY_CHECK_FRAMES);
    for (const fs::directory_entry &e : fs::directory_iterator(dir / "_episode1"))
        EXPECT_NE(e.path().filename().string().rfind("last-session.qrp.new", 0), 0u) << e.path() << " is left";
    const PLAYED p = verify("qorv_episode1", dir, last);
    EXPECT_EQ(p.status, 2) << p.out;
    EXPECT_NE(p.out.find(": cut short after frame " + std::to_string(file.frames)), std::string::npos) << p.out;
    fs::remove_all(dir);
}

// Where the last session cannot be written (here a folder stands in its place, which even root
// cannot replace with a file) the game runs and ends as always.
TEST(Program, AnUnwritableLastSessionDoesNotStopTheGame)
{
    const fs::path dir = work_folder("unwritable", QORV_TEST_DATA_DIR, "_episode1");
    fs::create_directory(dir / "_episode1" / "last-session.qrp");
    RUN run = start("qorv_episode1", dir);
    ASSERT_TRUE(catches_sigint(run.pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid, SIGTERM);
    const int status = wait_exit(run.pid);
    const std::string out = read_all(run.out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::is_directory(dir / "_episode1" / "last-session.qrp"));
    EXPECT_TRUE(fs::exists(dir / "_episode1" / "highscore.txt")) << "the table is still saved";
    fs::remove_all(dir);
}

// Without a display, or with a DISPLAY whose X server does not answer (here, on this machine and on
// another host), the game ends at once with the reason and nothing else: no text drawn in the terminal,
// no game running where nothing shows it.
TEST(Program, WithoutADisplayItSaysSoInsteadOfDrawingText)
{
    for (const char *device : {"/dev/fb0", "/dev/dri/card0"})
        if (access(device, W_OK) == 0)
            GTEST_SKIP() << device << " is a display here";
    const fs::path dir = work_folder("no_display", QORV_TEST_DATA_DIR, "_episode1");
    for (const char *display : {static_cast<const char *>(nullptr), ":9937", "localhost:9937.0"}) {
        SCOPED_TRACE(display != nullptr ? display : "no DISPLAY");
        RUN run = start("qorv_episode1", dir, {}, false,
                        {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", nullptr}});
        ASSERT_GT(run.pid, 0);
        const std::string out = read_all(run.out);
        EXPECT_EQ(wait_exit(run.pid, std::chrono::seconds(10)), 1);
        EXPECT_EQ(out, "FATAL: no display found: start the game on a desktop, or set SDL_VIDEODRIVER=dummy to run "
                       "it with nothing shown\n");
    }
    fs::remove_all(dir);
}

// A mistake in the mapping file is told as the game starts, on standard error, not held back in the
// buffer of standard output until it ends.
TEST(Program, ABadControlsLineIsToldOnStandardErrorAtStart)
{
    const fs::path dir = work_folder("controls", QORV_TEST_DATA_DIR, "_episode1");
    put_file(dir / "_episode1" / "controls.txt", "[keyboard]\nkey w = SIDEWAYS\n");
    RUN run = start("qorv_episode1", dir, {}, true);
    ASSERT_TRUE(catches_sigint(run.pid));
    const std::string want = "controls.txt line 2: ";
    std::string told;
    fcntl(run.out, F_SETFL, O_NONBLOCK);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
        char buf[512];
        const ssize_t n = read(run.out, buf, sizeof buf);
        if (n > 0)
            told.append(buf, static_cast<size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    siginfo_t info{};
    const bool running = waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                         info.si_pid == 0;
    kill(run.pid, SIGINT);
    EXPECT_EQ(wait_exit(run.pid), 0);
    close(run.out);
    EXPECT_TRUE(running) << "the game ended before it was asked to";
    EXPECT_NE(told.find("INFO: ./_episode1/controls.txt line 2: "), std::string::npos) << told;
    fs::remove_all(dir);
}

// A practice run's recording carries the choice, and its playback makes the same choice again.
TEST(Program, APracticeRunRecordsItsStageAndPlaysBack)
{
    const fs::path dir = work_folder("practice", QORV_TEST_DATA_DIR, "_episode1");
    RUN run = start("qorv_episode1", dir, {"--stage", "4", "--weapon", "killray", "--record", (dir / "p.qrp").string()});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(catches_sigint(run.pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(wait_exit(run.pid), 0);
    read_all(run.out);
    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(file_bytes(dir / "p.qrp"), file), "");
    ASSERT_EQ(file.header.blobs.size(), 3u);
    EXPECT_EQ(file.header.blobs[2].name, "practice");
    EXPECT_EQ(file.header.blobs[2].data, "stage=4 weapon=6");
    const PLAYED p = verify("qorv_episode1", dir, dir / "p.qrp");
    EXPECT_EQ(p.status, 0) << p.out;

    // A damaged choice is refused like any damaged header.
    std::string bytes = file_bytes(dir / "p.qrp");
    const size_t at = bytes.find("stage=4");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 6] = '9';
    put_file(dir / "bad.qrp", bytes);
    const PLAYED bad = verify("qorv_episode1", dir, dir / "bad.qrp");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("damaged practice choice"), std::string::npos) << bad.out;
    fs::remove_all(dir);
}

namespace {

struct ENDED {
    int status;
    std::string out;
};

// Starts the program with its standard error shown, lets it reach its screens and quits it as
// the desktop's close button does; `meanwhile` runs while it plays.
ENDED play_and_quit(const fs::path &cwd, std::vector<std::string> args, const std::function<void()> &meanwhile = {})
{
    RUN run = start("qorv_episode1", cwd, std::move(args), true);
    if (run.pid <= 0)
        return {-1, "cannot start"};
    if (!catches_sigint(run.pid)) {
        const int status = wait_exit(run.pid, std::chrono::seconds(5));
        return {status, "ended or hung before it could be stopped:\n" + read_all(run.out)};
    }
    if (meanwhile)
        meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid, SIGTERM);
    const int status = wait_exit(run.pid);
    return {status, read_all(run.out)};
}

bool mentions(const std::string &out, const std::string &what)
{
    return out.find(what) != std::string::npos;
}

}  // namespace

// --record is refused at the start where it could not be written; a recording lost at the end
// is an error; and the check never writes through a link beside the file.
TEST(Program, TheRecordingAskedForIsCheckedAtTheStartAndItsLossIsAnError)
{
    const fs::path dir = work_folder("record_checks", QORV_TEST_DATA_DIR, "_episode1");
    fs::create_directory(dir / "folder.qrp");
    put_file(dir / "kept.qrp", "mine");
    fs::permissions(dir / "kept.qrp", fs::perms::owner_read | fs::perms::group_read);
    for (const fs::path &bad : {dir / "folder.qrp", dir / "no" / "such" / "folder.qrp", dir / "kept.qrp"}) {
        RUN run = start("qorv_episode1", dir, {"--record", bad.string()}, true);
        const int status = wait_exit(run.pid, std::chrono::seconds(10));
        const std::string out = read_all(run.out);
        EXPECT_EQ(status, 2) << bad << ": " << out;
        EXPECT_EQ(out.rfind("cannot write the recording " + bad.string() + ": ", 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    }
    EXPECT_EQ(file_bytes(dir / "kept.qrp"), "mine");

    // A link where an older game prepared its recording points at a file of the player's.
    put_file(dir / "letter.txt", "dear");
    fs::create_symlink(dir / "letter.txt", dir / "mine.qrp.new");
    const ENDED ok = play_and_quit(dir, {"--record", (dir / "mine.qrp").string()});
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(file_bytes(dir / "letter.txt"), "dear");
    EXPECT_TRUE(fs::is_symlink(dir / "mine.qrp.new"));
    REPLAY_FILE file;
    EXPECT_EQ(replay_parse(file_bytes(dir / "mine.qrp"), file), "");

    // The folder of the recording goes away while the game runs.
    fs::create_directory(dir / "gone");
    const ENDED lost = play_and_quit(dir, {"--record", (dir / "gone" / "mine.qrp").string()},
                                     [&] { fs::remove_all(dir / "gone"); });
    EXPECT_EQ(lost.status, 1) << lost.out;
    EXPECT_TRUE(mentions(lost.out, "cannot write the recording " + (dir / "gone" / "mine.qrp").string()))
        << lost.out;
    fs::remove_all(dir);
}

// The player's files that are not plain files, or far too large to be ours, are refused at once with
// a line each: the game starts with the defaults, leaves them as they are, and its recording plays.
TEST(Program, PlayersFilesThatAreNotPlainOrTooLargeAreRefusedAtOnce)
{
    const fs::path dir = work_folder("odd_files", QORV_TEST_DATA_DIR, "_episode1");
    const fs::path data = dir / "_episode1";
    ASSERT_EQ(mkfifo((data / "settings.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((data / "controls.txt").c_str(), 0600), 0);
    {
        // 4 GB that take no room on the disk (2 GB on a 32-bit system).
        std::ofstream(data / "highscore.txt") << "";
    }
    constexpr uintmax_t huge = sizeof(off_t) >= 8 ? uintmax_t(4) << 30 : (uintmax_t(1) << 31) - 1;
    fs::resize_file(data / "highscore.txt", huge);
    const ENDED run = play_and_quit(dir, {});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(mentions(run.out, "_episode1/settings.txt is not a plain file")) << run.out;
    EXPECT_TRUE(mentions(run.out, "_episode1/controls.txt is not a plain file")) << run.out;
    EXPECT_TRUE(mentions(run.out, "_episode1/highscore.txt is larger than 64 KiB")) << run.out;
    EXPECT_EQ(fs::status(data / "settings.txt").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(data / "controls.txt").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::file_size(data / "highscore.txt"), huge);
    const PLAYED back = verify("qorv_episode1", dir, data / "last-session.qrp");
    EXPECT_EQ(back.status, 0) << back.out;
    fs::remove_all(dir);
}

// A file of the player's larger than the limit but that a reader of the whole would take (a table
// followed by blanks) is not carried into the recording, which therefore still plays.
TEST(Program, ARecordingCarriesOnlyWhatWasReadOfThePlayersFiles)
{
    const fs::path dir = work_folder("large_settings", QORV_TEST_DATA_DIR, "_episode1");
    const fs::path data = dir / "_episode1";
    const std::string settings = "show_fps 1\n" + std::string(2 << 20, ' ') + "\n";
    put_file(data / "settings.txt", settings);
    const std::string table = "ANNA 90000\nBEN 8000\nCARL 700\nDORA 60\nEVE 5\n" + std::string(60000, '\n');
    put_file(data / "highscore.txt", table);
    const ENDED run = play_and_quit(dir, {});
    EXPECT_EQ(run.status, 0) << run.out;
    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(file_bytes(data / "last-session.qrp"), file), "");
    ASSERT_EQ(file.header.blobs.size(), 2u);
    EXPECT_EQ(file.header.blobs[0].data, table) << "within the limit: read and carried whole";
    EXPECT_FALSE(file.header.blobs[1].present) << "beyond it: not read, the defaults were used";
    EXPECT_EQ(file_bytes(data / "settings.txt"), settings);
    const PLAYED back = verify("qorv_episode1", dir, data / "last-session.qrp");
    EXPECT_EQ(back.status, 0) << back.out;
    fs::remove_all(dir);
}
