// The race configuration: HUD switches, the selected car, the player's top speed from the
// catalogue, and the catalogue entries named by id.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "support/RaceFixture.h"

namespace brim::racetest {
namespace {

// Drives a GamePlayModel through prefs and catalogue entries and checks what it does to the HUD
// objects and to the spawned car's controller. A RaceFixture supplies the built scene; a test then
// sets its inputs and calls the model method directly, so the result comes from that call. The top
// speed depends on order: the driver spawns a car from the selection, and UpdateCarSpeed then
// writes the speed of the matching catalogue entry to that car. The last tests cover entries
// looked up by id and the level lists by chapter.
struct HudCase {
  const char* name;
  std::map<std::string, std::string> prefs;
  bool speedo, lapTimer, miniMap, position;  // expected visible afterwards
};

class HudSwitches : public ::testing::TestWithParam<HudCase> {};

// The prefs are written after Build, so the explicit updateUiElements call is what applies them.
// Both speedometers follow the single speedoMeterType pref and must change together.
TEST_P(HudSwitches, HideOnlyWhatReadsExactlyOff) {
  const HudCase& c = GetParam();
  RaceFixture f;
  f.Build();
  for (auto& [k, v] : c.prefs) f.w.prefs().SetString(k, v);
  f.model->updateUiElements();
  EXPECT_EQ(f.model->SpeedoMeter->activeSelf(), c.speedo);
  EXPECT_EQ(f.model->SpeedoMeter2->activeSelf(), c.speedo);
  EXPECT_EQ(f.model->LapTimer->activeSelf(), c.lapTimer);
  EXPECT_EQ(f.model->MiniMap->activeSelf(), c.miniMap);
  EXPECT_EQ(f.model->PositionIndicator->activeSelf(), c.position);
}

// The lambda turns each case's name into the test suffix, so names must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    GamePlayModel, HudSwitches,
    ::testing::Values(HudCase{"SpeedoOnly", {{"speedoMeterType", "Off"}}, false, true, true, true},
                      HudCase{"AllOff",
                              {{"speedoMeterType", "Off"}, {"LapTimer", "Off"}, {"miniMap", "Off"},
                               {"PositionIndicator", "Off"}},
                              false, false, false, false},
                      HudCase{"AllAbsent", {}, true, true, true, true},
                      HudCase{"LowerCaseOffCountsAsOn", {{"LapTimer", "off"}, {"miniMap", ""}}, true, true, true, true},
                      HudCase{"MiniMapAndPosition", {{"miniMap", "Off"}, {"PositionIndicator", "Off"}}, true, true,
                              false, false}),
    [](const auto& info) { return info.param.name; });

// The timer is hidden by hand, then its pref is set to "On": the update may hide an element but
// must not bring one back.
TEST(GamePlayModel, UpdateUiElementsNeverShowsAnything) {
  RaceFixture f;
  f.Build();
  f.model->LapTimer->SetActive(false);
  f.w.prefs().SetString("LapTimer", "On");
  f.model->updateUiElements();
  EXPECT_FALSE(f.model->LapTimer->activeSelf());
}

TEST(GamePlayModel, SelectedCarIndexDefaultsToFour) {
  RaceFixture f;
  f.Build();
  EXPECT_EQ(f.model->GetSelectedCarIndex(), 4);
  // The pref is read at each call, so a changed selection shows without rebuilding the scene.
  f.w.prefs().SetInt("SelectedCarIndex", 1);
  EXPECT_EQ(f.model->GetSelectedCarIndex(), 1);
}

// A catalogue entry whose level-1 top speed is `value` with a level-1 bonus of `bonus`.
std::shared_ptr<CarData> Entry(float value, float bonus) {
  auto d = std::make_shared<CarData>();
  // Values step by ten and bonuses by one, so a wrong level in either list gives a different sum.
  d->topSpeed.valuesPerLevel = {value, value + 10, value + 20, value + 30, value + 40};
  d->topSpeed.minValuesPerLevelToAdd = {bonus, bonus + 1, bonus + 2, bonus + 3, bonus + 4};
  return d;
}

struct CarSpeed : ::testing::Test {
  RaceFixture f;
  CarController* car = nullptr;
  void SetUp() override {
    f.Build();
    f.driver->InitializeCar();
    car = f.playerController();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use car without
    // a null check.
    ASSERT_NE(car, nullptr);
  }
};

TEST_F(CarSpeed, TopSpeedIsValuePlusBonusOfTheSelectedEntry) {
  f.w.prefs().SetInt("SelectedCarIndex", 1);
  // Spawning again makes the new selection take effect; the controller is then fetched afresh,
  // since the old pointer belongs to the earlier spawn.
  f.driver->InitializeCar();
  car = f.playerController();
  f.model->cardata = {Entry(150, 1), Entry(200, 5)};
  // The two levels are separate and count from one: level 3 of the values is 200 + 20 = 220, level
  // 2 of the bonuses is 5 + 1 = 6.
  f.model->cardata[1]->topSpeed.currentLevel = 3;
  f.model->cardata[1]->topSpeed.currentMinValueLevel = 2;
  f.model->UpdateCarSpeed();
  EXPECT_FLOAT_EQ(car->maxSpeed, 220.0f + 6.0f);
}

TEST_F(CarSpeed, EmptyCatalogueOrMissingEntryKeepsTheTemplateSpeed) {
  const float authored = car->maxSpeed;
  f.model->cardata.clear();
  f.model->UpdateCarSpeed();
  EXPECT_FLOAT_EQ(car->maxSpeed, authored);
  // Index 0 lies inside the one-entry list, so it is the null entry and not the range that leaves
  // the speed alone.
  f.w.prefs().SetInt("SelectedCarIndex", 0);
  f.model->cardata = {nullptr};
  f.model->UpdateCarSpeed();
  EXPECT_FLOAT_EQ(car->maxSpeed, authored);
}

TEST_F(CarSpeed, IndexOutsideTheCatalogueUsesTheSpawnedCar) {
  // Seven is outside five templates: the spawn took car 0, and so does the speed lookup.
  f.w.prefs().SetInt("SelectedCarIndex", 7);
  f.driver->InitializeCar();
  car = f.playerController();
  // Entry 0 gives 180 + 2 = 182, while falling back to the last entry would give 300.
  f.model->cardata = {Entry(180, 2), Entry(300, 0)};
  f.model->UpdateCarSpeed();
  EXPECT_FLOAT_EQ(car->maxSpeed, 182.0f);
}

TEST_F(CarSpeed, WithoutASelectionTheSpawnedCarZeroGetsItsOwnSpeed) {
  // The plain reading defaults to 4; the spawn falls back to car 0, and so must the speed.
  ASSERT_FALSE(f.w.prefs().HasKey("SelectedCarIndex"));
  // Entry 4 is set well apart at 250, so using GetSelectedCarIndex's default would show at once
  // against the expected 120.
  f.model->cardata = {Entry(120, 0), Entry(130, 0), Entry(140, 0), Entry(150, 0), Entry(250, 0)};
  f.model->UpdateCarSpeed();
  EXPECT_FLOAT_EQ(car->maxSpeed, 120.0f);
}

TEST_F(CarSpeed, CarWithoutControllerIsLeftAlone) {
  // First a car object with no CarController, then no car at all; the test passes if both calls
  // return.
  f.model->CurrentPlayerCar = f.w.Create("Empty Player Car");
  f.model->cardata = {Entry(180, 2)};
  f.model->UpdateCarSpeed();  // nothing to set, nothing to crash
  f.model->CurrentPlayerCar.reset();
  f.model->UpdateCarSpeed();
}

TEST(GamePlayModel, CatalogueEntriesByIdAreTheSharedOnes) {
  RaceFixture f;
  CarCatalogue& catalogue = CarCatalogue::Shared(f.w.engine());
  ASSERT_GE(catalogue.size(), 2) << "the shipped car catalogue did not load";
  const std::vector<std::string> ids = catalogue.carIds();
  // The ids are assigned inside the batch, and cardata is checked only once EndBatch has closed
  // it.
  f.w.engine().BeginBatch();
  auto* m = f.w.Create("Model")->AddComponent<GamePlayModel>();
  m->cardataIds = {ids[1], "NoSuchCar", ids[0]};
  f.w.engine().EndBatch();
  // An unknown id keeps its place as a null entry, so positions in cardata still match those in
  // cardataIds.
  ASSERT_EQ(m->cardata.size(), 3u);
  EXPECT_EQ(m->cardata[0], catalogue.carData()[1]);
  EXPECT_EQ(m->cardata[1], nullptr);
  EXPECT_EQ(m->cardata[2], catalogue.carData()[0]);
  EXPECT_TRUE(f.w.log().Contains(LogLevel::Warning, "'NoSuchCar' is not in the car catalogue"));
}

TEST(GamePlayModel, LevelListsByOneBasedChapter) {
  RaceFixture f;
  f.Build();
  // Chapters run from 1 to 5, and the result points at the model's own list, not a copy. The
  // numbers just outside, 0 and 6, give null, so callers must check.
  EXPECT_EQ(f.model->LevelList(1), &f.model->chapter1Levels);
  EXPECT_EQ(f.model->LevelList(5), &f.model->chapter5Levels);
  EXPECT_EQ(f.model->LevelList(0), nullptr);
  EXPECT_EQ(f.model->LevelList(6), nullptr);
}

}  // namespace
}  // namespace brim::racetest
