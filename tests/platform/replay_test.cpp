// Recordings at the platform seam: what the clock and the event source hand the game is kept in
// order and served back the same, checkpoints catch a drifting game, and the reader refuses
// damaged files with a reason but keeps what a cut file holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/pad.h"
#include "platform/replay.h"
#include "tests/support/harness.h"

namespace {

// One blob is present and one is absent, so both forms go through the file. The lengths of the
// episode and of the first blob's name are counted in the byte offset used by
// DamagedFilesAreRefusedWithAReason; change them together.
REPLAY_HEADER test_header()
{
    return REPLAY_HEADER{"episode1", 0x1234567890abcdefull, SDL_KIND_CLASSIC,
                         {{"highscore.txt", true, "ABC 100\n"}, {"settings", false, ""}}};
}

// The score goes into two fields, so one point changes both: 500 gives 3500 in the first, 501
// gives 3507.
REPLAY_CHECK check_with(int32_t score)
{
    return REPLAY_CHECK{uint64_t(score) * 7, 99, {score, 3, 1, 4, 0, 12}};
}

// replay_frame_end is handed a function to call, not a finished state, hence these wrappers
// without parameters.
REPLAY_CHECK fixed_check()
{
    return check_with(500);
}

REPLAY_CHECK other_check()
{
    return check_with(501);
}

SDL_Event button_event(bool down, int button)
{
    SDL_Event e{};
    e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<uint8_t>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The clock readings of a recording: small steps, a long pause, a clock that went back.
constexpr uint32_t ticks[] = {0, 16, 33, 5000, 5017, 4000, 70000, 70016};

// A recording of eight frames made through the platform layer's own clock and events.
std::string make_recording(int frames = 8)
{
    // The clock is installed and the recording started before the first reading, so that the
    // stream begins with frame 0.
    test_clock_install(0);
    replay_record_start(test_header());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event axis{};
    axis.jaxis.type = SDL_JOYAXISMOTION;
    axis.jaxis.axis = 1;
    axis.jaxis.value = -32768;
    SDL_Event other{};
    other.type = SDL_ACTIVEEVENT;
    const SDL_Event events[] = {button_event(true, 12), button_event(false, 12), axis, other, quit};
    // Each frame makes one clock reading, one poll and one frame end, and the playback tests must
    // repeat just that. `frames` may not exceed 8, the length of `ticks`.
    for (int f = 0; f < frames; f++) {
        test_clock_set(ticks[f]);
        EXPECT_EQ(plat_ticks(), ticks[f]);
        // Frames 0 to 4 get one event each; the polls of frames 5 to 7 come back empty and must do
        // so in playback too.
        if (f < 5)
            SDL_PushEvent(const_cast<SDL_Event *>(&events[f]));
        SDL_Event e;
        plat_poll_event(&e);
        replay_frame_end(fixed_check);
    }
    REPLAY_CHECK last = fixed_check();
    replay_record_finish(&last);
    return replay_record_bytes();
}

// Recording and playback are state of the platform layer that outlives a test, so it is switched
// off on both sides, even when an ASSERT ends a test halfway.
class Replay : public DisplayTest {
protected:
    void SetUp() override { replay_off(); }
    void TearDown() override { replay_off(); }
};

}  // namespace

TEST_F(Replay, PlaysBackWhatTheClockAndTheEventsGaveInOrder)
{
    const std::string bytes = make_recording();
    REPLAY_FILE file;
    // An empty string from replay_parse means success; otherwise it is the reason for refusing.
    ASSERT_EQ(replay_parse(bytes, file), "");
    EXPECT_EQ(file.header.episode, "episode1");
    EXPECT_EQ(file.header.data_hash, 0x1234567890abcdefull);
    ASSERT_EQ(file.header.blobs.size(), 2u);
    EXPECT_EQ(file.header.blobs[0].data, "ABC 100\n");
    EXPECT_FALSE(file.header.blobs[1].present);
    EXPECT_EQ(file.frames, 8u);
    EXPECT_EQ(file.checks, 1u) << "only the end of the session is a checkpoint in eight frames";
    EXPECT_TRUE(file.complete);

    // The live clock and events no longer matter.
    test_clock_set(123456);
    replay_play_start(file, false);
    const int types[] = {SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_JOYAXISMOTION, SDL_ACTIVEEVENT, SDL_QUIT};
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(plat_ticks(), ticks[f]) << f;
        SDL_Event e{};
        const int got = plat_poll_event(&e);
        EXPECT_EQ(got, f < 5 ? 1 : 0) << f;
        if (f < 5) {
            EXPECT_EQ(e.type, types[f]) << f;
        }
        if (f == 0) {
            EXPECT_EQ(e.jbutton.button, 12);
        }
        if (f == 2) {
            EXPECT_EQ(e.jaxis.axis, 1);
            EXPECT_EQ(e.jaxis.value, -32768);
        }
        const REPLAY_STEP step = replay_frame_end(fixed_check);
        // The step counts finished frames from 1, so the loop's f = 7 ends frame 8, the last.
        EXPECT_EQ(step.frame, uint32_t(f + 1));
        EXPECT_EQ(step.result, f < 7 ? REPLAY_GO : REPLAY_FINISHED) << f;
    }
}

