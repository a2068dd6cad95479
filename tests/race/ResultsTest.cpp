// The results screen: the result list in both orders, "Driver + Car" names, the player's
// name, and the position rewards with halves rounded to even.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

using T = LevelModel::LevelType;

// Runs a race up to its end and checks the rows of the finish screen and the sums written to the
// preferences. Make builds and starts the race and freezes the standings, Place writes a car's
// place and status by hand, and ShowRaceFinishedUI then turns them into rows and a payout. Car 0
// is the player, and the opponents follow in the order of the LevelSpec. The time trial tests
// build their own fixture, because they have no standings and go through LevelComplete first.
struct Results : ::testing::Test {
  RaceFixture f;
  // A race of `type` with the player ("You + Falcon") and the opponents, standings set by
  // hand: the position manager is switched off so it does not re-rank them.
  void Make(T type, std::vector<std::string> opponents = {"Ace + Comet", "Blaze + Viper"}) {
    LevelSpec spec;
    spec.type = type;
    spec.opponents = std::move(opponents);
    spec.vehiclePositions = true;
    spec.positionManager = true;
    // The expected rewards below are worked out from this purse of 1000 cash and 10 tokens, so
    // changing it means changing their tables too.
    spec.modelFields = {{"cash", 1000}, {"tokens", 10}, {"totalLaps", 2}, {"weather", "Night"}};
    f.levels = {RaceFixture::Level(spec)};
    f.cars = {RaceFixture::Car("You + Falcon", 150, true)};
    f.w.prefs().SetInt("level", 0);
    f.Build();
    f.Begin();
    f.w.Frames(1);  // the position manager's first frame lists the player's car
    ASSERT_NE(PositionManager::instance, nullptr);
    PositionManager::instance->SetEnabled(false);
    // A boss race is a duel: the boss alone stays on the grid.
    ASSERT_EQ(PositionManager::instance->allCars.size(), type == T::Boss ? 2u : spec.opponents.size() + 1);
  }
  PositionManager& pm() const { return *PositionManager::instance; }
  // The index refers to allCars, which keeps its cars and their order when a test shortens the
  // list in cars.
  VehiclePosition* Pos(size_t car) const { return pm().allCars[car]->GetComponent<VehiclePosition>(); }
  void Place(size_t car, int position, const char* status = VehiclePosition::kInRace) {
    Pos(car)->currentPosition = position;
    Pos(car)->status = status;
  }
  // Joins the four texts of one row. A row without a car has four empty texts and reads " |  |  |
  // ", which the tests compare against.
  std::string Row(size_t k) const {
    const GamePlayModel& m = *f.model;
    return f.Txt(m.finishedPlayerNameTxts[k]) + " | " + f.Txt(m.finishedPlayerVehicleTxts[k]) + " | " +
           f.Txt(m.finishedPlayerStatusTxts[k]) + " | " + f.Txt(m.finishedaiPlayerPoints[k]);
  }
};

// The credits are the amount added by the race, not the balance afterwards.
struct RewardCase {
  int place;
  int credits, tokens, xp;
};

class Rewards : public Results, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, DividedByThePlaceWithHalvesToEven) {
  const RewardCase& c = GetParam();
  Make(T::Sprint);
  // A balance from before shows that the reward is added to it: first place ends at 1030, while
  // the screen shows only the 1000 earned.
  f.w.prefs().SetInt("credits", 30);
  // The field has three cars, yet the cases go up to place 6. The reward follows from the place
  // number alone and is not capped by the size of the field.
  Place(0, c.place);
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), 30 + c.credits);
  EXPECT_EQ(f.w.prefs().GetInt("token", 0), c.tokens);
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), c.xp);
  EXPECT_EQ(f.Txt(f.model->finishedcashText), std::to_string(c.credits));
  EXPECT_EQ(f.Txt(f.model->finishedtokenText), std::to_string(c.tokens));
  EXPECT_TRUE(f.w.log().Contains("playerPoints: " + std::to_string(c.xp)));
}

