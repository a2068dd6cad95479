/*
 * Feeds checkpoint entries to VehiclePosition and checks its lap counters, finish status, route
 * list, distance to the next checkpoint and wrong-way label. A typical test sets the race type and
 * laps, builds the route, adds cars and runs one frame, so that Start has read the laps and
 * collected the route before the touches arrive. Touches are direct OnTriggerEnter calls with the
 * colliders of the fixture's route, whose entries sit at their own index; one test lets the
 * physics deliver them instead. Two tables hold the touch sequences for progress and direction,
 * and their expected values describe the state after the last touch.
 */
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/Rigidbody.h"
#include "race/CheckpointRouteFixture.h"

namespace brim {
namespace {

using CarType = VehiclePosition::CarType;
using LevelType = LevelModel::LevelType;

class CheckpointTest : public CheckpointRouteFixture {
 protected:
  Text* wrongWay = nullptr;

  // Call this before the frame that runs the player's Start, because the label is looked up and
  // cleared there. The leftover text lets a test tell a label that was cleared from one that was
  // never written to.
  void AddWrongWayLabel() {
    wrongWay = world.Create("Wrong Way")->AddComponent<Text>();
    wrongWay->SetText("left over");
  }
};

// --- route progress ---

struct ProgressCase {
  const char* name;
  LevelType type;
  int totalLaps;
  int routeSize;
  // Indices into the route, entered in this order; each must be below routeSize, as the test body
  // indexes the vector unchecked.
  std::vector<int> touches;
  // Expected checkpointsPassed, nextCheckpointIndex and lapsCompleted.
  int passed, next, laps;
  const char* status;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressTest : public CheckpointTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, CountersAfterTouches) {
  const ProgressCase& c = GetParam();
  Race(c.type, c.totalLaps);
  BuildRoute(c.routeSize);
  VehiclePosition* car = AddCar("Car", CarType::AI);
  world.Frames(1);
  for (int i : c.touches) car->OnTriggerEnter(ColliderOf(route[i]));
  EXPECT_EQ(car->checkpointsPassed, c.passed);
  EXPECT_EQ(car->nextCheckpointIndex, c.next);
  EXPECT_EQ(car->lapsCompleted, c.laps);
  EXPECT_EQ(car->status, c.status);
}

// In these rows a touch of checkpoint i that does not end a lap leaves passed and next at i + 1,
// however the car got there: {0, 1, 3} ends at 4 and 4, {0, 1, 2, 3, 1} at 2 and 2. The route's
// last index adds a lap and sets both back to 0, unless it finishes the race. The names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTest,
    ::testing::Values(
        ProgressCase{"SkippedCheckpointCountsAsPassed", LevelType::Sprint, 1, 5, {0, 1, 3}, 4, 4, 0, "In Race"},
        ProgressCase{"SameCheckpointTwice", LevelType::Circuit, 2, 4, {0, 1, 1}, 2, 2, 0, "In Race"},
        ProgressCase{"LapCompleteResetsCount", LevelType::Circuit, 2, 4, {0, 1, 2, 3}, 0, 0, 1, "In Race"},
        // Back over an earlier checkpoint: the car has passed 0..i of its current lap, as if it
        // had driven there forward (laps are counted apart, never folded into the count).
        ProgressCase{"BackwardInLap2Circuit", LevelType::Circuit, 2, 4, {0, 1, 2, 3, 0, 1, 2, 0}, 1, 1, 1,
                     "In Race"},
        ProgressCase{"BackwardInLap2Elimination", LevelType::Elimination, 2, 4, {0, 1, 2, 3, 0, 1, 2, 0}, 1, 1,
                     1, "In Race"},
        ProgressCase{"BackwardInLap1", LevelType::Sprint, 1, 5, {0, 1, 2, 3, 1}, 2, 2, 0, "In Race"},
        ProgressCase{"BackwardInLap3", LevelType::Circuit, 3, 4, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 1}, 2, 2, 2,
                     "In Race"},
        // The last lap keeps its counters; the next index runs past the route.
        ProgressCase{"LastLapCompletes", LevelType::Circuit, 2, 4, {0, 1, 2, 3, 0, 1, 2, 3}, 4, 4, 2,
                     "COMPLETED"},
        ProgressCase{"SprintCompletesAtRouteEnd", LevelType::Sprint, 1, 3, {0, 1, 2}, 3, 3, 1, "COMPLETED"},
        ProgressCase{"EliminationLapsNeverFinish", LevelType::Elimination, 2, 4, {0, 1, 2, 3, 0, 1, 2, 3}, 0,
                     0, 2, "In Race"},
        // From the start of a lap every checkpoint lies ahead, the last one included.
        ProgressCase{"LastCheckpointFirstCompletesLap", LevelType::Circuit, 3, 4, {3}, 0, 0, 1, "In Race"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckpointTest, OpponentEngineStopsOnLastLapButPlayersDoesNot) {
  Race(LevelType::Circuit, 1);
  BuildRoute(3);
  // The last argument adds the CarController whose engine is checked. The finishing rows of the
  // progress table run without one, so VehiclePosition must also complete a race on a car that has
  // no controller.
  VehiclePosition* ai = AddCar("AI", CarType::AI, {}, true);
  VehiclePosition* player = AddCar("Player", CarType::Player, {}, true);
  world.Frames(1);
  auto* aiCar = ai->gameObject()->GetComponent<CarController>();
  auto* playerCar = player->gameObject()->GetComponent<CarController>();
  Touch(ai, {0, 1});
  Touch(player, {0, 1});
  // Seeing the engine run here, one checkpoint short of the end, ties the stop below to finishing
  // and not to an engine that never ran.
  EXPECT_TRUE(aiCar->engineRunning()) << "stopped before the last checkpoint";
  Touch(ai, {2});
  Touch(player, {2});
  EXPECT_FALSE(aiCar->engineRunning());
  EXPECT_TRUE(playerCar->engineRunning());
  EXPECT_EQ(ai->status, "COMPLETED");
  EXPECT_EQ(player->status, "COMPLETED");
}

TEST_F(CheckpointTest, EliminatedCarIgnoresCheckpoints) {
  Race(LevelType::Elimination, 3);
  BuildRoute(4);
  VehiclePosition* car = AddCar("Car", CarType::Player);
  world.Frames(1);
  Touch(car, {0, 1});
  // The status text alone makes the car ignore touches. Were 2, 3 and 0 still counted, the car
  // would complete a lap and end with passed 1, next 1 and laps 1 instead of 2, 2 and 0.
  car->status = "ELIMINATED";
  Touch(car, {2, 3, 0});
  EXPECT_EQ(car->checkpointsPassed, 2);
  EXPECT_EQ(car->nextCheckpointIndex, 2);
  EXPECT_EQ(car->lapsCompleted, 0);
  EXPECT_EQ(car->currentCheckpoint, 1);
}

TEST_F(CheckpointTest, OtherCollidersAreIgnoredAndMissingIndexIsReported) {
  Race(LevelType::Circuit, 3);
  BuildRoute(4);
  VehiclePosition* car = AddCar("Car", CarType::AI);
  GameObject* wall = world.Create("Wall");
  wall->AddComponent<BoxCollider>();
  // Carries the tag, the name and a trigger box but no CheckPoint component, so there is no index
  // to count.
  GameObject* bare = AddCheckpoint(0, {}, "Checkpoint", false);
  world.Frames(1);
  car->OnTriggerEnter(ColliderOf(wall));
  car->OnTriggerEnter(nullptr);
  // Checked before the bare checkpoint is touched, because the log keeps its entries and the
  // message is expected from then on.
  EXPECT_FALSE(world.log().Contains("Checkpoint collider missing CheckPoint component!"));
  car->OnTriggerEnter(ColliderOf(bare));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Checkpoint collider missing CheckPoint component!"));
  EXPECT_EQ(car->nextCheckpointIndex, 0);
  EXPECT_EQ(car->checkpointsPassed, 0);
}

TEST_F(CheckpointTest, TaggedObjectWithOtherNameCountsProgressButIsNoRouteCheckpoint) {
  Race(LevelType::Circuit, 3);
  BuildRoute(3);
  // Has index 1 like a route checkpoint but a different name. The tag is enough for the trigger
  // handler, which moves next to 2, while the route used for distances takes only objects named
  // exactly "Checkpoint": 4 tagged, 3 in the route.
  GameObject* extra = AddCheckpoint(1, {0, 0, 5000}, "Checkpoint (extra)");
  VehiclePosition* car = AddCar("Car", CarType::AI);
  world.Frames(1);
  EXPECT_EQ(car->checkpoints.size(), 4u);
  EXPECT_EQ(car->filteredCheckpoints.size(), 3u);
  EXPECT_TRUE(world.log().Contains("Found 3 checkpoints for position tracking"));
  Touch(car, {0});
  car->OnTriggerEnter(ColliderOf(extra));
  EXPECT_EQ(car->nextCheckpointIndex, 2);
}

// --- start, route and distance ---

TEST_F(CheckpointTest, StartCopiesLapsAndClearsPlayersWrongWayLabel) {
  Race(LevelType::Circuit, 4);
  BuildRoute(2);
  AddWrongWayLabel();
  VehiclePosition* player = AddCar("Player", CarType::Player);
  VehiclePosition* ai = AddCar("AI", CarType::AI);
  world.Frames(1);
  EXPECT_EQ(player->totalLaps, 4);
  EXPECT_EQ(ai->totalLaps, 4);
  EXPECT_EQ(player->wrongDirectionPanel.get(), wrongWay);
  EXPECT_FALSE(ai->wrongDirectionPanel);
  EXPECT_EQ(wrongWay->text(), "");
  EXPECT_TRUE(player->checkpointsInitialized);
  EXPECT_FALSE(world.log().Contains("Wrong Way text panel not found!"));
}

TEST_F(CheckpointTest, PlayerWithoutWrongWayLabelIsWarnedOpponentIsNot) {
  BuildRoute(2);
  AddCar("AI", CarType::AI);
  world.Frames(1);
  EXPECT_FALSE(world.log().Contains("Wrong Way text panel not found!"));
  // The player joins only after the opponent has run its first frame alone, so the silence checked
  // above belongs to the opponent and the warning below to the player.
  AddCar("Player", CarType::Player);
  world.Frames(1);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Wrong Way text panel not found!"));
}

// If the route kept the order in which the search returns it, entry 0 would be checkpoint 3 and
// read 400 m instead of 100 m.
TEST_F(CheckpointTest, RouteIsInIndexOrderSoDistanceUsesTheNextCheckpoint) {
  BuildRoute(4);  // created 3, 2, 1, 0
  VehiclePosition* car = AddCar("Car", CarType::AI, {0, 0, 0});
  world.Frames(1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(car->filteredCheckpoints[k].get(), route[k]);
    car->nextCheckpointIndex = k;
    EXPECT_FLOAT_EQ(car->GetDistanceToNextCheckpoint(), kSpacing * (k + 1)) << "index " << k;
  }
}

// Valid indices here are 0 to 2. Asking for the distance also repairs the index: 3 becomes 0, and
// from z = 30 to checkpoint 0 at z = 100 leaves 70 m. The -1 covers the lower end of the range.
TEST_F(CheckpointTest, OutOfRangeNextIndexIsReportedAndReset) {
  BuildRoute(3);
  VehiclePosition* car = AddCar("Car", CarType::AI, {0, 0, 30});
  world.Frames(1);
  car->nextCheckpointIndex = 3;  // the value left after the last lap
  EXPECT_FLOAT_EQ(car->GetDistanceToNextCheckpoint(), 70.0f);
  EXPECT_EQ(car->nextCheckpointIndex, 0);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Invalid checkpoint index: 3. Resetting to 0."));
  car->nextCheckpointIndex = -1;
  car->GetDistanceToNextCheckpoint();
  EXPECT_TRUE(world.log().Contains("Invalid checkpoint index: -1. Resetting to 0."));
}

TEST_F(CheckpointTest, MissingRouteReadsZeroAndIsBuiltAtALaterRequest) {
  VehiclePosition* car = AddCar("Car", CarType::AI);
  world.Frames(1);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error,
                                   "No checkpoints found in the scene! Position tracking will not work correctly."));
  EXPECT_FALSE(car->checkpointsInitialized);
  EXPECT_EQ(car->GetDistanceToNextCheckpoint(), 0.0f);
  // The route appears only after Start has failed to find one. While checkpointsInitialized is
  // false, a distance request searches again; once it is true the search is not repeated, which
  // the count of log lines shows.
  BuildRoute(2);
  EXPECT_FLOAT_EQ(car->GetDistanceToNextCheckpoint(), kSpacing);
  EXPECT_TRUE(car->checkpointsInitialized);
  EXPECT_EQ(world.log().Count("Found 2 checkpoints for position tracking"), 1);
  car->GetDistanceToNextCheckpoint();
  EXPECT_EQ(world.log().Count("Found 2 checkpoints for position tracking"), 1) << "built once";
}

