#pragma once
// Keeps the changeable part of each catalogue entry in the preference store: the level and
// bonus level of the five components and the locked flag. Prices, tables and artwork are
// authored and never stored. Each car's keys are its id immediately followed by a fixed
// suffix ("<id>TopSpeedLevels", "<id>BrakingLevel", ...), all ints.
#include <memory>
#include <string>
#include <vector>

namespace brim {

class CarData;
class Prefs;

class CarDataManager {
 public:
  // Writes all eleven keys of the car (five levels, five bonus levels, locked flag as 1/0).
  // No flush: the store persists on scene change and quit.
  static void SaveCarData(Prefs& prefs, const std::string& carId, const CarData& data);
  // Reads the ten counters (default 1). The locked flag is read only when its key exists,
  // and only a stored 1 means locked; otherwise the entry keeps its flag.
  static void LoadCarData(Prefs& prefs, const std::string& carId, CarData& data);
  // First-run copy of each car's authored state into the store, in three groups (levels,
  // bonus levels, locked flag). A group is written only when its first key is absent.
  // Stops, with an error logged, where the id list runs out; null entries are skipped.
  static void InitializeDefaults(Prefs& prefs, const std::vector<std::string>& carIds,
                                 const std::vector<std::shared_ptr<CarData>>& carData);

  // The store key of one of a car's values: the id immediately followed by the suffix.
  static std::string Key(const std::string& carId, const char* suffix);
};

}  // namespace brim
