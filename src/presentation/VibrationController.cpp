/*
 * Plays one of four haptic kinds when the player's car hits something. While enabled, the
 * component listens to the collision event shared by all cars; HandleCollision drops hits of other
 * cars and rates the rest against three thresholds.
 */
#include "presentation/VibrationController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/services/Haptics.h"
#include "platform/vehicle/CarController.h"
#include "presentation/EnhancedVibrationController.h"

namespace brim {

void VibrationController::Describe(Fields& f) {
  f.Field("lightImpactThreshold", lightImpactThreshold);
  f.Field("mediumImpactThreshold", mediumImpactThreshold);
  f.Field("heavyImpactThreshold", heavyImpactThreshold);
}

void VibrationController::Awake() {
  if (auto* c = gameObject()->GetComponent<CarController>()) carController = Ref<CarController>(c);
}

void VibrationController::OnEnable() {
  // The lambda captures this, so the listener must go in OnDisable through the stored id.
  listenerId_ = CarController::onPlayerCollision.AddListener(
      [this](CarController* car, const Collision& c) { HandleCollision(car, c); });
}

void VibrationController::OnDisable() {
  CarController::onPlayerCollision.RemoveListener(listenerId_);
  listenerId_ = 0;
}

void VibrationController::HandleCollision(CarController* car, const Collision& collision) {
  if (!car || car != carController.get() || !car->canBeControlled()) return;
  const float s = EnhancedVibrationController::ImpactStrength(collision, 1.0f);
  Haptics& h = engine().System<Haptics>();
  // Tested from the strongest down, so one hit plays one kind. The comparisons are strict: with
  // the defaults 8.0 is still medium, and strength 0 plays nothing.
  if (s > heavyImpactThreshold) h.Play(HapticKind::HeavyImpact);
  else if (s > mediumImpactThreshold) h.Play(HapticKind::MediumImpact);
  else if (s > lightImpactThreshold) h.Play(HapticKind::LightImpact);
  else if (s > 0.0f) h.Play(HapticKind::SoftImpact);
}

}  // namespace brim
