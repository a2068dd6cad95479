#pragma once
// Paces windowed frames to a target rate when the display's vsync does not: a title screen
// left uncapped redraws as fast as the machine allows and burns every core it gets.
namespace brim {

class FrameLimiter {
 public:
  // `fps` <= 0: no cap.
  explicit FrameLimiter(int fps = 0) { SetRate(fps); }
  void SetRate(int fps);
  int rate() const { return fps_; }

  // Called once a frame has been presented, with the wall clock in seconds: how long to
  // sleep before the next frame. Deadlines advance by whole periods, so frames that vsync
  // already paces sleep next to nothing, and a stall is not made up by running fast.
  double SleepAfterFrame(double now);

 private:
  int fps_ = 0;
  double period_ = 0.0;
  double deadline_ = -1.0;
};

}  // namespace brim
