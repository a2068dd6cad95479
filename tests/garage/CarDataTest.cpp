/*
 * Checks the upgrade ladder of a single car: five components, each with a level, a separate bonus
 * level and three tables of five entries. Lookups are tried with levels on and off the ladder,
 * upgrades are followed one step at a time up to the cap, and resets must touch the counters but
 * not the tables. Later tests cover the pairing, where buying a level in one component raises the
 * bonus level of its partner, and the effective figure that combines both counters.
 */
#include <gtest/gtest.h>

#include <string>

#include "garage/CarData.h"
#include "platform/engine/Log.h"

namespace brim {
namespace {

using Comp = CarData::CarComponent;

// Every table entry differs, so reading the wrong entry or the wrong table shows.
Comp Ladder(float base) {
  // Ladder(1000) gives the values 1010 to 1050, the bonuses 1000.5 to 1002.5 and the costs 1100 to
  // 1500. The largest number lies 500 above the base, so bases 1000 apart keep the five components
  // from sharing an entry.
  Comp c;
  for (int i = 0; i < 5; ++i) {
    c.valuesPerLevel[i] = base + 10.0f * (i + 1);
    c.minValuesPerLevelToAdd[i] = base + 0.5f * (i + 1);
    c.upgradeCosts[i] = static_cast<int>(base) + 100 * (i + 1);
  }
  return c;
}

class CarDataLadder : public ::testing::Test {
 protected:
  void SetUp() override {
    car.topSpeed = Ladder(1000);
    car.acceleration = Ladder(2000);
    car.handling = Ladder(3000);
    car.offRoadCapability = Ladder(4000);
    car.braking = Ladder(5000);
  }
  CarData car;
};

TEST(CarDataTest, FreshEntryHasLevelOneAndZeroTables) {
  CarData car;
  EXPECT_FALSE(car.isLocked);
  EXPECT_EQ(car.unlockCost, 1000);
  EXPECT_EQ(car.unlockedCurrency, CarData::unlockTypes::Credits);
  EXPECT_EQ(car.carType, CarData::CarType::Muscle);
  EXPECT_EQ(car.preReqStageToUnlock, 0);
  // Goes through the components by tuning index, so it also needs that lookup to return a
  // component for each index below kTuningCount; a null result would crash here.
  for (int t = 0; t < CarData::kTuningCount; ++t) {
    const Comp& c = *car.GetComponentByTuningIndex(t);
    EXPECT_EQ(c.currentLevel, 1) << t;
    EXPECT_EQ(c.currentMinValueLevel, 1) << t;
    EXPECT_EQ(car.GetCurrentValue(c), 0.0f) << t;
    EXPECT_EQ(car.GetCurrentMinValue(c), 0.0f) << t;
    EXPECT_EQ(car.GetUpgradeCost(c), 0) << t;
  }
}

// Fixes the numbers behind the names, so reordering or inserting an enumerator fails here.
TEST(CarDataTest, EnumerationValues) {
  EXPECT_EQ(static_cast<int>(CarData::CarType::Muscle), 0);
  EXPECT_EQ(static_cast<int>(CarData::CarType::Sports), 1);
  EXPECT_EQ(static_cast<int>(CarData::CarType::Hyper), 2);
  EXPECT_EQ(static_cast<int>(CarData::CarType::Suv), 3);
  EXPECT_EQ(static_cast<int>(CarData::unlockTypes::Credits), 0);
  EXPECT_EQ(static_cast<int>(CarData::unlockTypes::Tokens), 1);
}

TEST_F(CarDataLadder, ValueAndBonusReadTheLevelEntryAndFallBackToLevelOne) {
  struct Case {
    // The level put into both counters, and the table index it must read: level - 1 for 1 to 5,
    // and index 0 for anything else.
    int level;
    int entry;
  };
  // 0, 6, 9 and negatives are what a damaged save can hold.
  for (Case k : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{0, 0}, Case{6, 0}, Case{9, 0},
                 Case{-3, 0}}) {
    for (int t = 0; t < CarData::kTuningCount; ++t) {
      // A reference into the car, so the levels set here are the ones the lookups see. Each lookup
      // is tried through the car and through the component, and the two must agree.
      Comp& c = *car.GetComponentByTuningIndex(t);
      c.currentLevel = k.level;
      c.currentMinValueLevel = k.level;
      EXPECT_EQ(car.GetCurrentValue(c), c.valuesPerLevel[k.entry]) << "tuning " << t << " level " << k.level;
      EXPECT_EQ(c.CurrentValue(), c.valuesPerLevel[k.entry]) << "tuning " << t << " level " << k.level;
      EXPECT_EQ(car.GetCurrentMinValue(c), c.minValuesPerLevelToAdd[k.entry]) << "tuning " << t << " level " << k.level;
      EXPECT_EQ(c.CurrentMinValueToAdd(), c.minValuesPerLevelToAdd[k.entry]) << "tuning " << t << " level " << k.level;
    }
  }
}

TEST_F(CarDataLadder, ValueAndBonusFollowTheirOwnCounters) {
  // Level 4 reads the fourth value and bonus level 2 the second bonus. Using one counter for both
  // tables would miss one of the two.
  car.topSpeed.currentLevel = 4;
  car.topSpeed.currentMinValueLevel = 2;
  EXPECT_EQ(car.GetCurrentValue(car.topSpeed), car.topSpeed.valuesPerLevel[3]);
  EXPECT_EQ(car.GetCurrentMinValue(car.topSpeed), car.topSpeed.minValuesPerLevelToAdd[1]);
}

TEST_F(CarDataLadder, UpgradeCostIsThePriceOfTheNextLevel) {
  struct Case {
    int level;
    int expectEntry;  // -1: nothing to buy
  };
  // The cost is indexed by the level itself, because the next level's entry sits one further on.
  // Handling at level 1 costs upgradeCosts[1], which is 3200. Level 5 and above have nothing left
  // to buy and give 0, while level 0 reads the first entry, 3100.
  for (Case k : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, -1}, Case{6, -1}, Case{9, -1}, Case{0, 0}}) {
    Comp& c = car.handling;
    c.currentLevel = k.level;
    const int expect = k.expectEntry < 0 ? 0 : c.upgradeCosts[k.expectEntry];
    EXPECT_EQ(car.GetUpgradeCost(c), expect) << "level " << k.level;
    EXPECT_EQ(c.CurrentUpgradeCost(), expect) << "level " << k.level;
  }
}

