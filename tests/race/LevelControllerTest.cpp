// The race start: spawn, freeze and release by race type, the countdown on its time bases,
// the start lights and the time-trial clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garage/CarData.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/CanvasGroup.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

using T = LevelModel::LevelType;

// Race 1 of two identical levels of `type`, in its lobby.
void InLobby(RaceFixture& f, T type, json fields = json::object(), bool positionManager = false) {
  // Builds the scene and enters the lobby without starting the race, so a caller can still change
  // the level's objects before PressStart().
  LevelSpec spec;
  spec.type = type;
  spec.modelFields = std::move(fields);
  spec.positionManager = positionManager;
  spec.vehiclePositions = positionManager;  // the standings need every car to carry one
  if (positionManager)
    for (int i = 0; i < 2; ++i) f.cars.push_back(RaceFixture::Car("Car" + std::to_string(i), 150, true));
  PrefabRef l = RaceFixture::Level(spec);
  // Both slots hold the same prefab, so index 1 exists and the race is set up alike whichever slot
  // is read.
  f.levels = {l, l};
  f.w.prefs().SetInt("level", 1);
  f.Build();
  f.Begin();
}

// Needs all three conditions: a null controller counts as not running, and so does a car whose
// engine is on but whose component is disabled. A false result does not say which part failed, so
// the freeze test checks enabled() separately.
bool Running(CarController* c) { return c && c->engineRunning() && c->enabled(); }

// One row per race type. The held flags describe the cars while the counter shows "3". The last
// flag describes an opponent that was stopped by hand during the count, which tells a real release
// from an engine that simply kept running.
struct FreezeCase {
  const char* name;
  T type;
  bool playerHeld, aiHeld;
  bool releasedAtGo;
};

class FreezeRules : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(FreezeRules, HoldDuringTheCountdownAndReleaseAtGo) {
  const FreezeCase& c = GetParam();
  RaceFixture f;
  // The position manager is requested for the elimination row alone, because that branch at the
  // end reads PositionManager::instance.
  InLobby(f, c.type, json::object(), c.type == T::Elimination);
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("3"));
  CarController* player = f.playerController();
  CarController* ai = LevelController::CarControllerOf(f.opponent(0));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(ai, nullptr);
  // A held player shows in the engine alone, while a held opponent is also disabled, so the two
  // are tested differently.
  EXPECT_EQ(!player->engineRunning(), c.playerHeld);
  EXPECT_TRUE(player->enabled());  // the player's controller is never switched off
  EXPECT_EQ(!Running(ai), c.aiHeld);
  if (c.aiHeld) {
    EXPECT_FALSE(ai->enabled());
  }
  // Stop a car by hand: only a release at "GO" starts it again.
  ai->StopEngine();
  ASSERT_TRUE(f.RunUntilCounter("GO"));
  // The release comes one second after "GO", so 1.1 s lands just past it.
  f.w.Run(1.1f);
  // In the time-trial row the opponent was not held at "3", yet its stopped engine must run again,
  // so the release has to reach it too.
  EXPECT_EQ(Running(ai), c.releasedAtGo);
  EXPECT_TRUE(player->engineRunning());
  if (c.type == T::Elimination) {
    ASSERT_NE(PositionManager::instance, nullptr);
    EXPECT_TRUE(PositionManager::instance->isEliminationMode);
    EXPECT_TRUE(f.model->eliminationText->gameObject()->activeSelf());
    EXPECT_TRUE(PositionManager::instance->eliminationCoroutine);  // started once the controls faded in
  } else {
    EXPECT_FALSE(f.model->eliminationText->gameObject()->activeSelf());
  }
}

