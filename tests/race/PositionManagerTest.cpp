/*
 * Checks how cars are ranked and eliminated and what the head-up display makes of it. The fixture
 * puts a player, opponents and a manager on a checkpoint route; a test sets progress by hand or by
 * touching checkpoints, runs frames so that the manager ranks again, then reads places, texts and
 * log lines. Where a test sets a race type and lap count, it does so before it adds the cars.
 * Elimination tests start the countdown themselves and advance time past its expiry. The last test
 * has the scene driver build the whole race from JSON instead.
 */
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "race/CheckPoint.h"
#include "race/CheckpointRouteFixture.h"
#include "race/PositionManager.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/VehiclePosition.h"
#include "platform/engine/ComponentRegistry.h"
#include "support/RaceFixture.h"
#include "race/UIPositionManager.h"

namespace brim {
namespace {

using CarType = VehiclePosition::CarType;
using LevelType = LevelModel::LevelType;

class PositionManagerTest : public CheckpointRouteFixture {
 protected:
  // Filled by MakeRace(); a test that sets up its cars itself assigns the ones it needs.
  VehiclePosition* player = nullptr;
  std::vector<VehiclePosition*> opponents;
  PositionManager* manager = nullptr;

  // The player's car and `aiCount` opponents; the manager is authored with a placeholder
  // at index 0 followed by the opponents.
  void MakeRace(int aiCount, bool aiControllers = false) {
    // Four checkpoints, so touching 0, 1, 2 and 3 in order makes one lap.
    BuildRoute(4);
    player = AddCar("Player", CarType::Player);
    player->gameObject()->AddComponent<LapSystem>();
    // The manager takes the player's car from the model when it starts, so this has to be set
    // before the first frame runs.
    model->CurrentPlayerCar = player->gameObject();
    for (int k = 0; k < aiCount; ++k)
      opponents.push_back(AddCar("AI " + std::to_string(k + 1), CarType::AI, {}, aiControllers));
    GameObject* pm = world.Create("PositionManager");
    manager = pm->AddComponent<PositionManager>();
    manager->cars.push_back(world.Create("Placeholder"));
    for (VehiclePosition* ai : opponents) manager->cars.push_back(ai->gameObject());
    // This frame runs the manager's start, which puts the player in the placeholder's slot; before
    // it the list does not contain the player.
    world.Frames(1);
  }
  // Writes the values the ranking compares without touching a checkpoint. The next checkpoint
  // index is left alone, so a test that needs it sets it separately.
  static void SetProgress(VehiclePosition* vp, int laps, int passed) {
    vp->lapsCompleted = laps;
    vp->checkpointsPassed = passed;
  }
  // Player ahead of everyone; opponents ranked 1, 2, ... behind it.
  void PlayerLeads() {
    SetProgress(player, 0, 3);
    // The integer division hands out checkpoints in pairs: five opponents get 2, 2, 1, 1 and 0.
    // Cars of a pair tie and are separated by distance, while the fifth is last on its own.
    for (size_t k = 0; k < opponents.size(); ++k) SetProgress(opponents[k], 0, 2 - static_cast<int>(k) / 2);
    for (size_t k = 0; k < opponents.size(); ++k)
      opponents[k]->transform().localPosition.z = static_cast<float>(k);  // nearer checkpoint first
  }
  std::string EliminationText() const { return model->eliminationText->text(); }
};

TEST_F(PositionManagerTest, StartPutsPlayerAtIndexZeroAndCopiesAllCars) {
  MakeRace(2);
  EXPECT_EQ(PositionManager::instance, manager);
  // This list keeps the order from the start, whereas `cars` is sorted by every ranking, so for
  // that one only the size is compared.
  ASSERT_EQ(manager->allCars.size(), 3u);
  EXPECT_EQ(manager->allCars[0].get(), player->gameObject());
  EXPECT_EQ(manager->allCars[1].get(), opponents[0]->gameObject());
  EXPECT_EQ(manager->cars.size(), 3u);
}

TEST_F(PositionManagerTest, StartWithoutAuthoredCarsHoldsOnlyThePlayer) {
  BuildRoute(2);
  player = AddCar("Player", CarType::Player);
  model->CurrentPlayerCar = player->gameObject();
  // No placeholder this time: the player has to be added to an empty list instead of replacing
  // index 0.
  manager = world.Create("PositionManager")->AddComponent<PositionManager>();
  world.Frames(1);
  ASSERT_EQ(manager->cars.size(), 1u);
  EXPECT_EQ(manager->cars[0].get(), player->gameObject());
  EXPECT_EQ(player->currentPosition, 1);
}

TEST_F(PositionManagerTest, InstanceIsClearedWhenTheManagerGoes) {
  MakeRace(1);
  world.engine().Destroy(manager->gameObject());
  world.Frames(1);
  // The pointer is static and would otherwise still refer to the destroyed manager.
  EXPECT_EQ(PositionManager::instance, nullptr);
}

// --- ranking ---

TEST_F(PositionManagerTest, RanksByLapsThenCheckpoints) {
  MakeRace(2);
  // Laps count first: opponent 0 has the most checkpoints, 9, but only one lap and comes last.
  // Between the two cars with two laps, 5 checkpoints beat 3.
  SetProgress(player, 2, 3);
  SetProgress(opponents[0], 1, 9);
  SetProgress(opponents[1], 2, 5);
  world.Frames(1);
  EXPECT_EQ(opponents[1]->currentPosition, 1);
  EXPECT_EQ(player->currentPosition, 2);
  EXPECT_EQ(opponents[0]->currentPosition, 3);
  // The ranking sorts the list itself, so index 0 holds the leader and the last index the car next
  // to be eliminated.
  EXPECT_EQ(manager->cars[0].get(), opponents[1]->gameObject());
  EXPECT_EQ(manager->cars[2].get(), opponents[0]->gameObject());
}

// A finished car keeps the place it finished in, whatever its (wrapped) next checkpoint says
// afterwards; finished cars rank ahead of cars still racing, in order of finishing.
TEST_F(PositionManagerTest, FinishingOrderIsFixedAtTheFinish) {
  // With a single lap, touching the four checkpoints once finishes the race.
  Race(LevelType::Circuit, 1);
  MakeRace(2);
  VehiclePosition* a = opponents[0];
  VehiclePosition* b = opponents[1];
  Touch(player, {0, 1, 2, 3});  // the player finishes first ...
  world.Frames(1);
  EXPECT_EQ(player->finishPlace, 1);
  Touch(a, {0, 1, 2, 3});  // ... then opponent a
  world.Frames(1);
  // Parked far from checkpoint 0 the player would lose to a by distance; b still races.
  player->transform().localPosition = {0, 0, 5000};
  a->transform().localPosition = {0, 0, 100};
  Touch(b, {0, 1, 2});
  // Several frames, so that the places must survive repeated rankings and not just the first one
  // after the finish.
  world.Frames(5);
  EXPECT_EQ(player->currentPosition, 1);
  EXPECT_EQ(a->currentPosition, 2);
  EXPECT_EQ(b->currentPosition, 3);
  Touch(b, {3});
  world.Frames(1);
  // Places are handed out in order of finishing; 1 and 2 are taken, so the last car gets 3.
  EXPECT_EQ(b->finishPlace, 3);
  EXPECT_EQ(player->currentPosition, 1);
}

TEST_F(PositionManagerTest, CarsFinishingInOneFrameKeepTheirOrder) {
  Race(LevelType::Sprint, 1);
  MakeRace(1);
  VehiclePosition* a = opponents[0];
  // Three checkpoints against two put this opponent ahead, although the player is set closer to
  // its next one.
  Touch(a, {0, 1, 2});
  Touch(player, {0, 1});
  player->transform().localPosition = {0, 0, 390};  // nearer its next checkpoint than a
  world.Frames(1);
  ASSERT_EQ(a->currentPosition, 1);
  // The player's last touches are made first, but both cars finish before the next frame. The
  // standings of the previous frame must decide, and there the opponent led.
  Touch(player, {2, 3});
  Touch(a, {3});
  world.Frames(1);
  EXPECT_EQ(a->finishPlace, 1);
  EXPECT_EQ(player->finishPlace, 2);
}

// Reversing over an earlier checkpoint never lifts a car past cars ahead on the same lap.
struct ReverseCase {
  const char* name;
  LevelType type;
  std::vector<int> ahead;     // touches of the car in front, which never reverses
  std::vector<int> reverser;  // touches of the car that goes back
};
// GoogleTest calls this to print a row in its messages; without it the struct would appear as raw
// bytes.
void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }

class ReverseStandingTest : public PositionManagerTest, public ::testing::WithParamInterface<ReverseCase> {};

TEST_P(ReverseStandingTest, ReversingCarStaysBehind) {
  const ReverseCase& c = GetParam();
  // Three laps keep both cars racing in each row, the longest of which ends during lap 3, so no
  // finishing place can decide the order.
  Race(c.type, 3);
  MakeRace(1);
  VehiclePosition* ahead = opponents[0];
  // The touches are delivered by calling the handler directly, so they arrive exactly in the
  // listed order and the cars need not move.
  for (int i : c.ahead) ahead->OnTriggerEnter(ColliderOf(route.at(i)));
  for (int i : c.reverser) player->OnTriggerEnter(ColliderOf(route.at(i)));
  world.Frames(1);
  EXPECT_EQ(ahead->currentPosition, 1);
  EXPECT_EQ(player->currentPosition, 2);
}

// In each row the reversing car makes at least as many touches on its current lap as the car
// ahead. In the third it makes 0, 1, 0 against 0, 1, so counting the second 0 as progress would
// wrongly put it in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReverseStandingTest,
    ::testing::Values(ReverseCase{"Lap2BackToZero", LevelType::Circuit, {0, 1, 2, 3, 0, 1, 2}, {0, 1, 2, 3, 0, 1, 0}},
                      ReverseCase{"Lap3BackToOne", LevelType::Circuit, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2},
                                  {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 1}},
                      ReverseCase{"EliminationLap2", LevelType::Elimination, {0, 1, 2, 3, 0, 1},
                                  {0, 1, 2, 3, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TieCase {
  const char* name;
  float playerZ, aiZ;  // next checkpoint (index 1) at 200
  int playerRank;
};
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class DistanceTieTest : public PositionManagerTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(DistanceTieTest, NearerToNextCheckpointRanksHigher) {
  const TieCase& c = GetParam();
  MakeRace(1);
  for (VehiclePosition* vp : {player, opponents[0]}) {
    // Laps, checkpoints and next checkpoint are made equal, which leaves distance as the only
    // difference.
    SetProgress(vp, 1, 1);
    vp->nextCheckpointIndex = 1;
  }
  player->transform().localPosition.z = c.playerZ;
  opponents[0]->transform().localPosition.z = c.aiZ;
  world.Frames(1);
  EXPECT_EQ(player->currentPosition, c.playerRank);
  // Two cars share places 1 and 2, so the other one's place is 3 minus the player's.
  EXPECT_EQ(opponents[0]->currentPosition, 3 - c.playerRank);
}

// The distance counts on either side of the checkpoint at 200. In the first row 10 beats 50; in
// the second the player is 80 away and loses to a car 10 past it.
INSTANTIATE_TEST_SUITE_P(Cases, DistanceTieTest,
                         ::testing::Values(TieCase{"PlayerNearer", 190, 150, 1}, TieCase{"PlayerFarther", 120, 210, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionManagerTest, DestroyedCarLeavesTheStandings) {
  MakeRace(2);
  SetProgress(player, 0, 1);
  SetProgress(opponents[1], 0, 2);
  world.engine().Destroy(opponents[1]->gameObject());
  world.Frames(2);
  ASSERT_EQ(manager->cars.size(), 2u);
  EXPECT_EQ(player->currentPosition, 1);
  // The full list is not shortened, so code that reads it can meet an entry whose car is gone.
  EXPECT_EQ(manager->allCars.size(), 3u);
}

TEST_F(PositionManagerTest, CarWithoutVehiclePositionStopsTheRankingForTheFrame) {
  MakeRace(1);
  SetProgress(player, 0, 1);
  SetProgress(opponents[0], 0, 2);
  world.Frames(1);
  ASSERT_EQ(opponents[0]->currentPosition, 1);
  // Added after the start, so it is the ranking of the next frame that meets an object without the
  // component.
  manager->cars.push_back(world.Create("Traffic Cone"));
  // With 3 checkpoints against 2 the player would now lead. That it stays second shows that the
  // ranking gave up before it wrote any place.
  SetProgress(player, 0, 3);
  world.Frames(1);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Car Traffic Cone is missing the VehiclePosition component!"));
  EXPECT_EQ(opponents[0]->currentPosition, 1) << "previous positions stay";
  EXPECT_EQ(player->currentPosition, 2);
}

TEST_F(PositionManagerTest, NoCarsIsWarned) {
  // The model has no current player car here, so the list stays empty and the ranking has nothing
  // to sort.
  manager = world.Create("PositionManager")->AddComponent<PositionManager>();  // no player car either
  world.Frames(1);
  EXPECT_TRUE(manager->cars.empty());
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "No cars found in the race!"));
}

// --- elimination ---

TEST_F(PositionManagerTest, CountdownTextsAndFirstShrink) {
  Race(LevelType::Elimination, 3);
  MakeRace(2);
  PlayerLeads();
  manager->StartElimination();
  // The text changes once a second and shows the time left, rounded up: 30 at the start, 29 a
  // second later. Sampling half a second off each change keeps the checks clear of the edges.
  EXPECT_EQ(manager->eliminationInterval, 30.0f);
  EXPECT_EQ(EliminationText(), "Eliminations IN 30 S");
  world.Run(0.5f);
  EXPECT_EQ(EliminationText(), "Eliminations IN 30 S");
  world.Run(1.0f);
  EXPECT_EQ(EliminationText(), "Eliminations IN 29 S");
  world.Run(28.0f);  // 29.5 s
  EXPECT_EQ(EliminationText(), "Eliminations IN 1 S");
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 0);
  world.Run(1.0f);  // 30.5 s
  EXPECT_EQ(EliminationText(), "ELIMINATION NOW!");
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 1);
  // Each elimination shortens the wait to three quarters: 30 × 0.75 = 22.5.
  EXPECT_TRUE(world.log().Contains("Next elimination in 22.5 seconds"));
  world.Run(1.0f);  // 31.5 s: the 2 s pause
  EXPECT_EQ(EliminationText(), "ELIMINATION NOW!");
  world.Run(1.0f);  // 32.5 s: 22.5 s rounded up
  EXPECT_EQ(EliminationText(), "Eliminations IN 23 S");
  // A second later 21.5 s are left, which rounds up to 22.
  world.Run(1.0f);
  EXPECT_EQ(EliminationText(), "Eliminations IN 22 S");
}

TEST_F(PositionManagerTest, SixCarsPlayerNeverLastWinsAfterFiveEliminations) {
  Race(LevelType::Elimination, 3);
  MakeRace(5);
  PlayerLeads();
  GameObject* lastAi = opponents[4]->gameObject();
  manager->StartElimination();
  std::vector<float> intervals;
  for (int k = 0; k < 5; ++k) {
    // Counted before each wait, so the loop stops at the next elimination and not at an earlier
    // log line. The limit of 40 s exceeds the longest wait, the first one of 30 s.
    const int before = world.log().Count("AI Car Eliminated");
    ASSERT_TRUE(world.engine().RunUntil([&] { return world.log().Count("AI Car Eliminated") > before; }, 40.0f))
        << "elimination " << k + 1;
    // Read just after a car has gone, this is already the shortened interval for the next round.
    intervals.push_back(manager->eliminationInterval);
    if (k == 0) {
      EXPECT_FALSE(lastAi->activeSelf()) << "the last-ranked car goes first";
      EXPECT_EQ(opponents[4]->status, "ELIMINATED");
    }
  }
  // Three quarters each time: 22.5, 16.875, 12.65625. The next would be 9.4921875 and is raised to
  // the minimum of 10, where the interval then stays.
  EXPECT_EQ(intervals, (std::vector<float>{22.5f, 16.875f, 12.65625f, 10.0f, 10.0f}));
  for (const char* line : {"Next elimination in 22.5 seconds", "Next elimination in 16.875 seconds",
                           "Next elimination in 12.65625 seconds"})
    EXPECT_EQ(world.log().Count(line), 1) << line;
  // One line each from the fourth and fifth eliminations; the interval is announced even when only
  // the player is left.
  EXPECT_EQ(world.log().Count("Next elimination in 10 seconds"), 2);

  EXPECT_EQ(player->status, "COMPLETED");
  ASSERT_EQ(manager->cars.size(), 1u);
  EXPECT_EQ(manager->allCars.size(), 6u);
  for (VehiclePosition* ai : opponents) EXPECT_EQ(ai->status, "ELIMINATED");
  EXPECT_TRUE(world.log().Contains("player pos is 1")) << "race completed as a win";
  EXPECT_FALSE(manager->eliminationCoroutine);
  // Longer than the 10 s interval and the 2 s pause together, so a countdown still running would
  // have struck again.
  world.Run(30.0f);
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 5);
  EXPECT_EQ(world.log().Count("player pos is"), 1);
}