// Credits and tokens are the purse divided by the place. Place 4 gives 10 / 4 = 2.5 tokens, which
// rounds to the even 2, and place 6 gives 1000 / 6 = 166.67, which rounds to 167. The xp does not
// come from the purse: it drops by 25 a place and is 0 from place 5 on.
INSTANTIATE_TEST_SUITE_P(GamePlayController, Rewards,
                         ::testing::Values(RewardCase{1, 1000, 10, 100}, RewardCase{2, 500, 5, 75},
                                           RewardCase{3, 333, 3, 50}, RewardCase{4, 250, 2, 25},
                                           RewardCase{5, 200, 2, 0}, RewardCase{6, 167, 2, 0}));

TEST_F(Results, ListShowsNamesCarsStatusAndPoints) {
  Make(T::Circuit);
  // The name is stored after the race was built, so the row can show it only if it is read when
  // the results are filled in.
  f.w.prefs().SetString("username", "Speedy");
  Place(0, 1, VehiclePosition::kCompleted);
  Place(1, 2);
  Place(2, 3);
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(Row(0), "1 . Speedy | Falcon | COMPLETED | 100");
  EXPECT_EQ(Row(1), "2 . Ace | Comet | In Race | 75");
  EXPECT_EQ(Row(2), "3 . Blaze | Viper | In Race | 50");
  EXPECT_EQ(Row(3), " |  |  | ");
  GamePlayModel& m = *f.model;
  EXPECT_TRUE(m.raceFinishedUi->activeSelf());
  EXPECT_TRUE(m.racefinishedUiAi->activeSelf());
  EXPECT_FALSE(m.racefinishedUiTT->activeSelf());
  EXPECT_FALSE(m.raceCamera->activeSelf());
  EXPECT_FALSE(m.miniMap->activeSelf());
  EXPECT_TRUE(m.audiolistnerTemp->activeSelf());
  EXPECT_EQ(f.Txt(m.finishedlapText), "2");
  EXPECT_EQ(f.Txt(m.finishedweatherText), "Night");
}

TEST_F(Results, UnnamedPlayerAndNamesWithoutACarPart) {
  // Without a "+" the whole name, trimmed, is the driver and the car stays empty. With two of them
  // the second part is the car and "Extra" is dropped.
  Make(T::Sprint, {"  Solo  ", "Max+ Turbo +Extra"});
  Place(0, 3);
  Place(1, 1);
  Place(2, 2);
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(Row(0), "1 . Solo |  | In Race | 100");
  EXPECT_EQ(Row(1), "2 . Max | Turbo | In Race | 75");
  EXPECT_EQ(Row(2), "3 . Player | Falcon | In Race | 50");  // "username" absent
}

TEST_F(Results, OrdinaryRacesListTheRemainingCarsByPlace) {
  Make(T::Sprint);
  Place(0, 2);
  Place(1, 3);
  Place(2, 1);
  // The rows come from cars, not allCars, so Ace is missing although it still holds place 3. The
  // two that remain are sorted by place, not by their order in the list.
  pm().cars = {pm().allCars[0], pm().allCars[2]};  // Ace left the standings
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(Row(0), "1 . Blaze | Viper | In Race | 100");
  EXPECT_EQ(Row(1), "2 . Player | Falcon | In Race | 75");
  EXPECT_EQ(Row(2), " |  |  | ");
}

TEST_F(Results, EliminationListsTheWinnerThenTheEliminatedByTheirRank) {
  Make(T::Elimination, {"Ace + Comet", "Blaze + Viper", "Cruz + Drake"});
  // The player won although its place was last written as 2.
  Place(0, 2, VehiclePosition::kCompleted);
  Place(1, 1, VehiclePosition::kEliminated);
  Place(2, 4, VehiclePosition::kEliminated);
  Place(3, 3, VehiclePosition::kEliminated);
  // The car still in the standings takes the first row whatever its place. The others follow by
  // ascending place: 1, 3, 4. The number and points in a row come from the stored place, so the
  // top row reads 2 and 75.
  pm().cars = {pm().allCars[0]};
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(Row(0), "2 . Player | Falcon | COMPLETED | 75");
  EXPECT_EQ(Row(1), "1 . Ace | Comet | ELIMINATED | 100");
  EXPECT_EQ(Row(2), "3 . Cruz | Drake | ELIMINATED | 50");
  EXPECT_EQ(Row(3), "4 . Blaze | Viper | ELIMINATED | 25");
}

