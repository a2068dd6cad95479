// The pause menu: when pausing is offered, what stands still while paused, and the ways out
// (resume, restart, quit to the menu) with their time scale and curtain.
#include "race/PauseManager.h"

#include <gtest/gtest.h>

#include "race/SettingsScript.h"
#include "menu/SettingsTestKit.h"
#include "platform/audio/AudioSource.h"
#include "presentation/EngineSound.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

using namespace settingstest;
using T = LevelModel::LevelType;

struct PauseTest : ::testing::Test {
  RaceFixture f;
  // Members are initialised in the order they are declared: this refers into f, and clicks is
  // built from it, so f must stay first.
  Engine& e = f.w.engine();
  ClickCounter clicks{e};
  // These three point into the loaded race scene. BuildScene() sets them again at each load, so
  // after a restart they mean the new objects.
  PauseManager* pm = nullptr;
  GameObject* panel = nullptr;
  GameObject* button = nullptr;
  bool withCurtain = true;

  // The race scene's objects and its pause menu, as the scene file would make them.
  void BuildScene() {
    // Runs again when the scene is reloaded; the old model pointer is dropped first, so nothing
    // from the earlier scene is kept while Build() runs.
    f.model = nullptr;
    f.Build();
    GameObject* root = e.CreateObject("PauseMenu");
    pm = root->AddComponent<PauseManager>();
    panel = e.CreateObject("Panel", root);
    panel->SetActive(false);
    button = e.CreateObject("PauseButton", root);
    pm->pauseMenuUI = panel;
    pm->pauseButton = button;
    // Without a curtain the field stays unset, which lets the tests leave the race with nothing to
    // play. The flag is read here, so it must be set before Make() loads the scene.
    if (withCurtain) pm->transitionController = e.CreateObject("Curtain")->AddComponent<TransitionController>();
  }
  // The race scene as build index 2 (restart reloads it), the menu as "UI".
  void Make(std::vector<PrefabRef> levels, int race) {
    ASSERT_NE(SpawnSoundManager(e), nullptr);
    f.levels = std::move(levels);
    f.w.prefs().SetInt("level", race);
    e.RegisterScene({1, "UI", "", [](Scene&) {}});
    // The callback runs at every load of this scene and writes to the fixture through `this`,
    // which is how a restart refreshes its pointers.
    e.RegisterScene({2, "Race", "", [this](Scene&) { BuildScene(); }});
    ASSERT_TRUE(e.LoadSceneNow(2));
    f.Begin();
  }
  // Race index 0 goes into its countdown without PressStart(), unlike index 1, which waits in the
  // lobby.
  void MakeTutorialRace() { Make({RaceFixture::Level({})}, 0); }
  // One frame down and one frame up, so that a second call is seen as a new press and not as a key
  // still held.
  void Press(Key k) {
    e.input().SetKey(k, true);
    f.w.Frames(1);
    e.input().SetKey(k, false);
    f.w.Frames(1);
  }
  void RunToGo() { ASSERT_TRUE(f.RunUntilCounter("GO", 15.0f)); }
  float scale() { return e.time().timeScale; }
};

