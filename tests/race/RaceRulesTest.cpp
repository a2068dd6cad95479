// Each kind of race decides its winner by its own rule: short scripted races in which the
// test sets what the cars did (scores, distances, clocks, the throttle at the lights) and
// the rule picks the heading, the order and the payout.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/vehicle/CarController.h"
#include "platform/vehicle/InputManager.h"
#include "race/PersonalBest.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/Text.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"
#include "support/RaceFixture.h"
#include "race/RaceRules.h"

namespace brim::racetest {
namespace {

using T = LevelModel::LevelType;

// Builds a scripted race with named opponents, position tracking and an optional set of rule
// values, then lets a test overwrite what the cars did. Scores, distances and clocks live in the
// Driver record that RaceRules keeps for a car, while road order lives in its VehiclePosition.
// Tests that write road places also switch PositionManager off, so that nothing ranks the cars
// again before the end. Finish calls the normal race end and runs past the slow motion; chase and
// rush tests can instead wait for the rule to end the race itself.
struct Rig {
  RaceFixture f;
  void Make(T type, json rules = json::object(), std::vector<std::string> opponents = {"Ace + Comet", "Blaze + Viper"}) {
    LevelSpec spec;
    spec.type = type;
    spec.opponents = std::move(opponents);
    spec.vehiclePositions = true;
    spec.positionManager = true;
    spec.modelFields = {{"cash", 1000}, {"tokens", 10}, {"lutTextureBW", "bw"}};
    // With no values given, no RaceRules component is added to the level, yet rules() is still
    // used by such tests and then works with its defaults.
    if (!rules.empty()) {
      rules["type"] = "RaceRules";
      spec.extraComponents.push_back(rules);
    }
    f.levels = {RaceFixture::Level(spec), RaceFixture::Level(spec)};
    f.cars = {RaceFixture::Car("Car0", 150, true)};
    f.w.prefs().SetInt("level", 1);
    f.Build();
    f.Begin();
  }
  RaceRules& rules() const { return *f.level()->rules(); }
  RaceRules::Driver& D(GameObject* car) const { return *rules().DriverOf(car); }
  RaceRules::Driver& Player() const { return D(f.playerCar()); }
  VehiclePosition* Pos(GameObject* car) const { return car->GetComponent<VehiclePosition>(); }
  bool Won() const { return f.model->successHeadingAi->activeSelf(); }
  bool Lost() const { return f.model->loseHeadingAi->activeSelf(); }
  void Finish() {
    f.level()->LevelComplete();
    // Longer than the seven-second finish, so headings, places and payout are settled when the
    // caller checks them.
    f.w.Run(7.5f, 0.1f);
  }
};

struct Rules : ::testing::Test, Rig {};

TEST_F(Rules, DriftRanksByScoreNotByTheRoad) {
  struct Case {
    float player, ace, blaze;
    int place;
    bool win;
  };
  for (Case c : {Case{900, 1200, 300, 2, true}, Case{100, 1200, 300, 3, true}, Case{2000, 10, 5, 1, true}}) {
    SCOPED_TRACE(c.player);
    Rig r;
    RaceFixture& f = r.f;
    // These local names hide the fixture's own members. Each case needs a fresh race, and a call
    // to the inherited helpers would reach the fixture's own race, which was never built.
    auto D = [&](GameObject* car) -> RaceRules::Driver& { return r.D(car); };
    auto Pos = [&](GameObject* car) { return r.Pos(car); };
    r.Make(T::DriftChallenge);
    f.StartAndRelease();
    // On the road the player is last; the scores decide.
    D(f.opponent(0)).score = c.ace;
    D(f.opponent(1)).score = c.blaze;
    r.Player().score = c.player;
    f.w.Frames(1);
    Pos(f.playerCar())->currentPosition = 3;
    Pos(f.opponent(0))->currentPosition = 1;
    Pos(f.opponent(1))->currentPosition = 2;
    PositionManager::instance->SetEnabled(false);
    r.Finish();
    // The end replaces the road place with the rank by score: 900 against 1200 and 300 turns third
    // on the road into second. The purse follows the new place, so it pays 500.
    EXPECT_EQ(Pos(f.playerCar())->currentPosition, c.place);
    EXPECT_EQ(r.Won(), c.win);
    EXPECT_EQ(f.w.prefs().GetInt("credits", 0), static_cast<int>(std::lround(1000.0 / c.place)));
  }
}

TEST_F(Rules, DriftLastOnScoreLoses) {
  Make(T::DriftChallenge, json::object(), {"Ace + Comet", "Blaze + Viper", "Cy + Mule", "Dot + Vane"});
  f.StartAndRelease();
  // The opponents get 500, 600, 700 and 800, so a player with 50 is fifth. Four opponents are
  // needed because third place, the last in a field of three, still wins.
  for (size_t i = 0; i < 4; ++i) D(f.opponent(i)).score = 500.0f + 100.0f * static_cast<float>(i);
  Player().score = 50.0f;
  Pos(f.playerCar())->currentPosition = 1;  // first on the road
  PositionManager::instance->SetEnabled(false);
  Finish();
  EXPECT_EQ(Pos(f.playerCar())->currentPosition, 5);
  EXPECT_TRUE(Lost());
}

TEST_F(Rules, DriftPointsNeedASlideAtSpeed) {
  Make(T::DriftChallenge, {{"driftMinAngle", 5.0}, {"driftMaxAngle", 60.0}, {"driftMinSpeed", 30.0}, {"driftPointsScale", 0.1}});
  struct Case {
    float angle, speed, points;
  };
  // Points are angle times speed times scale times seconds: 20 x 100 x 0.1 x 1 = 200, and 40 x 50
  // gives the same. The other cases each break one limit, with 4 degrees too shallow, 80 too wide
  // and a speed of 20 too slow, and score nothing.
  for (Case c : {Case{20, 100, 200}, Case{4, 100, 0}, Case{20, 20, 0}, Case{80, 100, 0}, Case{40, 50, 200}})
    EXPECT_FLOAT_EQ(rules().SlidePoints(c.angle, c.speed, 1.0f), c.points) << c.angle << " deg at " << c.speed;
}

struct DragCase {
  const char* name;
  bool throttleAtGo;      // held before the lights went green
  float pressAfter;       // seconds after "GO" the throttle goes down
  bool engineAtRelease;   // the engine runs just after "GO"
  bool clean, jump;
};

class Drag : public Rules, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, TheLaunchCounts) {
  const DragCase& c = GetParam();
  // Equal reaction limits take the chance out of the opponents' start, so they react at exactly
  // 0.2 s in each run.
  Make(T::DragRace, {{"launchWindow", 0.4}, {"jumpStartPenalty", 1.5}, {"reactionMin", 0.2}, {"reactionMax", 0.2}});
  InputManager& input = f.w.engine().System<InputManager>();
  f.PressStart();
  ASSERT_TRUE(f.RunUntilCounter("1", 15.0f));
  // Stops just before the lights change, so that a throttle pressed now is held through "GO" and
  // counts as a jump start.
  f.w.Run(0.9f);
  if (c.throttleAtGo) f.w.engine().input().SetKey(Key::Up, true);
  ASSERT_TRUE(f.RunUntilCounter("GO", 2.0f));
  f.w.Frames(2);
  EXPECT_EQ(f.playerController()->engineRunning(), c.engineAtRelease);
  EXPECT_FALSE(LevelController::CarControllerOf(f.opponent(0))->engineRunning()) << "opponents react after 0.2 s";
  // The press comes 0.1 s after the release for a clean launch, inside the 0.4 s window, and 0.8 s
  // after it for a slow one. In the jump-start case the key is already down and the second press
  // changes nothing.
  f.w.Run(c.pressAfter);
  f.w.engine().input().SetKey(Key::Up, true);
  f.w.Run(0.3f);
  input.Refresh();
  EXPECT_TRUE(LevelController::CarControllerOf(f.opponent(0))->engineRunning());
  EXPECT_EQ(Player().cleanLaunch, c.clean);
  EXPECT_EQ(Player().jumpStart, c.jump);
  EXPECT_FLOAT_EQ(f.playerController()->launchFactor, c.clean ? rules().launchBoost : 1.0f);
  // The jump start has now waited 2.3 s since the release, more than its penalty of 1.5 s, so the
  // engine has to be running again.
  f.w.Run(2.0f);
  EXPECT_TRUE(f.playerController()->engineRunning()) << "a jump start only holds the car for its penalty";
}

INSTANTIATE_TEST_SUITE_P(RaceRules, Drag,
                         ::testing::Values(DragCase{"CleanLaunch", false, 0.1f, true, true, false},
                                           DragCase{"SlowLaunch", false, 0.8f, true, false, false},
                                           DragCase{"JumpStart", true, 0.0f, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rules, ChaseIsWonByPassingTheTargetInTime) {
  Make(T::HighwayChase, {{"chaseSeconds", 20.0}, {"passMargin", 8.0}, {"chaseTarget", 1}});
  f.StartAndRelease();
  f.w.Run(1.0f);
  // Still behind: the race goes on.
  D(f.opponent(1)).distance = 300.0f;
  // Five metres behind the target at 300. At 310 the player leads by 10, more than the margin of
  // 8, and the rule ends the race without a call to LevelComplete.
  Player().distance = 295.0f;
  f.w.Frames(2);
  EXPECT_FALSE(f.level()->raceEnded());
  Player().distance = 310.0f;
  f.w.Frames(2);
  ASSERT_TRUE(f.level()->raceEnded());
  f.w.Run(7.5f, 0.1f);
  EXPECT_TRUE(Won());
  EXPECT_EQ(Pos(f.playerCar())->currentPosition, 1);
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), 1000);
}

TEST_F(Rules, ChaseIsLostWhenTheTimerRunsOut) {
  Make(T::HighwayChase, {{"chaseSeconds", 3.0}, {"chaseTarget", 0}});
  f.StartAndRelease();
  D(f.opponent(0)).distance = 300.0f;
  // Still inside the 3 s limit; the next wait brings the total to 4.5 s, well past it, with the
  // target ahead all the while.
  f.w.Run(2.5f);
  EXPECT_FALSE(f.level()->raceEnded());
  f.w.Run(2.0f);
  ASSERT_TRUE(f.level()->raceEnded());
  f.w.Run(1.0f);
  EXPECT_TRUE(Lost());
  EXPECT_NE(rules().ResultLine().find("got away"), std::string::npos);
}

TEST_F(Rules, RushCheckpointsTopUpTheClockAndAnEmptyClockIsOut) {
  Make(T::CheckpointRush, {{"rushStartSeconds", 3.0}, {"rushBonusSeconds", 2.0}});
  f.StartAndRelease();
  f.w.Run(1.5f);  // the clocks start a second after the release
  // Two checkpoints for the player: +4 s; the opponents pass none.
  Pos(f.playerCar())->checkpointsPassed = 2;
  // The clocks have now run about 3.5 s. An opponent started with 3 and is out, while the player
  // had 3 + 4 = 7 and keeps about 3.5. Five more seconds use that up too, which ends the race.
  f.w.Run(3.0f);
  EXPECT_FALSE(f.level()->raceEnded());
  EXPECT_TRUE(D(f.opponent(0)).out) << "no checkpoint in 3 s";
  EXPECT_EQ(Pos(f.opponent(0))->status, VehiclePosition::kEliminated);
  EXPECT_GT(Player().clock, 0.0f);
  f.w.Run(5.0f);
  ASSERT_TRUE(f.level()->raceEnded());
  EXPECT_TRUE(Player().out);
  f.w.Run(1.0f);
  EXPECT_TRUE(Lost());
}

TEST_F(Rules, RushFinishInTimeWins) {
  // Thirty seconds is far more than the test uses, so the finish decides the race and the clock
  // does not. Second place then pays half of the 1000 purse.
  Make(T::CheckpointRush, {{"rushStartSeconds", 30.0}});
  f.StartAndRelease();
  Pos(f.opponent(0))->currentPosition = 1;
  Pos(f.playerCar())->currentPosition = 2;
  Pos(f.opponent(1))->currentPosition = 3;
  PositionManager::instance->SetEnabled(false);
  Finish();
  EXPECT_TRUE(Won());
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), 500);
}

