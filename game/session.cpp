// Sessions: the recording every run makes of itself, and playback and verification of a recording.
#include "game/session.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "game/attract.h"
#include "core/data_dir.h"
#include "core/state.h"
#include "player/player.h"
#include "sprite/sprite.h"
#include "stage/practice.h"
#include "stage/stage.h"

namespace fs = std::filesystem;

namespace {

// Version 2 checkpoints: the hash of the screen bands of the frames since the last checkpoint, and the
// band the next frame hashes.
uint64_t bands_hash = HASH_START;
int band = 0;

void bands_restart()
{
    bands_hash = HASH_START;
    band = 0;
}

// FNV-1a over whole 32-bit words where the row allows it: on the console's CPU a word a step costs a
// fraction of a byte a step, and the rows of a screen are word-aligned.
uint64_t hash_row(uint64_t h, const uint8_t *row, size_t size)
{
    constexpr uint64_t prime = 0x100000001b3ull;
    if (reinterpret_cast<uintptr_t>(row) % 4 != 0)
        return hash_bytes(h, row, size);
    const auto *p = static_cast<const uint8_t *>(__builtin_assume_aligned(row, 4));
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        h = (h ^ word) * prime;
    }
    return hash_bytes(h, p + i, size - i);
}

// Hashes `rows` rows of the screen from `first` on (those inside it) into `h`.
// The game's screen never needs a lock: the display gives the game a surface of its own where the
// display itself would.
void hash_screen_rows(uint64_t &h, int first, int rows, bool words)
{
    if (screen == nullptr)
        return;
    const size_t row_bytes = size_t(screen->w) * screen->format->BytesPerPixel;
    const int end = std::min(first + rows, screen->h);
    const auto *row = static_cast<const uint8_t *>(screen->pixels) + ptrdiff_t(first) * screen->pitch;
    for (int y = first; y < end; y++, row += screen->pitch)
        h = words ? hash_row(h, row, row_bytes) : hash_bytes(h, row, row_bytes);
}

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

struct SESSION {
    // The file the player asked for, or empty.
    std::string record_path;
    // Written quietly: a data directory that cannot be written leaves it unwritten.
    std::string last_path;
    // last_path kept open while the session is recorded, and how much of the stream is in it.
    int last_fd = -1;
    size_t last_written = 0;
    std::string replay_path;
    bool verify = false;
    bool reported_mismatch = false;
    // The recording was written (at the end, or by the exit handler after a FATAL line).
    bool written = false;
};

SESSION session;

// The data files' hash as the last session to begin found it, and the directory it read: a demo is
// checked against it without reading every file again in the middle of the title's frames.
struct BEGUN_DATA {
    std::string dir;
    uint64_t hash = 0;
};
BEGUN_DATA begun_data;

uint64_t hash_at_begin()
{
    begun_data = BEGUN_DATA{data_dir, data_files_hash()};
    return begun_data.hash;
}

// A shipped file larger than this is hashed as if it could not be read.
constexpr size_t max_data_file_size = 256u << 20;

// Adds what was recorded since the last time to the last session's file. A handheld's launcher ends
// a game with SIGKILL, when nothing runs at exit: written at every checkpoint, the file then lacks at
// most the last second, and plays up to its last complete frame.
void write_last_session()
{
    if (session.last_fd < 0)
        return;
    const std::string &stream = replay_record_stream();
    if (stream.size() == session.last_written)
        return;
    if (append_to_file(session.last_fd, std::string_view(stream).substr(session.last_written))) {
        session.last_written = stream.size();
        return;
    }
    close(session.last_fd);
    session.last_fd = -1;
}

// False when the recording asked for could not be written (said on stderr).
bool write_recording()
{
    if (session.written)
        return true;
    session.written = true;
    replay_record_finish(nullptr);
    const std::string bytes = replay_record_bytes();
    bool ok = true;
    if (!session.record_path.empty() && !write_file_atomically(session.record_path, bytes)) {
        std::fprintf(stderr, "cannot write the recording %s: %s\n", session.record_path.c_str(),
                     std::strerror(errno));
        ok = false;
    }
    if (session.last_fd >= 0) {
        write_last_session();
        fsync(session.last_fd);
        close(session.last_fd);
        session.last_fd = -1;
    } else if (!session.last_path.empty()) {
        write_file_atomically(session.last_path, bytes);
    }
    return ok;
}