TEST(CarDataTest, UpgradeComponentLogsEachStepAndStopsAtFive) {
  CarData car;
  LogCapture cap;
  for (int next = 2; next <= 5; ++next) {
    car.UpgradeComponent(car.braking);
    EXPECT_EQ(car.braking.currentLevel, next);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Upgraded to level " + std::to_string(next))) << cap.Dump();
  }
  // Drops the four upgrade messages logged so far, so that the search for "Upgraded to level"
  // below covers the fifth call alone.
  cap.Clear();
  car.UpgradeComponent(car.braking);
  EXPECT_EQ(car.braking.currentLevel, 5);
  EXPECT_TRUE(cap.Contains("Already at max level.")) << cap.Dump();
  EXPECT_FALSE(cap.Contains("Upgraded to level"));
  // A purchase is the pairing's business, not this operation's.
  EXPECT_EQ(car.braking.currentMinValueLevel, 1);
  EXPECT_EQ(car.topSpeed.currentLevel, 1);
}

TEST(CarDataTest, UpgradeComponentAboveTheLadderChangesNothing) {
  CarData car;
  car.topSpeed.currentLevel = 9;
  LogCapture cap;
  car.UpgradeComponent(car.topSpeed);
  // The cap refuses the step but does not pull the level back to 5, so a stored 9 stays 9.
  EXPECT_EQ(car.topSpeed.currentLevel, 9);
  EXPECT_EQ(cap.Count("Already at max level."), 1);
}

TEST(CarDataTest, ComponentUpgradesAreSilentAndCappedAtFive) {
  struct Case {
    int from;
    int to;
  };
  // A counter below 5 goes up by one, and from 5 upwards it stays. Level 0 therefore becomes 1,
  // and 7 is left as it is.
  for (Case k : {Case{1, 2}, Case{4, 5}, Case{5, 5}, Case{7, 7}, Case{0, 1}}) {
    Comp c;
    c.currentLevel = k.from;
    c.currentMinValueLevel = k.from;
    LogCapture cap;
    c.Upgrade();
    EXPECT_EQ(c.currentLevel, k.to) << "from " << k.from;
    EXPECT_EQ(c.currentMinValueLevel, k.from) << "Upgrade() moves only the level";
    // The two operations mirror each other, each with its own counter. Calling them in turn on one
    // component shows that the first leaves the bonus level alone and that both obey the same cap.
    c.UpgradeMinValueToAdd();
    EXPECT_EQ(c.currentMinValueLevel, k.to) << "from " << k.from;
    EXPECT_TRUE(cap.entries().empty()) << cap.Dump();
  }
}

