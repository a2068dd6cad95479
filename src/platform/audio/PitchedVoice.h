#pragma once
// One channel's playback of a stereo 16-bit clip at a variable rate, from its own cursor.
// The mixer backend runs Render inside the channel's effect on the audio thread, so it
// takes no lock and allocates nothing; rate and loop may change from the main thread.
#include <atomic>
#include <cstdint>

namespace brim {

class PitchedVoice {
 public:
  // Main thread, while the effect is not registered.
  void Reset(const int16_t* stereo, uint32_t frames, bool loop, float pitch, double startFrame);
  void SetPitch(float p) { pitch_.store(p < 0.0f ? 0.0f : p); }
  void SetLoop(bool on) { loop_.store(on); }
  float pitch() const { return pitch_.load(); }
  bool loop() const { return loop_.load(); }
  double cursor() const { return cursor_.load(); }  // frames into the clip
  uint32_t frames() const { return frames_; }
  // True once a non-looping voice has played its last frame.
  bool finished() const { return !loop_.load() && cursor_.load() >= frames_; }
  // Audio thread: writes `count` stereo frames (silence past the end of a non-looping clip).
  void Render(int16_t* out, int count);

 private:
  const int16_t* data_ = nullptr;
  uint32_t frames_ = 0;
  std::atomic<float> pitch_{1.0f};
  std::atomic<bool> loop_{false};
  std::atomic<double> cursor_{0.0};
};

}  // namespace brim