void write_recording_at_exit()
{
    write_recording();
}

[[noreturn]] void refuse(const std::string &path, const std::string &reason)
{
    std::fprintf(stderr, "replay %s: %s\n", path.c_str(), reason.c_str());
    std::exit(2);
}

void start_playback(const OPTIONS &o)
{
    const std::string &path = o.replay;
    std::string bytes;
    std::string why;
    switch (read_file_limited(path, max_replay_size, bytes, why)) {
    case READ_MISSING:
        refuse(path, std::string("cannot read: ") + std::strerror(ENOENT));
    case READ_REFUSED:
        refuse(path, why);
    default:
        break;
    }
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
    if (file.header.data_hash != hash_at_begin())
        refuse(path, "recorded with other data files than " + std::string(data_dir));
    practice = PRACTICE{};
    for (const REPLAY_BLOB &b : file.header.blobs) {
        if (b.name == practice_blob_name && (!b.present || !practice_parse(b.data, practice)))
            refuse(path, "damaged practice choice");
        if (b.name == attract_blob_name)
            attract_enable(b.present && b.data == "1");
        if (b.name == ATTRACT_DEMO_BLOB)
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
    bands_restart();
    replay_play_start(std::move(file), !o.verify);
}

void start_recording(const std::string &record_path, const std::string &last_path, bool sandboxed)
{
    session.record_path = record_path;
    session.last_path = last_path;
    REPLAY_HEADER header{episode_name(), hash_at_begin(), replay_sdl_kind(), session_files_start(sandboxed)};
    if (practice_on())
        header.blobs.push_back(REPLAY_BLOB{practice_blob_name, true, practice_text(practice)});
    if (attract_enabled())
        header.blobs.push_back(REPLAY_BLOB{attract_blob_name, true, "1"});
    bands_restart();
    replay_record_start(header);
    if (!last_path.empty()) {
        session.last_fd = open_file_atomically(last_path, replay_record_header());
        session.last_written = 0;
    }
    // Also after a FATAL line, which ends the program through exit.
    std::atexit(write_recording_at_exit);
}

// Fixed-width values only: a hash must come out the same on 32- and 64-bit machines. A value of fewer
// than eight bytes is hashed a byte a step by hash_bytes; here in line, as a checkpoint hashes five
// fields of every sprite.
void hash_value(uint64_t &h, const auto &v)
{
    constexpr uint64_t prime = 0x100000001b3ull;
    if constexpr (sizeof v == 4 && std::endian::native == std::endian::little) {
        // The bytes in memory order, from a register.
        // Copied rather than std::bit_cast: the handhelds' GCC 10 and the web build's library lack it.
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        h = (h ^ (u & 0xffu)) * prime;
        h = (h ^ (u >> 8 & 0xffu)) * prime;
        h = (h ^ (u >> 16 & 0xffu)) * prime;
        h = (h ^ (u >> 24)) * prime;
    } else if constexpr (sizeof v < 8) {
        std::array<unsigned char, sizeof v> bytes;
        std::memcpy(bytes.data(), &v, sizeof v);
        for (const unsigned char b : bytes)
            h = (h ^ b) * prime;
    } else {
        h = hash_bytes(h, &v, sizeof v);
    }
}

[[noreturn]] void playback_fails(const std::string &what)
{
    std::fprintf(stderr, "replay %s: %s\n", session.replay_path.c_str(), what.c_str());
    std::exit(1);
}

}  // namespace

bool session_watching()
{
    return replay_playing() && !session.verify;
}

void session_begin(const OPTIONS &o)
{
    if (!o.replay.empty()) {
        start_playback(o);
        return;
    }
    practice = PRACTICE{o.stage, o.weapon};
    attract_enable(o.attract);
    // A file that cannot be written is better known before the game than after it.
    if (!o.record.empty() && !file_writable_atomically(o.record)) {
        std::fprintf(stderr, "cannot write the recording %s: %s\n", o.record.c_str(), std::strerror(errno));
        std::exit(2);
    }
    start_recording(o.record, player_file(last_session_name), false);
}

