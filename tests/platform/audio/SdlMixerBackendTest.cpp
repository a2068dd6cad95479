// The sound-device backend, on SDL's dummy driver (no sound card needed). Skips when this
// machine's SDL cannot open even that.
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

struct SdlMixerTest : ::testing::Test {
  // Declared before the mixer, so it is capturing when Open logs and is destroyed only after the
  // mixer.
  LogCapture log;
  std::unique_ptr<SdlMixerBackend> mixer;
  // One second of a constant level at 44100 Hz, long enough to be still sounding while a test
  // looks at it.
  std::shared_ptr<AudioClip> tone = AudioClip::FromSamples("Tone", 1, std::vector<float>(44100, 0.25f));

  void SetUp() override {
    // SDL reads this variable when its audio starts, so it has to be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mixer = SdlMixerBackend::Open(4);
    // Skipping in SetUp keeps the test body from running, which is why the tests use mixer without
    // a null check.
    if (!mixer) GTEST_SKIP() << "no SDL audio, even the dummy driver:\n" << log.Dump();
  }

  // The device renders in real time on its own thread.
  template <class F>
  bool WaitFor(F pred, double seconds = 2.0) {
    // Polls every 5 ms against a steady clock, so changes to the system time do not matter. The
    // condition is tested before the deadline, so one that already holds succeeds at once.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(SdlMixerTest, OpensOnTheDummyDriverAndPlays) {
  EXPECT_EQ(mixer->driver(), "dummy");
  EXPECT_EQ(mixer->channels(), 4);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Audio: playing through SDL_mixer (dummy, 4 channels)"));
  VoiceParams p;
  // Looping keeps the voice from ending on its own, so each change in IsPlaying below comes from
  // the call just before it.
  p.loop = true;
  VoiceId v = mixer->Play(tone, p);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(mixer->IsPlaying(v));
  // The voice's effect runs on the device thread and moves its cursor.
  EXPECT_TRUE(WaitFor([&] { return mixer->Position(v) > 0.0; })) << "the voice never rendered";
  mixer->SetVolume(v, 0.5f);
  mixer->SetPitch(v, 2.0f);
  mixer->Pause(v);
  EXPECT_FALSE(mixer->IsPlaying(v));
  mixer->Resume(v);
  EXPECT_TRUE(mixer->IsPlaying(v));
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsPlaying(v));
  EXPECT_EQ(mixer->ChannelOf(v), -1);
}

// A clip still being made (on the sound worker) is never waited for: its voice holds the
// channel, counts as playing and starts with the first update after the clip is ready.
TEST_F(SdlMixerTest, AVoiceWhoseClipIsNotMadeYetStartsOnceItIs) {
  // The generator runs when LoadData is called, not on construction, so the clip stays unmade
  // until the test asks for it.
  auto later = std::make_shared<AudioClip>("Later", 1, 0.5f, [](std::vector<float>& out, int, int) {
    std::fill(out.begin(), out.end(), 0.25f);
  });
  VoiceParams p;
  p.loop = true;
  const VoiceId v = mixer->Play(later, p);
  ASSERT_NE(v, 0u);
  EXPECT_FALSE(later->loaded()) << "Play made the clip itself";
  EXPECT_TRUE(mixer->IsPlaying(v));
  EXPECT_EQ(mixer->Position(v), 0.0);
  mixer->Update();
  EXPECT_EQ(mixer->Position(v), 0.0) << "started before its clip was there";
  // Making the clip does not start the voice by itself; the Update that follows does, and only
  // then can the position move.
  later->LoadData();
  mixer->Update();
  EXPECT_TRUE(WaitFor([&] { return mixer->Position(v) > 0.0; })) << "the voice never rendered";
  // Stopped while waiting: it never starts, and its channel is free again.
  auto never = std::make_shared<AudioClip>("Never", 1, 0.5f, nullptr);
  const VoiceId w = mixer->Play(never, p);
  ASSERT_NE(w, 0u);
  mixer->Stop(w);
  EXPECT_FALSE(mixer->IsPlaying(w));
  // The clip becomes ready after its voice was stopped. This Update must not bring the voice back,
  // so its channel still reads -1.
  never->LoadData();
  mixer->Update();
  EXPECT_EQ(mixer->ChannelOf(w), -1);
}

