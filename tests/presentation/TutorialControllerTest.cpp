// The tutorial race on the real race scene, driven by held keys the way a desktop player
// drives it: each lesson in turn with its freeze and release, the hold rule of the race
// button, the brake trigger by speed, time or collision, the camera step, and the races and
// profiles in which it stays off.
#include "presentation/TutorialController.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/DashboardButton.h"
#include "profile/PrefKeys.h"
#include "race/PauseManager.h"
#include "profile/Profile.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

struct TutorialTest : ::testing::Test {
  TestWorld w;
  TutorialController* tut = nullptr;

  // Loads the race scene on `race`; its first frame has not run yet.
  void Load(int race, int tutorialDone = 0) {
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    setInititialValue(w.prefs());
    w.prefs().SetInt(PrefKeys::PrefLevel, race);
    w.prefs().SetInt(PrefKeys::PrefTutorial, tutorialDone);
    ASSERT_TRUE(w.engine().LoadSceneNow(2));
    tut = w.engine().FindObjectOfType<TutorialController>();
    ASSERT_NE(tut, nullptr) << "the race scene carries the tutorial";
  }
  void Open(int race, int tutorialDone = 0) {
    Load(race, tutorialDone);
    w.Frames(1);
  }
  Input& in() { return w.engine().input(); }
  void Hold(Key k, float seconds) {
    in().SetKey(k, true);
    w.Run(seconds);
    in().SetKey(k, false);
    w.Frames(1);
  }
  float scale() { return w.engine().time().timeScale; }
  static float Alpha(const Ref<GameObject>& o) {
    const CanvasGroup* g = o ? o->GetComponent<CanvasGroup>() : nullptr;
    return g ? g->alpha : -1.0f;
  }
  static bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
  GameObject* textObject() const { return tut->tutorialText->gameObject(); }
  std::string text() const { return tut->tutorialText->text(); }
  GameObject* blockerParent() const { return tut->blackBlocker->parent(); }
  bool RunUntil(const std::function<bool()>& pred, float seconds) {
    return w.engine().RunUntil(pred, seconds);
  }
  // Through the race-button lesson: shown after 4 s, faded in over 1 s, held for 2.6 s.
  void PastRaceButton() {
    w.Run(5.2f);
    ASSERT_TRUE(Shown(tut->raceButton));
    Hold(Key::Up, 2.6f);
    ASSERT_TRUE(tut->hasRaceButtonBeenPressed);
  }
  void UntilFrozen() { ASSERT_TRUE(RunUntil([&] { return scale() == 0.0f; }, 3.0f)); }
  void PastSteering() {
    PastRaceButton();
    UntilFrozen();
    Hold(Key::Left, 0.05f);
    ASSERT_TRUE(tut->hasSteeringBeenPressed);
  }
  // The driving controls drawn above the blocker (later in drawing order) and below it.
  void ControlsAroundBlocker(std::vector<std::string>& above, std::vector<std::string>& below) {
    above.clear();
    below.clear();
    bool passed = false;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
      if (!o->activeSelf()) return;
      if (o == tut->blackBlocker.get()) {
        passed = true;
        return;
      }
      if ((o->GetComponent<ControllerButton>() || o->GetComponent<DashboardButton>())) (passed ? above : below).push_back(o->name);
      for (GameObject* ch : o->children()) walk(ch);
    };
    walk(tut->raceButton->parent());
  }
  void ExpectOnlyAbove(const std::vector<std::string>& taught) {
    std::vector<std::string> above, below;
    ControlsAroundBlocker(above, below);
    EXPECT_EQ(above, taught);
    EXPECT_FALSE(below.empty()) << "the other controls stay dimmed under the blocker";
  }
};