// The row's name becomes the last part of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(LevelController, FreezeRules,
                         ::testing::Values(FreezeCase{"Sprint", T::Sprint, true, true, true},
                                           FreezeCase{"Circuit", T::Circuit, true, true, true},
                                           FreezeCase{"Elimination", T::Elimination, true, true, true},
                                           FreezeCase{"TimeTrialHoldsOnlyThePlayer", T::Timetrial, true, false, true},
                                           // The plain kinds hold everyone too: nobody moves before "GO".
                                           FreezeCase{"DragRace", T::DragRace, true, true, true},
                                           FreezeCase{"Boss", T::Boss, true, true, true},
                                           FreezeCase{"HighwayChase", T::HighwayChase, true, true, true},
                                           FreezeCase{"CheckpointRush", T::CheckpointRush, true, true, true},
                                           FreezeCase{"DriftChallenge", T::DriftChallenge, true, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST(LevelController, SpawnPlacesTheCarAndGivesItItsCatalogueSpeed) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  auto entry = std::make_shared<CarData>();
  // The expected 243 is 240 + 3, the first entry of each list. The later entries differ, so
  // reading the next level would give 250 + 4 = 254 and fail.
  entry->topSpeed.valuesPerLevel = {240, 250, 260, 270, 280};
  entry->topSpeed.minValuesPerLevelToAdd = {3, 4, 5, 6, 7};
  f.model->cardata = {entry};
  f.w.prefs().SetInt("SelectedCarIndex", 0);
  // Called directly, after the catalogue was replaced, so the speed must be looked up at the
  // moment of spawning.
  f.level()->SpawnPlayer();
  GameObject* car = f.playerCar();
  EXPECT_EQ(f.levelModel()->playerObj.get(), car);
  EXPECT_TRUE(car->activeSelf());
  EXPECT_FLOAT_EQ(car->transform().position().x, 5.0f);
  EXPECT_FLOAT_EQ(car->transform().position().z, 10.0f);
  EXPECT_NEAR(car->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(f.playerController()->maxSpeed, 243.0f);
}

TEST(LevelController, MissingSpawnPointLeavesTheCarButTheCountdownRuns) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  // Cleared once the lobby is up, so it is the spawn at the start that meets the missing point: it
  // logs an error and leaves the car inactive, but the countdown still reaches "3".
  f.levelModel()->playerSpawnPoint.reset();
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("3"));
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Error, "Player object or spawn point is missing!"));
  EXPECT_FALSE(f.playerCar()->activeSelf());
}

TEST(LevelController, MissingCounterMeansTheRaceNeverStarts) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  f.levelModel()->racecouter.reset();
  f.PressStart();
  // With no label to watch, the test runs for a fixed time. From "3" to the release takes about 4
  // s, so 8 s would have shown a race that started anyway.
  f.w.Run(8.0f);
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Error, "Race counter text is missing!"));
  EXPECT_FALSE(Running(LevelController::CarControllerOf(f.opponent(0))));
}

TEST(LevelController, CountdownShowsThreeTwoOneGoOneSecondApart) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  f.PressStart();
  std::vector<std::pair<std::string, double>> changes;
  Engine& e = f.w.engine();
  // The condition doubles as a recorder: whenever the label differs from the last stored text, it
  // keeps the text and the time, and it stops at "GO".
  e.RunUntil(
      [&] {
        const std::string t = f.counter()->text();
        if (changes.empty() || changes.back().first != t) changes.push_back({t, e.time().time});
        return t == "GO";
      },
      10.0f);
  ASSERT_EQ(changes.size(), 5u);  // "", 3, 2, 1, GO
  EXPECT_EQ(changes[1].first, "3");
  EXPECT_EQ(changes[2].first, "2");
  EXPECT_EQ(changes[3].first, "1");
  // Starts at k = 2, which compares "2" with "3"; the wait before "3" is not measured. A change is
  // noticed only when the condition is next evaluated, hence the tolerance of a sixtieth of a
  // second.
  for (int k = 2; k <= 4; ++k) EXPECT_NEAR(changes[k].second - changes[k - 1].second, 1.0, 1.0 / 60 + 1e-6);
  // Each number pops from nothing to double size in half a second.
  Transform& t = f.counter()->transform();
  EXPECT_LT(t.localScale.x, 0.5f);
  f.w.Run(0.5f);
  EXPECT_FLOAT_EQ(t.localScale.x, 2.0f);
  // One second after "GO" the label shrinks away over a second and the race is released.
  f.w.Run(0.55f);
  // 0.5 + 0.55 = 1.05 s after "GO", just past the release. The next run ends at 2.1 s, when the
  // shrinking from 1 s to 2 s is over.
  EXPECT_TRUE(Running(LevelController::CarControllerOf(f.opponent(0))));
  f.w.Run(1.05f);
  EXPECT_FLOAT_EQ(t.localScale.x, 0.0f);
}

