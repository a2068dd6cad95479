// Audio sources on the silent backend: playing, ending, looping, pausing, settings that
// reach the backend, the component's life cycle and its scene-file fields.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/SceneFile.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using Kind = AudioCall::Kind;

// Each test gets its own world, and its calls are read back from that world's silent backend. The
// members are initialised in this order, so the world must come first. The recorder is a reference
// to the backend in place at that moment, so tests here must stay on the silent one.
struct AudioSourceTest : ::testing::Test {
  TestWorld w;
  AudioSystem& audio = w.engine().System<AudioSystem>();
  SilentAudioBackend& rec = *audio.silent();

  // With a clip of exactly one second, 60 frames are one pass and the source's time reads as a
  // fraction of the clip.
  void SetUp() override { audio.clips().Add(AudioClip::Silence("OneSecond", 1.0f)); }

  // Makes a source that stays quiet until the test calls Play, so the recorder holds only calls
  // the test caused.
  AudioSource* Source(const char* clip, bool loop = false) {
    auto* s = w.Create("Speaker")->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetLoop(loop);
    s->SetClip(clip);
    return s;
  }
};

TEST_F(AudioSourceTest, NonLoopingClipStopsPlayingAtItsEnd) {
  AudioSource* s = Source("OneSecond");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // A frame is 1/60 s: after 59 the source stands at about 0.983 s, and the 60th takes it to the
  // clip's end.
  w.Frames(59);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 59 / 60.0f, 1e-4);
  w.Frames(1);
  EXPECT_FALSE(s->isPlaying());
  // A finished source reports time 0, not the clip's length.
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_EQ(rec.PlayingCount("OneSecond"), 0);
}