TEST_F(TutorialTest, TeachesEachControlInTurnByKeys) {
  Open(0);
  EXPECT_TRUE(w.log().Contains("Tutorial mode active"));
  for (auto* c : {&tut->raceButton, &tut->LeftButton, &tut->RightButton, &tut->BreakButton, &tut->carCameraButton})
    EXPECT_FALSE(Shown(*c)) << (*c)->name;
  EXPECT_FALSE(Shown(tut->blackBlocker));

  // Step 1: the race button, faded in on game time; its text comes at the end of the fade.
  w.Run(4.05f);
  ASSERT_TRUE(Shown(tut->raceButton));
  EXPECT_LT(Alpha(tut->raceButton), 0.2f);
  EXPECT_EQ(text(), "");
  w.Run(1.0f);
  EXPECT_FLOAT_EQ(Alpha(tut->raceButton), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(tut->blackBlocker), 1.0f);
  EXPECT_EQ(text(), tut->tutorialTexts[0]);
  EXPECT_NE(text().find("GAS"), std::string::npos);
  EXPECT_NE(text().find("Up / W"), std::string::npos) << "the desktop text names the keys";
  ExpectOnlyAbove({"Gas"});

  // Step 2: steering, frozen at the end of its real-time fade-in.
  Hold(Key::Up, 2.6f);
  EXPECT_TRUE(Shown(tut->LeftButton) && Shown(tut->RightButton));
  EXPECT_EQ(blockerParent(), tut->parentBlackBlockerTwo.get());
  EXPECT_EQ(text(), tut->tutorialTexts[1]);
  ExpectOnlyAbove({"Left", "Right"});
  UntilFrozen();
  EXPECT_FLOAT_EQ(Alpha(tut->raceButton), 0.3f);
  w.Run(2.0f);
  EXPECT_EQ(scale(), 0.0f) << "waits for the player";
  Hold(Key::D, 0.05f);
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_TRUE(tut->hasSteeringBeenPressed);

  // Step 3: the brake, at the latest 6 s later, frozen again until held.
  ASSERT_TRUE(RunUntil([&] { return Shown(tut->BreakButton); }, 6.2f));
  EXPECT_EQ(blockerParent(), tut->parentBlackBlockerThree.get());
  EXPECT_EQ(text(), tut->tutorialTexts[2]);
  ExpectOnlyAbove({"Brake"});
  UntilFrozen();
  Hold(Key::S, 0.05f);
  EXPECT_EQ(scale(), 1.0f);

  // Step 4: the camera button 3 s later, frozen at once; pressing C clicks it.
  ASSERT_TRUE(RunUntil([&] { return Shown(tut->carCameraButton); }, 3.2f));
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(tut->carCameraButton->parent(), tut->parentCameraButton.get());
  EXPECT_EQ(blockerParent(), tut->parentBlackBlockerFour.get());
  EXPECT_EQ(text(), tut->tutorialTexts[3]);
  ExpectOnlyAbove({"CameraButton"});
  w.Run(1.2f);
  Hold(Key::C, 0.05f);
  EXPECT_TRUE(tut->hasCameraButtonBeenPressed);
  EXPECT_EQ(scale(), 1.0f);
  w.Run(1.1f);
  EXPECT_FLOAT_EQ(Alpha(tut->blackBlocker), 0.0f);
  EXPECT_EQ(blockerParent(), tut->parentBlackBlockerOne.get());
  for (auto* c : {&tut->raceButton, &tut->LeftButton, &tut->RightButton, &tut->BreakButton, &tut->carCameraButton})
    EXPECT_FLOAT_EQ(Alpha(*c), 1.0f) << (*c)->name;
  EXPECT_EQ(w.engine().prefs().GetInt(PrefKeys::PrefTutorial, 0), 0) << "the finish line, not the lesson, records it";
}

