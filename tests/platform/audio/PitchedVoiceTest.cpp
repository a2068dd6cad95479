// The mixer's per-channel renderer: rate, looping, the end of a clip and start offsets.
#include "platform/audio/PitchedVoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace brim {
namespace {

// Left = 100 × frame, right = −left, so every frame says where it came from.
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> v;
  for (int i = 0; i < frames; ++i) {
    v.push_back(static_cast<int16_t>(100 * i));
    v.push_back(static_cast<int16_t>(-100 * i));
  }
  return v;
}

std::vector<int> Left(PitchedVoice& v, int count) {
  std::vector<int16_t> out(static_cast<size_t>(count) * 2, 1);
  v.Render(out.data(), count);
  std::vector<int> l;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(out[2 * i + 1], -out[2 * i]);
    l.push_back(out[2 * i]);
  }
  return l;
}

TEST(PitchedVoiceTest, RendersAtItsRate) {
  auto data = Ramp(8);
  struct Case {
    const char* what;
    float pitch;
    bool loop;
    double start;
    std::vector<int> expect;
  };
  const Case cases[] = {
      {"pitch 1 plays the frames as they are", 1.0f, false, 0, {0, 100, 200, 300, 400}},
      {"pitch 2 skips every other frame", 2.0f, false, 0, {0, 200, 400, 600, 0}},
      {"pitch 0.5 interpolates between frames", 0.5f, false, 0, {0, 50, 100, 150, 200}},
      {"a loop wraps round to the start", 2.0f, true, 4, {400, 600, 0, 200, 400}},
      {"the end of a clip renders silence", 1.0f, false, 6, {600, 700, 0, 0, 0}},
      {"a start offset past a loop's end wraps", 1.0f, true, 9, {100, 200, 300, 400, 500}},
  };
  for (const Case& c : cases) {
    PitchedVoice v;
    v.Reset(data.data(), 8, c.loop, c.pitch, c.start);
    EXPECT_EQ(Left(v, 5), c.expect) << c.what;
  }
}

TEST(PitchedVoiceTest, FinishesOnlyWhenNotLooping) {
  auto data = Ramp(4);
  PitchedVoice v;
  v.Reset(data.data(), 4, false, 1.0f, 0);
  Left(v, 3);
  EXPECT_FALSE(v.finished());
  Left(v, 1);
  EXPECT_TRUE(v.finished());
  v.SetLoop(true);
  EXPECT_FALSE(v.finished());
  v.SetPitch(-1.0f);  // no reverse play: a negative rate holds still
  EXPECT_EQ(v.pitch(), 0.0f);
}

}  // namespace
}  // namespace brim
