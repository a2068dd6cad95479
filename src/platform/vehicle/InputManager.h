#pragma once
// Produces the player's driving inputs once per frame, before physics, from the keyboard
// axes ("Vertical": throttle/brake, "Horizontal": steering; Space handbrake, LeftShift boost),
// the gamepad (triggers, stick, buttons) and, while the mobile controller is on, the
// on-screen controller buttons and the analog steering of the active mode. Sources add up
// and are clamped. Reach it with engine.System<InputManager>().
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/vehicle/CarInputs.h"

namespace brim {

class ControllerButton;

class InputManager : public EngineSystem {
 public:
  explicit InputManager(Engine& e) : engine_(e) {}

  // The player's inputs of the current frame (shared; read only).
  const CarInputs& inputs() const { return inputs_; }
  // Steering from a tilt sensor, an on-screen wheel or a joystick widget (-1..1), used in the
  // Gyro, SteeringWheel and Joystick modes. Stays until changed.
  void SetAnalogSteer(float s) { analogSteer_ = s; }
  float analogSteer() const { return analogSteer_; }
  bool keyboardEnabled = true;

  void EarlyUpdate() override;
  // Recomputes at once (tests, and code that changed input mid-frame).
  void Refresh() { EarlyUpdate(); }

  void Register(ControllerButton* b);
  void Unregister(ControllerButton* b);
  const std::vector<ControllerButton*>& buttons() const { return buttons_; }

 private:
  Engine& engine_;
  CarInputs inputs_;
  float analogSteer_ = 0.0f;
  std::vector<ControllerButton*> buttons_;
};

}  // namespace brim