TEST_F(Results, MoreCarsThanRowsListOnlyWhatFits) {
  // The row count is set before Make, because Make builds the race and its screen.
  f.resultRows = 2;
  Make(T::Sprint);
  Place(0, 3);
  Place(1, 1);
  Place(2, 2);
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(Row(0), "1 . Ace | Comet | In Race | 100");
  EXPECT_EQ(Row(1), "2 . Blaze | Viper | In Race | 75");
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), 50);  // the player is still paid
}

TEST_F(Results, PlayerWithoutAPlaceIsPaidAsLast) {
  Make(T::Sprint);
  // Place 0 cannot divide the purse. The place is taken as the number of cars, 3, which gives 1000
  // / 3 = 333 credits, 10 / 3 = 3 tokens and 50 xp.
  Place(0, 0);
  Place(1, 1);
  Place(2, 2);
  f.driver->ShowRaceFinishedUI();
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "paying the rewards of last place (3)"));
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), 333);
  EXPECT_EQ(f.w.prefs().GetInt("token", 0), 3);
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), 50);
}

// The race pays once, at its end; showing the results again shows the same payout.
TEST_F(Results, ShowingTheResultsAgainPaysNothingMore) {
  Make(T::Sprint);
  Place(0, 1);
  f.driver->ShowRaceFinishedUI();
  // Paying on each call would leave 2000 credits here. The second call must still fill in the
  // amount of the first.
  f.driver->ShowRaceFinishedUI();
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), 1000);
  EXPECT_EQ(f.Txt(f.model->finishedcashText), "1000");
}

// The name becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct TimeTrialPayCase {
  const char* name;
  bool won;
  const char* difficulty;
  int credits, tokens, xp;
};

class TimeTrialPay : public ::testing::TestWithParam<TimeTrialPayCase> {};

TEST_P(TimeTrialPay, AWonTrialPaysItsPurseAndTheResultsShowWhatWasPaid) {
  const TimeTrialPayCase& c = GetParam();
  RaceFixture f;
  LevelSpec spec;
  spec.type = T::Timetrial;
  spec.modelFields = {{"cash", 800}, {"tokens", 4}, {"weather", "Fog"}};
  f.levels = {RaceFixture::Level(spec)};
  f.w.prefs().SetString("DifficultyLevel", c.difficulty);
  f.Build();
  f.Begin();
  // The timer is switched on first, so that finding it inactive later proves the results screen
  // hid it.
  f.model->timeTrailTimerText->SetActive(true);
  LevelModel& level = *f.levelModel();
  level.completedtimetrial = 45.0f;
  level.isTimeRunning = c.won;  // still running at the finish line: within the allowance
  // The time and the running flag have to be in place before the level is completed, and the
  // results are shown only after that.
  LevelController::Instance->LevelComplete();
  f.driver->ShowRaceFinishedUI();
  GamePlayModel& m = *f.model;
  EXPECT_TRUE(m.racefinishedUiTT->activeSelf());
  EXPECT_FALSE(m.racefinishedUiAi->activeSelf());
  EXPECT_FALSE(m.timeTrailTimerText->activeSelf());
  EXPECT_EQ(f.Txt(m.finishedtimeTextTT), "45 Sec");
  EXPECT_EQ(f.Txt(m.finishedcashTextTT), std::to_string(c.credits));
  EXPECT_EQ(f.Txt(m.finishedtokenTextTT), std::to_string(c.tokens));
  EXPECT_EQ(f.Txt(m.finishedweatherTextTT), "Fog");
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), c.credits);
  EXPECT_EQ(f.w.prefs().GetInt("token", 0), c.tokens);
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), c.xp);
}