TEST_F(PositionManagerTest, PlayerLastAtFirstExpiryIsGameOverOnce) {
  Race(LevelType::Elimination, 3);
  MakeRace(2);
  // On the same lap with 0 checkpoints against 2 and 1, the player is last when the first
  // countdown expires.
  SetProgress(player, 0, 0);
  SetProgress(opponents[0], 0, 2);
  SetProgress(opponents[1], 0, 1);
  manager->StartElimination();
  world.Run(30.5f);
  EXPECT_EQ(player->status, "ELIMINATED");
  EXPECT_EQ(world.log().Count("Player Eliminated! Game Over."), 1);
  EXPECT_EQ(manager->cars.size(), 3u) << "the player's car stays in the standings";
  EXPECT_FALSE(manager->eliminationCoroutine);
  // Long enough for further eliminations had the countdown gone on, so the counts below show that
  // it ended with the player.
  world.Run(60.0f, 0.05f);
  EXPECT_EQ(world.log().Count("Player Eliminated! Game Over."), 1);
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 0);
  EXPECT_EQ(opponents[1]->status, "In Race");
}

TEST_F(PositionManagerTest, EliminatedOpponentLosesItsEngineAndIsHidden) {
  Race(LevelType::Elimination, 3);
  // A short timer brings the first expiry within the 2.5 s run. Afterwards 2 × 0.75 = 1.5 is
  // raised to 10, so here the interval grows instead of shrinking.
  level->eliminationTimer = 2.0f;
  // The second argument gives the opponents car controllers, without which there would be no
  // engine to check.
  MakeRace(2, true);
  SetProgress(player, 0, 3);
  SetProgress(opponents[0], 0, 2);
  SetProgress(opponents[1], 0, 1);
  auto* car = opponents[1]->gameObject()->GetComponent<CarController>();
  manager->StartElimination();
  world.Run(2.5f);
  EXPECT_FALSE(car->engineRunning());
  EXPECT_FALSE(opponents[1]->gameObject()->activeSelf());
  // Only the last car is stopped; the opponent in front of it must keep its engine.
  EXPECT_TRUE(opponents[0]->gameObject()->GetComponent<CarController>()->engineRunning());
  EXPECT_EQ(manager->eliminationInterval, 10.0f) << "never below 10 s";
}