TEST_F(TutorialTest, RaceButtonNeedsOneUnbrokenHold) {
  Open(0);
  w.Run(5.2f);
  Hold(Key::Up, 0.8f);
  EXPECT_FLOAT_EQ(Alpha(tut->blackBlocker), 1.0f) << "under 1 s: nothing fades";
  Hold(Key::Up, 1.5f);
  EXPECT_FALSE(tut->hasRaceButtonBeenPressed);
  w.Run(1.2f);
  EXPECT_FLOAT_EQ(Alpha(tut->blackBlocker), 0.0f) << "held past 1 s: blocker and text fade out";
  EXPECT_FLOAT_EQ(Alpha(Ref<GameObject>(textObject())), 0.0f);
  w.Run(2.0f);
  EXPECT_FLOAT_EQ(Alpha(tut->blackBlocker), 0.0f) << "and do not come back";
  EXPECT_FALSE(Shown(tut->LeftButton));
  Hold(Key::W, 2.6f);
  EXPECT_TRUE(tut->hasRaceButtonBeenPressed);
  EXPECT_TRUE(Shown(tut->LeftButton));
}

// The keys and pad buttons the lessons teach drive the car; none of them lands on the pause
// button and presses it.
TEST_F(TutorialTest, DrivingKeysNeverPressThePauseButton) {
  Open(0);
  PastRaceButton();
  UntilFrozen();
  Hold(Key::Left, 0.05f);
  Hold(Key::Right, 0.3f);
  Hold(Key::Space, 0.3f);  // the drift key
  Hold(Key::Return, 0.1f);
  in().SetPadConnected(true);
  for (PadButton b : {PadButton::DpadLeft, PadButton::DpadRight, PadButton::South}) {
    in().SetPadButton(b, true);
    w.Run(0.2f);
    in().SetPadButton(b, false);
    w.Frames(1);
  }
  auto* pause = w.engine().FindObjectOfType<PauseManager>();
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->isPaused());
  // The brake lesson stops time too (a bump into a wall brings it); nothing else may.
  EXPECT_TRUE(scale() == 1.0f || Shown(tut->BreakButton)) << "time stopped without the brake lesson";
}

TEST_F(TutorialTest, SteeringDuringTheFadeInIsIgnored) {
  Open(0);
  PastRaceButton();
  ASSERT_EQ(scale(), 1.0f);
  Hold(Key::Right, 0.3f);  // still fading in
  EXPECT_FALSE(tut->hasSteeringBeenPressed);
  UntilFrozen();
  w.Run(0.5f);
  EXPECT_EQ(scale(), 0.0f);
  Hold(Key::Left, 0.05f);
  EXPECT_TRUE(tut->hasSteeringBeenPressed);
}

struct BrakeTrigger {
  const char* name;
  float speedThreshold;
  float latest;  // seconds of game time after the steering press
};

struct BrakeTriggerTest : TutorialTest, ::testing::WithParamInterface<BrakeTrigger> {};

TEST_P(BrakeTriggerTest, BrakeStepComesBySpeedOrByTime) {
  Open(0);
  tut->speedThreshold = GetParam().speedThreshold;
  PastSteering();
  const double pressed = w.engine().time().time;
  ASSERT_TRUE(RunUntil([&] { return Shown(tut->BreakButton); }, 7.0f));
  EXPECT_LE(w.engine().time().time - pressed, GetParam().latest);
}

