// The game's rand(): the GNU C library's sequence in every build.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "tests/support/harness.h"

TEST(Rand, DrawsTheSequenceOfTheCLibraryFromItsStart)
{
    // The first values of a never seeded generator (srand(1)), as glibc gives them.
    constexpr std::array<int, 8> expected = {1804289383, 846930886,  1681692777, 1714636915,
                                             1957747793, 424238335,  719885386,  1649760492};
    std::srand(1);
    for (const int value : expected)
        EXPECT_EQ(std::rand(), value);
    // Seed 0 acts as 1.
    std::srand(0);
    EXPECT_EQ(std::rand(), expected[0]);
    // Values beyond 2^31 and deep into the sequence (the feedback wrapping round many times).
    std::srand(4000000000u);
    int last = 0;
    for (int i = 0; i < 100000; i++)
        last = std::rand();
    EXPECT_EQ(last, 418433730);
    std::srand(1);
}

#ifdef __GLIBC__
// Where the C library is glibc its random() is the same generator as its own rand(), left beside ours.
TEST(Rand, MatchesGlibcForManySeeds)
{
    for (const unsigned seed : {1u, 2u, 3u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        std::srand(seed);
        srandom(seed);
        for (int i = 0; i < 1000; i++)
            ASSERT_EQ(std::rand(), static_cast<int>(random())) << "seed " << seed << " value " << i;
    }
    std::srand(1);
}
#endif