TEST_F(CheckpointTest, FirstTriggerBeforeFirstFrameBuildsTheRoute) {
  BuildRoute(3);
  VehiclePosition* car = AddCar("Car", CarType::AI);
  // With no frame run yet, the trigger handler has to collect the route itself, so a touch that
  // comes before Start still counts.
  Touch(car, {0});  // before Start
  EXPECT_TRUE(car->checkpointsInitialized);
  EXPECT_EQ(car->nextCheckpointIndex, 1);
}

TEST_F(CheckpointTest, MenuSceneWithoutCheckpointsLogsNoError) {
  // The same car without checkpoints logs an error in the fixture's own world; in this scene it
  // must stay silent.
  world.engine().RegisterScene({1, "UI", "", [](Scene& s) {
                                  s.CreateObject("Car")->AddComponent<VehiclePosition>()->carType = CarType::AI;
                                }});
  ASSERT_TRUE(world.engine().LoadSceneNow(1));
  world.Frames(1);
  EXPECT_FALSE(world.log().Contains("No checkpoints found in the scene!"));
}

// A car driven through the trigger boxes reaches the progress update through the physics.
TEST_F(CheckpointTest, CarDrivenThroughTriggersCountsThem) {
  Race(LevelType::Circuit, 3);
  BuildRoute(3);
  VehiclePosition* car = AddCar("Car", CarType::AI, {0, 0, 50});
  auto* body = car->gameObject()->AddComponent<Rigidbody>();
  // The test moves the car through its transform, so the body is kinematic: gravity and contacts
  // must not move it as well.
  body->bodyType = BodyType::Kinematic;
  body->ApplyProperties();
  car->gameObject()->AddComponent<BoxCollider>()->size = {2, 1, 4};
  world.Frames(1);
  // A checkpoint box is 2 m deep and the car's box 4 m long, so they overlap over 6 m of travel,
  // about three frames, and the car cannot step over one. It ends at 250 m, past checkpoint 1 at
  // 200 and short of checkpoint 2 at 300.
  for (int f = 0; f < 100; ++f) {  // 50 → 250 m, 2 m per frame: through checkpoints 0 and 1
    car->transform().localPosition.z += 2.0f;
    world.Frames(1);
  }
  EXPECT_EQ(car->lapsCompleted, 0);
  EXPECT_EQ(car->checkpointsPassed, 2);
  EXPECT_EQ(car->nextCheckpointIndex, 2);
}

