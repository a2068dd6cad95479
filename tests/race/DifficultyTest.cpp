// Opponent difficulty (never compounding), the AI driver search, the stop-after-lap set-up
// and the time-trial allowance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

// Make has to run first in a test: Driver and Apply both reach through the level and opponents
// that it loads.
struct Difficulty : ::testing::Test {
  RaceFixture f;
  void Make(LevelSpec spec = {}) {
    f.levels = {RaceFixture::Level(spec)};
    f.w.prefs().SetInt("level", 0);
    f.Build();
    // The argument is the chapter, not the race; the race within it comes from the "level"
    // preference, set to 0 to match the single entry in f.levels.
    f.driver->InitializeLevel(1);
    ASSERT_NE(f.level(), nullptr);
  }
  // Looks in the car's whole subtree, so the same helper serves cars that carry the driver
  // themselves and cars that keep it on a child.
  AIDriver* Driver(size_t i) const { return f.opponent(i)->GetComponentInChildren<AIDriver>(true); }
  // Each call is one more application to the same live cars, which is what lets a test detect a
  // factor applied on top of an earlier one.
  void Apply(const char* difficulty) {
    f.w.prefs().SetString("DifficultyLevel", difficulty);
    f.level()->ApplyDifficultySettings();
  }
};

// The factor is taken from the stored original speed, not the current one: 200 x 0.7 = 140 for
// Easy and 200 x 1.4 = 280 for Hard. If it compounded, the Easy step after Hard would give 280 x
// 0.7 = 196 instead of 140.
TEST_F(Difficulty, OpponentSpeedFollowsTheSettingWithoutCompounding) {
  Make();
  struct Step {
    const char* difficulty;
    float speed;
  };
  // Hard directly after Hard would reach 392 if the factor stacked. "hard" and "Extreme" expect
  // 200, so names are matched exactly, case included, and an unknown one counts as Medium.
  for (Step s : {Step{"Easy", 140}, Step{"Medium", 200}, Step{"Hard", 280}, Step{"Easy", 140}, Step{"Hard", 280},
                 Step{"Hard", 280}, Step{"", 200}, Step{"hard", 200}, Step{"Extreme", 200}}) {
    Apply(s.difficulty);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(Driver(i)->maxSpeed, s.speed) << s.difficulty << " car " << i;
      EXPECT_TRUE(Driver(i)->speedLimit);
    }
  }
  // Nine applications still leave one holder on the car, and its value stays the speed from before
  // the first of them.
  EXPECT_EQ(f.opponent(0)->GetComponents<LevelController::FloatHolder>().size(), 1u);
  EXPECT_FLOAT_EQ(f.opponent(0)->GetComponent<LevelController::FloatHolder>()->originalMaxSpeed, 200.0f);
  // The holder is created in the first application only; the other eight must find it again, or
  // the original would be overwritten by an adjusted speed.
  EXPECT_EQ(f.w.log().Count("Created new FloatHolder for Ace + Comet with original speed: 200"), 1);
  EXPECT_TRUE(f.w.log().Contains("Using existing FloatHolder for Ace + Comet with original speed: 200"));
  EXPECT_TRUE(f.w.log().Contains("Processing AI car 1: Blaze + Viper"));
  // Matches the Easy to Medium step: the previous speed is 140, yet the result is 200 because it
  // starts from the original.
  EXPECT_TRUE(f.w.log().Contains("AI car 0 (Ace + Comet) speed adjusted - Previous: 140, Original: 200, Modified: 200"));
  EXPECT_TRUE(f.w.log().Contains("Completed applying difficulty settings to all AI cars"));
}

TEST_F(Difficulty, AbsentSettingCountsAsMedium) {
  Make();
  // Called directly rather than through Apply, because Apply would write the key this case needs
  // to be absent.
  f.level()->ApplyDifficultySettings();
  EXPECT_FLOAT_EQ(Driver(0)->maxSpeed, 200.0f);
}

TEST_F(Difficulty, DriverOnAChildIsFoundAndTheHolderGoesOnTheCar) {
  LevelSpec spec;
  spec.driverOnChild = true;
  Make(spec);
  Apply("Hard");
  GameObject* car = f.opponent(0);
  GameObject* brain = car->Find("Brain");
  ASSERT_NE(brain, nullptr);
  EXPECT_FLOAT_EQ(brain->GetComponent<AIDriver>()->maxSpeed, 280.0f);
  // The holder belongs to the object listed in aiCars, even when the driver that it describes sits
  // on another object.
  EXPECT_NE(car->GetComponent<LevelController::FloatHolder>(), nullptr);
  EXPECT_EQ(brain->GetComponent<LevelController::FloatHolder>(), nullptr);
  EXPECT_TRUE(f.w.log().Contains("Found AI driver on a child object of AI car 0: Ace + Comet"));
}

TEST_F(Difficulty, DriverOnAParentIsFound) {
  Make();
  GameObject* body = f.w.Create("Body", f.opponent(0));
  // The list entry now points below the object with the driver, so the search has to go upwards
  // from Body to find it.
  f.levelModel()->aiCars[0] = body;
  Apply("Easy");
  EXPECT_FLOAT_EQ(body->parent()->GetComponent<AIDriver>()->maxSpeed, 140.0f);
  EXPECT_NE(body->GetComponent<LevelController::FloatHolder>(), nullptr);
  EXPECT_TRUE(f.w.log().Contains("Found AI driver on a parent object of AI car 0: Body"));
}

