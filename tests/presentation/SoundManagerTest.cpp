// The sound manager: one instance across scene loads, volumes from the store, music fades
// on game time with a single handle, preloading and the interface sounds. The manager is
// built from a template the way scenes author it: sources on its children, found by path.
#include "presentation/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/SceneFile.h"
#include "profile/PrefKeys.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using json = nlohmann::json;
using Kind = AudioCall::Kind;

constexpr float kTol = 1e-4f;
// The step that the fade tests count in: with the default fadeSpeed of 1, sixty such frames make a
// full fade, and one frame moves the volume by 1/60 of the way.
constexpr float kFrame = 1.0f / 60.0f;
// Counted in the log to show that one manager announced itself, however many scenes tried to bring
// in a copy.
const char* kCreated = "SoundManager Instance created and set to persist across scenes";

// Music is the one source without "playOnAwake": false, so it is already playing after the first
// frame while the other three wait to be asked. The tests rely on the order of the children: Beep
// is at index 2.
json ManagerTemplate() {
  return json::parse(R"({
    "name": "SoundManager",
    "components": [{"type": "SoundManager",
                    "BackgroundMusic": {"ref": "./Music"}, "ButtonClickSound": {"ref": "./Click"},
                    "BeepSound": {"ref": "./Beep"}, "TypingSound": {"ref": "./Typing"}}],
    "children": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "ButtonClick", "playOnAwake": false}]},
      {"name": "Beep", "components": [{"type": "AudioSource", "clip": "CountdownBeep", "playOnAwake": false}]},
      {"name": "Typing", "components": [{"type": "AudioSource", "clip": "TypingTick", "loop": true,
                                         "playOnAwake": false}]}]})");
}

// Runs edit on the parsed template before the prefab is instantiated, so a test can change fields
// or drop children as if the scene had been authored that way. Registration is repeated on each
// call, also twice within one world. The result is null when nothing was instantiated or the
// object lacks the component, so callers assert on it where a failure would otherwise crash.
SoundManager* Spawn(Engine& e, const std::function<void(json&)>& edit = nullptr) {
  AudioComponents::Register();
  ComponentRegistry::Register<SoundManager>();
  auto p = std::make_shared<Prefab>();
  p->path = "prefabs/SoundManager.json";
  p->doc = ManagerTemplate();
  if (edit) edit(p->doc);
  GameObject* o = e.Instantiate(p);
  return o ? o->GetComponent<SoundManager>() : nullptr;
}

// A manager past its first frame, at the default volumes (0.64 for music and effects).
struct SoundManagerTest : ::testing::Test {
  // Must stay first: members are initialised in declaration order, and the audio and rec
  // references below are bound through this world's engine.
  TestWorld w;
  AudioSystem& audio = w.engine().System<AudioSystem>();
  SilentAudioBackend& rec = *audio.silent();
  SoundManager* sm = nullptr;

  // The first frame is needed because the stored volumes are applied there, not when the manager
  // is instantiated.
  void SetUp() override {
    sm = Spawn(w.engine());
    ASSERT_NE(sm, nullptr) << w.log().Dump();
    w.Frames(1);
  }
  float music() const { return sm->BackgroundMusic->volume(); }
  RoutineScheduler& routines() { return w.engine().routines(); }
};

// --- one instance ---

TEST_F(SoundManagerTest, FirstOneIsTheInstanceAndSurvivesSceneLoads) {
  EXPECT_EQ(SoundManager::Instance, sm);
  Scene& persistent = w.engine().persistentScene();
  EXPECT_EQ(&sm->gameObject()->scene(), &persistent);
  for (GameObject* child : sm->gameObject()->children()) EXPECT_EQ(&child->scene(), &persistent) << child->name;
  w.engine().RegisterScene({1, "UI", "", [](Scene&) {}});
  // The Ref is tested before sm is used again, since the raw pointer could not tell whether the
  // load had destroyed the manager.
  Ref<SoundManager> ref(sm);
  ASSERT_TRUE(w.engine().LoadSceneNow(1));
  w.Frames(1);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(sm->BackgroundMusic->isPlaying());
  EXPECT_EQ(w.log().Count(kCreated), 1);
}