TEST(LevelController, PauseHoldsTheCountButNotItsAnimation) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("3"));
  f.w.engine().time().timeScale = 0.0f;
  // At normal speed 3 s would be enough to reach "GO". The text must stay at "3" while the label
  // still grows to 2, so the count follows scaled time and the pop does not.
  f.w.Run(3.0f, 0.1f);
  EXPECT_EQ(f.counter()->text(), "3");
  EXPECT_FLOAT_EQ(f.counter()->transform().localScale.x, 2.0f);
  f.w.engine().time().timeScale = 1.0f;
  // One count lasts a second, so 1.1 s allows for what is left of it and a small margin; the
  // paused seconds must not lengthen the wait.
  ASSERT_TRUE(f.RunUntilCounter("2", 1.1f));
}

TEST(LevelController, LightsSwitchAtGoAndTheGreenOneGoesOffTenSecondsLaterEvenPaused) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  LevelModel* l = f.levelModel();
  EXPECT_TRUE(l->redLight->activeSelf());
  EXPECT_FALSE(l->greenLight->activeSelf());
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("GO"));
  EXPECT_FALSE(l->redLight->activeSelf());
  EXPECT_TRUE(l->greenLight->activeSelf());
  f.w.engine().time().timeScale = 0.0f;  // the player pauses at once
  // 9.8 s and then 10.1 s after "GO" fall on either side of the ten-second mark. The time scale is
  // zero throughout, so a wait on scaled time would leave the light on.
  f.w.Run(9.8f, 0.1f);
  EXPECT_TRUE(l->greenLight->activeSelf());
  f.w.Run(0.3f, 0.1f);
  EXPECT_FALSE(l->greenLight->activeSelf());
}

TEST(LevelController, ControlsFadeInAfterGoAndShowTheMiniMap) {
  RaceFixture f;
  InLobby(f, T::Sprint);
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("GO"));
  EXPECT_FALSE(f.model->miniMap->activeSelf());
  // Looks halfway through the fade and then at 0.6 s, when it is over. Input and the mini-map must
  // wait for full alpha, so a half-visible button cannot be pressed.
  f.w.Run(0.3f);
  EXPECT_GT(f.controls->alpha, 0.3f);
  EXPECT_LT(f.controls->alpha, 0.9f);
  EXPECT_FALSE(f.controls->interactable);
  f.w.Run(0.3f);
  EXPECT_FLOAT_EQ(f.controls->alpha, 1.0f);
  EXPECT_TRUE(f.controls->interactable);
  EXPECT_TRUE(f.model->miniMap->activeSelf());
}

TEST(LevelController, ReleaseHidesTheStandByListener) {
  RaceFixture f;
  InLobby(f, T::Circuit);
  // Checked before the start as well, so the last check proves a change and not an object that was
  // off from the beginning.
  EXPECT_TRUE(f.model->audiolistnerTemp->activeSelf());
  f.StartAndRelease();
  EXPECT_FALSE(f.model->audiolistnerTemp->activeSelf());
}

// --- time-trial clock ---

struct Clock : ::testing::Test {
  RaceFixture f;
  void SetUp() override {
    f.w.prefs().SetString("DifficultyLevel", "Medium");
    // The timer field is in minutes: 1.0 gives 60 s and a first reading of "01:00".
    InLobby(f, T::Timetrial, {{"timeTrialTimer", 1.0f}});
    f.PressStart();
    ASSERT_TRUE(f.RunUntilCounter("GO"));
    // The clock starts with the release and not at "GO", so the set-up waits for it; each test of
    // this suite begins with the clock just started.
    ASSERT_TRUE(f.w.engine().RunUntil([&] { return f.levelModel()->isTimeRunning; }, 2.0f));
  }
};