TEST_F(Replay, ACheckpointThatDiffersNamesItsFrameWithBothStates)
{
    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(make_recording(), file), "");
    replay_play_start(file, false);
    REPLAY_STEP step{};
    // Reads just as the recording did, so nothing drifts and only the state differs. The sole
    // checkpoint is at the end, which is why the mismatch names frame 8.
    for (int f = 0; f < 8; f++) {
        plat_ticks();
        SDL_Event e;
        plat_poll_event(&e);
        step = replay_frame_end(other_check);
    }
    EXPECT_EQ(step.result, REPLAY_MISMATCH);
    EXPECT_EQ(step.frame, 8u);
    EXPECT_EQ(step.recorded.summary.score, 500);
    EXPECT_EQ(step.replayed.summary.score, 501);
}

TEST_F(Replay, AGameThatReadsOtherThanRecordedDrifts)
{
    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(make_recording(), file), "");

    // One clock reading too many in the first frame.
    replay_play_start(file, false);
    plat_ticks();
    plat_ticks();
    EXPECT_EQ(replay_frame_end(fixed_check).result, REPLAY_DRIFT);

    // One too few.
    replay_play_start(file, false);
    // The clock is read once, as recorded; what is missing is the poll.
    plat_ticks();
    const REPLAY_STEP step = replay_frame_end(fixed_check);
    EXPECT_EQ(step.result, REPLAY_DRIFT);
    EXPECT_EQ(step.frame, 1u);
}

TEST_F(Replay, ACutFileKeepsItsCompleteFrames)
{
    const std::string bytes = make_recording();
    REPLAY_FILE whole;
    ASSERT_EQ(replay_parse(bytes, whole), "");
    // The stream is the tail of the file, so the difference is the header's length.
    const size_t header = bytes.size() - whole.stream.size();
    uint32_t last_frames = 0;
    // Every cut inside the stream keeps a playable start, never more frames than were complete.
    for (size_t cut = header + 5; cut < bytes.size(); cut++) {
        REPLAY_FILE file;
        ASSERT_EQ(replay_parse(bytes.substr(0, cut), file), "") << cut;
        EXPECT_FALSE(file.complete);
        // Each cut is one byte longer than the last, so the count of whole frames can only stay or
        // grow.
        EXPECT_GE(file.frames, last_frames);
        EXPECT_LE(file.frames, 8u);
        last_frames = file.frames;
    }
    EXPECT_EQ(last_frames, 8u) << "only the end mark is missing";

    REPLAY_FILE file;
    ASSERT_EQ(replay_parse(bytes.substr(0, header + 7), file), "");
    replay_play_start(file, false);
    REPLAY_STEP step{};
    for (uint32_t f = 0; f < file.frames; f++) {
        plat_ticks();
        SDL_Event e;
        plat_poll_event(&e);
        step = replay_frame_end(fixed_check);
    }
    // Running out of frames in a cut file is told apart from REPLAY_FINISHED.
    EXPECT_EQ(step.result, REPLAY_CUT);
}

TEST_F(Replay, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = make_recording();
    REPLAY_FILE whole;
    ASSERT_EQ(replay_parse(good, whole), "");
    const size_t header = good.size() - whole.stream.size();
    std::string version = good;
    // Byte 8 carries the format version; 3 and 0 lie just outside the accepted 1 to 2.
    version[8] = 3;
    std::string oldest = good;
    oldest[8] = 0;
    std::string bad_op = good;
    bad_op[header + 4] = static_cast<char>(0xfe);
    std::string long_blob = good;
    // The size of the first blob, far beyond the file.
    long_blob[8 + 2 + 1 + 8 + 8 + 1 + 1 + 1 + 13 + 1 + 3] = 0x7f;
    std::string trailing = good + "x";
    const struct {
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"", "empty file"},
        {"QORVREP", "not a QORV replay"},
        {std::string(64, '\xa5'), "not a QORV replay"},
        {good.substr(0, 12), "truncated header"},
        {good.substr(0, header), "truncated before its first frame"},
        {version, "replay format version 3, this program reads versions 1 to 2"},
        {oldest, "replay format version 0, this program reads versions 1 to 2"},
        {bad_op, "damaged stream at byte"},
        {long_blob, "damaged header"},
        {trailing, "damaged stream at byte"},
    };
    for (const auto &c : cases) {
        REPLAY_FILE file;
        const std::string reason = replay_parse(c.bytes, file);
        // rfind from position 0 is a test for a prefix, as some reasons go on with details such as
        // the byte.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << "got \"" << reason << "\", want \"" << c.reason << "\"";
        EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
}

TEST_F(Replay, AMinuteOfPlayStaysSmall)
{
    // Frames of 16-17 ms with two clock readings and a poll each, and an event every few frames.
    test_clock_install(0);
    replay_record_start(test_header());
    uint32_t now = 0;
    for (int f = 0; f < 3600; f++) {
        // Steps of 16, 17 and 17 make 50 ms per three frames, so 3600 frames last 60000 ms.
        now += f % 3 == 0 ? 16 : 17;
        test_clock_set(now);
        plat_ticks();
        test_clock_set(now + 1);
        plat_ticks();
        if (f % 5 == 0) {
            SDL_Event e = button_event(f % 10 == 0, 2 + f % 7);
            SDL_PushEvent(&e);
        }
        SDL_Event e;
        plat_poll_event(&e);
        replay_frame_end(fixed_check);
    }
    // Without a final state no end checkpoint is added, so the 60 counted below are one per 60
    // frames.
    replay_record_finish(nullptr);
    // 65536 bytes over 3600 frames leaves about 18 bytes a frame.
    EXPECT_LT(replay_record_bytes().size(), 64u * 1024);
    REPLAY_FILE file;
    EXPECT_EQ(replay_parse(replay_record_bytes(), file), "");
    EXPECT_EQ(file.checks, 60u);
}