TEST_F(PauseTest, OfferedFromGoUntilTheRaceEnds) {
  MakeTutorialRace();
  f.w.Run(0.5f);  // the countdown is running
  ASSERT_NE(f.counter(), nullptr);
  // The back key, the P key and a direct call must all be refused before "GO", so the rule cannot
  // sit in the key handling alone.
  pm->Back();
  Press(Key::P);
  pm->Pause();
  EXPECT_FALSE(pm->isPaused());
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FLOAT_EQ(scale(), 1.0f);

  RunToGo();
  // The button follows the state of the race on the next frame, so one has to run before it is
  // read.
  f.w.Frames(1);
  EXPECT_TRUE(button->activeSelf());
  // Counting starts here, so the two clicks expected below are the pause and the resume made
  // through Back().
  clicks.Reset();
  pm->Back();  // the back key, through the scene's cancel handler
  f.w.Frames(1);
  EXPECT_TRUE(pm->isPaused());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FLOAT_EQ(scale(), 0.0f);
  pm->Back();
  EXPECT_FALSE(pm->isPaused());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_EQ(clicks.Count(), 2);

  Press(Key::P);
  EXPECT_TRUE(pm->isPaused());
  // The race was paused with the keyboard and is resumed with the pad, so either device must be
  // able to undo the other.
  e.input().SetPadConnected(true);
  e.input().SetPadButton(PadButton::Start, true);
  f.w.Frames(1);
  e.input().SetPadButton(PadButton::Start, false);
  EXPECT_FALSE(pm->isPaused());

  f.level()->FinishLine();
  f.w.Frames(1);
  EXPECT_FALSE(button->activeSelf());
  pm->Back();
  Press(Key::P);
  EXPECT_FALSE(pm->isPaused());
  EXPECT_FLOAT_EQ(scale(), 0.05f);  // the finish's slow motion is left alone
}

TEST_F(PauseTest, LosingFocusPausesOnlyARunningRace) {
  MakeTutorialRace();
  // During the countdown a loss of focus is ignored, under the same rule as the other ways to
  // pause.
  e.NotifyFocus(false);
  EXPECT_FALSE(pm->isPaused());
  e.NotifyFocus(true);
  RunToGo();
  e.NotifyFocus(false);
  EXPECT_TRUE(pm->isPaused());
  e.NotifyFocus(true);  // coming back does not resume by itself
  EXPECT_TRUE(pm->isPaused());
}

TEST_F(PauseTest, GameTimeStandsStillWhilePausedButTheGreenLightStillGoesOff) {
  Make({RaceFixture::Level({.type = T::Timetrial, .modelFields = {{"timeTrialTimer", 1.0f}}})}, 0);
  RunToGo();
  f.w.Run(2.0f);  // released; the clock runs
  ASSERT_TRUE(f.levelModel()->isTimeRunning);
  ASSERT_TRUE(f.levelModel()->greenLight->activeSelf());
  pm->Pause();
  const float remaining = f.levelModel()->remainingTime;
  const glm::vec3 carAt = f.playerCar()->transform().position();
  // 2 s before the pause and 9 s in it make 11 s since "GO": enough for the green light, while the
  // clock and the car must not move at all.
  f.w.Run(9.0f);
  EXPECT_FLOAT_EQ(f.levelModel()->remainingTime, remaining);
  EXPECT_EQ(f.playerCar()->transform().position(), carAt);
  EXPECT_FALSE(f.levelModel()->greenLight->activeSelf());  // 10 s after "GO", on real time
  pm->Resume();
  // Shows that the clock was held and not stopped for good.
  f.w.Run(1.0f);
  EXPECT_LT(f.levelModel()->remainingTime, remaining);
}

TEST_F(PauseTest, APausedRaceSilencesTheCarAndLowersTheMusic) {
  Make({RaceFixture::Level({.type = T::Timetrial, .modelFields = {{"timeTrialTimer", 1.0f}}})}, 0);
  RunToGo();
  f.w.Run(2.0f);
  EngineSound* hum = EngineSound::AttachToPlayer(e);
  ASSERT_NE(hum, nullptr);
  f.w.Frames(2);
  AudioSource* engineTone = hum->source();
  AudioSource* music = SoundManager::Instance->BackgroundMusic.get();
  ASSERT_TRUE(engineTone && music);
  music->SetVolume(0.8f);
  SoundManager::Instance->ApplyVolumeSettings();
  // The reference level is read after the settings were applied, so the checks below compare with
  // what that call made of the 0.8.
  const float musicLevel = music->volume();
  ASSERT_TRUE(engineTone->isPlaying());
  ASSERT_GT(musicLevel, 0.0f);

  // The first round uses Pause() and Resume(), the second the P key both ways. Going round twice
  // also shows that the music returns to its full level each time instead of sinking further.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) pm->Pause();
    else Press(Key::P);
    f.w.Run(0.5f);
    EXPECT_FALSE(engineTone->isPlaying()) << "no engine while paused";
    // Paused and not merely silent, so the same tone can go on after the resume.
    EXPECT_TRUE(engineTone->isPaused());
    EXPECT_TRUE(music->isPlaying()) << "the music stays";
    EXPECT_NEAR(music->volume(), musicLevel * SoundManager::kPausedMusicShare, 1e-4f);
    if (round == 0) pm->Resume();
    else Press(Key::P);
    f.w.Frames(2);
    EXPECT_TRUE(engineTone->isPlaying());
    EXPECT_NEAR(music->volume(), musicLevel, 1e-4f);
  }
}