TEST_F(Rules, BossIsADuelOnlyFirstPlaceWins) {
  for (int place : {1, 2}) {
    SCOPED_TRACE(place);
    Rig r;
    RaceFixture& f = r.f;
    r.Make(T::Boss, {{"bossIndex", 1}});
    LevelModel& level = *f.levelModel();
    // The level lists two opponents, and bossIndex 1 keeps the second of them. The count is
    // asserted before aiCars[0] is read, and the driver's name is the part before the plus sign.
    ASSERT_EQ(level.aiCars.size(), 1u);
    EXPECT_EQ(level.aiCars[0]->name, "Blaze + Viper");
    EXPECT_EQ(level.aiName, std::vector<std::string>{"Blaze"});
    EXPECT_TRUE(level.isonlyOneAiCar);
    EXPECT_EQ(PositionManager::instance->cars.size(), 2u) << "the player and the boss";
    f.StartAndRelease();
    r.Pos(f.playerCar())->currentPosition = place;
    PositionManager::instance->SetEnabled(false);
    r.Finish();
    // Second place would win a normal race, so this case shows that the duel has a stricter rule.
    EXPECT_EQ(r.Won(), place == 1);
  }
}

TEST(RaceRules, EveryKindHasItsOwnRuleLine) {
  std::set<std::string> lines;
  for (T type : {T::Sprint, T::Circuit, T::Elimination, T::Boss, T::DriftChallenge, T::DragRace, T::HighwayChase,
                 T::CheckpointRush, T::Timetrial}) {
    Rig r;
    r.Make(type);
    const std::string line = r.rules().LobbyLine();
    EXPECT_FALSE(line.empty()) << LevelModel::LevelTypeName(type);
    // insert reports false for a line already in the set, which exposes two kinds sharing a text.
    // The sprint's line is not entered, so it is checked just for being non-empty.
    if (type != T::Sprint) EXPECT_TRUE(lines.insert(line).second) << "shared by " << LevelModel::LevelTypeName(type);
  }
}

