// Fuzz target: the replay reader and player take any bytes without crashing, hanging or reading
// out of bounds; a file they accept plays through to its end or stops at a drift.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/replay.h"

namespace {

REPLAY_CHECK some_check()
{
    return REPLAY_CHECK{1, 2, {3, 4, 5, 6, 7, 8}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    REPLAY_FILE file;
    const std::string problem = replay_parse(bytes, file);
    if (!problem.empty()) {
        if (problem.find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    if (file.frames == 0 || file.stream.size() > bytes.size())
        __builtin_trap();
    const uint32_t frames = file.frames;
    replay_play_start(std::move(file), false);
    // A game that reads the clock once and polls once a frame, as the menus do.
    for (uint32_t f = 0; f <= frames; f++) {
        replay_play_tick();
        SDL_Event event;
        replay_play_event(&event);
        const REPLAY_STEP step = replay_frame_end(some_check);
        if (step.result != REPLAY_GO)
            break;
        if (step.frame > frames)
            __builtin_trap();
    }
    replay_off();
    return 0;
}
