// Logging and safe allocation.
#include <gtest/gtest.h>

#include <string>

#include "core/support.h"
#include "tests/core/core_test.h"
#include "tests/support/harness.h"

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// Returns what logmsg prints for one message. The text goes in as an argument of "%s", so a
// percent sign in it is not read as a format. LOG_FATAL cannot be used here, since it ends the
// process.
std::string logged(int level, const char *text)
{
    CaptureStdout();
    logmsg(level, "%s", text);
    return GetCapturedStdout();
}

}  // namespace

TEST(Logmsg, LevelsPrintTheirPrefixOrNothing)
{
    EXPECT_EQ(logged(LOG_INFO, "hello 1"), "INFO: hello 1\n");
    EXPECT_EQ(logged(LOG_WARN, "quiet"), "");
    // The expectation follows debug_mode, so the test holds in debug builds and others alike.
    EXPECT_EQ(logged(LOG_DEBUG, "debug off"), debug_mode ? "DEBUG: debug off\n" : "");
    EXPECT_EQ(logged(7, "unknown level"), "");
}

TEST(Logmsg, FormatsItsArguments)
{
    CaptureStdout();
    logmsg(LOG_INFO, "%d joysticks, %s", 3, "ok");
    EXPECT_EQ(GetCapturedStdout(), "INFO: 3 joysticks, ok\n");
}

TEST(Logmsg, LongMessageIsCutAt127Characters)
{
    const std::string long_text(300, 'x');
    // The limit applies to the formatted message alone: the prefix and the newline come on top, 6
    // + 127 + 1 = 134 characters in all.
    EXPECT_EQ(logged(LOG_INFO, long_text.c_str()), "INFO: " + std::string(127, 'x') + "\n");
}

TEST(Logmsg, CheckpointPrintsNothingWithoutDebugMode)
{
    if (debug_mode)
        GTEST_SKIP() << "debug build";
    CaptureStdout();
    CHECKPOINT();
    logmsg(LOG_WARN, "a warning");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(LogmsgDeathTest, FatalPrintsAndExitsWithStatus1)
{
    // EXPECT_EXIT matches what the child writes to stderr, while logmsg prints to stdout, so the
    // child redirects it first. The anchors ^ and $ rule out further output.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            logmsg(LOG_FATAL, "broken %d", 42);
        },
        ExitedWithCode(1), "^FATAL: broken 42\n$");
}

TEST(SafeMalloc, ReturnsUsableBlock)
{
    auto *p = static_cast<char *>(safe_malloc(64));
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    // Index 63 is the last byte of the block, so the whole requested size is writable. The caller
    // owns the block and releases it with free.
    p[63] = 2;
    free(p);
}

TEST(SafeMallocDeathTest, OutOfMemoryIsFatal)
{
    // A negative size asks malloc for nearly all of the address space, twice. Built with
    // AddressSanitizer (told to return null, as malloc does) each refusal is also reported.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            (void)safe_malloc(-1);
        },
        ExitedWithCode(1),
        "^(==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n)*"
        "FATAL: I'm sorry, but you're out of memory!\n$");
}
