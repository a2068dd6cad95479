/*
 * Checks how a car's ten upgrade counters and its lock are written to and read from the preference
 * store. A table ties each stored key to the counter it must hold, and nearly every test walks
 * that table, so saving, loading and first-run defaults are measured against the same list.
 * Counters are filled with distinct numbers to expose a key wired to the wrong field. The last
 * fixture covers the first-run pass, which fills in missing groups of keys from the entries in
 * memory and leaves stored ones alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "garage/CarData.h"
#include "garage/CarDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"

namespace brim {
namespace {

// The stored format, spelled out: a typo in a suffix would orphan every player's upgrades.
struct KeyCase {
  const char* key;  // for car id "Mule"
  // A pointer to member, so one row can pick the same component out of whichever car a test holds.
  CarData::CarComponent CarData::*component;
  // True for the bonus level of the component, false for its own level.
  bool bonus;
};
// Top speed's level key ends in "Levels" while the other four end in "Level". That is part of the
// stored format, and evening it out would make saved top-speed levels unreadable.
const KeyCase kKeys[] = {
    {"MuleTopSpeedLevels", &CarData::topSpeed, false},
    {"MuleBrakingLevel", &CarData::braking, false},
    {"MuleHandlingLevel", &CarData::handling, false},
    {"MuleAccelerationLevel", &CarData::acceleration, false},
    {"MuleOffRoadLevel", &CarData::offRoadCapability, false},
    {"MuleTopSpeedMinValueLevel", &CarData::topSpeed, true},
    {"MuleBrakingMinValueLevel", &CarData::braking, true},
    {"MuleHandlingMinValueLevel", &CarData::handling, true},
    {"MuleAccelerationMinValueLevel", &CarData::acceleration, true},
    {"MuleOffRoadMinValueLevel", &CarData::offRoadCapability, true},
};

// Returns a reference, so the same helper fills the counters in a setup and reads them in a check.
int& Counter(CarData& car, const KeyCase& k) {
  CarData::CarComponent& c = car.*k.component;
  return k.bonus ? c.currentMinValueLevel : c.currentLevel;
}
// Casting away const is harmless here: the other overload does not write, and the result is
// returned by value, so a caller cannot change the car through it.
int Counter(const CarData& car, const KeyCase& k) { return Counter(const_cast<CarData&>(car), k); }

// Ten different counter values, so a key wired to the wrong counter shows.
CarData Distinct(bool locked) {
  // The counters get 2 to 11 in table order: top-speed level 2, braking level 3, up to the
  // off-road bonus level at 11. None is 1, the value of a fresh entry, so a counter that was
  // skipped also shows. Numbers above 5 are fine because the store does not limit them.
  CarData car;
  int v = 2;
  for (const KeyCase& k : kKeys) Counter(car, k) = v++;
  car.isLocked = locked;
  return car;
}

TEST(CarDataManagerTest, KeyIsTheIdImmediatelyFollowedByTheSuffix) {
  EXPECT_EQ(CarDataManager::Key("Mule", PrefKeys::PrefBrakingLevel), "MuleBrakingLevel");
  EXPECT_EQ(CarDataManager::Key("Mule", PrefKeys::PrefTopSpeedLevel), "MuleTopSpeedLevels");
  // A space in the id goes into the key unchanged.
  EXPECT_EQ(CarDataManager::Key("Street Car", PrefKeys::PrefIsLocked), "Street CarIsLocked");
}

TEST(CarDataManagerTest, SaveWritesElevenKeysFromTheEntry) {
  Prefs prefs;
  CarData car = Distinct(true);
  CarDataManager::SaveCarData(prefs, "Mule", car);
  for (const KeyCase& k : kKeys) {
    ASSERT_TRUE(prefs.HasKey(k.key)) << k.key;
    EXPECT_EQ(prefs.GetInt(k.key, -1), Counter(car, k)) << k.key;
  }
  EXPECT_EQ(prefs.GetInt("MuleIsLocked", -1), 1);
  // Saves the same car again, now unlocked. The lock must be written as 0 rather than left out, or
  // the earlier 1 would survive. The count below is still eleven, since the second save hits the
  // same keys.
  CarDataManager::SaveCarData(prefs, "Mule", Distinct(false));
  EXPECT_EQ(prefs.GetInt("MuleIsLocked", -1), 0);
  // Eleven values, nothing else; and no flush: the store commits on scene change and quit.
  EXPECT_EQ(prefs.pendingWrites(), 11u);
}

TEST(CarDataManagerTest, SaveThenLoadRestoresEveryCounterAndTheLock) {
  for (bool locked : {true, false}) {
    Prefs prefs;
    CarData saved = Distinct(locked);
    CarDataManager::SaveCarData(prefs, "Mule", saved);
    CarData loaded;
    // Starts from the opposite lock, so the final check can pass only if loading really set it.
    loaded.isLocked = !locked;
    CarDataManager::LoadCarData(prefs, "Mule", loaded);
    for (const KeyCase& k : kKeys) EXPECT_EQ(Counter(loaded, k), Counter(saved, k)) << k.key;
    EXPECT_EQ(loaded.isLocked, locked);
  }
}

TEST(CarDataManagerTest, LoadFromAnEmptyStoreGivesLevelOneAndKeepsTheAuthoredLock) {
  for (bool authored : {true, false}) {
    Prefs prefs;
    // Starts from counters of 2 to 11, so the ones expected below must come from the load and
    // cannot be left over from a fresh entry.
    CarData car = Distinct(authored);
    CarDataManager::LoadCarData(prefs, "Mule", car);
    for (const KeyCase& k : kKeys) EXPECT_EQ(Counter(car, k), 1) << k.key;
    EXPECT_EQ(car.isLocked, authored);
    EXPECT_FALSE(prefs.HasKey("MuleIsLocked")) << "loading never writes";
  }
}

TEST(CarDataManagerTest, OnlyAStoredOneMeansLocked) {
  struct Case {
    int stored;
    bool authored;
    bool expect;
  };
  // The first pair shows the stored value winning over the authored one: a stored 1 locks a car
  // that was authored open. The rest show that 0, 2 and -1 each open a car that was authored
  // locked.
  for (Case c : {Case{1, false, true}, Case{1, true, true}, Case{0, true, false}, Case{2, true, false},
                 Case{-1, true, false}}) {
    Prefs prefs;
    prefs.SetInt("MuleIsLocked", c.stored);
    CarData car;
    car.isLocked = c.authored;
    CarDataManager::LoadCarData(prefs, "Mule", car);
    EXPECT_EQ(car.isLocked, c.expect) << "stored " << c.stored << ", authored " << c.authored;
  }
}

TEST(CarDataManagerTest, LoadTakesDamagedCountersAsStored) {
  // Out-of-range counters are the ladder's to absorb (it reads level 1's entry), not the store's.
  Prefs prefs;
  prefs.SetInt("MuleTopSpeedLevels", 9);
  prefs.SetInt("MuleBrakingMinValueLevel", 0);
  CarData car;
  car.topSpeed.valuesPerLevel = {150, 160, 170, 180, 190};
  CarDataManager::LoadCarData(prefs, "Mule", car);
  EXPECT_EQ(car.topSpeed.currentLevel, 9);
  EXPECT_EQ(car.braking.currentMinValueLevel, 0);
  // Level 9 was loaded unchanged, yet the lookup falls back to the first entry, 150, instead of
  // reading past the end of the table.
  EXPECT_EQ(car.GetCurrentValue(car.topSpeed), 150.0f);
}

TEST(CarDataManagerTest, CarsWithTheSameIdShareTheirKeys) {
  Prefs prefs;
  CarData first = Distinct(false);
  CarDataManager::SaveCarData(prefs, "Twin", first);
  CarData second;
  // Set to differ from the saved state, so the unlocked result must have come from the first car's
  // keys.
  second.isLocked = true;
  CarDataManager::LoadCarData(prefs, "Twin", second);
  EXPECT_EQ(second.topSpeed.currentLevel, first.topSpeed.currentLevel);
  EXPECT_EQ(second.offRoadCapability.currentMinValueLevel, first.offRoadCapability.currentMinValueLevel);
  EXPECT_FALSE(second.isLocked);
}

class InitializeDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      auto car = std::make_shared<CarData>();
      // The first car is open and the other two are locked, so both lock values occur in the
      // authored state.
      car->isLocked = i > 0;
      cars.push_back(car);
    }
  }
  void Run() { CarDataManager::InitializeDefaults(prefs, ids, cars); }
  std::string K(const std::string& id, const char* suffix) { return CarDataManager::Key(id, suffix); }

  Prefs prefs;
  // Matched to cars by position: ids[1] names cars[1]. Tests shorten this list or clear an entry
  // to upset the match.
  std::vector<std::string> ids{"Mule", "Cat", "Viper"};
  std::vector<std::shared_ptr<CarData>> cars;
};

TEST_F(InitializeDefaults, FirstRunCopiesEveryCarsAuthoredState) {
  cars[1]->handling.currentLevel = 3;  // authored levels are copied as they are
  Run();
  for (size_t i = 0; i < ids.size(); ++i) {
    for (const KeyCase& k : kKeys) {
      // Skipping four characters drops "Mule", so "MuleBrakingLevel" becomes "BrakingLevel" and
      // then "CatBrakingLevel". The table's keys must therefore keep a four-letter id.
      std::string key = ids[i] + (k.key + 4);  // swap "Mule" for the car's id
      EXPECT_EQ(prefs.GetInt(key, -1), Counter(*cars[i], k)) << key;
    }
    EXPECT_EQ(prefs.GetInt(K(ids[i], PrefKeys::PrefIsLocked), -1), i > 0 ? 1 : 0) << ids[i];
  }
  EXPECT_EQ(prefs.GetInt("CatHandlingLevel"), 3);
}

TEST_F(InitializeDefaults, LaterRunsLeaveStoredStateAlone) {
  Run();
  CarData bought = Distinct(false);
  CarDataManager::SaveCarData(prefs, "Cat", bought);
  // Puts the entry in memory back to level 1 and locked while the store holds the purchase. If the
  // second run wrote anything for this car, the load below would show it.
  cars[1]->ResetData();
  cars[1]->isLocked = true;
  Run();
  CarData loaded;
  CarDataManager::LoadCarData(prefs, "Cat", loaded);
  for (const KeyCase& k : kKeys) EXPECT_EQ(Counter(loaded, k), Counter(bought, k)) << k.key;
  EXPECT_FALSE(loaded.isLocked);
}

TEST_F(InitializeDefaults, EachGroupIsKeyedOnItsFirstKeyOnly) {
  // The entries in memory hold other state than the store, so a rewrite shows.
  for (auto& car : cars) {
    // Sets every counter in memory to 4 and locks the cars, while the store is given 2 to 11 and
    // an open lock.
    for (const KeyCase& k : kKeys) Counter(*car, k) = 4;
    car->isLocked = true;
  }
  const CarData stored = Distinct(false);

  struct Case {
    const char* name;
    std::vector<const char*> deleted;  // suffixes removed from car "Cat"
    bool levelsRewritten, bonusRewritten, lockRewritten;
  };
  // There are three groups: levels, bonus levels and the lock. Losing the top-speed key of a group
  // makes the whole group be written again from memory, including keys that were still there.
  // Losing a later key, such as the braking level, changes nothing and the key stays missing.
  const Case cases[] = {
      {"top-speed bonus key gone", {PrefKeys::PrefTopSpeedMinValueLevel}, false, true, false},
      {"top-speed level key gone", {PrefKeys::PrefTopSpeedLevel}, true, false, false},
      {"lock key gone", {PrefKeys::PrefIsLocked}, false, false, true},
      {"later keys of a group gone", {PrefKeys::PrefBrakingLevel, PrefKeys::PrefOffRoadMinValueLevel}, false, false,
       false},
  };
  for (const Case& c : cases) {
    Prefs store;
    for (const std::string& id : ids) CarDataManager::SaveCarData(store, id, stored);
    for (const char* s : c.deleted) store.DeleteKey(K("Cat", s));
    CarDataManager::InitializeDefaults(store, ids, cars);

    for (const KeyCase& k : kKeys) {
      std::string key = std::string("Cat") + (k.key + 4);
      bool rewritten = k.bonus ? c.bonusRewritten : c.levelsRewritten;
      bool wasDeleted = false;
      for (const char* s : c.deleted) wasDeleted |= key == K("Cat", s);
      // Rewritten has to be tested first. The deleted lead key of a group is itself written again,
      // so it must hold 4 and not be missing.
      if (rewritten)
        EXPECT_EQ(store.GetInt(key, -1), 4) << c.name << ": " << key;
      else if (wasDeleted)
        EXPECT_FALSE(store.HasKey(key)) << c.name << ": " << key << " stays missing";
      else
        EXPECT_EQ(store.GetInt(key, -1), Counter(stored, k)) << c.name << ": " << key;
    }
    EXPECT_EQ(store.GetInt("CatIsLocked", -1), c.lockRewritten ? 1 : 0) << c.name;
    // The other cars are untouched.
    CarData mule;
    CarDataManager::LoadCarData(store, "Mule", mule);
    // 2 is what Distinct gives the top-speed level; a rewrite from memory would have left 4.
    EXPECT_EQ(mule.topSpeed.currentLevel, 2) << c.name;
    EXPECT_FALSE(mule.isLocked) << c.name;
  }
}

TEST_F(InitializeDefaults, AShortIdListIsReportedNotOverrun) {
  // Leaves two ids for three cars. The ones that still have an id must be handled as usual, and
  // the mismatch must be logged instead of reading beyond the list.
  ids.pop_back();
  LogCapture cap;
  Run();
  EXPECT_TRUE(prefs.HasKey("CatTopSpeedLevels"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "2 car ids for 3 cars")) << cap.Dump();
}

TEST_F(InitializeDefaults, AMissingEntryIsSkipped) {
  // An empty pointer in the middle of the list. The car after it must still be written under its
  // own id, so skipping may not shift the match between ids and cars.
  cars[1].reset();
  LogCapture cap;
  Run();
  EXPECT_FALSE(prefs.HasKey("CatTopSpeedLevels"));
  EXPECT_TRUE(prefs.HasKey("ViperIsLocked"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "car 1 has no catalogue entry")) << cap.Dump();
}

}  // namespace
}  // namespace brim