TEST_F(Difficulty, MissingCarsAndDriversAreLoggedAndSkipped) {
  Make();
  GameObject* ghost = f.w.Create("Ghost");
  GameObject* wheel = f.w.Create("Wheel", ghost);
  f.w.Create("Hub", wheel);
  // Appended behind the two working opponents, so the null entry gets index 2 and Ghost index 3 in
  // the warnings.
  f.levelModel()->aiCars.push_back(nullptr);
  f.levelModel()->aiCars.push_back(ghost);
  Apply("Hard");
  EXPECT_FLOAT_EQ(Driver(1)->maxSpeed, 280.0f);  // the others are still adjusted
  LogCapture& log = f.w.log();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AI car at index 2 is null, skipping adjustment"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AI car at index 3 (Ghost) has no AI driver"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Hierarchy of problematic AI car:"));
  // Keeps just the three hierarchy lines, in log order, so the comparison checks both
  // parent-before-child order and the indent of two spaces per depth.
  std::vector<std::string> tree;
  for (const LogEntry& e : log.entries())
    if (e.message == "Ghost" || e.message == "  Wheel" || e.message == "    Hub") tree.push_back(e.message);
  EXPECT_EQ(tree, (std::vector<std::string>{"Ghost", "  Wheel", "    Hub"}));
  // Without a driver there is no speed to remember, so no holder may be left behind.
  EXPECT_EQ(ghost->GetComponent<LevelController::FloatHolder>(), nullptr);
}

TEST_F(Difficulty, NoOpponentsIsSilent) {
  Make();
  f.levelModel()->aiCars.clear();
  // Building the level logs too; clearing here makes the empty check cover the one call below.
  f.w.log().Clear();
  f.level()->ApplyDifficultySettings();
  EXPECT_TRUE(f.w.log().entries().empty()) << f.w.log().Dump();
}

TEST_F(Difficulty, SetLevelForAIStopsOpponentsAfterTheLastLapThenAppliesDifficulty) {
  LevelSpec spec;
  // Four laps, so that the stopLap of 4 checked below must come from the level.
  spec.modelFields = {{"totalLaps", 4}};
  Make(spec);
  f.w.prefs().SetString("DifficultyLevel", "Easy");
  f.levelModel()->aiCars.push_back(nullptr);
  // The method is reached by its name as a string, so renaming it means changing this line as
  // well.
  ASSERT_TRUE(InvokeMethod(f.level(), "SetLevelForAI", {}));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(Driver(i)->stopAfterLap);
    EXPECT_EQ(Driver(i)->stopLap, 4);
    EXPECT_FLOAT_EQ(Driver(i)->maxSpeed, 140.0f);
  }
  LogCapture& log = f.w.log();
  // The count is the length of the list, null entry included: two cars plus the one pushed above.
  EXPECT_TRUE(log.Contains("Setting up 3 AI cars for the race"));
  EXPECT_TRUE(log.Contains("Setting up AI car 0: Ace + Comet"));
  EXPECT_TRUE(log.Contains("Configured AI car 1 (Blaze + Viper) with stopAfterLap=true, stopLap=4"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AI car at index 2 is null, skipping setup"));
}

// One row of the allowance table: minutes as authored in the level, seconds as the expected
// result, and logged as a part of the expected log line.
struct AllowanceCase {
  float minutes;
  const char* difficulty;
  float seconds;
  const char* logged;
};

class Allowance : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(Allowance, ScalesTheAuthoredMinutes) {
  const AllowanceCase& c = GetParam();
  RaceFixture f;
  LevelSpec spec;
  spec.type = LevelModel::LevelType::Timetrial;
  spec.modelFields = {{"timeTrialTimer", c.minutes}};
  f.levels = {RaceFixture::Level(spec)};
  f.Build();
  f.driver->InitializeLevel(1);
  // Written after the level is loaded, so the calculation has to read the setting when it is
  // called, not at load time.
  if (*c.difficulty) f.w.prefs().SetString("DifficultyLevel", c.difficulty);
  EXPECT_FLOAT_EQ(f.level()->CalculateAdjustedTimeForDifficulty(), c.seconds);
  EXPECT_TRUE(f.w.log().Contains(c.logged)) << f.w.log().Dump();
  // The first call only returns the seconds; this one stores them as the time left on the level
  // model.
  f.level()->AdjustTimeTrialTimerForDifficulty();
  EXPECT_FLOAT_EQ(f.levelModel()->remainingTime, c.seconds);
}

// Easy gives more time and Hard less: 2 x 60 x 1.3 = 156 s and 2 x 60 x 0.7 = 84 s. The log gives
// the same result in minutes with one decimal, so 156 s reads as 2.6. An unknown name such as
// "Insane" keeps the authored time.
INSTANTIATE_TEST_SUITE_P(
    LevelController, Allowance,
    ::testing::Values(
        AllowanceCase{2, "Easy", 156, "Easy difficulty: Adjusting time trial timer by 30% to 2.6 minutes"},
        AllowanceCase{2, "Medium", 120, "Medium difficulty: Keeping default time trial timer at 2.0 minutes"},
        AllowanceCase{2, "Hard", 84, "Hard difficulty: Adjusting time trial timer by 30% to 1.4 minutes"},
        AllowanceCase{2, "", 120, "Medium difficulty: Keeping default time trial timer at 2.0 minutes"},
        AllowanceCase{2, "Insane", 120, "Medium difficulty"},
        AllowanceCase{1, "Hard", 42, "to 0.7 minutes"},
        AllowanceCase{1, "Easy", 78, "to 1.3 minutes"}));

}  // namespace
}  // namespace brim::racetest