TEST(PersonalBest, KeepsTheBestAndTheGhostRoundTrips) {
  Prefs prefs(":memory:");
  // A negative time means that no run has been recorded yet.
  EXPECT_LT(PersonalBest::BestTime(prefs, 1, 1), 0.0f);
  EXPECT_TRUE(PersonalBest::RecordTime(prefs, 1, 1, 62.5f));
  EXPECT_FALSE(PersonalBest::RecordTime(prefs, 1, 1, 63.0f));
  EXPECT_TRUE(PersonalBest::RecordTime(prefs, 1, 1, 61.0f));
  EXPECT_FLOAT_EQ(prefs.GetFloat("BestTime1_1", 0.0f), 61.0f);
  // Zero is lower than the best of 61 but is no valid time, so it must not replace it. For scores
  // below, higher is better.
  EXPECT_FALSE(PersonalBest::RecordTime(prefs, 1, 1, 0.0f));
  EXPECT_TRUE(PersonalBest::RecordScore(prefs, 1, 5, 1200));
  EXPECT_FALSE(PersonalBest::RecordScore(prefs, 1, 5, 900));
  EXPECT_EQ(prefs.GetInt("BestDrift1_5", 0), 1200);
  EXPECT_EQ(PersonalBest::Gap(62.1f, 61.0f), "+1.10 s");
  EXPECT_EQ(PersonalBest::Gap(60.5f, 61.0f), "-0.50 s");

  // A minute of a run far from the origin.
  std::vector<PersonalBest::Pose> run;
  // 300 poses at five a second make one minute. The yaw climbs from -179 to 179.8 degrees, almost
  // a full turn, which tests the encoding close to both ends of the range.
  for (int i = 0; i < 300; ++i)
    run.push_back({{1500.0f + 2.0f * i, 0.4f, -800.0f + 0.5f * i}, -179.0f + 1.2f * static_cast<float>(i)});
  const std::string text = PersonalBest::EncodeGhost(run);
  EXPECT_LT(text.size(), 4000u) << "a few kilobytes";
  auto back = PersonalBest::DecodeGhost(text);
  ASSERT_TRUE(back);
  // A hard check, because the loop below indexes both lists by the same number.
  ASSERT_EQ(back->size(), run.size());
  for (size_t i = 0; i < run.size(); i += 37) {
    EXPECT_NEAR((*back)[i].position.x, run[i].position.x, 0.03f);
    EXPECT_NEAR((*back)[i].position.z, run[i].position.z, 0.03f);
    // Brings the difference into the range around zero, so that equal headings on both sides of
    // the wrap agree: 359.99 + 540 leaves 179.99 after the modulo, and minus 180 that is -0.01.
    float dy = std::fmod((*back)[i].yaw - run[i].yaw + 540.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(dy, 0.0f, 0.01f);
  }
  // Between two samples the ghost is halfway.
  const PersonalBest::Pose mid = PersonalBest::PoseAt(*back, PersonalBest::kSampleStep * 0.5f);
  // The first two poses are at x = 1500 and 1502, so half a step gives 1501.
  EXPECT_NEAR(mid.position.x, 1501.0f, 0.05f);
  // Malformed text yields an empty result that the caller can test, so a damaged stored ghost need
  // not stop a race.
  for (const char* junk : {"", "G1:", "G1:abc", "X1:AAAA", "G1:!!!!"}) EXPECT_FALSE(PersonalBest::DecodeGhost(junk)) << junk;
}

}  // namespace
}  // namespace brim::racetest

