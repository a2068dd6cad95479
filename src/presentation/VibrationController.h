#pragma once
// The plain haptics of a car: four strength classes, no direction, no repeating pulses and no
// setting check.
#include "platform/engine/Component.h"
#include "platform/physics/Collision.h"

namespace brim {

class CarController;

class VibrationController : public Component {
  BRIM_COMPONENT(VibrationController)

 public:
  Ref<CarController> carController;
  float lightImpactThreshold = 2.0f;
  float mediumImpactThreshold = 5.0f;
  float heavyImpactThreshold = 8.0f;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void HandleCollision(CarController* car, const Collision& collision);

 private:
  int listenerId_ = 0;
};

}  // namespace brim