TEST_F(AudioSourceTest, AudioIgnoresTheGameTimeScale) {
  AudioSource* s = Source("OneSecond");
  // A scale of 0 freezes scaled time, yet the clip still runs out after one second because voices
  // follow unscaled time.
  w.engine().time().timeScale = 0.0f;
  s->Play();
  w.Run(1.0f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsTime) {
  AudioSource* s = Source("OneSecond", true);
  s->Play();
  w.Run(2.5f);
  EXPECT_TRUE(s->isPlaying());
  // 2.5 s into a one-second loop is half way through the third pass.
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  ASSERT_NE(rec.Last(Kind::Play, "OneSecond"), nullptr);
  EXPECT_TRUE(rec.Last(Kind::Play, "OneSecond")->loop);
  // Each pass reuses the same voice; looping does not stack new ones.
  EXPECT_EQ(rec.PlayingCount("OneSecond"), 1);
}

TEST_F(AudioSourceTest, LeavingALoopPlaysOutThePassUnderWay) {
  AudioSource* s = Source("OneSecond", true);
  s->Play();
  w.Run(2.25f);
  // At 2.25 s the third pass has 0.75 s left. Running 0.7 s more stays inside it, and a further
  // 0.1 s goes past its end.
  s->SetLoop(false);
  EXPECT_TRUE(s->isPlaying());
  w.Run(0.7f);
  EXPECT_TRUE(s->isPlaying());
  w.Run(0.1f);
  EXPECT_FALSE(s->isPlaying());
  // A clip that has run out does not come back by looping again.
  s->SetLoop(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PitchChangesHowLongTheClipLasts) {
  AudioSource* s = Source("OneSecond");
  s->SetPitch(2.0f);
  s->Play();
  w.Run(0.25f);
  // A quarter second at double rate covers half the clip. That place must survive the next pitch
  // change: working it out afresh as 0.25 s at rate 0.5 would give 0.125.
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  s->SetPitch(0.5f);  // the remaining half second of clip now takes a second
  // 0.9 s at half rate moves the place from 0.5 to 0.95, and the last 0.1 s brings it to 1.0.
  w.Run(0.9f);
  EXPECT_TRUE(s->isPlaying());
  w.Run(0.1f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(rec.Last(Kind::Pitch, "OneSecond")->pitch, 0.5f);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  AudioSource* s = Source("OneSecond");
  s->Play();
  w.Run(0.5f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // The pause is longer than the whole clip, so the source would end here if paused time counted.
  w.Run(3.0f);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // The place goes from 0.5 to 0.95, then the next 0.05 s reaches the end.
  w.Run(0.45f);
  EXPECT_TRUE(s->isPlaying());
  w.Run(0.05f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(rec.Count(Kind::Pause), 1);
  EXPECT_EQ(rec.Count(Kind::Resume), 1);
}

TEST_F(AudioSourceTest, PlayRestartsRatherThanLayering) {
  AudioSource* s = Source("OneSecond");
  s->Play();
  w.Run(0.5f);
  // Kept because the second Play gives the source a new voice id, and the old one is needed to
  // show which voice was stopped.
  VoiceId first = s->voice();
  s->Play();
  EXPECT_NE(s->voice(), first);
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_EQ(rec.PlayingCount("OneSecond"), 1);
  ASSERT_NE(rec.Last(Kind::Stop), nullptr);
  EXPECT_EQ(rec.Last(Kind::Stop)->voice, first);
}

TEST_F(AudioSourceTest, StopEndsTheVoice) {
  AudioSource* s = Source("OneSecond", true);
  s->Play();
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Without a clip name the count covers every clip.
  EXPECT_EQ(rec.PlayingCount(), 0);
  s->Stop();  // stopping a stopped source sends nothing more
  EXPECT_EQ(rec.Count(Kind::Stop), 1);
}

TEST_F(AudioSourceTest, SettingsReachThePlayingVoice) {
  AudioSource* s = Source("OneSecond", true);
  s->SetVolume(0.25f);
  s->SetPriority(7);
  s->Play();
  const AudioCall* play = rec.Last(Kind::Play);
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->volume, 0.25f);
  EXPECT_EQ(play->priority, 7);
  // Calls are stamped with unscaled time, the clock that voices run on.
  EXPECT_DOUBLE_EQ(play->time, w.engine().time().unscaledTime);

  struct Case {
    const char* what;
    std::function<void()> act;
    float expectVolume;
  };
  // The cases run in order on one source, and each starts from what the one before left. The
  // volume of 0.7 set while muted is remembered though silence is sent, and the unmute row then
  // expects that 0.7. Moving a row changes what the later ones should see.
  const Case cases[] = {
      {"volume", [&] { s->SetVolume(0.5f); }, 0.5f},
      {"volume above 1 is clamped", [&] { s->SetVolume(3.0f); }, 1.0f},
      {"volume below 0 is clamped", [&] { s->SetVolume(-1.0f); }, 0.0f},
      {"mute sends silence", [&] { s->SetVolume(0.6f), s->SetMute(true); }, 0.0f},
      {"volume while muted stays silent", [&] { s->SetVolume(0.7f); }, 0.0f},
      {"unmute restores the volume", [&] { s->SetMute(false); }, 0.7f},
  };
  for (const Case& c : cases) {
    c.act();
    // Only the latest volume call is read, so the mute row, which changes the volume and then
    // mutes, is judged by the 0 sent last.
    const AudioCall* v = rec.Last(Kind::Volume, "OneSecond");
    ASSERT_NE(v, nullptr) << c.what;
    EXPECT_FLOAT_EQ(v->volume, c.expectVolume) << c.what;
    EXPECT_EQ(v->voice, s->voice()) << c.what;
  }
}

TEST_F(AudioSourceTest, StoppedSourceSendsNoSettings) {
  AudioSource* s = Source("OneSecond");
  s->SetVolume(0.3f);
  s->SetPitch(1.5f);
  // Settings on a stopped source are kept in the source and travel with the next Play instead of
  // being sent on their own.
  EXPECT_TRUE(rec.calls().empty()) << rec.Dump();
  s->Play();
  EXPECT_FLOAT_EQ(rec.Last(Kind::Play)->pitch, 1.5f);
}

TEST_F(AudioSourceTest, LifeCycle) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&, AudioSource*)> act;
    bool expectPlaying;
  };
  const Case cases[] = {
      {"deactivating the object stops it", [](TestWorld&, AudioSource* s) { s->gameObject()->SetActive(false); }, false},
      {"disabling the source stops it", [](TestWorld&, AudioSource* s) { s->SetEnabled(false); }, false},
      {"destroying the object stops it", [](TestWorld& w, AudioSource* s) { w.engine().Destroy(s->gameObject()); }, false},
      {"a frame changes nothing", [](TestWorld&, AudioSource*) {}, true},
  };
  for (const Case& c : cases) {
    // A fresh world for each case, hiding the fixture's, so one case's teardown cannot affect the
    // next.
    TestWorld w;
    auto& audio = w.engine().System<AudioSystem>();
    auto* s = w.Create("Music")->AddComponent<AudioSource>();
    s->SetLoop(true);
    s->SetClip(AudioClips::kMusic);
    s->Play();
    c.act(w, s);
    // Destroy takes effect at the end of a frame, so one has to run before the count.
    w.Frames(1);
    // Asked of the backend and not of the source, which no longer exists after the destroy case.
    EXPECT_EQ(audio.silent()->PlayingCount(AudioClips::kMusic), c.expectPlaying ? 1 : 0) << c.what;
  }
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
  GameObject* o = w.Create("Jingle");
  // Made inactive first, because a component added to an active object is enabled at once, before
  // it could be given a clip.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->SetClip("OneSecond");
  EXPECT_EQ(rec.Count(Kind::Play), 0);
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(rec.Count(Kind::Play, "OneSecond"), 1);
}

TEST_F(AudioSourceTest, PlayingWhileInactiveIsRefused) {
  AudioSource* s = Source("OneSecond");
  s->gameObject()->SetActive(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "cannot play while disabled or inactive"));
}

