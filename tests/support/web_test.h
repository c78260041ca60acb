// The test programs of the web build run under node, on emscripten's C library. Included before
// every test source of that build: a death test is skipped there with its reason (a program cannot
// fork there; what ran of the test before it counts), and glibc's mallinfo2() is read from the
// allocator's mallinfo().
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#if !GTEST_HAS_DEATH_TEST
namespace testing {

class ExitedWithCode {
public:
    explicit ExitedWithCode(int) {}
    bool operator()(int) const { return false; }
};

}  // namespace testing

#define QORV_SKIP_DEATH_TEST GTEST_SKIP() << "a death test: under node no child process can be forked to end in"
#define EXPECT_EXIT(statement, predicate, regex) QORV_SKIP_DEATH_TEST
#define ASSERT_EXIT(statement, predicate, regex) QORV_SKIP_DEATH_TEST
#define EXPECT_DEATH(statement, regex) QORV_SKIP_DEATH_TEST
#define ASSERT_DEATH(statement, regex) QORV_SKIP_DEATH_TEST
#endif

#ifndef __GLIBC__
#include <malloc.h>

struct mallinfo2 {
    size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};

inline struct mallinfo2 mallinfo2()
{
    const struct mallinfo m = mallinfo();
    const auto n = [](int v) { return static_cast<size_t>(static_cast<unsigned>(v)); };
    return {n(m.arena),   n(m.ordblks),  n(m.smblks),   n(m.hblks),    n(m.hblkhd),
            n(m.usmblks), n(m.fsmblks),  n(m.uordblks), n(m.fordblks), n(m.keepcost)};
}
#endif