TEST_F(PositionManagerTest, FewerThanTwoCarsEliminatesNothing) {
  MakeRace(0);
  // Alone in the list, the player is first and last at once, and without a minimum of two cars it
  // would eliminate itself.
  manager->EliminateLastCar();
  EXPECT_EQ(player->status, "In Race");
  EXPECT_EQ(world.log().Count("Player Eliminated! Game Over."), 0);
}

TEST_F(PositionManagerTest, CountdownOffWhenNotEliminationModeOrDisabled) {
  Race(LevelType::Elimination, 3);
  MakeRace(2);
  PlayerLeads();
  // Changed after the manager has started and directly before the call, which must then neither
  // start the countdown nor write its text.
  manager->isEliminationMode = false;
  manager->StartElimination();
  EXPECT_FALSE(manager->eliminationCoroutine);
  EXPECT_EQ(EliminationText(), "");

  manager->isEliminationMode = true;
  manager->StartElimination();
  world.Run(5.5f);
  manager->SetEnabled(false);
  // Five full seconds had gone, so the text stands at 25. Another 40 s would pass the expiry at 30
  // s if disabling the manager did not stop the countdown.
  world.Run(40.0f, 0.05f);
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 0);
  EXPECT_EQ(EliminationText(), "Eliminations IN 25 S");
}