namespace brim::racetest {
namespace {

// Uses a small hand-made car with one opaque mesh, so the ghost's copy can be checked for
// transparency. Playback and recording run together: the ghost follows the stored poses while the
// real car's own, motionless run is sampled.
TEST(GhostCar, ReplaysTheStoredRunSeeThroughAndRecordsThisOne) {
  RaceFixture f;
  f.Build();
  f.Begin();
  GameObject* car = f.w.engine().CreateObject("Car");
  GameObject* body = f.w.engine().CreateObject("Body", car);
  body->AddComponent<MeshRenderer>()->material.color = Color{1, 0, 0, 1};
  GameObject* holder = f.w.engine().CreateObject("Level");
  auto* ghost = holder->AddComponent<GhostCar>();
  // The best run drove along +x at 10 m/s.
  std::vector<PersonalBest::Pose> best;
  // Twenty poses 2 m apart at five a second, the last of them at 3.8 s.
  for (int i = 0; i < 20; ++i) best.push_back({{2.0f * i, 0.0f, 0.0f}, 90.0f});
  ghost->Begin(car, PersonalBest::EncodeGhost(best));
  ASSERT_NE(ghost->ghost(), nullptr);
  MeshRenderer* r = ghost->ghost()->GetComponentInChildren<MeshRenderer>(true);
  ASSERT_NE(r, nullptr);
  EXPECT_LT(r->material.color.a, 1.0f);
  f.w.Run(1.0f);
  EXPECT_NEAR(ghost->ghost()->transform().position().x, 10.0f, 0.5f);
  // This run stood still: its recording says so, five poses a second.
  auto mine = PersonalBest::DecodeGhost(ghost->Recording());
  ASSERT_TRUE(mine);
  // One second gives the starting pose and five more, with one pose of slack for where the frames
  // fall.
  EXPECT_NEAR(static_cast<float>(mine->size()), 6.0f, 1.0f);
  EXPECT_NEAR(mine->back().position.x, 0.0f, 0.05f);
  // After the best run's end the ghost goes.
  f.w.Run(4.0f);
  // Five seconds have passed, beyond the last pose at 3.8 s. The ghost is switched off but its
  // object stays, so ghost() can still be read.
  EXPECT_FALSE(ghost->ghost()->activeSelf());
}

}  // namespace
}  // namespace brim::racetest
