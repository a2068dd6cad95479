/*
 * Checks what happens when a car enters the start and finish triggers of a race: the swap of start
 * for finish, the sprint line and the time-trial line. The tests call OnTriggerEnter by hand with
 * a car's collider, so no car has to be driven there. Race sets up the level first, then the route
 * and line objects are made, and MakeCars adds the player and one opponent. Laps come either from
 * touching route checkpoints in order or from the LapsDone shortcut. Completion is read from its
 * side effects, the slowed time scale and the tutorial preference.
 */
#include <ostream>
#include <string>

#include "profile/PrefKeys.h"
#include "platform/physics/Rigidbody.h"
#include "race/ChangedStartPointToFinishPoint.h"
#include "race/CheckpointRouteFixture.h"
#include "race/FinishLineSprint.h"
#include "race/FinishLineTT.h"

namespace brim {
namespace {

using LevelType = LevelModel::LevelType;

// Adds one player car and one opponent to the route fixture, with helpers that read the outcome of
// a crossing.
class FinishLineTest : public CheckpointRouteFixture {
 protected:
  GameObject* playerCar = nullptr;
  GameObject* opponentCar = nullptr;

  // The opponent gets a collider but no "Player" tag, no lap system and no entry as
  // CurrentPlayerCar, so a line that reacts to it has failed to tell the cars apart.
  void MakeCars() {
    playerCar = world.Create("Player");
    playerCar->tag = "Player";
    playerCar->AddComponent<BoxCollider>();
    playerCar->AddComponent<LapSystem>();
    playerCar->AddComponent<VehiclePosition>();
    model->CurrentPlayerCar = playerCar;
    opponentCar = world.Create("AI");
    opponentCar->AddComponent<BoxCollider>();
    // Gives the new components one frame in the world before a test calls their triggers.
    world.Frames(1);
  }
  Collider* Player() const { return playerCar->GetComponent<Collider>(); }
  Collider* Opponent() const { return opponentCar->GetComponent<Collider>(); }
  // A completed race slows time to 0.05. The exact comparison works because it is a set value, not
  // a computed one.
  bool RaceCompleted() { return world.engine().time().timeScale == 0.05f; }
  // An absent key and a stored 0 look the same here; tests that need to tell them apart also ask
  // HasKey.
  int Tutorial() { return world.prefs().GetInt(PrefKeys::PrefTutorial, 0); }
  // Sets the lap count straight to the total, for tests where the route itself does not matter.
  // CrossingTest touches the checkpoints instead.
  void LapsDone() {
    LapSystem* laps = playerCar->GetComponent<LapSystem>();
    laps->currentLap = laps->totalLaps;
  }
};

// --- start point to finish point ---

TEST_F(FinishLineTest, StartSwapsForFinishAtFirstPassAfterTwoOfThreeLaps) {
  Race(LevelType::Circuit, 3);
  BuildRoute(3);
  GameObject* start = world.Create("Start");
  GameObject* finish = world.Create("Finish");
  finish->SetActive(false);
  auto* swap = world.Create("Lap Switch")->AddComponent<ChangedStartPointToFinishPoint>();
  swap->startPoint = start;
  swap->finishPoint = finish;
  MakeCars();
  LapSystem* laps = playerCar->GetComponent<LapSystem>();

  // Enters the trigger with 0 and then 1 lap done, before driving the next lap. With three laps
  // the swap is due only when one lap remains, so neither entry may change anything.
  for (int lap = 0; lap < 2; ++lap) {
    swap->OnTriggerEnter(Player());
    EXPECT_TRUE(start->activeSelf()) << "after " << lap << " laps";
    EXPECT_FALSE(finish->activeSelf()) << "after " << lap << " laps";
    Touch(laps, {0, 1, 2});
  }
  ASSERT_EQ(laps->currentLap, 2);
  // The lap count is already right at this point, so only the choice of car can hold the swap
  // back.
  swap->OnTriggerEnter(Opponent());
  EXPECT_TRUE(start->activeSelf()) << "only the player's car swaps";
  swap->OnTriggerEnter(Player());
  EXPECT_FALSE(start->activeSelf());
  EXPECT_TRUE(finish->activeSelf());

  // Drives the third lap and enters again, because a swap that toggled would bring the start point
  // back here.
  Touch(laps, {0, 1, 2});
  swap->OnTriggerEnter(Player());
  EXPECT_FALSE(start->activeSelf()) << "never undone";
  EXPECT_TRUE(finish->activeSelf());
}

// --- sprint finish line ---

struct SprintLineCase {
  // Also used as the test's name suffix, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  LevelType type;
  bool completes;
};
// GoogleTest finds this by the type of the argument and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(const SprintLineCase& c, std::ostream* os) { *os << c.name; }

// FinishLineTest already brings the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second base.
class SprintLineTest : public FinishLineTest, public ::testing::WithParamInterface<SprintLineCase> {};

TEST_P(SprintLineTest, CompletesOnlySprintsButAlwaysShowsConfetti) {
  const SprintLineCase& c = GetParam();
  Race(c.type, 1);
  // The clock runs only in the time-trial case, where the last check needs it running to show that
  // the line leaves it alone.
  level->isTimeRunning = c.type == LevelType::Timetrial;
  GameObject* confetti1 = world.Create("Confetti 1");
  GameObject* confetti2 = world.Create("Confetti 2");
  confetti1->SetActive(false);
  confetti2->SetActive(false);
  auto* line = world.Create("Finish")->AddComponent<FinishLineSprint>();
  line->confetti = {confetti1, confetti2};
  MakeCars();

  // With the laps already done, the race type is the one thing left that can decide whether the
  // crossing completes the race.
  LapsDone();
  line->OnTriggerEnter(Opponent());
  EXPECT_FALSE(confetti1->activeSelf()) << "opponents cross unnoticed";
  EXPECT_FALSE(RaceCompleted());

  line->OnTriggerEnter(Player());
  EXPECT_TRUE(confetti1->activeSelf());
  EXPECT_TRUE(confetti2->activeSelf());
  EXPECT_EQ(RaceCompleted(), c.completes);
  EXPECT_EQ(Tutorial(), c.completes ? 1 : 0);
  // Makes sure the other race types leave the key unwritten, which the value 0 above cannot show.
  EXPECT_EQ(world.prefs().HasKey(PrefKeys::PrefTutorial), c.completes);
  if (c.type == LevelType::Timetrial) {
    EXPECT_TRUE(level->isTimeRunning) << "the trial clock keeps running";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SprintLineTest,
                         ::testing::Values(SprintLineCase{"Sprint", LevelType::Sprint, true},
                                           SprintLineCase{"TimeTrial", LevelType::Timetrial, false},
                                           SprintLineCase{"Circuit", LevelType::Circuit, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishLineTest, TutorialSprintWritesTutorialOnceTheRaceCompleteHasBegun) {
  Race(LevelType::Sprint, 1);
  model->levelIndex = 0;
  auto* line = world.Create("Finish")->AddComponent<FinishLineSprint>();
  MakeCars();
  // Stored as 0 beforehand, so the 1 read at the end must have been written by the crossing.
  world.prefs().SetInt(PrefKeys::PrefTutorial, 0);
  LapsDone();
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(world.log().Contains("player pos is"));
  EXPECT_TRUE(RaceCompleted());
  EXPECT_EQ(Tutorial(), 1);
}

TEST_F(FinishLineTest, SprintLineWithoutLevelOnlyShowsConfetti) {
  // The controller is gone after the next frame, which leaves the line without a level to
  // complete.
  world.engine().Destroy(controller);
  world.Frames(1);
  ASSERT_EQ(LevelController::Instance, nullptr);
  GameObject* confetti = world.Create("Confetti");
  confetti->SetActive(false);
  auto* line = world.Create("Finish")->AddComponent<FinishLineSprint>();
  // The null entry stands for an unfilled slot; the line has to pass over it and still show the
  // other one.
  line->confetti = {confetti, nullptr};
  MakeCars();
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_FALSE(world.prefs().HasKey(PrefKeys::PrefTutorial));
}

// --- time-trial finish line ---

class TimeTrialLineTest : public FinishLineTest, public ::testing::WithParamInterface<LevelType> {};

// Unlike the sprint line, this one completes every listed race type and never writes the tutorial
// key, not even for a sprint.
TEST_P(TimeTrialLineTest, CompletesAnyRaceForThePlayer) {
  Race(GetParam(), 3);
  auto* line = world.Create("Finish TT")->AddComponent<FinishLineTT>();
  MakeCars();
  LapsDone();
  line->OnTriggerEnter(Opponent());
  // A null collider must be ignored just like the opponent's.
  line->OnTriggerEnter(nullptr);
  EXPECT_FALSE(RaceCompleted());
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(RaceCompleted());
  EXPECT_FALSE(world.prefs().HasKey(PrefKeys::PrefTutorial));
}

INSTANTIATE_TEST_SUITE_P(Types, TimeTrialLineTest,
                         ::testing::Values(LevelType::Timetrial, LevelType::Circuit, LevelType::Sprint,
                                           LevelType::DragRace),
                         [](const auto& info) { return std::string(LevelModel::LevelTypeName(info.param)); });

// A finish counts only for a car that has driven the race's laps (a sprint's whole route) in
// order and goes forward through the line: reversing back over it, or touching it early
// after the lap switch, finishes nothing.
struct CrossingCase {
  // The touches and the speed vary independently, so a case can fail the lap rule, the direction
  // rule or both.
  const char* name;
  LevelType type;
  bool sprintLine;
  int laps;
  std::vector<int> touches;  // route checkpoints, in order, before the line
  float speed;               // along the line's forward axis, m/s
  bool completes;
};
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class CrossingTest : public FinishLineTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(CrossingTest, OnlyAFinishedCarGoingForwardFinishes) {
  const CrossingCase& c = GetParam();
  Race(c.type, c.laps);
  level->isTimeRunning = c.type == LevelType::Timetrial;
  BuildRoute(3);
  GameObject* lineObj = world.Create("Finish");
  if (c.sprintLine) lineObj->AddComponent<FinishLineSprint>();
  else lineObj->AddComponent<FinishLineTT>();
  MakeCars();
  // The body is added after MakeCars, so it needs a frame of its own. Gravity is off to keep that
  // frame from giving the car a speed.
  auto* body = playerCar->AddComponent<Rigidbody>();
  body->useGravity = false;
  world.Frames(1);
  LapSystem* laps = playerCar->GetComponent<LapSystem>();
  for (int i : c.touches) laps->OnTriggerEnter(ColliderOf(route.at(i)));
  // No frame runs between this and the trigger call, so the line sees exactly the speed of the
  // case.
  body->SetVelocity({0, 0, c.speed});
  // Calling through the base type spares the test from knowing which of the two line components
  // was added.
  for (Component* comp : lineObj->GetComponents<Component>()) comp->OnTriggerEnter(Player());
  EXPECT_EQ(RaceCompleted(), c.completes);
}

// {0, 2} skips checkpoint 1, so the route does not count even at 20 m/s. The two-lap circuit needs
// {0, 1, 2} twice; after one round it is still in its last lap. A negative speed fails even when
// the whole route has been driven.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossingTest,
    ::testing::Values(
        CrossingCase{"SprintRouteDriven", LevelType::Sprint, true, 1, {0, 1, 2}, 20.0f, true},
        CrossingCase{"SprintReversedFromTheGrid", LevelType::Sprint, true, 1, {}, -5.0f, false},
        CrossingCase{"SprintRouteDrivenThenReversedOver", LevelType::Sprint, true, 1, {0, 1, 2}, -5.0f, false},
        CrossingCase{"SprintRouteCutShort", LevelType::Sprint, true, 1, {0, 2}, 20.0f, false},
        CrossingCase{"TimeTrialReversedInItsOnlyLap", LevelType::Timetrial, false, 1, {}, -5.0f, false},
        CrossingCase{"TimeTrialForwardWithoutTheLap", LevelType::Timetrial, false, 1, {}, 20.0f, false},
        CrossingCase{"TimeTrialLapDriven", LevelType::Timetrial, false, 1, {0, 1, 2}, 20.0f, true},
        CrossingCase{"CircuitReversedInTheLastLap", LevelType::Circuit, false, 2, {0, 1, 2}, -5.0f, false},
        CrossingCase{"CircuitAllLapsDriven", LevelType::Circuit, false, 2, {0, 1, 2, 0, 1, 2}, 20.0f, true},
        CrossingCase{"BossReversedOverTheStart", LevelType::Boss, false, 1, {}, -5.0f, false},
        CrossingCase{"BossRouteDriven", LevelType::Boss, false, 1, {0, 1, 2}, 20.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brim
