// The recording viewer's overlay line and where its jumps land.
#include <gtest/gtest.h>

#include "game/viewer.h"

TEST(Viewer, OverlayLineShowsTimeFrameLengthSpeedAndPause)
{
    // The first argument is milliseconds, then frame, length, speed and paused. Tenths are cut
    // off, not rounded: 83456 ms is 83.456 s and shows as 01:23.4.
    EXPECT_EQ(viewer_text(0, 0, 2131, 1, false), "00:00.0 0/2131 x1");
    EXPECT_EQ(viewer_text(83456, 4987, 35990, 8, true), "01:23.4 4987/35990 x8 PAUSED");
    EXPECT_EQ(viewer_text(3600000 + 5000, 1, 2, 2, false), "60:05.0 1/2 x2");
}

TEST(Viewer, JumpsLandOnCheckpoints)
{
    const struct {
        uint32_t frame;
        int seconds;
        uint32_t length;
        uint32_t target;
    } cases[] = {
        {0, 1, 2131, 60},       {59, 1, 2131, 60},      {60, 1, 2131, 120},   {125, 10, 2131, 720},
        {2100, 1, 2131, 2131},  {2100, 10, 2131, 2131}, {125, -1, 2131, 60},  {150, -1, 2131, 120},
        {61, -1, 2131, 0},      {0, -1, 2131, 0},       {700, -10, 2131, 120}, {300, -10, 2131, 0},
    };
    // Checkpoints are 60 frames apart: 125 by 10 s starts from 120 and lands on 720. Backwards,
    // 150 stops at 120 but 125, only 5 frames past it, goes on to 60.
    for (const auto &c : cases)
        EXPECT_EQ(viewer_jump_target(c.frame, c.seconds, c.length), c.target)
            << "from " << c.frame << " by " << c.seconds << " s";
}
