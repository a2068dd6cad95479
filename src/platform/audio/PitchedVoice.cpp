/*
 * Resamples a stereo clip by stepping a fractional frame cursor by the pitch and blending the two
 * frames around it.
 */
#include "platform/audio/PitchedVoice.h"

#include <cmath>

namespace brim {

void PitchedVoice::Reset(const int16_t* stereo, uint32_t frames, bool loop, float pitch, double startFrame) {
  data_ = stereo;
  frames_ = frames;
  loop_.store(loop);
  SetPitch(pitch);
  if (startFrame < 0.0) startFrame = 0.0;
  if (loop && frames > 0) startFrame = std::fmod(startFrame, static_cast<double>(frames));
  cursor_.store(startFrame);
}

void PitchedVoice::Render(int16_t* out, int count) {
  // Settings are loaded once, so one buffer uses one pitch and loop mode throughout.
  double pos = cursor_.load();
  const double rate = pitch_.load();
  const bool loop = loop_.load();
  const double n = frames_;
  for (int i = 0; i < count; ++i) {
    if (!data_ || frames_ == 0 || (!loop && pos >= n)) {
      out[2 * i] = out[2 * i + 1] = 0;
      continue;
    }
    uint32_t i0 = static_cast<uint32_t>(pos);
    uint32_t i1 = i0 + 1;
    // At cursor 2.5, frames 2 and 3 are mixed half and half. After the last frame a loop blends
    // into frame 0; a single pass repeats the last one.
    if (i1 >= frames_) i1 = loop ? 0 : frames_ - 1;
    float f = static_cast<float>(pos - i0);
    for (int c = 0; c < 2; ++c) {
      float a = data_[2 * i0 + c], b = data_[2 * i1 + c];
      out[2 * i + c] = static_cast<int16_t>(std::lround(a + (b - a) * f));
    }
    pos += rate;
    // fmod keeps the fraction: in a 4-frame loop 5.5 becomes 1.5.
    if (loop && pos >= n) pos = std::fmod(pos, n);
  }
  cursor_.store(pos);
}

}  // namespace brim
