// Recording and playback of sessions: the file format, the recorder and the player.
//
// A file is a header (magic, format version, episode, hash of the shipped data files, SDL kind,
// the files read at start) and a stream of one-byte operations in the order the game made its
// calls. Small clock steps take a single byte, so a frame without input is three bytes.
#include "platform/replay.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Turns a session's clock readings and events into a byte stream and serves them back in the same
// order. While recording, replay_tick, replay_event and replay_frame_end append operations to the
// one RECORDER. For playback, replay_parse checks a file first; then the tick, event and frame-end
// calls take operations from a PLAYER's position onward. The session and an attract demo have a
// PLAYER each and share the code that drives it. A call that meets an operation of another kind
// sets the player's drift flag, which frame end reports. The state lives in file-scope objects
// without locks, so calls must not overlap.
constexpr char magic[8] = {'Q', 'O', 'R', 'V', 'R', 'E', 'P', 'L'};
// Largest embedded file replay_parse accepts, 1 MiB; the limit is tested before the bytes are
// copied out.
constexpr size_t max_blob_size = 1 << 20;

// Operations of the stream. Clock readings that moved on by less than OP_TICK_SMALL milliseconds
// are that difference itself.
enum : uint8_t {
    // These values are stored in files, so changing one breaks existing recordings. Their order
    // matters too: play_event takes anything up to OP_TICK as a clock reading and anything from
    // OP_FRAME on as a frame or end mark, so input operations have to stay between the two.
    OP_TICK_SMALL = 0x40,
    OP_TICK = 0x40,  // zigzag varint difference
    OP_NONE = 0x41,  // the event source had nothing
    OP_BUTTON_DOWN = 0x42,
    OP_BUTTON_UP = 0x43,
    OP_AXIS = 0x44,
    OP_QUIT = 0x45,
    OP_OTHER = 0x46,  // an event the game does not act on, by its type
    OP_FRAME = 0x47,
    OP_CHECK = 0x48,
    OP_END = 0x49,
};

void put_u8(std::string &s, uint8_t v)
{
    s.push_back(static_cast<char>(v));
}

