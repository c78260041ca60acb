// The player's files as a session sees them: served from the recording while one plays, never
// written then, and left alone altogether by a sandboxed recording.
#include "core/session_files.h"

#include "core/data_dir.h"
#include "platform/replay.h"

namespace {

bool sandboxed = false;

const REPLAY_BLOB *played_blob(const char *name)
{
    for (const REPLAY_BLOB &b : replay_play_header().blobs)
        if (b.name == name)
            return &b;
    return nullptr;
}

}  // namespace

void session_files_sandbox(bool on)
{
    sandboxed = on;
}

FILE *session_file_open(const char *name)
{
    if (!replay_playing())
        return sandboxed ? nullptr : std::fopen(player_file(name).c_str(), "r");
    const REPLAY_BLOB *blob = played_blob(name);
    if (blob == nullptr || !blob->present)
        return nullptr;
    FILE *f = std::tmpfile();
    if (f == nullptr)
        return nullptr;
    std::fwrite(blob->data.data(), 1, blob->data.size(), f);
    std::rewind(f);
    return f;
}

bool session_may_write()
{
    return !replay_playing() && !sandboxed;
}
