/*
 * Turns a car's upgrade counters into the figures and prices of its five components, and moves
 * those counters up the ladder. Every component has a level and a bonus level, each indexing its
 * own five-entry table. UpgradeWithPair raises one component's level and then the bonus level of
 * the component that kTuning pairs with it; EffectiveValue later combines both table entries into
 * one figure. The Describe methods bind the same members to the names used in the catalogue file.
 */
#include "garage/CarData.h"

#include "platform/engine/Log.h"

namespace brim {

namespace {

// Row order must match the switch in GetComponentByTuningIndex, since both are addressed by tuning
// index. The last column is a tuning index too: 0 and 1 lift each other, 2 and 3 lift each other,
// and braking lifts nothing.
constexpr CarData::TuningInfo kTuning[CarData::kTuningCount] = {
    {"topSpeed", "Engine", "Top Speed", "KM/H", 1},
    {"acceleration", "Nitro", "Acceleration", "M/S \xC2\xB2", 0},
    {"handling", "Tires", "Handling", "", 3},
    {"offRoadCapability", "Suspension", "Stability", "", 2},
    {"braking", "Brakes", "Brakes", "", -1},
};

bool OnLadder(int level) { return level >= 1 && level <= CarData::kMaxLevel; }

// Level 5 reads entry 4, while 0, -3 and 6 all read entry 0, so a counter past the top falls to
// the lowest entry, not the highest.
template <class T>
T AtLevel(const std::array<T, CarData::kMaxLevel>& table, int level) {
  return table[OnLadder(level) ? level - 1 : 0];
}

// Ladder tables have exactly five entries. The size never changes, so a reader that resizes
// to the authored length and then finds size() unchanged knows the file has the wrong count.
template <class T, size_t N>
void FixedTable(Fields& f, const char* name, std::array<T, N>& table) {
  ArrayAccess a;
  a.size = [] { return N; };
  a.resize = [](size_t) {};
  a.element = [&table](size_t i, Fields& g) {
    if (i < N) {
      g.Field("", table[i]);
    } else {
      // An index past the table lands in a throwaway value, so a surplus entry is never written
      // out of bounds.
      T spare{};
      g.Field("", spare);
    }
  };
  f.Array(name, a);
}

}  // namespace

// --- CarComponent ---

float CarData::CarComponent::CurrentValue() const { return AtLevel(valuesPerLevel, currentLevel); }

float CarData::CarComponent::CurrentMinValueToAdd() const {
  return AtLevel(minValuesPerLevelToAdd, currentMinValueLevel);
}

// Reads the entry at the current level, not one below it, because the price wanted is that of the
// next step: at level 2 it is upgradeCosts[2], which buys level 3.
int CarData::CarComponent::CurrentUpgradeCost() const {
  if (currentLevel >= kMaxLevel) return 0;
  // Level 0 reads entry 0 by the same rule; a negative counter is damage and reads entry 0 too.
  return upgradeCosts[currentLevel >= 0 ? currentLevel : 0];
}

void CarData::CarComponent::Upgrade() {
  if (currentLevel <= kMaxLevel - 1) ++currentLevel;
}

void CarData::CarComponent::UpgradeMinValueToAdd() {
  if (currentMinValueLevel <= kMaxLevel - 1) ++currentMinValueLevel;
}

void CarData::CarComponent::Reset() {
  currentLevel = 1;
  currentMinValueLevel = 1;
}

void CarData::CarComponent::Describe(Fields& f) {
  f.Field("currentLevel", currentLevel);
  f.Field("currentMinValueLevel", currentMinValueLevel);
  FixedTable(f, "valuesPerLevel", valuesPerLevel);
  FixedTable(f, "minValuesPerLevelToAdd", minValuesPerLevelToAdd);
  FixedTable(f, "upgradeCosts", upgradeCosts);
}

// --- CarData ---

const CarData::TuningInfo* CarData::Tuning(int tuningIndex) {
  if (tuningIndex < 0 || tuningIndex >= kTuningCount) return nullptr;
  return &kTuning[tuningIndex];
}

float CarData::GetCurrentValue(const CarComponent& component) const { return component.CurrentValue(); }

float CarData::GetCurrentMinValue(const CarComponent& component) const { return component.CurrentMinValueToAdd(); }

int CarData::GetUpgradeCost(const CarComponent& component) const { return component.CurrentUpgradeCost(); }

void CarData::UpgradeComponent(CarComponent& component) {
  if (component.currentLevel > kMaxLevel - 1) {
    Log::Info("Already at max level.");
    return;
  }
  ++component.currentLevel;
  Log::Info("Upgraded to level {}", component.currentLevel);
}

void CarData::ResetData() {
  for (CarComponent* c : {&topSpeed, &braking, &handling, &acceleration, &offRoadCapability}) c->Reset();
}

CarData::CarComponent* CarData::GetComponentByTuningIndex(int tuningIndex) {
  switch (tuningIndex) {
    case 0: return &topSpeed;
    case 1: return &acceleration;
    case 2: return &handling;
    case 3: return &offRoadCapability;
    case 4: return &braking;
    default: return nullptr;
  }
}

const CarData::CarComponent* CarData::GetComponentByTuningIndex(int tuningIndex) const {
  return const_cast<CarData*>(this)->GetComponentByTuningIndex(tuningIndex);
}

bool CarData::UpgradeWithPair(int tuningIndex) {
  CarComponent* c = GetComponentByTuningIndex(tuningIndex);
  if (!c) return false;
  // Upgrade() reports nothing, so comparing the level before and after is how the top of the
  // ladder is noticed. Returning there keeps a refused upgrade from raising the pair's bonus.
  const int before = c->currentLevel;
  c->Upgrade();
  if (c->currentLevel == before) return false;
  // Braking's paired index of -1 looks up as null, so only its level moves. A pair whose bonus is
  // already at 5 stays there and the call still returns true.
  if (CarComponent* pair = GetComponentByTuningIndex(kTuning[tuningIndex].pairedIndex)) pair->UpgradeMinValueToAdd();
  return true;
}

float CarData::EffectiveValue(int tuningIndex) const {
  const CarComponent* c = GetComponentByTuningIndex(tuningIndex);
  if (!c) return 0.0f;
  const float value = GetCurrentValue(*c);
  const float bonus = GetCurrentMinValue(*c);
  // Acceleration is recognised by address. With value 6 and bonus 0.5 it yields 5.5, where any
  // other component yields 6.5.
  return c == &acceleration ? value - bonus : value + bonus;
}

void CarData::Describe(Fields& f) {
  f.Field("isLocked", isLocked);
  f.Field("unlockCost", unlockCost);
  f.Enum("carType", carType, {{"Muscle", 0}, {"Sports", 1}, {"Hyper", 2}, {"Suv", 3}});
  f.Enum("unlockedCurrency", unlockedCurrency, {{"Credits", 0}, {"Tokens", 1}});
  f.Field("preReqStageToUnlock", preReqStageToUnlock);
  f.Field("carNameTexture", carNameTexture);
  f.Field("carDetailText", carDetailText);
  f.Field("topSpeed", topSpeed);
  f.Field("braking", braking);
  f.Field("handling", handling);
  f.Field("acceleration", acceleration);
  f.Field("offRoadCapability", offRoadCapability);
}

}  // namespace brim
