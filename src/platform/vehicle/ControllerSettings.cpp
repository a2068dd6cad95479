/*
 * Maps a controller mode to a string literal the caller must not free, with "TouchScreen" for
 * values outside the enum.
 */
#include "platform/vehicle/ControllerSettings.h"

namespace brim {

const char* ControllerSettings::ModeName(MobileControllerMode m) {
  switch (m) {
    case MobileControllerMode::TouchScreen: return "TouchScreen";
    case MobileControllerMode::Gyro: return "Gyro";
    case MobileControllerMode::SteeringWheel: return "SteeringWheel";
    case MobileControllerMode::Joystick: return "Joystick";
  }
  return "TouchScreen";
}

}  // namespace brim
