/*
 * Builds the five figures a vehicle controller takes from a car's data, at its current levels or
 * at the first, and finds a catalogue car from its template path.
 */
#include "garage/CarPerformance.h"

#include "platform/vehicle/CarController.h"

namespace brim {

CarFigures CurrentFigures(const CarData& d) {
  CarFigures f;
  f.topSpeed = d.EffectiveValue(0);
  f.acceleration = d.EffectiveValue(1);
  f.handling = d.EffectiveValue(2);
  f.stability = d.EffectiveValue(3);
  f.brakes = d.EffectiveValue(4);
  return f;
}

CarFigures StockFigures(const CarData& d) {
  CarFigures f;
  f.topSpeed = d.topSpeed.valuesPerLevel[0] + d.topSpeed.minValuesPerLevelToAdd[0];
  // Acceleration is a time, so its bonus is taken off where the others are added.
  f.acceleration = d.acceleration.valuesPerLevel[0] - d.acceleration.minValuesPerLevelToAdd[0];
  f.handling = d.handling.valuesPerLevel[0] + d.handling.minValuesPerLevelToAdd[0];
  f.stability = d.offRoadCapability.valuesPerLevel[0] + d.offRoadCapability.minValuesPerLevelToAdd[0];
  f.brakes = d.braking.valuesPerLevel[0] + d.braking.minValuesPerLevelToAdd[0];
  return f;
}

const CarCatalogue::Car* CarForTemplate(const CarCatalogue& catalogue, const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind(".json");
  // The name must end in the suffix: "a.json" has its dot at 1 and 1 + 5 is its length 6, while
  // "a.json.bak" gives null.
  if (dot == std::string::npos || dot + 5 != file.size()) return nullptr;
  return catalogue.At(catalogue.IndexOf(file.substr(0, dot)));
}

void ApplyCar(CarController& controller, const CarCatalogue::Car& car, const CarFigures& f) {
  ApplyFigures(controller, f, car.physics.grip);
}

}  // namespace brim
