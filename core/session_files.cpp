// The player's files as a session sees them: read once as a recording starts, served from the
// recording while one plays, never written then, and left alone altogether by a sandboxed recording.
#include "core/session_files.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// The player's files a session reads at its start and so carries along in its recording.
constexpr std::array<const char *, 2> names = {"highscore.txt", "settings.txt"};

bool sandboxed = false;
// What the recording under way read at its start, in the order of `names`.
bool started = false;
std::array<SESSION_FILE, names.size()> started_with;

const REPLAY_BLOB *played_blob(const char *name)
{
    for (const REPLAY_BLOB &b : replay_play_header().blobs)
        if (b.name == name)
            return &b;
    return nullptr;
}

// Read as the session reads them; one refused is reported.
SESSION_FILE read_player_file(const char *name)
{
    SESSION_FILE f;
    const std::string path = player_file(name);
    std::string why;
    f.status = read_file_limited(path, player_file_limit, f.bytes, why);
    if (f.status == READ_REFUSED)
        std::fprintf(stderr, "%s %s: it is left alone and the defaults are used\n", path.c_str(), why.c_str());
    return f;
}

}  // namespace

std::vector<REPLAY_BLOB> session_files_start(bool sandbox)
{
    sandboxed = sandbox;
    std::vector<REPLAY_BLOB> blobs;
    for (size_t i = 0; i < names.size(); i++) {
        started_with[i] = sandbox ? SESSION_FILE{} : read_player_file(names[i]);
        const bool read = started_with[i].status == READ_DONE;
        blobs.push_back(REPLAY_BLOB{names[i], read, read ? started_with[i].bytes : std::string()});
    }
    started = true;
    return blobs;
}

SESSION_FILE session_file(const char *name)
{
    if (replay_playing()) {
        const REPLAY_BLOB *blob = played_blob(name);
        if (blob == nullptr || !blob->present)
            return {};
        return {READ_DONE, blob->data};
    }
    if (sandboxed)
        return {};
    for (size_t i = 0; i < names.size(); i++)
        if (started && replay_recording() && std::strcmp(name, names[i]) == 0)
            return started_with[i];
    // Without a recording under way (the tests of one part): read now.
    return read_player_file(name);
}

bool session_may_write()
{
    return !replay_playing() && !sandboxed;
}