TEST_F(Clock, ReadsOneMinuteThenCountsDownToZero) {
  LevelModel* l = f.levelModel();
  EXPECT_EQ(f.Clock(), "01:00");
  EXPECT_TRUE(f.model->timeTrailTimerText->activeSelf());
  EXPECT_FALSE(f.model->positionTextObj->activeSelf());
  EXPECT_FALSE(f.model->lapRaceTextObj->activeSelf());
  EXPECT_TRUE(f.w.log().Contains("setting up time trial mode"));
  // The clock moves in whole seconds: after 0.9 s nothing has changed, and after 1.05 s one second
  // has gone from the display and exactly 1 has been added to the counted time.
  f.w.Run(0.9f);
  EXPECT_EQ(f.Clock(), "01:00");
  f.w.Run(0.15f);
  EXPECT_EQ(f.Clock(), "00:59");
  EXPECT_FLOAT_EQ(l->completedtimetrial, 1.0f);
  ASSERT_TRUE(f.w.engine().RunUntil([&] { return !l->isTimeRunning; }, 70.0f, 0.1f));
  EXPECT_EQ(f.Clock(), "00:00");
  EXPECT_FLOAT_EQ(l->remainingTime, 0.0f);
  EXPECT_FLOAT_EQ(l->completedtimetrial, 60.0f);
  EXPECT_TRUE(f.w.log().Contains("Time's Up!!!"));
}

TEST_F(Clock, PauseStopsTheClock) {
  f.w.engine().time().timeScale = 0.0f;
  f.w.Run(5.0f, 0.1f);
  EXPECT_EQ(f.Clock(), "01:00");
  f.w.engine().time().timeScale = 1.0f;
  // A full second of normal time is still needed for the first step, so the five paused seconds
  // are not made up afterwards.
  f.w.Run(1.05f);
  EXPECT_EQ(f.Clock(), "00:59");
}

TEST_F(Clock, FinishWithOneSecondLeftNeverTimesOut) {
  LevelModel* l = f.levelModel();
  l->remainingTime = 2.0f;  // as if 58 s had gone
  f.w.Run(1.05f);
  ASSERT_EQ(f.Clock(), "00:01");
  // One more step would reach zero and log the time-out. LevelComplete() comes before it, and from
  // then on the counted time and the display must stay as they are.
  const float counted = l->completedtimetrial;
  f.level()->LevelComplete();
  f.w.Run(10.0f, 0.1f);
  EXPECT_FALSE(f.w.log().Contains("Time's Up!!!"));
  EXPECT_FLOAT_EQ(l->completedtimetrial, counted);
  EXPECT_EQ(f.Clock(), "00:01");
}

TEST_F(Clock, AddTimeRedrawsTheClock) {
  ASSERT_TRUE(f.w.engine().RunUntil([&] { return f.Clock() == "00:50"; }, 12.0f, 0.05f));
  // 50 + 15 = 65 s, which carries over into the minutes as "01:05". No frame runs before the
  // check, so the method must redraw the text itself instead of leaving it to the next step of the
  // clock.
  ASSERT_TRUE(InvokeMethod(f.level(), "AddTime", 15.0f));
  EXPECT_EQ(f.Clock(), "01:05");
}

TEST(LevelController, TimerDisplayFormat) {
  RaceFixture f;
  InLobby(f, T::Timetrial);
  struct Case {
    float seconds;
    const char* shown;
  };
  // Seconds are cut and not rounded, so 59.9 shows "00:59". Minutes do not roll over into hours:
  // 6000 / 60 = 100 is written with three digits, two being only the minimum.
  for (Case c : {Case{0, "00:00"}, Case{59.9f, "00:59"}, Case{65, "01:05"}, Case{600, "10:00"}, Case{6000, "100:00"}}) {
    f.levelModel()->remainingTime = c.seconds;
    f.level()->UpdateTimerDisplay();
    EXPECT_EQ(f.Clock(), c.shown) << c.seconds;
  }
}

}  // namespace
}  // namespace brim::racetest