INSTANTIATE_TEST_SUITE_P(Triggers, BrakeTriggerTest,
                         ::testing::Values(BrakeTrigger{"AtOnceAtTheSpeedThreshold", 0.0f, 0.05f},
                                           BrakeTrigger{"ByTheTimeDelay", 10000.0f, 6.05f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TutorialTest, CollisionBringsTheBrakeOnlyAfterSteering) {
  Open(0);
  PastRaceButton();
  auto* car = CarController::Player(w.engine());
  ASSERT_NE(car, nullptr);
  tut->speedThreshold = 10000.0f;
  CarController::onPlayerCollision.Invoke(car, Collision{});
  EXPECT_FALSE(Shown(tut->BreakButton)) << "before the steering press";
  UntilFrozen();
  Hold(Key::Left, 0.05f);
  w.Frames(2);
  ASSERT_FALSE(Shown(tut->BreakButton));
  CarController::onPlayerCollision.Invoke(car, Collision{});
  EXPECT_TRUE(Shown(tut->BreakButton));
  EXPECT_TRUE(w.log().Contains("Car collision detected - activating break button"));
}

// Gone with its object, it no longer hears the car's collisions.
TEST_F(TutorialTest, DestroyedItListensNoMore) {
  Open(0);
  w.Run(1.2f);  // the car has been found and the listener added
  ASSERT_TRUE(w.log().Contains("Car controller found successfully!"));
  auto* car = CarController::Player(w.engine());
  ASSERT_NE(car, nullptr);
  w.engine().Destroy(tut->gameObject());
  w.Frames(1);
  w.log().Clear();
  CarController::onPlayerCollision.Invoke(car, Collision{});
  EXPECT_FALSE(w.log().Contains("Collision detected"));
}

TEST_F(TutorialTest, HeldBrakeRepeatsItsReactionAndTheCameraStepFreezesAtOnce) {
  Open(0);
  tut->speedThreshold = 0.0f;
  PastSteering();
  ASSERT_TRUE(Shown(tut->BreakButton));
  w.log().Clear();
  Hold(Key::Down, 0.2f);  // during the brake fade-in
  EXPECT_GE(w.log().Count("Break button pressed - fading out elements"), 12) << "every frame of the hold";
  UntilFrozen();  // the fade-in still ends in the freeze
  Hold(Key::Down, 0.05f);
  EXPECT_EQ(scale(), 1.0f) << "pressing again releases it";
  ASSERT_TRUE(RunUntil([&] { return Shown(tut->carCameraButton); }, 3.5f));
  EXPECT_EQ(scale(), 0.0f) << "frozen the moment the camera button shows";
  EXPECT_LT(Alpha(tut->carCameraButton), 0.1f);
  w.Run(1.05f);
  EXPECT_FLOAT_EQ(Alpha(tut->carCameraButton), 1.0f) << "its fade runs on real time";
  EXPECT_EQ(w.log().Count("Activating camera button"), 1) << "later timers find it shown";
  w.Run(4.0f);
  EXPECT_EQ(w.log().Count("Activating camera button"), 1);
}

struct OffCase {
  int race, done;
  bool lobbyHidden;
};

struct TutorialOffTest : TutorialTest, ::testing::WithParamInterface<OffCase> {};

TEST_P(TutorialOffTest, OtherRacesAndADoneTutorialLeaveTheControlsAlone) {
  const OffCase c = GetParam();
  Open(c.race, c.done);
  w.Run(6.0f);
  EXPECT_FALSE(Shown(tut->blackBlocker));
  EXPECT_FALSE(textObject()->activeSelf());
  for (const Ref<GameObject>& o : tut->raceLobbyPlayerObjects) EXPECT_EQ(!Shown(o), c.lobbyHidden) << o->name;
  EXPECT_TRUE(Shown(tut->raceButton) && Shown(tut->BreakButton) && Shown(tut->carCameraButton));
  EXPECT_EQ(w.log().Contains("Tutorial mode not active"), c.race == 0);
  EXPECT_EQ(scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Races, TutorialOffTest,
                         ::testing::Values(OffCase{1, 0, false}, OffCase{3, 1, false}, OffCase{0, 1, true}),
                         [](const auto& i) {
                           return "Race" + std::to_string(i.param.race) + "Tutorial" + std::to_string(i.param.done);
                         });

TEST_F(TutorialTest, MissingControlStopsItBeforeAnythingIsHidden) {
  Load(0);
  tut->LeftButton = {};
  w.Frames(1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Left Button is not assigned!"));
  w.Run(6.0f);
  EXPECT_TRUE(Shown(tut->raceButton));
  for (const Ref<GameObject>& o : tut->raceLobbyPlayerObjects) EXPECT_TRUE(Shown(o));
}

}  // namespace
}  // namespace brim