TEST_F(PositionManagerTest, PauseHaltsTheCountdown) {
  Race(LevelType::Elimination, 3);
  MakeRace(2);
  PlayerLeads();
  manager->StartElimination();
  world.Run(10.5f);
  world.engine().time().timeScale = 0.0f;
  // 60 s would cover the rest of the countdown twice over, but with a time scale of zero the text
  // stays at 30 - 10 = 20.
  world.Run(60.0f, 0.05f);
  EXPECT_EQ(EliminationText(), "Eliminations IN 20 S");
  EXPECT_EQ(world.log().Count("AI Car Eliminated"), 0);
}

// --- head-up display ---

TEST_F(PositionManagerTest, HudShowsPositionOutOfCarsStillRacingAndLaps) {
  Race(LevelType::Elimination, 3);
  MakeRace(5);
  world.Create("HUD")->AddComponent<UIPositionManager>();
  // Two opponents ahead of the player, three behind.
  SetProgress(player, 0, 2);
  SetProgress(opponents[0], 0, 3);
  SetProgress(opponents[1], 1, 0);
  for (int k = 2; k < 5; ++k) SetProgress(opponents[k], 0, 1);
  world.Frames(2);
  EXPECT_EQ(model->positionText->text(), "3/6");
  EXPECT_EQ(model->lapRaceText->text(), "0/3");

  // Opponent 1 still leads at this moment, so the car removed is one of the three at the back.
  // Dropping opponent 1 afterwards leaves only opponent 0 ahead: second of five.
  manager->EliminateLastCar();
  SetProgress(opponents[1], 0, 0);  // overtaken meanwhile
  world.Frames(2);
  EXPECT_EQ(model->positionText->text(), "2/5");
}

