#pragma once
// A catalogue car's five figures as the vehicle kit takes them: the installed levels (the
// player's car) or the stock ones (a computer driver's car, whoever owns that model).
#include <string>

#include "garage/CarCatalogue.h"
#include "platform/vehicle/CarFigures.h"

namespace brim {

class CarController;

// The figures at the entry's current levels and bonus levels (value + bonus; acceleration
// value − bonus), as the garage shows them.
CarFigures CurrentFigures(const CarData& data);
// The figures at level 1 with no bonus.
CarFigures StockFigures(const CarData& data);
// The catalogue car built from a car template ("prefabs/cars/<id>.json"); null for any other.
const CarCatalogue::Car* CarForTemplate(const CarCatalogue& catalogue, const std::string& templatePath);
// Sets the controller from the figures with the car's own tyres.
void ApplyCar(CarController& controller, const CarCatalogue::Car& car, const CarFigures& f);

}  // namespace brim
