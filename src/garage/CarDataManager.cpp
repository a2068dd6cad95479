/*
 * Copies the changeable values of a car between its CarData entry and the preference store. Two
 * tables of member pointers tie each key suffix to one counter of one component, so the same Write
 * and Read loops serve levels and bonus levels alike. InitializeDefaults has to run before the
 * first LoadCarData if authored levels are to survive, because loading turns an absent counter
 * into 1 whatever the entry held.
 */
#include "garage/CarDataManager.h"

#include "garage/CarData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"

namespace brim {

namespace {

// The two member pointers are applied in turn: component picks a CarComponent inside the car,
// counter picks an int inside that. The second row of kLevels therefore reaches
// data.braking.currentLevel.
struct Counter {
  const char* suffix;
  CarData::CarComponent CarData::*component;
  int CarData::CarComponent::*counter;
};

using C = CarData::CarComponent;

// Store order: five levels, then five bonus levels. The top-speed entry opens each group.
constexpr Counter kLevels[] = {
    {PrefKeys::PrefTopSpeedLevel, &CarData::topSpeed, &C::currentLevel},
    {PrefKeys::PrefBrakingLevel, &CarData::braking, &C::currentLevel},
    {PrefKeys::PrefHandlingLevel, &CarData::handling, &C::currentLevel},
    {PrefKeys::PrefAccelerationLevel, &CarData::acceleration, &C::currentLevel},
    {PrefKeys::PrefOffRoadLevel, &CarData::offRoadCapability, &C::currentLevel},
};
constexpr Counter kBonusLevels[] = {
    {PrefKeys::PrefTopSpeedMinValueLevel, &CarData::topSpeed, &C::currentMinValueLevel},
    {PrefKeys::PrefBrakingMinValueLevel, &CarData::braking, &C::currentMinValueLevel},
    {PrefKeys::PrefHandlingMinValueLevel, &CarData::handling, &C::currentMinValueLevel},
    {PrefKeys::PrefAccelerationMinValueLevel, &CarData::acceleration, &C::currentMinValueLevel},
    {PrefKeys::PrefOffRoadMinValueLevel, &CarData::offRoadCapability, &C::currentMinValueLevel},
};

template <size_t N>
void Write(Prefs& prefs, const std::string& carId, const CarData& data, const Counter (&group)[N]) {
  for (const Counter& c : group) prefs.SetInt(CarDataManager::Key(carId, c.suffix), (data.*c.component).*c.counter);
}

template <size_t N>
void Read(const Prefs& prefs, const std::string& carId, CarData& data, const Counter (&group)[N]) {
  // A missing key overwrites the entry's counter with 1 instead of leaving it alone. Numbers go in
  // as stored; the table lookups in CarComponent deal with a level outside 1..5.
  for (const Counter& c : group) (data.*c.component).*c.counter = prefs.GetInt(CarDataManager::Key(carId, c.suffix), 1);
}

void WriteLocked(Prefs& prefs, const std::string& carId, const CarData& data) {
  prefs.SetInt(CarDataManager::Key(carId, PrefKeys::PrefIsLocked), data.isLocked ? 1 : 0);
}

}  // namespace

std::string CarDataManager::Key(const std::string& carId, const char* suffix) { return carId + suffix; }

void CarDataManager::SaveCarData(Prefs& prefs, const std::string& carId, const CarData& data) {
  Write(prefs, carId, data, kLevels);
  Write(prefs, carId, data, kBonusLevels);
  WriteLocked(prefs, carId, data);
}

void CarDataManager::LoadCarData(Prefs& prefs, const std::string& carId, CarData& data) {
  Read(prefs, carId, data, kLevels);
  Read(prefs, carId, data, kBonusLevels);
  const std::string locked = Key(carId, PrefKeys::PrefIsLocked);
  if (prefs.HasKey(locked)) data.isLocked = prefs.GetInt(locked, 0) == 1;
}

void CarDataManager::InitializeDefaults(Prefs& prefs, const std::vector<std::string>& carIds,
                                        const std::vector<std::shared_ptr<CarData>>& carData) {
  if (carIds.size() < carData.size())
    Log::Error("CarDataManager: {} car ids for {} cars; cars without an id keep no stored state", carIds.size(),
               carData.size());
  for (size_t i = 0; i < carData.size() && i < carIds.size(); ++i) {
    const CarData* data = carData[i].get();
    if (!data) {
      Log::Warning("CarDataManager: car {} has no catalogue entry", i);
      // A null entry still uses up its index, so the ids after it stay lined up with their cars.
      continue;
    }
    const std::string& id = carIds[i];
    // The top-speed key stands for its whole group: once it exists the other four are taken as
    // written too, and stored progress is not replaced by authored levels. This is why the
    // top-speed row must stay in the group it guards.
    if (!prefs.HasKey(Key(id, PrefKeys::PrefTopSpeedLevel))) Write(prefs, id, *data, kLevels);
    if (!prefs.HasKey(Key(id, PrefKeys::PrefTopSpeedMinValueLevel))) Write(prefs, id, *data, kBonusLevels);
    if (!prefs.HasKey(Key(id, PrefKeys::PrefIsLocked))) WriteLocked(prefs, id, *data);
  }
}

}  // namespace brim
