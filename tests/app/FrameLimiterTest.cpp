#include <gtest/gtest.h>

#include "app/FrameLimiter.h"

namespace brim {
namespace {

TEST(FrameLimiter, PacesFramesToTheRate) {
  FrameLimiter none(0);
  EXPECT_DOUBLE_EQ(none.SleepAfterFrame(1.0), 0.0);

  FrameLimiter cap(50);  // 20 ms a frame
  EXPECT_NEAR(cap.SleepAfterFrame(10.000), 0.020, 1e-9);  // a fast frame waits out its period
  EXPECT_NEAR(cap.SleepAfterFrame(10.021), 0.019, 1e-9);  // deadlines keep whole periods
  EXPECT_NEAR(cap.SleepAfterFrame(10.060), 0.0, 1e-9);    // a frame that ran late does not wait
  EXPECT_NEAR(cap.SleepAfterFrame(10.061), 0.019, 1e-9);  // and the next catches up with the grid
  // A long stall restarts pacing from now instead of rushing frames to make it up.
  EXPECT_NEAR(cap.SleepAfterFrame(12.0), 0.020, 1e-9);
  EXPECT_NEAR(cap.SleepAfterFrame(12.021), 0.019, 1e-9);
}

}  // namespace
}  // namespace brim
