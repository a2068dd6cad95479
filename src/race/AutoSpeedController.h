#pragma once
// The auto-speed assist on the player's car: with "isAutoSpeed" on it holds the throttle
// open and passes the player's steering through the car's input override, handing control
// back while the brake is pressed. The on-screen throttle goes and the brake takes its side.
#include "platform/engine/Component.h"
#include "platform/vehicle/CarInputs.h"

namespace brim {

class CarController;

class AutoSpeedController : public Component {
  BRIM_COMPONENT(AutoSpeedController)
 public:
  static constexpr float kBrakeAnchoredX = -220.0f;

  CarController* carController = nullptr;  // on the same object, which outlives this component
  bool isAutoSpeedEnabled = false;
  CarInputs autoInputs;
  bool isBrakePressed = false;
  const CarInputs* currentInputs = nullptr;  // the input manager's record, shared

  void Start() override;
  void Update() override;
};

}  // namespace brim
