#include "app/FrameLimiter.h"

namespace brim {

void FrameLimiter::SetRate(int fps) {
  fps_ = fps > 0 ? fps : 0;
  period_ = fps_ > 0 ? 1.0 / fps_ : 0.0;
  deadline_ = -1.0;
}

double FrameLimiter::SleepAfterFrame(double now) {
  if (period_ <= 0.0) return 0.0;
  if (deadline_ < 0.0) deadline_ = now;
  deadline_ += period_;
  // More than a frame behind (a load, a breakpoint): start pacing again from now.
  if (now > deadline_ + period_) deadline_ = now + period_;
  return deadline_ > now ? deadline_ - now : 0.0;
}

}  // namespace brim
