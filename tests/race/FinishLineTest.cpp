/*
 * Checks what happens when a car enters the triggers that swap start for finish, end a sprint or
 * end a time trial. The tests call OnTriggerEnter directly with a car's collider, so no driving or
 * physics contact is involved. Each test first sets the race type and lap count, then creates the
 * trigger objects and the two cars, and fires the triggers in a chosen order. Since opponents must
 * not set anything off, their crossing is tried while the state is still untouched. Race
 * completion is read from the slowed game clock and tutorial progress from the stored settings.
 */
#include <ostream>
#include <string>

#include "profile/PrefKeys.h"
#include "race/ChangedStartPointToFinishPoint.h"
#include "race/CheckpointRouteFixture.h"
#include "race/FinishLineSprint.h"
#include "race/FinishLineTT.h"

namespace brim {
namespace {

using LevelType = LevelModel::LevelType;

class FinishLineTest : public CheckpointRouteFixture {
 protected:
  GameObject* playerCar = nullptr;
  GameObject* opponentCar = nullptr;

  // The model has to exist already, because the new car is registered there as the current player
  // car. The opponent gets a collider but no player tag and no lap counting, which is what the
  // triggers have to tell apart. The closing frame lets the new components start before a trigger
  // fires.
  void MakeCars() {
    playerCar = world.Create("Player");
    playerCar->tag = "Player";
    playerCar->AddComponent<BoxCollider>();
    playerCar->AddComponent<LapSystem>();
    playerCar->AddComponent<VehiclePosition>();
    model->CurrentPlayerCar = playerCar;
    opponentCar = world.Create("AI");
    opponentCar->AddComponent<BoxCollider>();
    world.Frames(1);
  }
  Collider* Player() const { return playerCar->GetComponent<Collider>(); }
  Collider* Opponent() const { return opponentCar->GetComponent<Collider>(); }
  // Completing a race slows the game to a time scale of 0.05, which serves as the sign here. The
  // exact comparison relies on that same constant being stored.
  bool RaceCompleted() { return world.engine().time().timeScale == 0.05f; }
  // An absent key also reads as 0, so tests that must prove nothing was written check HasKey as
  // well.
  int Tutorial() { return world.prefs().GetInt(PrefKeys::PrefTutorial, 0); }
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

  // The switch is crossed before the lap's three checkpoints, so the two passes happen with 0 and
  // 1 laps done. Neither may swap, as the last of three laps begins after lap 2.
  for (int lap = 0; lap < 2; ++lap) {
    swap->OnTriggerEnter(Player());
    EXPECT_TRUE(start->activeSelf()) << "after " << lap << " laps";
    EXPECT_FALSE(finish->activeSelf()) << "after " << lap << " laps";
    Touch(laps, {0, 1, 2});
  }
  ASSERT_EQ(laps->currentLap, 2);
  // The lap count now allows the swap, so it is the car alone that holds it back.
  swap->OnTriggerEnter(Opponent());
  EXPECT_TRUE(start->activeSelf()) << "only the player's car swaps";
  swap->OnTriggerEnter(Player());
  EXPECT_FALSE(start->activeSelf());
  EXPECT_TRUE(finish->activeSelf());

  // A further lap and crossing would put the start back if the switch toggled.
  Touch(laps, {0, 1, 2});
  swap->OnTriggerEnter(Player());
  EXPECT_FALSE(start->activeSelf()) << "never undone";
  EXPECT_TRUE(finish->activeSelf());
}

// --- sprint finish line ---

struct SprintLineCase {
  const char* name;
  LevelType type;
  bool completes;
};
// GoogleTest finds this function by its name and prints the case name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const SprintLineCase& c, std::ostream* os) { *os << c.name; }

class SprintLineTest : public FinishLineTest, public ::testing::WithParamInterface<SprintLineCase> {};

TEST_P(SprintLineTest, CompletesOnlySprintsButAlwaysShowsConfetti) {
  const SprintLineCase& c = GetParam();
  Race(c.type, 1);
  // The clock is started for the time trial alone, so the last check can show that this line
  // leaves it running.
  level->isTimeRunning = c.type == LevelType::Timetrial;
  GameObject* confetti1 = world.Create("Confetti 1");
  GameObject* confetti2 = world.Create("Confetti 2");
  confetti1->SetActive(false);
  confetti2->SetActive(false);
  auto* line = world.Create("Finish")->AddComponent<FinishLineSprint>();
  line->confetti = {confetti1, confetti2};
  MakeCars();

  // The opponent goes first, while the confetti is still hidden; after the player's crossing its
  // lack of effect could not be seen.
  line->OnTriggerEnter(Opponent());
  EXPECT_FALSE(confetti1->activeSelf()) << "opponents cross unnoticed";
  EXPECT_FALSE(RaceCompleted());

  line->OnTriggerEnter(Player());
  EXPECT_TRUE(confetti1->activeSelf());
  EXPECT_TRUE(confetti2->activeSelf());
  EXPECT_EQ(RaceCompleted(), c.completes);
  EXPECT_EQ(Tutorial(), c.completes ? 1 : 0);
  // The value alone cannot tell a stored 0 from a missing key, so this shows that other race types
  // do not write the setting.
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
  // The stored 0 shows that an existing value is overwritten, not just a missing one filled in.
  world.prefs().SetInt(PrefKeys::PrefTutorial, 0);
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(world.log().Contains("player pos is"));
  EXPECT_TRUE(RaceCompleted());
  EXPECT_EQ(Tutorial(), 1);
}

TEST_F(FinishLineTest, SprintLineWithoutLevelOnlyShowsConfetti) {
  // The frame after Destroy lets the removal take effect. The assertion then confirms that the
  // line really meets a missing level controller.
  world.engine().Destroy(controller);
  world.Frames(1);
  ASSERT_EQ(LevelController::Instance, nullptr);
  GameObject* confetti = world.Create("Confetti");
  confetti->SetActive(false);
  auto* line = world.Create("Finish")->AddComponent<FinishLineSprint>();
  // The null entry has to be skipped without a crash.
  line->confetti = {confetti, nullptr};
  MakeCars();
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_FALSE(world.prefs().HasKey(PrefKeys::PrefTutorial));
}

// --- time-trial finish line ---

class TimeTrialLineTest : public FinishLineTest, public ::testing::WithParamInterface<LevelType> {};

TEST_P(TimeTrialLineTest, CompletesAnyRaceForThePlayer) {
  Race(GetParam(), 3);
  auto* line = world.Create("Finish TT")->AddComponent<FinishLineTT>();
  MakeCars();
  line->OnTriggerEnter(Opponent());
  // A null collider is tried before the player crosses, so any completion it caused would show in
  // the next check.
  line->OnTriggerEnter(nullptr);
  EXPECT_FALSE(RaceCompleted());
  line->OnTriggerEnter(Player());
  EXPECT_TRUE(RaceCompleted());
  // Holds for the Sprint case too: the tutorial mark comes from the sprint line, not from this
  // one.
  EXPECT_FALSE(world.prefs().HasKey(PrefKeys::PrefTutorial));
}

// Test names are derived from the type names, which must therefore be made of letters, digits or
// underscores and differ from each other.
INSTANTIATE_TEST_SUITE_P(Types, TimeTrialLineTest,
                         ::testing::Values(LevelType::Timetrial, LevelType::Circuit, LevelType::Sprint,
                                           LevelType::DragRace),
                         [](const auto& info) { return std::string(LevelModel::LevelTypeName(info.param)); });

}  // namespace
}  // namespace brim