struct PauseLeaving : PauseTest, ::testing::WithParamInterface<bool> {};

TEST_P(PauseLeaving, QuitFromPauseRunsNormalTimeAndLoadsTheMenuAfterOneSecond) {
  // Must come before the scene is made, since BuildScene() decides from it whether to create the
  // curtain.
  withCurtain = GetParam();
  MakeTutorialRace();
  RunToGo();
  pm->Pause();
  clicks.Reset();
  pm->QuitToMainMenu();
  // Normal time is back as soon as the call returns, before any frame runs.
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_EQ(clicks.Count(), 1);
  if (withCurtain) {
    EXPECT_TRUE(pm->transitionController->isTransitioning);
  }
  EXPECT_FALSE(pm->CanPause());  // leaving: no second pause on the way out
  // Still in the race at 0.9 s and in the menu at 1.1 s, which holds the delay to one second from
  // both sides, with or without a curtain.
  f.w.Run(0.9f);
  EXPECT_EQ(e.activeScene().name(), "Race");
  f.w.Run(0.2f);
  EXPECT_EQ(e.activeScene().name(), "UI");
  EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_P(PauseLeaving, RestartOfATimeTrialStartsTheSameRaceFromItsLobbyWithAFreshClock) {
  withCurtain = GetParam();
  // The time trial sits at index 1 so that it begins in its lobby; the level before it only fills
  // index 0.
  Make({RaceFixture::Level({}), RaceFixture::Level({.type = T::Timetrial, .modelFields = {{"timeTrialTimer", 1.0f}}})},
       1);
  ASSERT_TRUE(f.model->raceLobbyUITT->activeSelf());
  f.StartAndRelease();
  f.w.Run(3.0f);
  const float full = 60.0f;
  // More than two seconds are used up first, so a clock carried over from the old run could not
  // pass for a fresh one.
  ASSERT_LT(f.levelModel()->remainingTime, full - 2.0f);
  pm->Pause();
  // The scene is called "Race" before and after, so only the load count proves that it was loaded
  // again.
  const long loads = e.sceneLoadCount();
  pm->RestartGame();
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  f.w.Run(1.1f);
  EXPECT_EQ(e.sceneLoadCount(), loads + 1);
  EXPECT_EQ(e.activeScene().name(), "Race");
  f.w.Frames(1);
  EXPECT_TRUE(f.model->raceLobbyUI->activeSelf());
  EXPECT_TRUE(f.model->raceLobbyUITT->activeSelf());
  EXPECT_FALSE(f.levelModel()->isTimeRunning);
  EXPECT_FALSE(pm->isPaused());
  f.StartAndRelease();
  f.w.Run(0.5f);
  // Half a second after the release a new clock reads above 59 s, whereas the old one was already
  // below 58 s.
  EXPECT_GT(f.levelModel()->remainingTime, full - 1.0f);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCurtain, PauseLeaving, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Curtain" : "NoCurtain"; });

}  // namespace
}  // namespace brim::racetest
