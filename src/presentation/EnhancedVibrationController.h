#pragma once
// Haptics for the player's car: impacts classed by strength and, for hard ones, by where
// they hit (front, rear, side), and short repeating pulses while a hard contact goes on
// (scraping along a wall). Honours the "Vibration" setting at every pulse.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collision.h"
#include "platform/services/Haptics.h"

namespace brim {

class CarController;

class EnhancedVibrationController : public Component {
  BRIM_COMPONENT(EnhancedVibrationController)

 public:
  Ref<CarController> carController;
  float lightImpactThreshold = 2.0f;
  float mediumImpactThreshold = 5.0f;
  float heavyImpactThreshold = 8.0f;
  float superHeavyImpactThreshold = 10.0f;
  float impactIntensityMultiplier = 1.5f;
  bool enableContinuousVibration = true;
  float continuousVibrationThreshold = 1.0f;
  float continuousVibrationCooldown = 0.1f;
  bool useDirectionalImpact = true;
  bool differentiateFrontalImpacts = true;
  bool isInContinuousContact = false;
  double lastContinuousVibrationTime = 0.0;
  static constexpr const char* On = "On";
  static constexpr const char* Off = "Off";

  // The present state of a contact reported earlier; by default the physics world's own.
  std::function<Collision(const Collision&)> contactSource;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsVibrationEnabled() const;
  void HandleCollisionEnter(CarController* car, const Collision& collision);
  void PlayFrontalImpactVibration(float strength);
  void PlayRearImpactVibration(float strength);
  void PlaySideImpactVibration(float strength);
  void PlayGenericImpactVibration(float strength);
  RoutineHandle pulseRoutine() const { return continuousRoutine_; }

  // |impulse| / 10000 × multiplier, scaled by the other body's mass / 1000 when it has a body.
  static float ImpactStrength(const Collision& c, float multiplier);

 private:
  Routine ContinuousVibrationRoutine(Collision collision);
  Collision CurrentContact(const Collision& earlier);
  void Play(HapticKind k);
  int listenerId_ = 0;
  RoutineHandle continuousRoutine_;
};

}  // namespace brim
