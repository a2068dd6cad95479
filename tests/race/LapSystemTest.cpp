/*
 * Feeds checkpoint colliders straight into LapSystem and checks when its counters move. Each test
 * sets the race with Race, lays out the checkpoints and calls MakeCar last, because the component
 * takes its checkpoint and lap totals when it starts. A touch counts when its index equals
 * nextCheckpoint; the last checkpoint of the route sets that back to 0 and adds a lap.
 */
#include <ostream>
#include <string>
#include <vector>

#include "race/CheckpointRouteFixture.h"

namespace brim {
namespace {

using LevelType = LevelModel::LevelType;

class LapSystemTest : public CheckpointRouteFixture {
 protected:
  LapSystem* laps = nullptr;

  void MakeCar() {
    GameObject* car = world.Create("Player");
    car->tag = "Player";
    laps = car->AddComponent<LapSystem>();
    // Runs one frame so that the component has started before a test touches anything.
    world.Frames(1);
  }
};

struct LapCase {
  const char* name;
  LevelType type;
  std::vector<int> touches;
  int lap, next;
  int lapLogs;
};
// Found by GoogleTest when it prints the parameter, so a failure shows the case name instead of
// raw bytes.
void PrintTo(const LapCase& c, std::ostream* os) { *os << c.name; }

class LapCountTest : public LapSystemTest, public ::testing::WithParamInterface<LapCase> {};

TEST_P(LapCountTest, CountsOnlyCheckpointsInStrictOrder) {
  const LapCase& c = GetParam();
  Race(c.type, 2);
  BuildRoute(4);
  MakeCar();
  for (int i : c.touches) laps->OnTriggerEnter(ColliderOf(route[i]));
  EXPECT_EQ(laps->currentLap, c.lap);
  EXPECT_EQ(laps->nextCheckpoint, c.next);
  EXPECT_EQ(world.log().Count("Lap: "), c.lapLogs);
}

// In {0, 1, 3, 2, 3} the first 3 is ignored because 2 is due; then 2 and 3 complete lap 1.
// NoUpperBound reaches lap 3 although the race is set to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LapCountTest,
    ::testing::Values(LapCase{"SkippedCheckpointStopsTheCount", LevelType::Circuit, {0, 1, 3}, 0, 2, 0},
                      LapCase{"MissedCheckpointThenInOrder", LevelType::Circuit, {0, 1, 3, 2, 3}, 1, 0, 1},
                      LapCase{"BackwardIgnored", LevelType::Circuit, {0, 1, 0, 2}, 0, 3, 0},
                      LapCase{"NoUpperBound", LevelType::Circuit, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 3, 0, 3},
                      LapCase{"EliminationCountsSilently", LevelType::Elimination, {0, 1, 2, 3}, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LapSystemTest, StartCountsRouteCheckpointsAndCopiesLaps) {
  Race(LevelType::Circuit, 5);
  BuildRoute(3);
  AddCheckpoint(7, {}, "Checkpoint marker");
  MakeCar();
  EXPECT_EQ(laps->checkpointCount, 3);
  EXPECT_EQ(laps->totalLaps, 5);
}

TEST_F(LapSystemTest, LapLogNamesTheNewLap) {
  Race(LevelType::Circuit, 3);
  BuildRoute(2);
  MakeCar();
  Touch(laps, {0, 1, 0, 1});
  EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Lap: 1"));
  EXPECT_TRUE(world.log().Contains("Lap: 2"));
}

TEST_F(LapSystemTest, OtherCollidersAndCheckpointsWithoutIndexAreIgnored) {
  Race(LevelType::Circuit, 3);
  BuildRoute(2);
  // Both odd objects are tried while checkpoint 0 is due, so a matching index alone must not
  // count.
  GameObject* bare = AddCheckpoint(0, {}, "Checkpoint", false);
  GameObject* wall = world.Create("Wall");
  wall->AddComponent<BoxCollider>();
  wall->AddComponent<CheckPoint>();  // index 0, but not tagged
  MakeCar();
  laps->OnTriggerEnter(ColliderOf(bare));
  laps->OnTriggerEnter(ColliderOf(wall));
  laps->OnTriggerEnter(nullptr);
  EXPECT_EQ(laps->nextCheckpoint, 0);
  EXPECT_FALSE(world.log().Contains("missing"));
}

}  // namespace
}  // namespace brim
