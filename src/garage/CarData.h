#pragma once
// One car of the catalogue: lock state and price, career stage, garage artwork and text, and
// five performance components that each climb a five-level upgrade ladder. Entries are
// authored data shared for the whole run: the garage and the race scene hold the same
// objects, so an upgrade bought in the garage is the one raced with.
#include <array>
#include <string>

#include "platform/engine/Fields.h"

namespace brim {

class CarData {
 public:
  static constexpr int kMaxLevel = 5;

  enum class CarType { Muscle = 0, Sports = 1, Hyper = 2, Suv = 3 };
  enum class unlockTypes { Credits = 0, Tokens = 1 };

  // One component's ladder. Level L reads entry L - 1 of the tables; a counter outside 1..5
  // (a damaged save) reads the level-1 entry instead of running off the table.
  struct CarComponent {
    int currentLevel = 1;
    int currentMinValueLevel = 1;
    std::array<float, kMaxLevel> valuesPerLevel{};
    std::array<float, kMaxLevel> minValuesPerLevelToAdd{};
    std::array<int, kMaxLevel> upgradeCosts{};  // entry k buys level k + 1; entry 0 is never charged

    float CurrentValue() const;
    float CurrentMinValueToAdd() const;
    int CurrentUpgradeCost() const;
    void Upgrade();               // silent at the top of the ladder
    void UpgradeMinValueToAdd();  // silent at the top of the ladder
    void Reset();

    void Describe(Fields& f);
  };

  // How the garage names a component and which one it lifts. Indexed by tuning index.
  struct TuningInfo {
    const char* field;     // "topSpeed"
    const char* category;  // upgrade category: "Engine"
    const char* statName;  // "Top Speed"
    const char* unitText;  // "KM/H"; "" when the stat has no unit
    int pairedIndex;       // tuning index of the paired component, -1 for none
  };
  static constexpr int kTuningCount = 5;
  // Null outside 0..4.
  static const TuningInfo* Tuning(int tuningIndex);

  CarData() = default;

  bool isLocked = false;
  int unlockCost = 1000;
  CarType carType = CarType::Muscle;
  unlockTypes unlockedCurrency = unlockTypes::Credits;
  int preReqStageToUnlock = 0;
  std::string carNameTexture;  // sprite name; empty when none
  std::string carDetailText;
  CarComponent topSpeed;           // km/h
  CarComponent braking;            // 0..10
  CarComponent handling;           // 0..10
  CarComponent acceleration;       // time-like: smaller is better, so its bonus is taken off
  CarComponent offRoadCapability;  // shown as "Stability", 0..10

  float GetCurrentValue(const CarComponent& component) const;
  float GetCurrentMinValue(const CarComponent& component) const;
  int GetUpgradeCost(const CarComponent& component) const;
  // Logs the outcome; does not touch the paired component (see UpgradeWithPair).
  void UpgradeComponent(CarComponent& component);
  void ResetData();

  // Component by tuning index (0 topSpeed, 1 acceleration, 2 handling, 3 offRoadCapability,
  // 4 braking); null outside 0..4.
  CarComponent* GetComponentByTuningIndex(int tuningIndex);
  const CarComponent* GetComponentByTuningIndex(int tuningIndex) const;
  // The cross-upgrade rule of a purchase: raises the component's level and, when it did
  // rise, the bonus level of its paired component. Returns false (nothing changed) at the
  // top of the ladder or for an index outside 0..4.
  bool UpgradeWithPair(int tuningIndex);
  // The figure the player sees and races with: value plus bonus, or for acceleration value
  // minus bonus.
  float EffectiveValue(int tuningIndex) const;

  // Field list of the catalogue file ("carType": "Sports", "topSpeed": {...}).
  void Describe(Fields& f);
};

}  // namespace brim
