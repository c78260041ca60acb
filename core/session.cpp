// Sessions: the recording every run makes of itself, playback and verification of a recording,
// and the player's files.
#include "core/session.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/attract.h"
#include "core/data_dir.h"
#include "core/state.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "stage/practice.h"
#include "stage/stage.h"

namespace fs = std::filesystem;

namespace {

// The player's files a session reads at its start and so carries along in its recording.
constexpr std::array<const char *, 2> session_file_names = {"highscore.txt", "settings.txt"};

// Its extension is not among the shipped ones below, so the file left by one run does not alter
// data_files_hash for the next.
constexpr char last_session_name[] = "last-session.qrp";

// Not a file: a practice run's choice travels as a blob of its own, present only in practice runs, so
// every other recording stays as it was.
constexpr char practice_blob_name[] = "practice";
// So is the attract demo's --attract (its setting travels in settings.txt).
constexpr char attract_blob_name[] = "attract";

// What the data directory ships, as opposed to what the player's runs leave in it.
constexpr std::array<std::string_view, 10> shipped_extensions = {".png", ".jpg", ".jpeg", ".bmp", ".dat",
                                                                  ".wav", ".ogg", ".mod", ".s3m", ".xm"};

// A replay bigger than this is no recording of ours (an hour of play is about 4 MB).
constexpr uintmax_t max_replay_size = 64u << 20;

// Filled once at the start, by start_playback or start_recording, and read by the frame and exit
// code afterwards; only reported_mismatch changes during play. The fields of the kind of session
// not running keep their defaults.
struct SESSION {
    bool sandboxed = false;
    // The file the player asked for, or empty.
    std::string record_path;
    // Kept quietly: a data directory that cannot be written leaves it unwritten.
    std::string last_path;
    std::string replay_path;
    bool verify = false;
    bool reported_mismatch = false;
};

SESSION session;

bool read_file(const std::string &path, std::string &out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    out.clear();
    char buf[1 << 14];
    size_t n;
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart
    // afterwards. After an error, out holds whatever had arrived, which is why callers that go on
    // clear it.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Runs as an exit handler. Handlers run in reverse order of registration, so SDL_Quit, registered
// later in game_init, has already run: nothing here may touch the screen. For the same reason no
// closing check can be taken, hence the null; session_end supplies one when the game ends
// normally.
void write_recording()
{
    replay_record_finish(nullptr);
    const std::string bytes = replay_record_bytes();
    if (!session.record_path.empty() && !write_file_atomically(session.record_path, bytes))
        std::fprintf(stderr, "cannot write the recording %s: %s\n", session.record_path.c_str(),
                     std::strerror(errno));
    if (!session.last_path.empty())
        write_file_atomically(session.last_path, bytes);
}

// Status 2 means that the recording could not be used at all; playback_fails exits with 1 for one
// that was played and did not hold.
[[noreturn]] void refuse(const std::string &path, const std::string &reason)
{
    std::fprintf(stderr, "replay %s: %s\n", path.c_str(), reason.c_str());
    std::exit(2);
}

void start_playback(const OPTIONS &o)
{
    const std::string &path = o.replay;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        refuse(path, "is a directory");
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > max_replay_size)
        refuse(path, "too large for a replay");
    std::string bytes;
    if (!read_file(path, bytes))
        refuse(path, std::string("cannot read: ") + std::strerror(errno));
    REPLAY_FILE file;
    const std::string problem = replay_parse(bytes, file);
    if (!problem.empty())
        refuse(path, problem);
    if (file.header.episode != episode_name()) {
        // The name comes from the file: only a plain one is shown, and named as the program that plays it.
        const std::string &other = file.header.episode;
        const bool plain = !other.empty() && other.size() <= 32 &&
                           std::all_of(other.begin(), other.end(), [](unsigned char c) {
                               return std::islower(c) || std::isdigit(c) || c == '_';
                           });
        if (!plain)
            refuse(path, "recorded with another game's data, this is " + episode_name());
        refuse(path, "recorded with " + other + ", this is " + episode_name() + ": play it with qorv_" + other);
    }
    if (file.header.data_hash != data_files_hash())
        refuse(path, "recorded with other data files than " + std::string(data_dir));
    practice = PRACTICE{};
    for (const REPLAY_BLOB &b : file.header.blobs) {
        if (b.name == practice_blob_name && (!b.present || !practice_parse(b.data, practice)))
            refuse(path, "damaged practice choice");
        if (b.name == attract_blob_name)
            attract_enable(b.present && b.data == "1");
        if (b.name == "demo")
            refuse(path, "an attract demo: it plays on the title with --attract");
    }
    session.replay_path = path;
    session.verify = o.verify;
    if (o.verify) {
        // Headless and unpaced: nothing to show, and nothing to hear unless an audio driver is asked
        // for (a test mixes the sound beside the game to show that it changes nothing).
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    replay_play_start(std::move(file), !o.verify);
}

void start_recording(const std::string &record_path, const std::string &last_path, bool sandboxed)
{
    session.sandboxed = sandboxed;
    session.record_path = record_path;
    session.last_path = last_path;
    REPLAY_HEADER header{episode_name(), data_files_hash(), replay_sdl_kind(), {}};
    for (const char *name : session_file_names) {
        REPLAY_BLOB blob{name, false, {}};
        if (!sandboxed)
            blob.present = read_file(player_file(name), blob.data);
        if (!blob.present)
            blob.data.clear();
        header.blobs.push_back(std::move(blob));
    }
    if (practice_on())
        header.blobs.push_back(REPLAY_BLOB{practice_blob_name, true, practice_text(practice)});
    if (attract_enabled())
        header.blobs.push_back(REPLAY_BLOB{attract_blob_name, true, "1"});
    replay_record_start(header);
    // Also after a FATAL line, which ends the program through exit.
    std::atexit(write_recording);
}

// Null when the recording does not carry the file, which session_file_open treats like a file that
// was absent. The pointer leads into the playback's own header and is not the caller's to free.
const REPLAY_BLOB *played_blob(const char *name)
{
    for (const REPLAY_BLOB &b : replay_play_header().blobs)
        if (b.name == name)
            return &b;
    return nullptr;
}

// Fixed-width values only: a hash must come out the same on 32- and 64-bit machines.
void hash_value(uint64_t &h, const auto &v)
{
    // Hashes the raw bytes of the value, so a type with padding or a pointer in it would give a
    // different result from run to run.
    h = hash_bytes(h, &v, sizeof v);
}

[[noreturn]] void playback_fails(const std::string &what)
{
    std::fprintf(stderr, "replay %s: %s\n", session.replay_path.c_str(), what.c_str());
    std::exit(1);
}

}  // namespace

// Opens a player's file as this session should see it: from disk in a normal run, from the
// recording during playback, and as missing in a sandbox. The caller has to be ready for null and
// closes the file.
FILE *session_file_open(const char *name)
{
    if (!replay_playing())
        return session.sandboxed ? nullptr : std::fopen(player_file(name).c_str(), "r");
    const REPLAY_BLOB *blob = played_blob(name);
    if (blob == nullptr || !blob->present)
        return nullptr;
    // The recorded bytes are put in a temporary file so that readers get an ordinary FILE in
    // either case; it vanishes when closed.
    FILE *f = std::tmpfile();
    if (f == nullptr)
        return nullptr;
    std::fwrite(blob->data.data(), 1, blob->data.size(), f);
    std::rewind(f);
    return f;
}

bool session_watching()
{
    return replay_playing() && !session.verify;
}

bool session_may_write()
{
    return !replay_playing() && !session.sandboxed;
}

void session_begin(const OPTIONS &o)
{
    if (!o.replay.empty()) {
        start_playback(o);
        return;
    }
    practice = PRACTICE{o.stage, o.weapon};
    attract_enable(o.attract);
    if (!o.record.empty()) {
        // A file that cannot be written is better known before the game than after it.
        const std::string probe = o.record + ".new";
        FILE *f = std::fopen(probe.c_str(), "wb");
        if (f == nullptr) {
            std::fprintf(stderr, "cannot write the recording %s: %s\n", o.record.c_str(), std::strerror(errno));
            std::exit(2);
        }
        std::fclose(f);
        std::remove(probe.c_str());
    }
    start_recording(o.record, player_file(last_session_name), false);
}

void session_begin_sandboxed(const std::string &path)
{
    start_recording(path, "", true);
}

// Called last in main_loop_frame, after the flip, so that a check sees the finished state and
// picture of the frame.
void session_frame_end()
{
    if (!replay_recording() && !replay_playing())
        return;
    const REPLAY_STEP step = replay_frame_end(session_check);
    switch (step.result) {
    case REPLAY_FINISHED:
        // main_loop_frame sees ST_QUIT as soon as this returns and ends the loop; session_end then
        // gives the verdict.
        set_state(ST_QUIT, 0, 1);
        break;
    case REPLAY_CUT:
        std::fprintf(stderr, "replay %s: cut short after frame %u\n", session.replay_path.c_str(), step.frame);
        // A cut recording is a failure only when verifying; when merely shown, it has been shown
        // as far as it goes.
        std::exit(session.verify ? 2 : 0);
    case REPLAY_DRIFT:
        // Ends the program even when the replay is only being shown, unlike a mismatch, which lets
        // it run on.
        playback_fails("drifts at frame " + std::to_string(step.frame) +
                       ": the game reads the clock or its events other than recorded");
    case REPLAY_MISMATCH: {
        // With equal state hashes only the pictures can differ, and the message then reads "frame
        // 120 differs on screen".
        const bool state_same = step.recorded.state_hash == step.replayed.state_hash;
        const std::string what = "frame " + std::to_string(step.frame) + " differs" +
                                 (state_same ? " on screen" : "") + ": recorded " +
                                 replay_summary_text(step.recorded.summary) + "; replayed " +
                                 replay_summary_text(step.replayed.summary);
        if (session.verify)
            playback_fails(what);
        // Only the first mismatch is printed, but the flag also makes session_end return 1.
        if (!session.reported_mismatch)
            std::fprintf(stderr, "replay %s: %s\n", session.replay_path.c_str(), what.c_str());
        session.reported_mismatch = true;
        break;
    }
    default:
        break;
    }
}

int session_end()
{
    if (replay_recording()) {
        // Taken before the recording is finished, so that it closes with a check of the final
        // state.
        const REPLAY_CHECK last = session_check();
        replay_record_finish(&last);
        return 0;
    }
    if (!replay_playing())
        return 0;
    const REPLAY_STEP at = replay_play_position();
    // Reaching ST_QUIT while recorded frames remain counts as a failure, with status 1.
    if (at.result != REPLAY_FINISHED)
        playback_fails("the game ends at frame " + std::to_string(at.frame) + ", the recording goes on");
    if (session.verify)
        std::printf("replay %s: %u frames, %u checkpoints match\n", session.replay_path.c_str(), at.frame,
                    at.checks);
    return session.reported_mismatch ? 1 : 0;
}

// Condenses the present moment into a readable summary, a hash of the game state and a hash of the
// picture. Sprites are hashed in list order, so the same sprites linked in another order give
// another hash.
REPLAY_CHECK session_check()
{
    REPLAY_CHECK c{};
    uint64_t h = HASH_START;
    const PLAYER *ship = nullptr;
    int32_t count = 0;
    for (const SPRITE *s = sprites; s != nullptr; s = s->next) {
        hash_value(h, s->type);
        hash_value(h, s->x);
        hash_value(h, s->y);
        hash_value(h, s->frame);
        hash_value(h, s->flags);
        // `player` outlives its sprite; only the ship in the list is asked for its record.
        if (s == player && s->type == SP_PLAYER && s->data != nullptr)
            ship = static_cast<const PLAYER *>(s->data);
        count++;
    }
    // Without a ship in the list the score comes from last_score, and lives and level are 0.
    c.summary = REPLAY_SUMMARY{ship != nullptr ? ship->score : last_score,
                               ship != nullptr ? ship->lives : 0,
                               ship != nullptr ? ship->level : 0,
                               state_main,
                               state_sub,
                               count};
    // The sprite count is left out, as each sprite has already gone into the hash; it serves the
    // message only.
    for (int32_t v : {c.summary.score, c.summary.lives, c.summary.level, c.summary.state, c.summary.sub})
        hash_value(h, v);
    c.state_hash = h;

    uint64_t sh = HASH_START;
    if (screen != nullptr) {
        if (SDL_MUSTLOCK(screen))
            SDL_LockSurface(screen);
        const auto *row = static_cast<const uint8_t *>(screen->pixels);
        // Only the visible part of a row is hashed: pitch may be larger than this, and the bytes
        // between have no defined content.
        const size_t row_bytes = size_t(screen->w) * screen->format->BytesPerPixel;
        for (int y = 0; y < screen->h; y++, row += screen->pitch)
            sh = hash_bytes(sh, row, row_bytes);
        if (SDL_MUSTLOCK(screen))
            SDL_UnlockSurface(screen);
    }
    c.screen_hash = sh;
    return c;
}

// Identifies the shipped data by relative names and contents, so the same files in another folder
// give the same hash.
uint64_t data_files_hash()
{
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root(data_dir);
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string ext = it->path().extension().string();
        // Lower case for the comparison only: SHIP.PNG counts as shipped, and its name is hashed
        // as it is written. The unsigned char keeps bytes above 127 from reaching tolower as
        // negative numbers.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (std::find(shipped_extensions.begin(), shipped_extensions.end(), ext) != shipped_extensions.end())
            files.push_back(it->path().lexically_relative(root));
    }
    // Directories are walked in no fixed order, so without sorting equal data could hash
    // differently.
    std::sort(files.begin(), files.end());
    uint64_t h = HASH_START;
    std::string bytes;
    for (const fs::path &rel : files) {
        const std::string name = rel.generic_string();
        // The + 1 takes in the terminating zero; with the size below it marks where each name and
        // file ends, so bytes moved from one file to the next change the hash.
        h = hash_bytes(h, name.c_str(), name.size() + 1);
        if (!read_file((root / rel).string(), bytes))
            bytes.clear();
        hash_value(h, uint64_t(bytes.size()));
        h = hash_bytes(h, bytes.data(), bytes.size());
    }
    return h;
}

std::string episode_name()
{
    std::string name = fs::path(data_dir).filename().string();
    // A trailing slash leaves the last component empty: "./_episode1/" needs the step to its
    // parent path to give _episode1, and then episode1.
    if (name.empty())
        name = fs::path(data_dir).parent_path().filename().string();
    if (!name.empty() && name[0] == '_')
        name.erase(0, 1);
    return name;
}
