#include "output/framepacing.h"

#include <gtest/gtest.h>

using kestova::FramePacer;
using namespace std::chrono_literals;

// A change waits for the rest of the frame that began last.
TEST(FramePacer, HoldsUntilTheFrameIsOver)
{
    const FramePacer::Clock::time_point t0{1s};
    const struct {
        FramePacer::Clock::duration after; // the change, after the frame began
        FramePacer::Clock::duration hold;
    } cases[] = {
        {0ms, 16ms},
        {5ms, 11ms},
        {15ms, 1ms},
        {16ms, 0ms},
        {1h, 0ms},
        {-3ms, 0ms}, // a frame stamped after the change holds nothing back
    };
    for (const auto &c : cases) {
        FramePacer pacer;
        pacer.began(t0);
        EXPECT_EQ(pacer.holdFor(t0 + c.after), c.hold) << (c.after / 1ms) << " ms after";
    }
}

TEST(FramePacer, NothingWaitsBeforeTheFirstFrame)
{
    FramePacer pacer;
    EXPECT_EQ(pacer.holdFor(FramePacer::Clock::time_point{5ms}), 0ms);
    pacer.began(FramePacer::Clock::time_point{5ms});
    EXPECT_EQ(pacer.holdFor(FramePacer::Clock::time_point{6ms}), 15ms);
}
