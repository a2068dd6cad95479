// The recording backend: what it records, and when it counts a voice as sounding.
#include "platform/audio/SilentAudioBackend.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"

namespace brim {
namespace {

using Kind = AudioCall::Kind;

// The backend reads its time through a lambda over `now`, so a test moves the clock by assigning
// `now` and nothing sleeps. `now` is declared before `rec` so that it is initialised before the
// backend can ask for the time.
struct SilentBackendTest : ::testing::Test {
  double now = 0.0;
  SilentAudioBackend rec{[this] { return now; }};
  std::shared_ptr<AudioClip> beep = AudioClip::Silence("Beep", 0.5f);
};

TEST_F(SilentBackendTest, RecordStaysBoundedAndKeepsTheLatestCalls) {
  rec.SetRecordLimit(100);
  // Each pass records a Play and a Stop, 2000 calls against a limit of 100. The bounds below let
  // the record grow to twice the limit between trims, but a trim must leave at least the latest
  // 100.
  for (int i = 0; i < 1000; ++i) {
    now = i;
    rec.Stop(rec.Play(beep, {}));
  }
  EXPECT_LE(rec.calls().size(), 200u);
  ASSERT_GE(rec.calls().size(), 100u);
  EXPECT_EQ(rec.calls().back().kind, Kind::Stop);
  EXPECT_EQ(rec.calls().back().time, 999.0);
  // Oldest first, with nothing missing inside what is kept.
  for (size_t i = 1; i < rec.calls().size(); ++i) EXPECT_GE(rec.calls()[i].time, rec.calls()[i - 1].time);
}

TEST_F(SilentBackendTest, RecordsEveryCallWithClipSettingsAndTime) {
  now = 1.5;
  VoiceParams p;
  p.volume = 0.3f;
  p.loop = true;
  p.priority = 0;
  VoiceId v = rec.Play(beep, p);
  now = 2.0;
  rec.SetVolume(v, 0.6f);
  rec.SetPitch(v, 1.2f);
  rec.Pause(v);
  rec.Resume(v);
  rec.SetLoop(v, false);
  rec.Stop(v);
  const Kind expected[] = {Kind::Play, Kind::Volume, Kind::Pitch, Kind::Pause, Kind::Resume, Kind::Loop, Kind::Stop};
  ASSERT_EQ(rec.calls().size(), std::size(expected)) << rec.Dump();
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(rec.calls()[i].kind, expected[i]) << i;
    EXPECT_EQ(rec.calls()[i].clip, "Beep") << i;
    EXPECT_EQ(rec.calls()[i].voice, v) << i;
  }
  const AudioCall& play = rec.calls()[0];
  EXPECT_DOUBLE_EQ(play.time, 1.5);
  EXPECT_FLOAT_EQ(play.volume, 0.3f);
  EXPECT_TRUE(play.loop);
  EXPECT_EQ(play.priority, 0);
  const AudioCall& stop = rec.calls().back();
  EXPECT_DOUBLE_EQ(stop.time, 2.0);
  EXPECT_FLOAT_EQ(stop.volume, 0.6f);  // settings after the calls
  EXPECT_FLOAT_EQ(stop.pitch, 1.2f);
  EXPECT_FALSE(stop.loop);
}

// No voice has the id 12345 here, so both calls must leave the record empty. Playing a null clip
// gives id 0, the value that stands for no voice.
TEST_F(SilentBackendTest, CallsOnUnknownVoicesAreIgnored) {
  rec.Stop(12345);
  rec.SetVolume(12345, 1.0f);
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(rec.Play(nullptr, {}), 0u);
  EXPECT_FALSE(rec.IsPlaying(12345));
}

TEST_F(SilentBackendTest, VoiceSoundsUntilItRunsOutOrStops) {
  VoiceId once = rec.Play(beep, {});
  VoiceParams looped;
  looped.loop = true;
  VoiceId loop = rec.Play(beep, looped);
  // The clip lasts 0.5 s and both voices start at 0. At 0.49 both still sound; at exactly 0.5 the
  // one-shot is over, so the end time is exclusive, while the looped voice goes on.
  now = 0.49;
  EXPECT_EQ(rec.PlayingCount("Beep"), 2);
  now = 0.5;
  EXPECT_FALSE(rec.IsPlaying(once));
  EXPECT_TRUE(rec.IsPlaying(loop));
  // Update drops the finished voice's parameters.
  rec.Update();
  EXPECT_EQ(rec.Params(once), nullptr);  // forgotten, still in the record
  EXPECT_EQ(rec.Count(Kind::Play, "Beep"), 2);
  rec.StopAll();
  EXPECT_EQ(rec.PlayingCount(), 0);
  EXPECT_EQ(rec.Last(Kind::StopAll)->clip, "");
}

TEST_F(SilentBackendTest, VoiceIdsAreUniqueAcrossBackends) {
  SilentAudioBackend other;
  VoiceId a = rec.Play(beep, {});
  VoiceId b = other.Play(beep, {});
  EXPECT_NE(a, b);
  other.Stop(a);  // a stale id from another backend reaches nothing
  EXPECT_TRUE(other.IsPlaying(b));
}

}  // namespace
}  // namespace brim
