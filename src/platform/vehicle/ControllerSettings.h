#pragma once
// The kit's driving-control settings for the whole run: whether the on-screen (mobile)
// controller is used and which mode it is in. Reach it with engine.System<ControllerSettings>().
#include <string>

#include "platform/engine/Engine.h"

namespace brim {

enum class MobileControllerMode { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

class ControllerSettings : public EngineSystem {
 public:
  // The kit's own preference key for the chosen vehicle (the race reads it as a fallback).
  static constexpr const char* kSelectedVehicleKey = "SelectedVehicle";

  explicit ControllerSettings(Engine&) {}

  bool mobileController = true;
  MobileControllerMode mode = MobileControllerMode::TouchScreen;

  void SetMobileController(bool on) { mobileController = on; }
  void SetMode(MobileControllerMode m) { mode = m; }
  static const char* ModeName(MobileControllerMode m);
};

}  // namespace brim
