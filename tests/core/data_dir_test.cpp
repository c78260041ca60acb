// The data directory's names: the episode's title for its window.
#include <gtest/gtest.h>

#include "core/data_dir.h"
#include "tests/support/harness.h"

// Switches the data directory for each case, then checks the title computed from it.
TEST(EpisodeTitle, NamesTheEpisodeOfTheDataDirectory)
{
    struct Case {
        const char *dir;
        const char *title;
    };
    // Both _episode1 paths expect the same title, so the leading folders must not matter.
    for (const Case &c : {Case{"./_episode1", "QORV Episode 1"}, Case{"./_ruvo", "QORV Ruvo"},
                          Case{"/usr/local/share/qorv/_episode1", "QORV Episode 1"}, Case{"", "QORV"}}) {
        use_data_dir(c.dir);
        EXPECT_EQ(episode_title(), c.title) << c.dir;
    }
}