// Low byte first whatever the CPU's own order, so files can move between machines: 0x0102 in two
// bytes is written as 02 01.
void put_le(std::string &s, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        put_u8(s, static_cast<uint8_t>(v >> (8 * i)));
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void put_varint(std::string &s, uint64_t v)
{
    while (v >= 0x80) {
        put_u8(s, static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    put_u8(s, static_cast<uint8_t>(v));
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The right shift of a negative v gives all ones, which flips the doubled
// value.
uint64_t zigzag(int64_t v)
{
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// The inverse of zigzag: 3 splits into 1 and an odd bit, and 1 ^ -1 is -2.
int64_t unzigzag(uint64_t v)
{
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Reads from a byte string; every read past the end fails and leaves `ok` false.
struct READER {
    // A reference, so the string has to outlive the reader and must not be changed while it reads.
    const std::string &s;
    size_t pos = 0;
    bool ok = true;

    // The subtraction cannot wrap as long as pos stays within the string; the reads below move it
    // only after this test has passed.
    bool has(size_t n) const { return ok && s.size() - pos >= n; }
    uint8_t u8()
    {
        if (!has(1)) {
            ok = false;
            return 0;
        }
        return static_cast<uint8_t>(s[pos++]);
    }
    uint64_t le(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++)
            v |= uint64_t(u8()) << (8 * i);
        return v;
    }
    // Ten bytes are the longest form of 64 bits; a tenth byte that still announces another one
    // makes the read fail. At the end of the data u8 returns 0, which ends the loop with `ok`
    // already false.
    uint64_t varint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    std::string bytes(size_t n)
    {
        if (!has(n)) {
            ok = false;
            return {};
        }
        std::string out = s.substr(pos, n);
        pos += n;
        return out;
    }
};

// The two hashes have a fixed width because their bits are spread evenly and a varint would make
// them longer; the summary's small numbers gain from it. read_check has to take the fields in
// exactly this order.
void put_check(std::string &s, const REPLAY_CHECK &c)
{
    put_u8(s, OP_CHECK);
    put_le(s, c.state_hash, 8);
    put_le(s, c.screen_hash, 8);
    for (int32_t v : {c.summary.score, c.summary.lives, c.summary.level, c.summary.state, c.summary.sub,
                      c.summary.sprites})
        put_varint(s, zigzag(v));
}

// After its OP_CHECK byte.
REPLAY_CHECK read_check(READER &r)
{
    REPLAY_CHECK c{};
    c.state_hash = r.le(8);
    c.screen_hash = r.le(8);
    for (int32_t *v : {&c.summary.score, &c.summary.lives, &c.summary.level, &c.summary.state, &c.summary.sub,
                       &c.summary.sprites})
        *v = static_cast<int32_t>(unzigzag(r.varint()));
    return c;
}

// The episode's length, the number of blobs and the length of each name take one byte, so 255 is
// the limit for each of them. replay_parse reads the same fields in the same order.
std::string header_bytes(const REPLAY_HEADER &h)
{
    std::string s(magic, sizeof magic);
    put_le(s, REPLAY_FORMAT_VERSION, 2);
    put_u8(s, static_cast<uint8_t>(h.episode.size()));
    s += h.episode;
    put_le(s, h.data_hash, 8);
    put_u8(s, h.sdl_kind);
    put_u8(s, static_cast<uint8_t>(h.blobs.size()));
    for (const REPLAY_BLOB &b : h.blobs) {
        put_u8(s, static_cast<uint8_t>(b.name.size()));
        s += b.name;
        put_u8(s, b.present ? 1 : 0);
        put_le(s, b.data.size(), 4);
        s += b.data;
    }
    return s;
}

// Skips one operation other than OP_FRAME, OP_CHECK and OP_END; false when it is not one.
bool skip_input_op(READER &r, uint8_t op)
{
    if (op < OP_TICK_SMALL)
        return true;
    switch (op) {
    case OP_TICK:
        r.varint();
        return true;
    case OP_NONE:
    case OP_QUIT:
        return true;
    case OP_BUTTON_DOWN:
    case OP_BUTTON_UP:
        r.le(2);
        return true;
    case OP_AXIS:
        r.le(4);
        return true;
    case OP_OTHER:
        r.u8();
        return true;
    default:
        return false;
    }
}

struct RECORDER {
    bool on = false;
    bool finished = false;
    std::string header;
    std::string stream;
    // The reading the next difference is taken from. It starts at 0 like the player's, so the
    // first difference is the first clock value itself.
    uint32_t last_tick = 0;
    uint32_t frame = 0;
    // True while the newest operation is a checkpoint, so that replay_record_finish does not write
    // a second one for the same frame.
    bool checked_last_frame = false;
};

struct PLAYER {
    bool on = false;
    bool paced = false;
    REPLAY_FILE file;
    // Offset in file.stream of the next operation to be taken.
    size_t pos = 0;
    uint32_t last_tick = 0;
    uint32_t frame = 0;
    uint32_t checks = 0;
    // Once set it stays until the player is replaced: the position no longer matches what the game
    // asks for, so nothing more is taken from the stream.
    bool drift = false;
    bool stopped = false;
    bool started_pace = false;
    // Screens compared at checkpoints (where the SDL kind is the recording's).
    bool screens = true;
    // The viewer's speed: the recorded pace divided by it.
    uint32_t speed = 1;
    uint32_t first_tick = 0;
    uint32_t real_start = 0;
};

RECORDER rec;
// The session's playback, and an attract demo's inside a session.
PLAYER play;
PLAYER demo;

// The end of the stream reads as OP_END, so callers need no bounds test; a recording cut short,
// which has no end mark, looks the same here.
uint8_t peek_op(const PLAYER &p)
{
    return p.pos < p.file.stream.size() ? static_cast<uint8_t>(p.file.stream[p.pos]) : uint8_t(OP_END);
}

uint8_t peek_op()
{
    return peek_op(play);
}

// Keeps the recorded pace on screen: the frame is shown no earlier than it was in the recording.
void pace_playback(PLAYER &pl)
{
    if (!pl.started_pace) {
        pl.started_pace = true;
        pl.first_tick = pl.last_tick;
        pl.real_start = SDL_GetTicks();
        return;
    }
    // Recorded time since the pace started, shortened by the speed: 400 ms of recording at speed 4
    // are due after 100 ms. If real time is already past that, the frame is shown without a wait.
    const uint32_t due = (pl.last_tick - pl.first_tick) / pl.speed;
    const uint32_t now = SDL_GetTicks() - pl.real_start;
    // A long gap (the recording paused, the machine asleep) is not waited out in full.
    if (due > now && due - now < 1000)
        SDL_Delay(due - now);
    else if (due > now)
        pl.real_start -= due - now;
}

// Serves the next clock reading. When the stream holds something else the game has gone another
// way than the recording: the clock then stands still at its last value and the position stays
// put.
uint32_t play_tick(PLAYER &pl)
{
    const uint8_t op = peek_op(pl);
    if (op > OP_TICK || pl.drift) {
        pl.drift = true;
        return pl.last_tick;
    }
    READER r{pl.file.stream, pl.pos + 1};
    const int64_t delta = op < OP_TICK_SMALL ? op : unzigzag(r.varint());
    pl.pos = r.pos;
    // The cast wraps at 32 bits, which also restores a clock that ran over: from 4294967290 a
    // difference of -4294967285 leads to 5.
    pl.last_tick = static_cast<uint32_t>(int64_t(pl.last_tick) + delta);
    return pl.last_tick;
}

int play_event(PLAYER &pl, SDL_Event *event)
{
    const uint8_t op = peek_op(pl);
    if (op <= OP_TICK || op >= OP_FRAME || pl.drift) {
        pl.drift = true;
        return 0;
    }
    // Asking whether an event waits takes nothing from the recording.
    if (event == nullptr)
        return op != OP_NONE;
    READER r{pl.file.stream, pl.pos + 1};
    // Zeroed first, because the stream keeps only some fields; an OP_OTHER event comes back with
    // its type and nothing else.
    SDL_Event e{};
    int result = 1;
    switch (op) {
    case OP_NONE:
        result = 0;
        break;
    case OP_BUTTON_DOWN:
    case OP_BUTTON_UP:
        e.jbutton.type = op == OP_BUTTON_DOWN ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.which = r.u8();
        e.jbutton.button = r.u8();
        e.jbutton.state = op == OP_BUTTON_DOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    case OP_AXIS:
        e.jaxis.type = SDL_JOYAXISMOTION;
        e.jaxis.which = r.u8();
        e.jaxis.axis = r.u8();
        // Recorded as an unsigned 16-bit pattern; the cast brings back negative axis positions.
        e.jaxis.value = static_cast<int16_t>(r.le(2));
        break;
    case OP_QUIT:
        e.type = SDL_QUIT;
        break;
    default:
        e.type = r.u8();
        break;
    }
    pl.pos = r.pos;
    // With no event waiting the caller's structure is left untouched.
    if (result)
        *event = e;
    return result;
}

REPLAY_STEP play_frame_end(PLAYER &pl, REPLAY_CHECK (*check)())
{
    REPLAY_STEP step{};
    step.frame = pl.frame;
    step.checks = pl.checks;
    // Tested ahead of drift, so that a playback the viewer ended is reported as finished even if
    // it had drifted.
    if (pl.stopped) {
        step.result = REPLAY_FINISHED;
        return step;
    }
    if (pl.drift || peek_op(pl) != OP_FRAME) {
        pl.drift = true;
        step.result = REPLAY_DRIFT;
        // The frame under way has not been counted yet, hence one more than the frames completed.
        step.frame = pl.frame + 1;
        return step;
    }
    // Past the OP_FRAME byte; a checkpoint, if the recording has one for this frame, comes right
    // behind it.
    pl.pos++;
    pl.frame++;
    step.frame = pl.frame;
    if (peek_op(pl) == OP_CHECK) {
        READER r{pl.file.stream, pl.pos + 1};
        step.recorded = read_check(r);
        pl.pos = r.pos;
        // The game's state is asked for exactly where the file holds a checkpoint, not by counting
        // frames, so the extra one at the end of a session is compared as well.
        step.replayed = check();
        pl.checks++;
        if (step.recorded.state_hash != step.replayed.state_hash ||
            (pl.screens && step.recorded.screen_hash != step.replayed.screen_hash))
            step.result = REPLAY_MISMATCH;
    }
    step.checks = pl.checks;
    if (pl.paced)
        pace_playback(pl);
    if (step.result != REPLAY_GO)
        return step;
    // This test has to come before the one for OP_END, since peek_op also answers OP_END when the
    // bytes run out; otherwise a recording cut short would count as finished.
    if (pl.pos >= pl.file.stream.size())
        step.result = pl.file.complete ? REPLAY_FINISHED : REPLAY_CUT;
    else if (peek_op(pl) == OP_END)
        step.result = REPLAY_FINISHED;
    return step;
}

}  // namespace

// Takes the running hash and returns the new one, so several buffers can be chained from
// HASH_START. Whole eight-byte words go in first and the rest byte by byte (21 bytes are two words
// and five bytes), so splitting the same data at other than multiples of eight gives another
// result.
uint64_t hash_bytes(uint64_t h, const void *data, size_t size)
{
    constexpr uint64_t prime = 0x100000001b3ull;
    const auto *p = static_cast<const uint8_t *>(data);
    // Eight bytes a step keeps hashing a whole screen cheap. Where the bytes start on a word, they are read
    // as two aligned words: a CPU without unaligned loads (the console's) would call memcpy for every step.
    if (std::endian::native == std::endian::little && reinterpret_cast<uintptr_t>(p) % 4 == 0) {
        const auto *w = static_cast<const uint8_t *>(__builtin_assume_aligned(p, 4));
        for (; size >= 8; size -= 8, w += 8) {
            uint32_t lo, hi;
            std::memcpy(&lo, w, 4);
            std::memcpy(&hi, w + 4, 4);
            // Low word first gives the same 64-bit value the loop below reads on a little-endian
            // CPU, so the hash does not depend on where the buffer lies in memory.
            h = (h ^ (uint64_t{lo} | uint64_t{hi} << 32)) * prime;
        }
        p = w;
    }
    for (; size >= 8; size -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * prime;
    }
    for (; size > 0; size--, p++)
        h = (h ^ *p) * prime;
    return h;
}

uint8_t replay_sdl_kind()
{
    // The compatibility library reports itself as 1.2.50 or later.
    const SDL_version *v = SDL_Linked_Version();
    return v != nullptr && v->major == 1 && v->minor == 2 && v->patch >= 50 ? SDL_KIND_COMPAT : SDL_KIND_CLASSIC;
}

std::string replay_parse(const std::string &bytes, REPLAY_FILE &out)
{
    // Clears what an earlier parse left. A refused file may still leave header fields filled in,
    // so `out` counts only when the returned string is empty.
    out = REPLAY_FILE{};
    if (bytes.empty())
        return "empty file";
    READER r{bytes};
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        return "not a QORV replay";
    r.pos = sizeof magic;
    const uint64_t version = r.le(2);
    if (!r.ok)
        return "truncated header";
    if (version < REPLAY_OLDEST_VERSION || version > REPLAY_FORMAT_VERSION)
        return "replay format version " + std::to_string(version) + ", this program reads versions " +
               std::to_string(REPLAY_OLDEST_VERSION) + " to " + std::to_string(REPLAY_FORMAT_VERSION);
    REPLAY_HEADER &h = out.header;
    h.version = static_cast<uint16_t>(version);
    h.episode = r.bytes(r.u8());
    h.data_hash = r.le(8);
    h.sdl_kind = r.u8();
    const uint8_t blobs = r.u8();
    for (int i = 0; i < blobs && r.ok; i++) {
        REPLAY_BLOB b;
        b.name = r.bytes(r.u8());
        const uint8_t present = r.u8();
        const uint64_t size = r.le(4);
        if (!r.ok)
            break;
        // An absent file cannot have contents, and a name has to be a plain file name without a
        // directory part or an embedded zero byte.
        if (present > 1 || size > max_blob_size || (!present && size != 0) || b.name.empty() ||
            b.name.find_first_of("/\\") != std::string::npos || b.name.find('\0') != std::string::npos)
            return "damaged header";
        b.present = present == 1;
        b.data = r.bytes(size);
        h.blobs.push_back(std::move(b));
    }
    if (!r.ok)
        return "truncated header";
    if (h.sdl_kind > SDL_KIND_COMPAT)
        return "damaged header";

    // The stream: kept up to its last complete frame (with that frame's checkpoint).
    const size_t start = r.pos;
    size_t good_end = start;
    uint32_t frames = 0;
    uint32_t checks = 0;
    bool after_frame = false;
    while (r.pos < bytes.size()) {
        const size_t at = r.pos;
        const uint8_t op = r.u8();
        if (op == OP_END) {
            // Nothing may follow the end mark.
            if (r.pos != bytes.size())
                return "damaged stream at byte " + std::to_string(at);
            out.complete = true;
            good_end = r.pos;
            break;
        }
        if (op == OP_FRAME) {
            frames++;
            // Everything up to here can be kept; operations of a frame that never reached its mark
            // are dropped if the data ends first.
            good_end = r.pos;
            after_frame = true;
            continue;
        }
        if (op == OP_CHECK) {
            // A checkpoint is accepted only directly behind a frame mark, because play_frame_end
            // looks for it nowhere else.
            if (!after_frame)
                return "damaged stream at byte " + std::to_string(at);
            read_check(r);
            // The data ended inside the checkpoint: the frame before it is kept, the checkpoint is
            // not.
            if (!r.ok)
                break;
            checks++;
            good_end = r.pos;
            after_frame = false;
            continue;
        }
        after_frame = false;
        if (!skip_input_op(r, op))
            return "damaged stream at byte " + std::to_string(at);
        if (!r.ok)
            break;
    }
    if (frames == 0)
        return out.complete ? "no frames recorded" : "truncated before its first frame";
    // A complete recording keeps its OP_END byte, since good_end was moved past it.
    out.stream = bytes.substr(start, good_end - start);
    out.frames = frames;
    out.checks = checks;
    return "";
}

void replay_off()
{
    rec = RECORDER{};
    play = PLAYER{};
    demo = PLAYER{};
}

void replay_record_start(const REPLAY_HEADER &header)
{
    rec = RECORDER{};
    rec.on = true;
    rec.header = header_bytes(header);
    // Room for 64 KiB up front, so the stream is not reallocated again and again in the first
    // stretch of play.
    rec.stream.reserve(1 << 16);
}

bool replay_recording()
{
    return rec.on;
}

void replay_record_finish(const REPLAY_CHECK *last)
{
    if (!rec.on || rec.finished)
        return;
    // The last frame gets a checkpoint unless it already has one, as after frame 120; two in a row
    // would be refused by replay_parse. Without a completed frame there is nothing to check.
    if (last != nullptr && rec.frame > 0 && !rec.checked_last_frame)
        put_check(rec.stream, *last);
    put_u8(rec.stream, OP_END);
    rec.finished = true;
}

std::string replay_record_bytes()
{
    return rec.header + rec.stream;
}

const std::string &replay_record_header()
{
    return rec.header;
}

const std::string &replay_record_stream()
{
    return rec.stream;
}

// Returns the live reading unchanged and notes it when recording. Both sides of the difference are
// widened to 64 bits, so a clock that steps back gives a negative number and not a huge one.
uint32_t replay_tick(uint32_t live)
{
    if (!rec.on || rec.finished)
        return live;
    const int64_t delta = int64_t(live) - int64_t(rec.last_tick);
    if (delta >= 0 && delta < OP_TICK_SMALL) {
        put_u8(rec.stream, static_cast<uint8_t>(delta));
    } else {
        // Steps of 64 ms or more, and steps back, take the long form: 850 ms is zigzagged to 1700
        // and stored as 40 A4 0D.
        put_u8(rec.stream, OP_TICK);
        put_varint(rec.stream, zigzag(delta));
    }
    rec.last_tick = live;
    rec.checked_last_frame = false;
    return live;
}

// An empty poll is recorded too: playback has to answer the game's polls one for one, and the game
// stops polling at the same place only if it gets the same "nothing".
void replay_event(int result, const SDL_Event &event)
{
    if (!rec.on || rec.finished)
        return;
    rec.checked_last_frame = false;
    std::string &s = rec.stream;
    if (!result) {
        put_u8(s, OP_NONE);
        return;
    }
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        put_u8(s, event.type == SDL_JOYBUTTONDOWN ? OP_BUTTON_DOWN : OP_BUTTON_UP);
        put_u8(s, event.jbutton.which);
        put_u8(s, event.jbutton.button);
        break;
    case SDL_JOYAXISMOTION:
        put_u8(s, OP_AXIS);
        put_u8(s, event.jaxis.which);
        put_u8(s, event.jaxis.axis);
        put_le(s, static_cast<uint16_t>(event.jaxis.value), 2);
        break;
    case SDL_QUIT:
        put_u8(s, OP_QUIT);
        break;
    default:
        put_u8(s, OP_OTHER);
        put_u8(s, event.type);
        break;
    }
}

void replay_play_start(REPLAY_FILE file, bool paced)
{
    play = PLAYER{};
    play.on = true;
    play.paced = paced;
    play.file = std::move(file);
}

bool replay_playing()
{
    return play.on;
}

void replay_play_set_speed(uint32_t speed)
{
    // At least 1, since pace_playback divides by it.
    play.speed = std::max<uint32_t>(1, speed);
    // The pace starts anew from the next frame at the new speed.
    play.started_pace = false;
}

void replay_play_set_paced(bool paced)
{
    play.paced = paced;
    // After an unpaced stretch the recorded clock has run ahead of real time; measuring from the
    // old start would make the following frames wait for it.
    play.started_pace = false;
}

uint32_t replay_play_length()
{
    return play.file.frames;
}

uint32_t replay_play_clock()
{
    return play.last_tick;
}

uint16_t replay_check_version()
{
    return play.on ? play.file.header.version : REPLAY_FORMAT_VERSION;
}

void replay_play_stop()
{
    // Only a mark: the game can finish its current frame, and play_frame_end then reports the end
    // without touching the stream.
    play.stopped = true;
}

// Refers to the player's own header, whose contents change with the next replay_play_start or
// replay_off.
const REPLAY_HEADER &replay_play_header()
{
    return play.file.header;
}

uint32_t replay_play_tick()
{
    return play_tick(play);
}

int replay_play_event(SDL_Event *event)
{
    return play_event(play, event);
}

REPLAY_STEP replay_frame_end(REPLAY_CHECK (*check)())
{
    REPLAY_STEP step{};
    // A running recording comes first; playback is served only when none is active. The step
    // returned while recording has result REPLAY_GO and leaves its checkpoint count at 0.
    if (rec.on && !rec.finished) {
        put_u8(rec.stream, OP_FRAME);
        rec.frame++;
        rec.checked_last_frame = false;
        // Frames are counted from 1, so the first regular checkpoint follows frame 60.
        if (rec.frame % REPLAY_CHECK_FRAMES == 0) {
            put_check(rec.stream, check());
            rec.checked_last_frame = true;
        }
        step.frame = rec.frame;
        return step;
    }
    if (!play.on)
        return step;
    return play_frame_end(play, check);
}

void replay_demo_start(REPLAY_FILE file)
{
    demo = PLAYER{};
    demo.on = true;
    // The session's own checkpoints look at the screen; the demo's only at the state.
    demo.screens = false;
    demo.file = std::move(file);
}

bool replay_demo_playing()
{
    return demo.on;
}

// Frees the demo's stream and sets its frame count back to 0; replay_demo_frames has to be read
// before this if the number is still wanted.
void replay_demo_stop()
{
    demo = PLAYER{};
}

uint32_t replay_demo_frames()
{
    return demo.frame;
}

uint32_t replay_demo_tick()
{
    return play_tick(demo);
}

int replay_demo_event(SDL_Event *event)
{
    return play_event(demo, event);
}

REPLAY_STEP replay_demo_frame_end(REPLAY_CHECK (*check)())
{
    return play_frame_end(demo, check);
}

REPLAY_STEP replay_play_position()
{
    REPLAY_STEP step{};
    step.frame = play.frame;
    step.checks = play.checks;
    // Looks at the next operation without taking it, so asking for the position does not disturb
    // the playback.
    if (play.stopped || peek_op() == OP_END)
        step.result = REPLAY_FINISHED;
    return step;
}

// Gives, for example, "score 1200, lives 3, level 2, state 5/0, 14 sprites", where the number
// behind the slash is `sub`.
std::string replay_summary_text(const REPLAY_SUMMARY &s)
{
    return "score " + std::to_string(s.score) + ", lives " + std::to_string(s.lives) + ", level " +
           std::to_string(s.level) + ", state " + std::to_string(s.state) + "/" + std::to_string(s.sub) + ", " +
           std::to_string(s.sprites) + " sprites";
}
