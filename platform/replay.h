// Recording and playback of whole sessions at the platform seam: every clock value and every
// event the game takes, in order, with a checkpoint of the game's state and screen every
// REPLAY_CHECK_FRAMES frames. The file carries the files the session read at its start.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Files of every version from REPLAY_OLDEST_VERSION on are played; new ones are written in the newest.
// A version 1 checkpoint hashes the whole screen at its frame. From version 2 on, each frame hashes its
// own band of the screen's rows (the first frame after a checkpoint the top band, and so on) and the
// checkpoint takes the hash of the bands since the last one: the whole screen is covered between two
// checkpoints for a sixtieth of the cost in each frame.
inline constexpr uint16_t REPLAY_FORMAT_VERSION = 2;
inline constexpr uint16_t REPLAY_OLDEST_VERSION = 1;
inline constexpr uint32_t REPLAY_CHECK_FRAMES = 60;

// The SDL library a session was recorded on, kept in the header for whoever reads it: the game draws the
// same screens on every library, so checkpoints compare screens whatever it says.
enum : uint8_t {
    SDL_KIND_CLASSIC = 0,
    SDL_KIND_COMPAT = 1,
};
uint8_t replay_sdl_kind();

// What a checkpoint shows of the game when it differs.
struct REPLAY_SUMMARY {
    int32_t score;
    int32_t lives;
    int32_t level;
    int32_t state;
    int32_t sub;
    int32_t sprites;
};

struct REPLAY_CHECK {
    uint64_t state_hash;
    uint64_t screen_hash;
    REPLAY_SUMMARY summary;
};

// A file read at the start of the session; absent when it did not exist.
struct REPLAY_BLOB {
    std::string name;
    bool present;
    std::string data;
};

struct REPLAY_HEADER {
    std::string episode;
    uint64_t data_hash;
    uint8_t sdl_kind;
    std::vector<REPLAY_BLOB> blobs;
    // The file's format version (a recording is always written in the newest).
    uint16_t version = REPLAY_FORMAT_VERSION;
};

// A replay file taken apart. The stream is cut after its last complete frame.
struct REPLAY_FILE {
    REPLAY_HEADER header;
    std::string stream;
    uint32_t frames;
    uint32_t checks;
    // The session's end mark was reached (false for a recording cut short).
    bool complete;
};

// Checks and takes apart the bytes of a replay; returns "" or a one-line reason for refusing it.
// A stream cut in the middle of a frame keeps the frames before it.
std::string replay_parse(const std::string &bytes, REPLAY_FILE &out);

// Leaves recording and playback alike: the clock and the events are live again.
void replay_off();

// Recording: from here on every clock value and event of the platform layer is kept.
void replay_record_start(const REPLAY_HEADER &header);
bool replay_recording();
// Ends the stream (idempotent): the check, when given, is the state at the end of the last frame.
void replay_record_finish(const REPLAY_CHECK *last);
// The file so far: header and stream, with the end mark once finished.
std::string replay_record_bytes();
// The same file's two parts as they are, without a copy, for writing it out as it grows; the
// stream only grows (until the next recording starts).
const std::string &replay_record_header();
const std::string &replay_record_stream();

// Playback: the clock and the event source serve the file; `paced` keeps its pace on screen.
void replay_play_start(REPLAY_FILE file, bool paced);
bool replay_playing();
// The viewer's speed: 1 the recorded pace, n times faster.
void replay_play_set_speed(uint32_t speed);
// Paced playback keeps the recorded pace; unpaced runs as fast as it can (the viewer's jumps).
void replay_play_set_paced(bool paced);
// The recording's length in frames, and its clock as the game last read it (ms).
uint32_t replay_play_length();
uint32_t replay_play_clock();
// The viewer ended the playback; the next frame end says REPLAY_FINISHED.
void replay_play_stop();
const REPLAY_HEADER &replay_play_header();
// The format version whose checkpoints are made: the played file's, else the newest.
uint16_t replay_check_version();

// Called once at the end of every frame while recording or playing. Checkpoint frames ask
// `check` for the state; it is left alone on other frames.
enum : int {
    REPLAY_GO = 0,
    // Playback: the recording has ended (the clean end mark)
    REPLAY_FINISHED,
    // Playback: the file was cut short, and all of it has been played
    REPLAY_CUT,
    // Playback: the game read the clock or the events other than the recording says
    REPLAY_DRIFT,
    // Playback: a checkpoint differs
    REPLAY_MISMATCH,
};
struct REPLAY_STEP {
    int result;
    // Frames played so far (the frame that just ended is counted).
    uint32_t frame;
    uint32_t checks;
    // For REPLAY_MISMATCH: what the file says and what the game has.
    REPLAY_CHECK recorded;
    REPLAY_CHECK replayed;
};
REPLAY_STEP replay_frame_end(REPLAY_CHECK (*check)());
// Playback: frames and checkpoints so far; the result is REPLAY_FINISHED once all of it was
// played (or the viewer stopped it).
REPLAY_STEP replay_play_position();

// An attract demo inside a session: while it plays, the game's clock and events come from the demo
// (unpaced: the display keeps the pace), and the session's own recording or playback goes on beneath
// it with the player's input, which only ends the demo.
void replay_demo_start(REPLAY_FILE file);
bool replay_demo_playing();
void replay_demo_stop();
// Frames of the demo played so far.
uint32_t replay_demo_frames();
uint32_t replay_demo_tick();
int replay_demo_event(SDL_Event *event);
// At the end of every frame of the demo, after the session's own frame end.
REPLAY_STEP replay_demo_frame_end(REPLAY_CHECK (*check)());

// Hooks of the platform layer's clock and event source.
uint32_t replay_tick(uint32_t live);
uint32_t replay_play_tick();
void replay_event(int result, const SDL_Event &event);
int replay_play_event(SDL_Event *event);

// A one-line description of a replay's reason to stop, for the player.
std::string replay_summary_text(const REPLAY_SUMMARY &s);

// FNV-1a over bytes, the hash checkpoints and the data check use.
inline constexpr uint64_t HASH_START = 0xcbf29ce484222325ull;
uint64_t hash_bytes(uint64_t h, const void *data, size_t size);