// Both scenes spawn a manager when they are built, so the loads 2, 1, 2 bring in a copy three
// times. After each load the first manager must still be the instance and the sole one found.
TEST(SoundManagerScenes, ACopyInALaterSceneRemovesItselfAndTheMusicPlaysOn) {
  TestWorld w;
  auto& rec = *w.engine().System<AudioSystem>().silent();
  Engine& e = w.engine();
  for (int index : {1, 2}) e.RegisterScene({index, index == 1 ? "UI" : "Race", "", [&e](Scene&) { Spawn(e); }});
  ASSERT_TRUE(e.LoadSceneNow(1));
  w.Frames(1);
  SoundManager* first = SoundManager::Instance;
  ASSERT_NE(first, nullptr);
  VoiceId musicVoice = first->BackgroundMusic->voice();
  for (int index : {2, 1, 2}) {
    ASSERT_TRUE(e.LoadScene(index));
    // Leaves time both for the requested load to happen and for the copy to be removed before the
    // managers are counted.
    w.Frames(2);
    EXPECT_EQ(SoundManager::Instance, first);
    EXPECT_EQ(e.FindObjectsOfType<SoundManager>(true).size(), 1u);
  }
  EXPECT_TRUE(first->BackgroundMusic->isPlaying());
  EXPECT_EQ(first->BackgroundMusic->voice(), musicVoice);
  // Going through the recorded stops catches a break in the music that was over before the test
  // looked, which isPlaying alone would miss.
  for (const AudioCall& stop : rec.Calls(Kind::Stop)) EXPECT_NE(stop.voice, musicVoice) << "the music broke off";
  EXPECT_EQ(rec.Count(Kind::Play, AudioClips::kMusic), 1) << "a copy's music never starts";
  EXPECT_EQ(w.log().Count(kCreated), 1);
}

// The inner block ends the life of the world, so the last check sees the static pointer after the
// engine is gone. Without that clearing, the next test in the same process would start with a
// dangling instance.
TEST(SoundManagerInstance, IsClearedWhenItsManagerGoes) {
  {
    TestWorld w;
    SoundManager* sm = Spawn(w.engine());
    EXPECT_EQ(SoundManager::Instance, sm);
    w.engine().Destroy(sm->gameObject());
    // The destroyed object is given a frame to go before the instance is checked.
    w.Frames(1);
    EXPECT_EQ(SoundManager::Instance, nullptr);
    SoundManager* next = Spawn(w.engine());  // the next one created takes over
    EXPECT_EQ(SoundManager::Instance, next);
  }
  EXPECT_EQ(SoundManager::Instance, nullptr) << "an engine that shut down left its manager reachable";
}

// --- volumes ---