TEST_F(SdlMixerTest, ANonLoopingVoiceEndsOnItsOwn) {
  auto blip = AudioClip::FromSamples("Blip", 1, std::vector<float>(441, 0.5f));  // 10 ms
  VoiceId v = mixer->Play(blip, {});
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(WaitFor([&] { return !mixer->IsPlaying(v); }));
}

TEST_F(SdlMixerTest, ChannelsGoByPriority) {
  VoiceParams loop;
  loop.loop = true;
  loop.priority = 200;
  VoiceId low[4];
  // Fills all four channels, so any further voice has to win its place. A higher number means less
  // important: 200 loses to 0.
  for (VoiceId& v : low) ASSERT_NE(v = mixer->Play(tone, loop), 0u);
  loop.priority = 200;
  EXPECT_EQ(mixer->Play(tone, loop), 0u) << "an equal newcomer is not played";
  loop.priority = 0;
  // All four playing voices tie at 200, so age decides and low[0], the first one started, is
  // dropped.
  VoiceId beep = mixer->Play(tone, loop);
  ASSERT_NE(beep, 0u);
  EXPECT_TRUE(mixer->IsPlaying(beep));
  EXPECT_FALSE(mixer->IsPlaying(low[0])) << "the oldest of the least important gives way";
  EXPECT_TRUE(mixer->IsPlaying(low[1]));
  mixer->StopAll();
  EXPECT_FALSE(mixer->IsPlaying(beep));
}

TEST_F(SdlMixerTest, OnlyOneDeviceAtATime) {
  EXPECT_EQ(SdlMixerBackend::Open(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "already open"));
}

TEST_F(SdlMixerTest, SourcesPlayThroughTheSystemsMixer) {
  // Only one device may be open at a time, so the fixture's own mixer has to go before the engine
  // can open one.
  mixer.reset();
  TestWorld w;
  auto& audio = w.engine().System<AudioSystem>();
  ASSERT_TRUE(audio.UseSdlMixer());
  EXPECT_EQ(audio.silent(), nullptr);
  EXPECT_STREQ(audio.backend().name(), "sdl_mixer");
  // UseSdlMixer leaves the sounds to be made in the background, so the test waits before asking
  // whether one is loaded.
  audio.clips().WaitForBackgroundLoad();
  EXPECT_TRUE(audio.Clip(AudioClips::kMusic)->loaded()) << "windowed play makes its sounds ahead of play";
  auto* s = w.Create("Music")->AddComponent<AudioSource>();
  s->SetLoop(true);
  s->SetClip(AudioClips::kEngineTone);
  s->Play();
  EXPECT_TRUE(audio.backend().IsPlaying(s->voice()));
  s->SetPitch(1.8f);  // the engine tone follows the car
  // The id is copied first because the source must not be touched once its object is destroyed. A
  // frame then runs before the voice is checked, and the voice must have stopped with its source.
  VoiceId v = s->voice();
  w.engine().Destroy(s->gameObject());
  w.Frames(1);
  EXPECT_FALSE(audio.backend().IsPlaying(v));
}

TEST(SdlMixerFallbackTest, NoDeviceKeepsSilenceWithAWarning) {
  LogCapture log;
  // With SDL audio already running, the bad driver name below would not be the cause of what
  // happens, so the case cannot be tested.
  if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio is already up in this process";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TestWorld w;
  auto& audio = w.engine().System<AudioSystem>();
  EXPECT_FALSE(audio.UseSdlMixer());
  EXPECT_NE(audio.silent(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "playing silently")) << log.Dump();
  // The environment belongs to the whole process, so the dummy driver is put back for tests that
  // run later.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "a failed open leaves SDL audio as it found it";
}

}  // namespace
}  // namespace brim