TEST_F(PositionManagerTest, HudStartedBeforeThePlayerCarFindsItLater) {
  auto* hud = world.Create("HUD")->AddComponent<UIPositionManager>();
  world.Frames(1);
  // No player car exists yet, so the display has to keep looking on later frames and not only when
  // it starts.
  EXPECT_FALSE(hud->_vehiclePosition);
  MakeRace(1);
  SetProgress(player, 0, 1);
  world.Frames(2);
  EXPECT_EQ(hud->_vehiclePosition.get(), player);
  EXPECT_EQ(model->positionText->text(), "1/2");
}

}  // namespace
}  // namespace brim

// The standings inside a race scene built by the real scene driver and race rules.
namespace brim::racetest {
namespace {

using CarType = VehiclePosition::CarType;

// Index and position are passed separately and the name is the same for every checkpoint, so only
// the index tells them apart.
json CheckpointJson(int index, float z) {
  return {{"name", "Checkpoint"},
          {"tag", "Checkpoint"},
          {"transform", {{"position", {0, 0, z}}}},
          {"components", json::array({{{"type", "BoxCollider"}, {"size", {20, 6, 2}}, {"isTrigger", true}},
                                      {{"type", "CheckPoint"}, {"index", index}}})}};
}

// A player's car that carries its own position and lap components, which the ranking and the lap
// text read.
PrefabRef TrackedPlayerCar() {
  json comps = json::array({{{"type", "CarController"}, {"isPlayer", true}, {"maxSpeed", 150}},
                            {{"type", "VehiclePosition"}, {"carType", "Player"}},
                            {{"type", "LapSystem"}}});
  return MakePrefab("test/tracked_car.json", {{"name", "PlayerCar"}, {"tag", "Player"}, {"components", comps}});
}

TEST(PositionManagerScene, EliminationRaceRanksCountsDownAndEliminates) {
  // The JSON names these components as strings, so their types are registered before the scene is
  // built from it.
  ComponentRegistry::Register<CheckPoint>();
  ComponentRegistry::Register<LapSystem>();
  ComponentRegistry::Register<UIPositionManager>();
  ComponentRegistry::Register<BoxCollider>();
  RaceFixture f;
  LevelSpec track;
  track.type = LevelModel::LevelType::Elimination;
  track.vehiclePositions = true;
  track.positionManager = true;
  track.modelFields = {{"totalLaps", 2}, {"eliminationTimer", 10.0}};
  // Listed as 2, 0, 1 on purpose: the first filtered checkpoint is expected to have index 0, so
  // they must be ordered by index and not by their place in the scene.
  track.extraChildren = json::array(
      {CheckpointJson(2, 250), CheckpointJson(0, 50), CheckpointJson(1, 150),
       {{"name", "Ground"},
        {"transform", {{"position", {0, -0.5, 0}}}},
        {"components", json::array({{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}})}}});
  track.extraComponents = json::array({{{"type", "UIPositionManager"}}});
  f.cars = {TrackedPlayerCar()};
  f.levels = {RaceFixture::Level(track), RaceFixture::Level(track)};
  f.w.prefs().SetInt("level", 1);
  f.w.prefs().SetInt("SelectedCarIndex", 0);
  f.Build();
  f.Begin();
  f.StartAndRelease();

  PositionManager* pm = PositionManager::instance;
  ASSERT_NE(pm, nullptr);
  GameObject* player = f.playerCar();
  ASSERT_NE(player, nullptr);
  // The player and the level's two opponents.
  ASSERT_EQ(pm->allCars.size(), 3u);
  EXPECT_EQ(pm->allCars[0].get(), player);
  auto* vp = player->GetComponent<VehiclePosition>();
  EXPECT_EQ(vp->totalLaps, 2);
  ASSERT_EQ(vp->filteredCheckpoints.size(), 3u);
  EXPECT_EQ(vp->filteredCheckpoints[0]->GetComponent<CheckPoint>()->index, 0);
  EXPECT_TRUE(f.w.log().Contains("Found 3 checkpoints for position tracking"));
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the number of seconds open.
  EXPECT_EQ(f.Txt(f.model->eliminationText).rfind("Eliminations IN ", 0), 0u) << f.Txt(f.model->eliminationText);
  EXPECT_EQ(f.Txt(f.model->lapRaceText), "0/2");

  // The player ahead of both opponents: the last opponent goes at the first expiry.
  vp->checkpointsPassed = 2;
  // The first expiry is due after 10 s, well within the limit of 15 s.
  ASSERT_TRUE(f.w.engine().RunUntil([&] { return f.w.log().Contains("AI Car Eliminated"); }, 15.0f));
  f.w.Frames(2);
  EXPECT_EQ(pm->cars.size(), 2u);
  EXPECT_EQ(vp->currentPosition, 1);
  EXPECT_EQ(f.Txt(f.model->positionText), "1/2");
  // 10 × 0.75 = 7.5 is below the minimum, so the interval stays at 10.
  EXPECT_TRUE(f.w.log().Contains("Next elimination in 10 seconds"));
}

}  // namespace
}  // namespace brim::racetest