void session_begin_sandboxed(const std::string &path)
{
    start_recording(path, "", true);
}

void session_frame_end()
{
    if (!replay_recording() && !replay_playing())
        return;
    if (replay_check_version() >= 2 && screen != nullptr) {
        const int rows = (screen->h + int(REPLAY_CHECK_FRAMES) - 1) / int(REPLAY_CHECK_FRAMES);
        hash_screen_rows(bands_hash, band * rows, rows, true);
        band++;
    }
    const REPLAY_STEP step = replay_frame_end(session_check);
    if (replay_recording() && step.frame % REPLAY_CHECK_FRAMES == 0)
        write_last_session();
    switch (step.result) {
    case REPLAY_FINISHED:
        set_state(ST_QUIT, 0, 1);
        break;
    case REPLAY_CUT:
        std::fprintf(stderr, "replay %s: cut short after frame %u\n", session.replay_path.c_str(), step.frame);
        std::exit(session.verify ? 2 : 0);
    case REPLAY_DRIFT:
        playback_fails("drifts at frame " + std::to_string(step.frame) +
                       ": the game reads the clock or its events other than recorded");
    case REPLAY_MISMATCH: {
        const bool state_same = step.recorded.state_hash == step.replayed.state_hash;
        const std::string what = "frame " + std::to_string(step.frame) + " differs" +
                                 (state_same ? " on screen" : "") + ": recorded " +
                                 replay_summary_text(step.recorded.summary) + "; replayed " +
                                 replay_summary_text(step.replayed.summary);
        if (session.verify)
            playback_fails(what);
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
        const REPLAY_CHECK last = session_check();
        replay_record_finish(&last);
        return write_recording() ? 0 : 1;
    }
    if (!replay_playing())
        return 0;
    const REPLAY_STEP at = replay_play_position();
    if (at.result != REPLAY_FINISHED)
        playback_fails("the game ends at frame " + std::to_string(at.frame) + ", the recording goes on");
    if (session.verify)
        std::printf("replay %s: %u frames, %u checkpoints match\n", session.replay_path.c_str(), at.frame,
                    at.checks);
    return session.reported_mismatch ? 1 : 0;
}

REPLAY_CHECK session_check()
{
    REPLAY_CHECK c = session_state_check();
    if (replay_check_version() >= 2) {
        c.screen_hash = bands_hash;
        bands_restart();
    } else {
        c.screen_hash = HASH_START;
        if (screen != nullptr)
            hash_screen_rows(c.screen_hash, 0, screen->h, false);
    }
    return c;
}

REPLAY_CHECK session_state_check()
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
    c.summary = REPLAY_SUMMARY{ship != nullptr ? ship->score : last_score,
                               ship != nullptr ? ship->lives : 0,
                               ship != nullptr ? ship->level : 0,
                               state_main,
                               state_sub,
                               count};
    for (int32_t v : {c.summary.score, c.summary.lives, c.summary.level, c.summary.state, c.summary.sub})
        hash_value(h, v);
    c.state_hash = h;
    return c;
}

uint64_t session_data_hash()
{
    if (begun_data.dir != data_dir)
        return data_files_hash();
    return begun_data.hash;
}

uint64_t data_files_hash()
{
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root(data_dir);
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (std::find(shipped_extensions.begin(), shipped_extensions.end(), ext) != shipped_extensions.end())
            files.push_back(it->path().lexically_relative(root));
    }
    std::sort(files.begin(), files.end());
    uint64_t h = HASH_START;
    std::string bytes;
    for (const fs::path &rel : files) {
        const std::string name = rel.generic_string();
        h = hash_bytes(h, name.c_str(), name.size() + 1);
        std::string why;
        if (read_file_limited((root / rel).string(), max_data_file_size, bytes, why) != READ_DONE)
            bytes.clear();
        hash_value(h, uint64_t(bytes.size()));
        h = hash_bytes(h, bytes.data(), bytes.size());
    }
    return h;
}

std::string episode_name()
{
    std::string name = fs::path(data_dir).filename().string();
    if (name.empty())
        name = fs::path(data_dir).parent_path().filename().string();
    if (!name.empty() && name[0] == '_')
        name.erase(0, 1);
    return name;
}