// --- wrong way ---

struct DirectionCase {
  const char* name;
  std::vector<int> touches;
  const char* label;
  // How often each message is logged over the whole sequence, which shows that only a change of
  // direction is logged.
  int wrongLogs, correctLogs;
  const char* lastLog;  // "" when none is expected
};
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class DirectionTest : public CheckpointTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionTest, LabelAndLog) {
  const DirectionCase& c = GetParam();
  // Three laps keep the race open, so the rows that pass the end of lap 1 are still judged on
  // direction.
  Race(LevelType::Circuit, 3);
  BuildRoute(4);
  AddWrongWayLabel();
  VehiclePosition* player = AddCar("Player", CarType::Player);
  world.Frames(1);
  for (int i : c.touches) player->OnTriggerEnter(ColliderOf(route[i]));
  EXPECT_EQ(wrongWay->text(), c.label);
  EXPECT_EQ(player->isMovingInWrongDirection, std::string(c.label) == "WRONG WAY");
  EXPECT_EQ(world.log().Count("WRONG POSITION! Player is moving in the wrong direction"), c.wrongLogs);
  EXPECT_EQ(world.log().Count("Player is now moving in the correct direction"), c.correctLogs);
  if (*c.lastLog) {
    EXPECT_TRUE(world.log().Contains(c.lastLog)) << world.log().Dump();
  }
}

