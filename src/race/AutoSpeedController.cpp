/*
 * Holds the throttle open for the player while the setting is on. Start either disables the
 * component or rearranges the pedals and finds the car and the shared input record. Update then
 * rebuilds the override from that record each frame, unless the autopilot is driving or the brake
 * is pressed.
 */
#include "race/AutoSpeedController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/InputManager.h"
#include "profile/PrefKeys.h"

namespace brim {

void AutoSpeedController::Start() {
  // Cars on show in the garage carry the component too; it drives only in races.
  const std::string& scene = engine().activeScene().name();
  if (scene == "UI" || scene == "UI Garage Only") {
    SetEnabled(false);
    return;
  }
  isAutoSpeedEnabled = engine().prefs().GetString(PrefKeys::PrefSettingsIsAutoSpeed, "Off") == "On";
  if (!isAutoSpeedEnabled) {
    SetEnabled(false);
    return;
  }
  if (GameObject* gas = engine().FindWithTag("Gas")) gas->SetActive(false);
  if (GameObject* brake = engine().FindWithTag("Break"))
    if (RectTransform* rt = brake->GetComponent<RectTransform>()) {
      // Only x changes; the brake keeps its height.
      glm::vec2 p = rt->anchoredPosition;
      p.x = kBrakeAnchoredX;
      rt->SetAnchoredPosition(p);
    }
  carController = gameObject()->GetComponent<CarController>();
  if (!carController) {
    Log::Error("AutoSpeedController requires the car controller of the vehicle kit on the same object");
    SetEnabled(false);
    return;
  }
  autoInputs = CarInputs{};
  // Points at the live record, so Update sees fresh input without asking again.
  currentInputs = &engine().System<InputManager>().inputs();
}

void AutoSpeedController::Update() {
  if (!isAutoSpeedEnabled || !carController || !currentInputs) return;
  // The autopilot drives through the same override; it has the wheel while it runs.
  if (AIDriver* ai = gameObject()->GetComponent<AIDriver>(); ai && ai->isActiveAndEnabled()) return;
  const float b = currentInputs->brake;
  if (b > 0.1f) {
    // The override is released once per press, on the first frame above 0.1. When the brake falls
    // back to 0.1 or less, the code below clears the flag and takes the override again.
    if (!isBrakePressed) {
      carController->ReleaseInputOverride();
      isBrakePressed = true;
    }
    return;
  }
  isBrakePressed = false;
  autoInputs.throttle = 1.0f;
  // At most 0.1 here, so a light touch still reaches the car along with full throttle.
  autoInputs.brake = b;
  autoInputs.steer = currentInputs->steer;
  autoInputs.handbrake = currentInputs->handbrake;
  autoInputs.boost = currentInputs->boost;
  carController->SetInputOverride(autoInputs);
}

}  // namespace brim