TEST_F(CarDataLadder, ResetBringsEveryCounterBackToOne) {
  for (int t = 0; t < CarData::kTuningCount; ++t) {
    // Gives the levels 2, 3, 4, 5, 2 and the bonus levels 5, 4, 3, 5, 4. None of them is 1, so
    // each counter has to be moved by the reset.
    car.GetComponentByTuningIndex(t)->currentLevel = 2 + t % 4;
    car.GetComponentByTuningIndex(t)->currentMinValueLevel = 5 - t % 3;
  }
  // A copy, so resetting it leaves the car's own counters raised for the ResetData check further
  // down.
  Comp single = car.handling;
  single.Reset();
  EXPECT_EQ(single.currentLevel, 1);
  EXPECT_EQ(single.currentMinValueLevel, 1);
  EXPECT_EQ(single.valuesPerLevel, car.handling.valuesPerLevel) << "tables are authored, never reset";

  car.ResetData();
  for (int t = 0; t < CarData::kTuningCount; ++t) {
    EXPECT_EQ(car.GetComponentByTuningIndex(t)->currentLevel, 1) << t;
    EXPECT_EQ(car.GetComponentByTuningIndex(t)->currentMinValueLevel, 1) << t;
  }
  // The fifth value from Ladder(1000), 1000 + 5 * 10, must survive the reset of the whole car.
  EXPECT_EQ(car.topSpeed.valuesPerLevel[4], 1050.0f);
}

TEST(CarDataTest, TuningIndexNamesAndPairs) {
  struct Case {
    int index;
    const char* field;
    const char* category;
    const char* stat;
    const char* unit;
    // The index of the component whose bonus level rises with a purchase, or -1 for none. Pairs
    // point at each other: 0 with 1, and 2 with 3.
    int pair;
  };
  const Case cases[] = {
      {0, "topSpeed", "Engine", "Top Speed", "KM/H", 1},
      {1, "acceleration", "Nitro", "Acceleration", "M/S \xC2\xB2", 0},
      {2, "handling", "Tires", "Handling", "", 3},
      {3, "offRoadCapability", "Suspension", "Stability", "", 2},
      {4, "braking", "Brakes", "Brakes", "", -1},
  };
  CarData car;
  // Listed in tuning order. Comparing addresses proves that the lookup returns the car's own
  // member and not a copy, which callers rely on when they change levels through it.
  Comp* members[] = {&car.topSpeed, &car.acceleration, &car.handling, &car.offRoadCapability, &car.braking};
  for (const Case& k : cases) {
    const CarData::TuningInfo* info = CarData::Tuning(k.index);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->field, k.field);
    EXPECT_STREQ(info->category, k.category);
    EXPECT_STREQ(info->statName, k.stat);
    EXPECT_STREQ(info->unitText, k.unit);
    EXPECT_EQ(info->pairedIndex, k.pair);
    EXPECT_EQ(car.GetComponentByTuningIndex(k.index), members[k.index]);
  }
  for (int bad : {-1, 5, 100}) {
    EXPECT_EQ(CarData::Tuning(bad), nullptr);
    EXPECT_EQ(car.GetComponentByTuningIndex(bad), nullptr);
  }
}

// Counters as {level, bonus level} in tuning order: top speed, acceleration, handling,
// stability, brakes.
struct Counters {
  int level[5];
  int bonus[5];
};

// Takes a snapshot of both sets of counters, so a test can compare all ten and catch a purchase
// that moved one it should not have.
Counters Read(const CarData& car) {
  Counters out{};
  for (int t = 0; t < 5; ++t) {
    out.level[t] = car.GetComponentByTuningIndex(t)->currentLevel;
    out.bonus[t] = car.GetComponentByTuningIndex(t)->currentMinValueLevel;
  }
  return out;
}

