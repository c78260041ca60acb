// qorv_console_frames: plays a recorded session headless, as --replay --verify does, and marks every
// part of every frame for the ARM920T model (libqorv_arm920t): the game's frame, its sound and the
// present, and at each checkpoint the checkpoint's hash once more on its own.
//
//   qorv_console_frames FILE.qrp      (run in the folder that holds the data directories)
//
// The sound is mixed where the game's frame leaves the cache: SDL's audio thread is kept paused and
// SDL_mixer's callback is called from here after each frame, for as many 256-sample buffers as the
// frame's share of 22050 Hz at 60 frames a second has made due. The present is a copy of the
// 320x240x16 screen to a framebuffer of its own, in bursts of eight words as a console's display copies.
//
// Each mark ends the part before it; stdout names the parts in order, one line each:
//   game N GROUP CHECKPOINT LOADS    the frame N (CHECKPOINT 1 when it made one; LOADS "-" or what it read)
//   audio N BUFFERS
//   present N
//   wait N                           not counted: a track read in the background taken between frames, and
//                                    this program's own notes and printing (before a check and after)
//   check N                          the checkpoint's hash again, apart (not part of the frame)
// and ends with "frames N" once the session has played to its end and matched.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/image_cache.h"
#include "core/state.h"
#include "game/main.h"
#include "game/options.h"
#include "game/session.h"
#include "platform/replay.h"
#include "render/blit.h"
#include "sound/sound.h"
#include "tools/insn_count/frame_group.h"
#include "tools/mixing/mixer_drive.h"

const char *data_dir = "./_episode1";

extern "C" __attribute__((noinline, used)) void qorv_measure_mark()
{
    // Kept as a call of its own, so that the plugin sees its code run.
    asm volatile("" ::: "memory");
}

namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr int BUFFER_SAMPLES = 256;
constexpr int FRAME_RATE = 60;

std::string episode_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    REPLAY_FILE file;
    if (!replay_parse(bytes, file).empty())
        return "episode1";
    return file.header.episode;
}

std::string loads_between(uint32_t pictures, uint32_t music)
{
    std::string d;
    if (bmp_files_read != pictures)
        d += std::to_string(bmp_files_read - pictures) + "_pictures";
    if (music_files_loaded != music)
        d += (d.empty() ? "" : ",") + std::to_string(music_files_loaded - music) + "_music";
    return d.empty() ? "-" : d;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qorv_console_frames FILE.qrp\n");
        return 2;
    }
    const std::string path = argv[1];
    static const std::string dir = "./_" + episode_of(path);
    data_dir = dir.c_str();
    OPTIONS o;
    o.replay = path;
    o.verify = true;
    session_begin(o);
    game_init();
    music_play("intro");

    std::vector<Uint8> buffer(static_cast<size_t>(mixer_drive::bytes > 0 ? mixer_drive::bytes : BUFFER_SAMPLES * 4));
    std::vector<Uint8> framebuffer(320 * 240 * 2);
    uint64_t buffers_mixed = 0;
    bool going = true;
    int n = 0;
    // What is noted of a frame before it runs; taken, with the printing, in the parts not counted.
    struct BEFORE {
        std::string group;
        uint32_t checks, pictures, music;
    };
    const auto note = [] { return BEFORE{frame_group(), replay_play_position().checks, bmp_files_read, music_files_loaded}; };
    BEFORE before = note();
    qorv_measure_mark();
    for (; going; n++) {
        going = main_loop_frame();
        qorv_measure_mark();

        const uint64_t due = static_cast<uint64_t>(n + 1) * SAMPLE_RATE / FRAME_RATE / BUFFER_SAMPLES;
        const uint64_t now = due - buffers_mixed;
        for (; buffers_mixed < due; buffers_mixed++)
            mixer_drive::mix(buffer.data());
        qorv_measure_mark();

        if (screen != nullptr && SDL_LockSurface(screen) == 0) {
            const auto *pixels = static_cast<const Uint8 *>(screen->pixels);
            if (screen->pitch == 640)
                render_copy(framebuffer.data(), pixels, framebuffer.size());
            else
                for (int y = 0; y < 240; y++)
                    render_copy(framebuffer.data() + y * 640, pixels + y * screen->pitch, 640);
            SDL_UnlockSurface(screen);
        }
        qorv_measure_mark();

        // A track read again in the background is taken here, between frames, so that the frames'
        // own counts do not depend on when that thread ends (its cycles are its thread's).
        music_reload_wait();
        const bool checkpoint = replay_play_position().checks != before.checks;
        std::printf("game %d %s %d %s\n", n, before.group.c_str(), checkpoint ? 1 : 0,
                    loads_between(before.pictures, before.music).c_str());
        std::printf("audio %d %llu\n", n, static_cast<unsigned long long>(now));
        std::printf("present %d\n", n);
        if (checkpoint) {
            std::printf("wait %d\n", n);
            qorv_measure_mark();
            const REPLAY_CHECK c = session_check();
            qorv_measure_mark();
            std::printf("check %d %016llx\n", n, static_cast<unsigned long long>(c.screen_hash));
        }
        before = note();
        std::printf("wait %d\n", n);
        qorv_measure_mark();
    }
    const int status = session_end();
    std::printf("frames %d\n", n);
    std::fflush(stdout);
    std::exit(status);
}
