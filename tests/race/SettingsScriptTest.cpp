// The race's settings screen: its pages and tabs, the options it shares with the menu, the
// difficulty taken by the running race at once, the quality stored for the next menu, and
// the race-screen elements waiting for the next race.
#include "race/SettingsScript.h"

#include <gtest/gtest.h>

#include <functional>

#include "menu/SettingsTestKit.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "support/RaceFixture.h"

namespace brim {
namespace {

using namespace settingstest;
using racetest::RaceFixture;

// Sets a SettingsScript beside a race and checks its pages, its texts, the preferences it writes
// and the clicks it plays. Make creates the sound manager, the race and the screen with all its
// references, and then starts the race, after which the screen shows the stored options. A test
// that needs stored options at start-up therefore writes them before Make. The button handlers are
// called directly, and the tests then look at the preferences and at the race itself to tell what
// is applied at once from what is only stored.
struct SettingsScreen : ::testing::Test {
  RaceFixture f;
  // Members are initialised in the order they are declared: f has to exist before e can refer to
  // its engine, and e before clicks uses it.
  Engine& e = f.w.engine();
  ClickCounter clicks{e};
  SettingsScript* s = nullptr;
  GameObject* tabs[3] = {};
  GameObject* screens[3] = {};

  // The settings screen beside a race set up to its lobby (the race controller exists).
  void Make(int memoryMB = 8192) {
    // The memory size limits the quality. In these tests 3700 MB starts at Medium and goes no
    // higher, while 8192 MB allows Ultra. It is set before anything is built that could read it.
    e.device().systemMemoryMB = memoryMB;
    ASSERT_NE(SpawnSoundManager(e), nullptr);
    f.w.prefs().SetInt("level", 0);
    f.Build();
    GameObject* root = e.CreateObject("PauseMenu");
    s = root->AddComponent<SettingsScript>();
    s->pausePage = e.CreateObject("PausePage", root);
    s->settingsPage = e.CreateObject("SettingsPage", root);
    s->settingsPage->SetActive(false);
    for (int i = 0; i < 3; ++i) {
      tabs[i] = MakeTab(e, "Tab" + std::to_string(i), s->settingsPage.get());
      screens[i] = e.CreateObject("Screen" + std::to_string(i), s->settingsPage.get());
      // Tabs and screens are matched by index, so both lists have to be filled in the same order.
      s->sideBarButtonsObjects.emplace_back(tabs[i]);
      s->settingScreens.emplace_back(screens[i]);
    }
    // Despite its name, this text shows the difficulty.
    s->transmissionTypeText = MakeText(e, "Difficulty", root);
    s->speedoMeterText = MakeText(e, "Speedo", root);
    s->miniMapText = MakeText(e, "MiniMap", root);
    s->lapTimerText = MakeText(e, "LapTimer", root);
    s->positionIndicatorText = MakeText(e, "Position", root);
    s->masterVolumeSlider = MakeSlider(e, "Master", root);
    s->musicVolumeSlider = MakeSlider(e, "Music", root);
    s->sfxVolumeSlider = MakeSlider(e, "Sfx", root);
    s->increaseQualityButton = MakeButton(e, "Up", root);
    s->decreaseQualityButton = MakeButton(e, "Down", root);
    s->currentGrahicQualityText = MakeText(e, "Quality", root);
    s->antiAliasingStatus = MakeText(e, "AA", root);
    s->shadowsStatus = MakeText(e, "Shadows", root);
    s->particlesStatus = MakeText(e, "Particles", root);
    s->anisotropicTexturesStatus = MakeText(e, "Aniso", root);
    s->realTimeReflectionProbesStatus = MakeText(e, "Reflections", root);
    f.Begin();  // the race driver's start-up builds the level; the screen reads the store
    ASSERT_NE(f.level(), nullptr);
    // Clicks are counted from here, so a test's count holds only its own presses.
    clicks.Reset();
  }
  // Each status is followed by a space, the last one too, so the expected strings end in a space.
  // The order is anti-aliasing, shadows, particles, anisotropic textures, reflections.
  std::string Statuses() const {
    std::string out;
    for (const Ref<Text>& t : {s->antiAliasingStatus, s->shadowsStatus, s->particlesStatus,
                               s->anisotropicTexturesStatus, s->realTimeReflectionProbesStatus})
      out += t->text() + " ";
    return out;
  }
};

TEST_F(SettingsScreen, OpeningShowsTheFirstTabWithTwoClicksAndBackPlaysOne) {
  Make();
  // Leaving the screen on the third tab makes the next opening prove that it returns to the first
  // one instead of keeping the last choice.
  s->settingType(2);
  s->NavigateToPause();
  clicks.Reset();

  s->NavigateToSettings();
  EXPECT_EQ(clicks.Count(), 2);
  EXPECT_TRUE(s->settingsPage->activeSelf());
  EXPECT_FALSE(s->pausePage->activeSelf());
  EXPECT_TRUE(screens[0]->activeSelf());
  EXPECT_FALSE(screens[2]->activeSelf());
  EXPECT_EQ(Sprite(tabs[0]), s->sideBarSelectedTextures);
  EXPECT_EQ(Sprite(tabs[2]), s->sideBarUnselectedTextures);
  EXPECT_EQ(LabelColor(tabs[0]), (Color{0, 0, 0, 1}));
  EXPECT_EQ(LabelColor(tabs[2]), (Color{1, 1, 1, 1}));

  clicks.Reset();
  s->NavigateToPause();
  EXPECT_EQ(clicks.Count(), 1);
  EXPECT_TRUE(s->pausePage->activeSelf());
  EXPECT_FALSE(s->settingsPage->activeSelf());
}

TEST_F(SettingsScreen, FirstFrameShowsTheStoredValuesWithoutWritingThem) {
  f.w.prefs().SetString("DifficultyLevel", "Hard");
  f.w.prefs().SetString("miniMap", "Off");
  f.w.prefs().SetFloat("MusicVolume", 0.3f);
  f.w.prefs().SetFloat("SfxVolume", 7.0f);  // damaged: shown as the default
  Make(3700);
  EXPECT_EQ(s->transmissionTypeText->text(), "Hard");
  EXPECT_EQ(s->speedoMeterText->text(), "On");
  EXPECT_EQ(s->miniMapText->text(), "Off");
  EXPECT_FLOAT_EQ(s->masterVolumeSlider->value(), 0.8f);
  EXPECT_FLOAT_EQ(s->musicVolumeSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(s->sfxVolumeSlider->value(), 0.8f);
  // The slider shows the default 0.8 for a missing key, but showing it must not store it. In the
  // same way the damaged 7.0 stays in the store as it was.
  EXPECT_FALSE(f.w.prefs().HasKey("MasterVolume"));
  EXPECT_FLOAT_EQ(f.w.prefs().GetFloat("SfxVolume"), 7.0f);
  EXPECT_EQ(s->currentGrahicQualityText->text(), "Medium");
  EXPECT_FALSE(f.w.prefs().HasKey("GraphicsQuality"));
  EXPECT_EQ(clicks.Count(), 0);
}

TEST_F(SettingsScreen, VolumeSlidersStoreAndApplyAtOnce) {
  Make();
  s->musicVolumeSlider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(f.w.prefs().GetFloat("MusicVolume"), 0.5f);
  // A sound's volume is the master volume times its own slider: here the default 0.8 * 0.5 = 0.4,
  // and below 0.25 * 0.8 = 0.2 for the button click.
  EXPECT_NEAR(SoundManager::Instance->BackgroundMusic->volume(), 0.8f * 0.5f, 1e-5f);
  s->masterVolumeSlider->SetValue(0.25f);
  EXPECT_NEAR(SoundManager::Instance->ButtonClickSound->volume(), 0.25f * 0.8f, 1e-5f);
  EXPECT_EQ(clicks.Count(), 0);
}

TEST_F(SettingsScreen, RaisingTheQualityStoresItButLeavesThePictureAlone) {
  f.w.prefs().SetInt("GraphicsQuality", 0);
  Make(8192);
  // The history is copied after Make, so quality changes made during start-up do not count. It has
  // to be the same at the end, although the stored quality has gone from 0 to 3.
  const std::vector<int> before = e.quality().history;
  EXPECT_EQ(s->currentGrahicQualityText->text(), "Low");
  EXPECT_EQ(Statuses(), "Off Off Off Off Off ");
  EXPECT_FALSE(s->decreaseQualityButton->interactable);

  s->IncreaseQuality();
  EXPECT_EQ(f.w.prefs().GetInt("GraphicsQuality"), 1);
  EXPECT_EQ(s->currentGrahicQualityText->text(), "Medium");
  EXPECT_EQ(Statuses(), "Off On Off On Off ");
  EXPECT_TRUE(s->decreaseQualityButton->interactable);
  // These two presses go from 1 to 2 and from 2 to 3, the top level.
  s->IncreaseQuality();
  s->IncreaseQuality();
  EXPECT_EQ(s->currentGrahicQualityText->text(), "Ultra");
  EXPECT_FALSE(s->increaseQualityButton->interactable);
  s->IncreaseQuality();  // at the ceiling: a click, nothing else
  EXPECT_EQ(f.w.prefs().GetInt("GraphicsQuality"), 3);
  EXPECT_EQ(clicks.Count(), 4);
  EXPECT_EQ(e.quality().history, before);
}

TEST_F(SettingsScreen, LoweringStopsAtLow) {
  f.w.prefs().SetInt("GraphicsQuality", 1);
  Make(3700);
  EXPECT_FALSE(s->increaseQualityButton->interactable);
  s->DecreaseQuality();
  // The first press went from 1 to 0. This one has nowhere to go and leaves 0 stored, but still
  // plays its click.
  s->DecreaseQuality();
  EXPECT_EQ(f.w.prefs().GetInt("GraphicsQuality"), 0);
  EXPECT_EQ(clicks.Count(), 2);
  EXPECT_FALSE(s->decreaseQualityButton->interactable);
}

TEST_F(SettingsScreen, DifficultyForwardIsTakenByTheRunningRaceOnce) {
  Make();
  auto speed = [&] { return f.opponent(0)->GetComponentInChildren<AIDriver>(true)->maxSpeed; };
  // Applying Medium first fixes the starting speed at 200. Hard is then 1.4 times that, 280, and
  // Easy 0.7 times, 140. If each step multiplied the current speed instead, going back to Easy
  // would end at 280 * 0.7 = 196.
  f.level()->ApplyDifficultySettings();
  ASSERT_FLOAT_EQ(speed(), 200.0f);
  f.w.log().Clear();
  s->DifficultyButtonForward();  // Medium -> Hard
  EXPECT_EQ(f.w.prefs().GetString("DifficultyLevel"), "Hard");
  EXPECT_EQ(s->transmissionTypeText->text(), "Hard");
  EXPECT_FLOAT_EQ(speed(), 280.0f);
  EXPECT_EQ(clicks.Count(), 1);
  s->DifficultyButtonBackward();
  s->DifficultyButtonBackward();
  EXPECT_EQ(f.w.prefs().GetString("DifficultyLevel"), "Easy");
  EXPECT_FLOAT_EQ(speed(), 140.0f);
}

TEST_F(SettingsScreen, WithoutARaceTheDifficultyIsOnlyStored) {
  Make();
  e.Destroy(f.level()->gameObject());
  // The frame lets the destruction take effect. The assertion after it makes sure that the button
  // really runs without a level controller.
  f.w.Frames(1);
  ASSERT_EQ(LevelController::Instance, nullptr);
  s->DifficultyButtonForward();
  EXPECT_EQ(f.w.prefs().GetString("DifficultyLevel"), "Hard");
}

TEST_F(SettingsScreen, SpeedometerOffWaitsForTheNextRace) {
  Make();
  s->SpeedoMeterButton();
  EXPECT_EQ(f.w.prefs().GetString("speedoMeterType"), "Off");
  EXPECT_EQ(s->speedoMeterText->text(), "Off");
  EXPECT_TRUE(f.model->SpeedoMeter->activeSelf());
  // The extra frames rule out that the setting is merely applied a little later.
  f.w.Frames(5);
  EXPECT_TRUE(f.model->SpeedoMeter->activeSelf());
  // The next race reads it when it starts.
  f.model->updateUiElements();
  EXPECT_FALSE(f.model->SpeedoMeter->activeSelf());
}

TEST_F(SettingsScreen, RaceScreenTogglesFlipTheirOwnKeys) {
  Make();
  // A value that is neither "On" nor "Off" counts as off, so the first press gives "On". The other
  // two keys are missing and count as on, so their first press gives "Off".
  f.w.prefs().SetString("LapTimer", "broken");
  struct Case {
    std::function<void()> press;
    const char* key;
    const char* after;
  };
  const std::vector<Case> cases = {{[&] { s->MiniMapButton(); }, "miniMap", "Off"},
                                   {[&] { s->LapTimerButton(); }, "LapTimer", "On"},
                                   {[&] { s->PositionIndicatorButton(); }, "PositionIndicator", "Off"}};
  for (const Case& c : cases) {
    c.press();
    EXPECT_EQ(f.w.prefs().GetString(c.key), c.after) << c.key;
  }
  EXPECT_EQ(s->lapTimerText->text(), "On");
  EXPECT_EQ(clicks.Count(), 3);
}

}  // namespace
}  // namespace brim