TEST(CarDataTest, PurchasePairingRaisesThePartnersBonusLevel) {
  struct Case {
    const char* name;
    int tuning;
    int purchases;
    Counters expect;
  };
  // Each row starts from a fresh car with every counter at 1. Two top-speed purchases give
  // top-speed level 3 and acceleration bonus level 3. With seven purchases four take effect and
  // three do nothing, so both counters stop at 5.
  const Case cases[] = {
      {"top speed 1 -> 3", 0, 2, {{3, 1, 1, 1, 1}, {1, 3, 1, 1, 1}}},
      {"acceleration lifts top speed", 1, 1, {{1, 2, 1, 1, 1}, {2, 1, 1, 1, 1}}},
      {"handling lifts stability", 2, 3, {{1, 1, 4, 1, 1}, {1, 1, 1, 4, 1}}},
      {"stability lifts handling", 3, 1, {{1, 1, 1, 2, 1}, {1, 1, 2, 1, 1}}},
      {"brakes have no pair", 4, 2, {{1, 1, 1, 1, 3}, {1, 1, 1, 1, 1}}},
      {"past the top nothing moves", 0, 7, {{5, 1, 1, 1, 1}, {1, 5, 1, 1, 1}}},
  };
  for (const Case& k : cases) {
    CarData car;
    for (int i = 0; i < k.purchases; ++i) car.UpgradeWithPair(k.tuning);
    Counters got = Read(car);
    for (int t = 0; t < 5; ++t) {
      EXPECT_EQ(got.level[t], k.expect.level[t]) << k.name << ", level of tuning " << t;
      EXPECT_EQ(got.bonus[t], k.expect.bonus[t]) << k.name << ", bonus level of tuning " << t;
    }
  }
}

TEST(CarDataTest, PairingReportsWhetherTheLevelRose) {
  CarData car;
  car.acceleration.currentLevel = 5;
  // Set to 4 because a bonus level of 5 could not rise anyway and would hide a partner that was
  // moved by mistake.
  car.topSpeed.currentMinValueLevel = 4;  // partner not in step: only a real rise may move it
  EXPECT_FALSE(car.UpgradeWithPair(1));
  EXPECT_EQ(car.topSpeed.currentMinValueLevel, 4);
  // Top speed is still at level 1, so this purchase succeeds even though its partner is already at
  // the top.
  EXPECT_TRUE(car.UpgradeWithPair(0));
  // An index outside 0 to 4 counts as a purchase that did not happen and returns false.
  EXPECT_FALSE(car.UpgradeWithPair(5));
  EXPECT_FALSE(car.UpgradeWithPair(-1));
}

TEST(CarDataTest, EffectiveFigureAddsTheBonusButTakesItOffAcceleration) {
  CarData car;
  car.acceleration.valuesPerLevel = {4.5f, 4.0f, 3.5f, 3.0f, 2.5f};
  car.acceleration.minValuesPerLevelToAdd = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  car.topSpeed.valuesPerLevel = {180, 190, 200, 210, 220};
  car.topSpeed.minValuesPerLevelToAdd = {20, 25, 30, 35, 40};
  car.braking.valuesPerLevel = {6, 6.5f, 7, 7.5f, 8};
  car.braking.minValuesPerLevelToAdd = {0.25f, 1, 1, 1, 1};
  // At level 1 with bonus level 1, acceleration is 4.5 - 0.5 = 4. Top speed is 180 + 20 = 200 and
  // braking is 6 + 0.25 = 6.25.
  EXPECT_FLOAT_EQ(car.EffectiveValue(1), 4.0f);
  EXPECT_FLOAT_EQ(car.EffectiveValue(0), 200.0f);
  EXPECT_FLOAT_EQ(car.EffectiveValue(4), 6.25f);
  // One purchase changes two figures. Top speed takes its second value with its first bonus, 190 +
  // 20 = 210. Acceleration keeps its first value but takes its second bonus, 4.5 - 0.6 = 3.9.
  car.UpgradeWithPair(0);
  EXPECT_FLOAT_EQ(car.EffectiveValue(0), 210.0f);  // level 2, bonus level 1
  EXPECT_FLOAT_EQ(car.EffectiveValue(1), 3.9f);    // level 1, bonus level 2
  // An index without a component gives 0 instead of reading through a null pointer.
  EXPECT_EQ(car.EffectiveValue(7), 0.0f);
}

}  // namespace
}  // namespace brim