TEST(SoundManagerVolumes, ComeFromTheStoreOnTheFirstFrame) {
  struct Case {
    const char* what;
    std::function<void(Prefs&)> store;
    float music, effects;
    bool warns;
  };
  // The expected volume is master times channel, with each factor limited before the
  // multiplication. In the out-of-range case master 2.0 becomes 1 and music 0.5 stays, giving 0.5;
  // limiting just the product would give 1.0. Absent keys give 0.8 * 0.8 = 0.64, and a string
  // under MusicVolume falls back to the same 0.8 without the range warning.
  const Case cases[] = {
      {"absent keys read 0.8 each", [](Prefs&) {}, 0.64f, 0.64f, false},
      {"stored values multiply by master",
       [](Prefs& p) {
         p.SetFloat(PrefKeys::PrefSettingsMasterVolume, 0.5f);
         p.SetFloat(PrefKeys::PrefSettingsMusicVolume, 1.0f);
         p.SetFloat(PrefKeys::PrefSettingsSfxVolume, 0.2f);
       },
       0.5f, 0.1f, false},
      {"master 0 silences everything", [](Prefs& p) { p.SetFloat("MasterVolume", 0.0f); }, 0.0f, 0.0f, false},
      {"out of range is pulled into 0..1",
       [](Prefs& p) {
         p.SetFloat("MasterVolume", 2.0f);
         p.SetFloat("MusicVolume", 0.5f);
         p.SetFloat("SfxVolume", -1.0f);
       },
       0.5f, 0.0f, true},
      {"a value of the wrong type reads as absent", [](Prefs& p) { p.SetString("MusicVolume", "loud"); }, 0.64f,
       0.64f, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto& rec = *w.engine().System<AudioSystem>().silent();
    // The store is filled before the manager exists, because it is read on the first frame.
    c.store(w.prefs());
    SoundManager* sm = Spawn(w.engine());
    ASSERT_NE(sm, nullptr);
    w.Frames(1);
    EXPECT_NEAR(sm->targetMusicVolume, c.music, kTol) << c.what;
    EXPECT_NEAR(sm->BackgroundMusic->volume(), c.music, kTol) << c.what;
    for (AudioSource* s : {sm->ButtonClickSound.get(), sm->BeepSound.get(), sm->TypingSound.get()})
      EXPECT_NEAR(s->volume(), c.effects, kTol) << c.what << ": " << s->gameObject()->name;
    // Reads what reached the backend: the source's own volume could be right while the voice
    // already playing kept its old one.
    const AudioCall* sent = rec.Last(Kind::Volume, AudioClips::kMusic);
    ASSERT_NE(sent, nullptr) << c.what;
    EXPECT_NEAR(sent->volume, c.music, kTol) << c.what << ": the playing music heard of it";
    EXPECT_EQ(w.log().Contains(LogLevel::Warning, "is outside 0..1"), c.warns) << c.what;
  }
}

// The new volume is written even though a finished fade-out had left the music at 0. With master
// absent, and so 0.8, the music setting 0.5 gives 0.8 * 0.5 = 0.4.
TEST_F(SoundManagerTest, TheMusicSliderDuringARaceIsHeardAtOnce) {
  sm->FadeOutMusic();
  w.Run(1.1f);
  ASSERT_EQ(music(), 0.0f);
  w.prefs().SetFloat(PrefKeys::PrefSettingsMusicVolume, 0.5f);
  sm->ApplyVolumeSettings();
  EXPECT_NEAR(music(), 0.4f, kTol);
  EXPECT_NEAR(sm->targetMusicVolume, 0.4f, kTol);
  EXPECT_NEAR(rec.Last(Kind::Volume, AudioClips::kMusic)->volume, 0.4f, kTol);
}

// --- fades ---

TEST_F(SoundManagerTest, FadeOutStartsInTheCallingFrameAndTakesFadeSpeed) {
  // Counting the step taken inside the call, 29 more frames make 30 steps and half the volume,
  // 0.64 to 0.32, and another 30 make the full 60. The two frames after that leave room for
  // rounding in the summed time, so that the exact zero and the cleared handle can be checked.
  const float v0 = music();
  ASSERT_NEAR(v0, 0.64f, kTol);
  sm->FadeOutMusic();
  EXPECT_NEAR(music(), v0 * (1.0f - kFrame), kTol) << "the first step is taken inside the call";
  EXPECT_TRUE(sm->isFading());
  w.Frames(29);
  EXPECT_NEAR(music(), v0 / 2.0f, kTol);
  w.Frames(30);
  EXPECT_NEAR(music(), 0.0f, kTol);
  w.Frames(2);
  EXPECT_EQ(music(), 0.0f);
  EXPECT_FALSE(sm->isFading());
  EXPECT_FALSE(sm->fadeHandle()) << "the handle is cleared at the end";
  EXPECT_EQ(rec.Last(Kind::Volume, AudioClips::kMusic)->volume, 0.0f);
  EXPECT_TRUE(sm->BackgroundMusic->isPlaying()) << "faded out, not stopped";
}

// Half the fade is done after 30 steps. Three seconds at time scale 0 add nothing, then 15 frames
// bring it to 45 steps, a quarter of the start volume, or 0.16. The last 17 go slightly past the
// 60 needed.
TEST_F(SoundManagerTest, APauseHoldsTheFadeAndItGoesOnAfter) {
  const float v0 = music();
  sm->FadeOutMusic();
  w.Frames(29);
  w.engine().time().timeScale = 0.0f;
  w.Run(3.0f);
  EXPECT_NEAR(music(), v0 / 2.0f, kTol);
  EXPECT_TRUE(sm->isFading());
  w.engine().time().timeScale = 1.0f;
  w.Frames(15);
  EXPECT_NEAR(music(), v0 / 4.0f, kTol);
  w.Frames(17);
  EXPECT_EQ(music(), 0.0f);
  EXPECT_FALSE(sm->isFading());
}

// The fade-in starts from the 0.32 reached, so its first step gives 0.32 + 0.32/60, about 0.325,
// and 30 steps give 0.48. It still takes the full fadeSpeed although it has half the distance to
// cover.
TEST_F(SoundManagerTest, FadeInHalfwayThroughAFadeOutTakesOverWithOneHandle) {
  const float v0 = music();
  sm->FadeOutMusic();
  // Copied before FadeInMusic replaces the manager's handle, so that the old routine can still be
  // asked about.
  const RoutineHandle out = sm->fadeHandle();
  w.Frames(29);
  const float reached = music();
  ASSERT_NEAR(reached, v0 / 2.0f, kTol);
  sm->FadeInMusic();
  EXPECT_FALSE(routines().IsRunning(out)) << "the fade-out was stopped";
  EXPECT_TRUE(sm->isFading());
  EXPECT_NE(sm->fadeHandle(), out);
  EXPECT_EQ(routines().count(), 1u) << "one routine writes the music volume";
  EXPECT_NEAR(music(), reached + (v0 - reached) * kFrame, kTol) << "rises from the volume reached";
  w.Frames(29);
  EXPECT_NEAR(music(), (reached + v0) / 2.0f, kTol);
  w.Frames(30);
  EXPECT_NEAR(music(), v0, kTol) << "a full fadeSpeed after the fade-in began";
  w.Frames(2);
  EXPECT_FLOAT_EQ(music(), sm->targetMusicVolume);
  EXPECT_FALSE(sm->isFading());
}

// With no time to fade over, the volume is written directly and no routine is started, so there is
// no handle to clear later. The fade-in at the end of the first pass restores the volume, which
// lets the second speed start from an audible level.
TEST_F(SoundManagerTest, ANonPositiveFadeSpeedSetsTheTargetInTheCall) {
  for (float speed : {0.0f, -1.0f}) {
    sm->fadeSpeed = speed;
    sm->FadeOutMusic();
    EXPECT_EQ(music(), 0.0f) << speed;
    EXPECT_FALSE(sm->fadeHandle()) << speed;
    EXPECT_EQ(routines().count(), 0u) << speed;
    sm->FadeInMusic();
    EXPECT_FLOAT_EQ(music(), sm->targetMusicVolume) << speed;
    EXPECT_FALSE(sm->fadeHandle()) << speed;
  }
}

TEST_F(SoundManagerTest, AVolumeChangeDuringAFadeInKeepsWhereThatFadeEnds) {
  sm->FadeOutMusic();
  w.Run(1.1f);
  sm->FadeInMusic();  // towards 0.64
  w.Frames(29);
  w.prefs().SetFloat("MusicVolume", 0.5f);
  sm->ApplyVolumeSettings();
  EXPECT_NEAR(music(), 0.4f, kTol) << "set at once, fade or not";
  w.Run(0.6f);
  EXPECT_NEAR(music(), 0.64f, kTol) << "the running fade ends at the target it started with";
  EXPECT_FALSE(sm->isFading());
  sm->FadeInMusic();
  w.Run(1.1f);
  EXPECT_NEAR(music(), 0.4f, kTol) << "the next fade-in uses the new volume";
}

// The load falls after 11 of the 60 steps, so reaching zero shows that the routine kept running in
// the new scene.
TEST_F(SoundManagerTest, AFadeGoesOnThroughASceneLoad) {
  w.engine().RegisterScene({2, "Race", "", [](Scene&) {}});
  sm->FadeOutMusic();
  w.Frames(10);
  ASSERT_TRUE(w.engine().LoadSceneNow(2));
  EXPECT_TRUE(sm->isFading());
  w.Run(1.0f);
  EXPECT_EQ(music(), 0.0f);
}

// --- interface sounds, preloading ---

TEST_F(SoundManagerTest, InterfaceSoundsPlayTheirSources) {
  struct Case {
    const char* op;
    const char* clip;
    int expectPlaying;
  };
  // The cases share one manager and depend on their order: StopTypingSFX ends what TypingSFX
  // started, and PlayCountdownSound comes while the beep of BeepSFX may still sound, yet one voice
  // is expected.
  const Case cases[] = {
      {"ButtonSFX", AudioClips::kButtonClick, 1},  {"TypingSFX", AudioClips::kTypingTick, 1},
      {"StopTypingSFX", AudioClips::kTypingTick, 0}, {"BeepSFX", AudioClips::kCountdownBeep, 1},
      {"PlayCountdownSound", AudioClips::kCountdownBeep, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(InvokeMethod(sm, c.op, {})) << c.op << " is not bound";
    EXPECT_EQ(rec.PlayingCount(c.clip), c.expectPlaying) << c.op;
  }
}

TEST_F(SoundManagerTest, CountdownTwiceRestartsTheBeepRatherThanLayering) {
  sm->PlayCountdownSound();
  w.Run(0.5f);
  // Taken before the second call, as the restart gives the source a new voice and the old one is
  // what must have been stopped.
  VoiceId first = sm->BeepSound->voice();
  sm->PlayCountdownSound();
  EXPECT_EQ(rec.PlayingCount(AudioClips::kCountdownBeep), 1);
  EXPECT_EQ(sm->BeepSound->time(), 0.0f);
  auto beeps = [&](Kind k) { return rec.Count(k, AudioClips::kCountdownBeep); };
  EXPECT_EQ(beeps(Kind::Play), 2);
  ASSERT_EQ(beeps(Kind::Stop), 1);
  EXPECT_EQ(rec.Last(Kind::Stop, AudioClips::kCountdownBeep)->voice, first);
}

TEST(SoundManagerPreload, ClickAndBeepAreLoadedOnTheFirstFrameWhenAsked) {
  for (bool preload : {true, false}) {
    TestWorld w;
    // Sets the flag on the SoundManager component, the template's one component on the root
    // object. The check before the first frame shows that instantiating alone loads no click clip.
    SoundManager* sm = Spawn(w.engine(), [&](json& t) { t["components"][0]["preloadAudioClips"] = preload; });
    auto loaded = [&](const Ref<AudioSource>& s) { return s->clip()->loaded(); };
    EXPECT_FALSE(loaded(sm->ButtonClickSound));
    w.Frames(1);
    EXPECT_EQ(loaded(sm->ButtonClickSound), preload);
    EXPECT_EQ(loaded(sm->BeepSound), preload);
    EXPECT_FALSE(loaded(sm->BackgroundMusic)) << "music is not preloaded";
    EXPECT_FALSE(loaded(sm->TypingSound)) << "typing is not preloaded";
  }
}

// Preloading is switched off so that the loaded click clip can be credited to PrepareAudioSystem.
// The beep is started first to show that preparing leaves it stopped, with the priority that the
// next countdown then carries to the backend.
TEST(SoundManagerPreload, PrepareAudioSystemReadiesClickAndBeep) {
  TestWorld w;
  auto& rec = *w.engine().System<AudioSystem>().silent();
  SoundManager* sm = Spawn(w.engine(), [](json& t) { t["components"][0]["preloadAudioClips"] = false; });
  w.Frames(1);
  sm->BeepSFX();
  sm->PrepareAudioSystem();
  EXPECT_TRUE(sm->ButtonClickSound->clip()->loaded());
  EXPECT_TRUE(sm->BeepSound->clip()->loaded());
  EXPECT_FALSE(sm->BeepSound->isPlaying());
  EXPECT_EQ(sm->BeepSound->priority(), 0);
  sm->PlayCountdownSound();
  EXPECT_EQ(rec.Last(Kind::Play, AudioClips::kCountdownBeep)->priority, 0) << "the countdown gets the top priority";
}

TEST(SoundManagerMissingSources, EveryOperationSkipsWhatIsNotThere) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
  };
  // Removing a source takes both edits, clearing the field and erasing child 2, which is Beep. The
  // second case replaces the whole template, leaving a bare component with no children.
  const Case cases[] = {
      {"no beep source",
       [](json& t) {
         t["components"][0]["BeepSound"] = nullptr;
         t["children"].erase(2);
       }},
      {"no sources at all", [](json& t) { t = json{{"name", "SoundManager"}, {"components", {{{"type", "SoundManager"}}}}}; }},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto& rec = *w.engine().System<AudioSystem>().silent();
    SoundManager* sm = Spawn(w.engine(), c.edit);
    ASSERT_NE(sm, nullptr) << c.what << "\n" << w.log().Dump();
    w.Frames(1);
    // The fades come last, so with the music source present a real fade-in is still running after
    // the loop. The 1.1 s that follow outlast it, and without a source no fade may be left open
    // either.
    for (const char* op : {"ApplyVolumeSettings", "ButtonSFX", "BeepSFX", "PlayCountdownSound", "TypingSFX",
                           "StopTypingSFX", "PrepareAudioSystem", "FadeOutMusic", "FadeInMusic"})
      EXPECT_TRUE(InvokeMethod(sm, op, {})) << c.what << ": " << op;
    w.Run(1.1f);
    EXPECT_EQ(rec.Count(Kind::Play, AudioClips::kCountdownBeep), 0) << c.what;
    EXPECT_FALSE(sm->isFading()) << c.what;
  }
}

// References are written as paths from the root object, not in the "./Music" form of the template.
// The fade speed and the preload flag are not in the template, so the values seen here are the
// component's defaults.
TEST_F(SoundManagerTest, AuthoredFieldsAreListedForScenes) {
  json dump = SceneFile::Dump(*sm);
  EXPECT_EQ(dump["BackgroundMusic"], (json{{"ref", "SoundManager/Music"}}));
  EXPECT_EQ(dump["BeepSound"], (json{{"ref", "SoundManager/Beep"}}));
  EXPECT_EQ(dump["fadeSpeed"], 1.0f);
  EXPECT_EQ(dump["targetMusicVolume"].get<float>(), sm->targetMusicVolume);
  EXPECT_EQ(dump["preloadAudioClips"], true);
}

}  // namespace
}  // namespace brim
