// The synthesised sounds: present by name, made on load, in range, and shaped as the game
// uses them (the beep sequence on whole seconds, loops that join without a click).
#include "platform/audio/AudioClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brim {
namespace {

// Returns the largest absolute sample over all channels between two times in seconds. At 44100 Hz
// a start of 0.5 is frame 22050. The end is cut to the clip's length but the start is not, so it
// must not be negative. An empty range gives 0, which satisfies any "quieter than" check.
float Peak(const AudioClip& c, float from, float to) {
  float m = 0.0f;
  int a = static_cast<int>(from * c.frequency()), b = std::min(c.frames(), static_cast<int>(to * c.frequency()));
  for (int i = a; i < b; ++i)
    for (int ch = 0; ch < c.channels(); ++ch) m = std::max(m, std::fabs(c.Sample(i, ch)));
  return m;
}

struct GameSoundsTest : ::testing::Test {
  static AudioClips& Lib() {
    // Synthesised once for the whole suite.
    static AudioClips lib = [] {
      AudioClips l = AudioClips::WithGameSounds();
      l.LoadAll();
      return l;
    }();
    // The tests of this suite share these clips, so none of them should unload or replace one.
    return lib;
  }
};

TEST_F(GameSoundsTest, EverySoundIsThereWithItsShape) {
  struct Case {
    const char* name;
    int channels;
    float minLength, maxLength;
  };
  const Case cases[] = {
      {AudioClips::kButtonClick, 1, 0.02f, 0.2f},  {AudioClips::kCountdownBeep, 1, 3.3f, 4.0f},
      {AudioClips::kTypingTick, 1, 0.03f, 0.15f},  {AudioClips::kMusic, 2, 8.0f, 16.0f},
      {AudioClips::kEngineTone, 1, 0.1f, 2.0f},    {AudioClips::kWinSting, 2, 1.0f, 3.0f},
      {AudioClips::kLoseSting, 1, 1.0f, 3.0f},
  };
  // The count must match the table, so adding a sound to the game fails here until it gets a row
  // of its own.
  EXPECT_EQ(Lib().size(), std::size(cases));
  for (const Case& c : cases) {
    auto clip = Lib().Find(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(clip->channels(), c.channels) << c.name;
    EXPECT_GE(clip->length(), c.minLength) << c.name;
    EXPECT_LE(clip->length(), c.maxLength) << c.name;
    // Samples are stored interleaved, one value per channel in each frame, so a stereo clip holds
    // twice as many values as frames.
    ASSERT_EQ(clip->data().size(), static_cast<size_t>(clip->frames()) * c.channels) << c.name;
    float peak = Peak(*clip, 0.0f, clip->length());
    EXPECT_GT(peak, 0.3f) << c.name << " is too quiet";
    EXPECT_LE(peak, 0.9f) << c.name << " leaves no headroom";
  }
}

TEST_F(GameSoundsTest, CountdownBeepsOnWholeSecondsAndIsSilentBetween) {
  const AudioClip& beep = *Lib().Find(AudioClips::kCountdownBeep);
  for (int s = 0; s < 4; ++s) {
    // For beep 1 the loud window is 1.0 to 1.1 s and the quiet one 1.3 to 1.95 s; the time between
    // is left unchecked, as room for the beep to end. The last beep has no following one, so no
    // silence is required after it.
    EXPECT_GT(Peak(beep, s + 0.0f, s + 0.1f), 0.2f) << "beep " << s;
    if (s < 3) {
      EXPECT_LT(Peak(beep, s + 0.3f, s + 0.95f), 0.01f) << "after beep " << s;
    }
  }
}

TEST_F(GameSoundsTest, LoopsJoinWithoutAClick) {
  for (const char* name : {AudioClips::kMusic, AudioClips::kEngineTone}) {
    const AudioClip& c = *Lib().Find(name);
    std::vector<float> steps;  // between neighbouring frames inside the clip
    for (int i = 1; i < c.frames(); ++i) steps.push_back(std::fabs(c.Sample(i, 0) - c.Sample(i - 1, 0)));
    std::sort(steps.begin(), steps.end());
    // Takes the 99.9th percentile rather than the maximum, so a few extreme steps cannot excuse a
    // bad seam. With 441000 steps the index is 440559. Multiplying before dividing keeps the
    // integer arithmetic from losing the fraction.
    float sharp = steps[steps.size() * 999 / 1000];
    // When a clip loops, its last frame is followed by its first, so this difference is the step
    // heard at the join.
    float seam = std::fabs(c.Sample(0, 0) - c.Sample(c.frames() - 1, 0));
    EXPECT_LE(seam, sharp) << name << ": the seam is sharper than the clip's own sharpest edges";
  }
}

TEST(AudioClipsTest, SoundsAreMadeOnLoadAndCanBeDroppedAgain) {
  AudioClips lib = AudioClips::WithGameSounds();
  auto click = lib.Find(AudioClips::kButtonClick);
  EXPECT_FALSE(click->loaded());
  EXPECT_TRUE(click->data().empty());
  EXPECT_GT(click->length(), 0.0f);  // known before the samples are made
  EXPECT_TRUE(click->LoadData());
  auto first = click->data();
  click->LoadData();
  // Loading a clip that is already loaded must not make it again, so the count stays at 1 after
  // two calls.
  EXPECT_EQ(click->loadCount(), 1);
  click->UnloadData();
  EXPECT_FALSE(click->loaded());
  click->LoadData();
  EXPECT_EQ(click->data(), first);  // the same sound every run
}

TEST(AudioClipsTest, BackgroundLoadMakesEachSoundOnceAndTheSameAsOnTheSpot) {
  AudioClips onTheSpot = AudioClips::WithGameSounds();
  onTheSpot.LoadAll();
  AudioClips lib = AudioClips::WithGameSounds();
  lib.LoadAllInBackground();
  lib.LoadAllInBackground();  // a second call starts no second worker
  // Asked for while the worker may be making them: the caller gets the finished samples.
  for (const char* name : {AudioClips::kMusic, AudioClips::kLoseSting}) {
    auto clip = lib.Find(name);
    ASSERT_TRUE(clip->LoadData());
    EXPECT_EQ(clip->data(), onTheSpot.Find(name)->data()) << name;
  }
  // Only after this wait is every clip sure to be finished. A load count of 1 then shows that the
  // worker and the calls above never both made the same sound.
  lib.WaitForBackgroundLoad();
  for (const std::string& name : lib.Names()) {
    auto clip = lib.Find(name);
    EXPECT_TRUE(clip->loaded()) << name;
    EXPECT_EQ(clip->loadCount(), 1) << name;
    EXPECT_EQ(clip->data(), onTheSpot.Find(name)->data()) << name;
  }
}

TEST(AudioClipsTest, LookupAndReplacement) {
  AudioClips lib;
  EXPECT_EQ(lib.Find("X"), nullptr);
  lib.Add(AudioClip::Silence("X", 1.0f));
  // Adding under a name already present replaces the clip: the length becomes 2 s and the name is
  // listed once.
  lib.Add(AudioClip::Silence("X", 2.0f));
  ASSERT_TRUE(lib.Has("X"));
  EXPECT_FLOAT_EQ(lib.Find("X")->length(), 2.0f);
  EXPECT_EQ(lib.Names(), std::vector<std::string>{"X"});
}

TEST(AudioClipsTest, SamplesHandedInAreKeptAndClamped) {
  // Four values on two channels make two frames, (0.5, -0.5) and (2.0, NAN). The 2.0 is clamped to
  // 1 and the NAN becomes 0. Reading frame 5, past the end, gives 0 as well.
  auto c = AudioClip::FromSamples("S", 2, {0.5f, -0.5f, 2.0f, NAN});
  EXPECT_EQ(c->frames(), 2);
  EXPECT_NEAR(c->Sample(0, 1), -0.5f, 1e-4);
  EXPECT_FLOAT_EQ(c->Sample(1, 0), 1.0f);
  EXPECT_FLOAT_EQ(c->Sample(1, 1), 0.0f);
  EXPECT_EQ(c->Sample(5, 0), 0.0f);
  // Handed-in samples have no generator to make them again, so unloading must leave them in place.
  c->UnloadData();
  EXPECT_TRUE(c->loaded());
}

}  // namespace
}  // namespace brim