// Against Medium, Hard pays 1.4 times and Easy 0.8 times the purse. Hard gives 800 * 1.4 = 1120
// credits and 4 * 1.4 = 5.6, so 6 tokens; Easy gives 640 and 3.2, so 3. The xp stays at 100 for
// any win.
INSTANTIATE_TEST_SUITE_P(GamePlayControllerResults, TimeTrialPay,
                         ::testing::Values(TimeTrialPayCase{"WonMedium", true, "Medium", 800, 4, 100},
                                           TimeTrialPayCase{"WonHard", true, "Hard", 1120, 6, 100},
                                           TimeTrialPayCase{"WonEasy", true, "Easy", 640, 3, 100},
                                           TimeTrialPayCase{"LostPaysNothing", false, "Hard", 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

struct KindPayCase {
  const char* name;
  T type;
  const char* difficulty;
  int place;
  int credits, tokens, xp;
};

class KindPay : public Results, public ::testing::WithParamInterface<KindPayCase> {};

TEST_P(KindPay, EveryOpponentKindPaysByPlaceAndDifficulty) {
  const KindPayCase& c = GetParam();
  // The difficulty is stored before Make, so it is there from the first moment of the race.
  f.w.prefs().SetString("DifficultyLevel", c.difficulty);
  Make(c.type);
  Place(0, c.place, VehiclePosition::kCompleted);
  // Ace takes first place unless the player has it. When the player is third, Blaze shares that
  // place, which does not matter here because the payout uses the player's place alone.
  Place(1, c.place == 1 ? 2 : 1);
  // A boss race has two cars, so index 2 would be past the end of allCars.
  if (c.type != T::Boss) Place(2, 3);
  f.driver->ShowRaceFinishedUI();
  EXPECT_TRUE(f.model->racefinishedUiAi->activeSelf());
  EXPECT_EQ(f.w.prefs().GetInt("credits", 0), c.credits);
  EXPECT_EQ(f.w.prefs().GetInt("token", 0), c.tokens);
  EXPECT_EQ(f.w.prefs().GetInt("Xp", 0), c.xp);
  EXPECT_EQ(f.Txt(f.model->finishedcashText), std::to_string(c.credits));
  EXPECT_EQ(f.Txt(f.model->finishedtokenText), std::to_string(c.tokens));
  EXPECT_NE(Row(0), " |  |  | ") << "the result list is filled";
}

// The purse is scaled by difficulty and divided by place, then rounded once. Third on Easy gives
// 1000 * 0.8 / 3 = 266.67, so 267, and 10 * 0.8 / 3 = 2.67, so 3. Rounding after the division as
// well would give 333 * 0.8 = 266.4, so 266, and only 2 tokens.
INSTANTIATE_TEST_SUITE_P(
    GamePlayControllerResults, KindPay,
    ::testing::Values(KindPayCase{"BossWinMedium", T::Boss, "Medium", 1, 1000, 10, 100},
                      KindPayCase{"DriftSecondHard", T::DriftChallenge, "Hard", 2, 700, 7, 75},
                      KindPayCase{"DragThirdEasy", T::DragRace, "Easy", 3, 267, 3, 50},
                      KindPayCase{"ChaseWinHard", T::HighwayChase, "Hard", 1, 1400, 14, 100},
                      KindPayCase{"RushSecondEasy", T::CheckpointRush, "Easy", 2, 400, 4, 75}),
    [](const auto& info) { return info.param.name; });

TEST(GamePlayControllerResults, NameParts) {
  struct Case {
    const char* name;
    const char* driver;
    const char* car;
  };
  // The spaces around "+" are optional. A name that starts with "+" has an empty driver, and an
  // empty name gives two empty parts.
  for (Case c : {Case{"Ace + Comet", "Ace", "Comet"}, Case{"Ace+Comet+Red", "Ace", "Comet"}, Case{"Solo", "Solo", ""},
                 Case{" + Ghost", "", "Ghost"}, Case{"", "", ""}}) {
    EXPECT_EQ(GamePlayController::DriverPart(c.name), c.driver) << c.name;
    EXPECT_EQ(GamePlayController::CarPart(c.name), c.car) << c.name;
  }
}

TEST(GamePlayControllerResults, RoundingAndPoints) {
  // Rounding halves up would give 3 here and 1 for 0.5; truncating would give 3 for 3.5. The pairs
  // together leave only rounding to even.
  EXPECT_EQ(GamePlayController::RoundHalfEven(2.5), 2);
  EXPECT_EQ(GamePlayController::RoundHalfEven(3.5), 4);
  EXPECT_EQ(GamePlayController::RoundHalfEven(166.6667), 167);
  EXPECT_EQ(GamePlayController::RoundHalfEven(0.5), 0);
  EXPECT_EQ(GamePlayController::PointsForPosition(1), 100);
  EXPECT_EQ(GamePlayController::PointsForPosition(4), 25);
  EXPECT_EQ(GamePlayController::PointsForPosition(5), 0);
  EXPECT_EQ(GamePlayController::PointsForPosition(9), 0);
}

}  // namespace
}  // namespace brim::racetest
