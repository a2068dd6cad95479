#include "platform/vehicle/InputManager.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/ControllerSettings.h"

namespace brim {

void InputManager::Register(ControllerButton* b) {
  if (std::find(buttons_.begin(), buttons_.end(), b) == buttons_.end()) buttons_.push_back(b);
}

void InputManager::Unregister(ControllerButton* b) { std::erase(buttons_, b); }

void InputManager::EarlyUpdate() {
  const Input& in = engine_.input();
  CarInputs out;
  float steer = 0.0f;
  if (keyboardEnabled) {
    const float v = in.GetAxis("Vertical");  // keys and the left stick
    out.throttle = std::max(v, 0.0f);
    out.brake = std::max(-v, 0.0f);
    steer += in.GetAxis("Horizontal");
    if (in.GetKey(Key::Space)) out.handbrake = 1.0f;
    if (in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift)) out.boost = 1.0f;
  }
  if (in.padConnected()) {
    out.throttle = std::max(out.throttle, in.GetPadAxis(PadAxis::RightTrigger));
    out.brake = std::max(out.brake, in.GetPadAxis(PadAxis::LeftTrigger));
    if (in.GetPadButton(PadButton::East)) out.handbrake = 1.0f;
    if (in.GetPadButton(PadButton::LeftShoulder)) out.boost = 1.0f;
  }
  // Buttons always follow their bindings (the tutorial reads them); they drive the car only
  // while the on-screen controller is on.
  for (ControllerButton* b : buttons_) b->Poll(in);
  const ControllerSettings* settings = engine_.FindSystem<ControllerSettings>();
  const bool mobile = !settings || settings->mobileController;
  if (mobile) {
    for (ControllerButton* b : buttons_) {
      if (!b->held() || b->heldByAxisOnly()) continue;
      switch (b->type) {
        case ControllerButtonType::Gas: out.throttle = 1.0f; break;
        case ControllerButtonType::Brake: out.brake = 1.0f; break;
        case ControllerButtonType::Left: steer -= 1.0f; break;
        case ControllerButtonType::Right: steer += 1.0f; break;
        case ControllerButtonType::Handbrake: out.handbrake = 1.0f; break;
        case ControllerButtonType::Boost: out.boost = 1.0f; break;
      }
    }
    if (settings && settings->mode != MobileControllerMode::TouchScreen) steer += analogSteer_;
  }
  // A key can hold a button and move the axis at once; that is still one full turn.
  out.steer = std::clamp(steer, -1.0f, 1.0f);
  inputs_ = out;
}

}  // namespace brim