TEST_F(AudioSourceTest, UnknownClipNameIsReportedAndPlaysNothing) {
  AudioSource* s = Source("NoSuchClip");
  // The name is looked up when it is set, so the warning comes before any Play, and the source is
  // left without a clip.
  EXPECT_EQ(s->clip(), nullptr);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "no clip named 'NoSuchClip'"));
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheSource) {
  AudioSource* s = Source("OneSecond", true);
  s->Play();
  s->SetClip(AudioClips::kButtonClick);
  // The source was playing, but the new clip does not start by itself; it needs another Play.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(rec.PlayingCount(), 0);
  EXPECT_EQ(s->clipName(), AudioClips::kButtonClick);
}

TEST_F(AudioSourceTest, PlayingDoesNotSynthesiseOnTheSilentBackend) {
  AudioSource* s = Source(AudioClips::kMusic, true);
  s->Play();
  // The silent backend can time a voice from the clip's length, which is known before any samples
  // exist.
  EXPECT_FALSE(s->clip()->loaded());
}

struct AudioSourceFileTest : AudioSourceTest {
  // Wraps a JSON array of components in a one-object prefab and instantiates it, so the fields go
  // through the loader. The component types are registered first so the loader can find them by
  // name. Malformed text makes the parse throw.
  GameObject* Build(const char* components) {
    AudioComponents::Register();
    auto p = std::make_shared<Prefab>();
    p->path = "test/speaker.json";
    p->doc = nlohmann::json::parse(std::string(R"({"name": "Speaker", "components": )") + components + "}");
    return w.engine().Instantiate(p);
  }
};

TEST_F(AudioSourceFileTest, FieldsLoadAndPlayOnAwake) {
  GameObject* o = Build(R"([{"type": "AudioSource", "clip": "Music", "volume": 0.4, "loop": true,
                             "priority": 0, "pitch": 1.25, "playOnAwake": true, "mute": false}])");
  ASSERT_NE(o, nullptr);
  auto* s = o->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  // The name in the file resolves to the library's own clip object, not to a second copy.
  EXPECT_EQ(s->clip(), audio.Clip(AudioClips::kMusic));
  EXPECT_TRUE(s->isPlaying());
  const AudioCall* play = rec.Last(Kind::Play, "Music");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->volume, 0.4f);
  EXPECT_FLOAT_EQ(play->pitch, 1.25f);
  EXPECT_TRUE(play->loop);
  EXPECT_EQ(play->priority, 0);
  // Saving writes the clip back as its name, matching what was loaded.
  EXPECT_EQ(SceneFile::Dump(*s)["clip"], "Music");
}

TEST_F(AudioSourceFileTest, OutOfRangeNumbersArePulledInWithAWarning) {
  GameObject* o = Build(R"([{"type": "AudioSource", "clip": "OneSecond", "volume": 5, "priority": 900,
                             "pitch": -2, "playOnAwake": false}])");
  ASSERT_NE(o, nullptr);
  auto* s = o->GetComponent<AudioSource>();
  // Each number is pulled to the nearest limit: volume 5 to 1, priority 900 to 256 and pitch -2 to
  // 0. The object still loads, and the warning names the object, the field and the value used.
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  EXPECT_EQ(s->priority(), 256);
  EXPECT_FLOAT_EQ(s->pitch(), 0.0f);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "AudioSource on 'Speaker': volume 5 is outside 0..1; using 1"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "priority 900 is outside 0..256"));
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace brim