// Direction comes from comparing a touched index with the one before. In {0, 1, 2, 1, 2} the step
// from 2 to 1 raises the label and the step from 1 to 2 clears it, with one log line each. A
// second backward step, as in {0, 1, 2, 1, 0}, logs nothing new, and a repeated index leaves the
// state as it was, wrong or right.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionTest,
    ::testing::Values(
        DirectionCase{"Forward", {0, 1, 2, 3}, "", 0, 0, ""},
        DirectionCase{"Backward", {0, 1, 2, 1}, "WRONG WAY", 1, 0,
                      "WRONG POSITION! Player is moving in the wrong direction - previous: 2, current: 1"},
        DirectionCase{"StillBackwardShowsOnce", {0, 1, 2, 1, 0}, "WRONG WAY", 1, 0, ""},
        DirectionCase{"TurnedAround", {0, 1, 2, 1, 2}, "", 1, 1,
                      "Player is now moving in the correct direction - previous: 1, current: 2"},
        DirectionCase{"SameCheckpointTwiceWhileWrong", {0, 2, 1, 1}, "WRONG WAY", 1, 0, ""},
        DirectionCase{"SameCheckpointTwice", {0, 1, 1}, "", 0, 0, ""},
        // Last checkpoint to checkpoint 0 is the start of a new lap, not a turn.
        DirectionCase{"LapChange", {0, 1, 2, 3, 0, 1}, "", 0, 0, ""},
        DirectionCase{"BackwardAfterLapChange", {0, 1, 2, 3, 0, 1, 0}, "WRONG WAY", 1, 0,
                      "previous: 1, current: 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckpointTest, OpponentDrivingBackwardShowsNothing) {
  BuildRoute(4);
  AddWrongWayLabel();
  VehiclePosition* ai = AddCar("AI", CarType::AI);
  world.Frames(1);
  // The step from 2 to 1 would show WRONG WAY for a player; for an opponent the label must keep
  // its old text, not even being cleared.
  Touch(ai, {0, 2, 1});
  EXPECT_EQ(wrongWay->text(), "left over");
  EXPECT_FALSE(ai->isMovingInWrongDirection);
}

}  // namespace
}  // namespace brim
