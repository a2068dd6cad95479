/*
 * Turns collisions of the player's car into haptic effects. While enabled it listens to the car's
 * collision event; the handler scores each hit, sorts it by where it landed on the car and plays
 * one effect. A strong enough hit also starts a coroutine that keeps pulsing until the contact
 * weakens. isInContinuousContact and continuousRoutine_ hold that to one routine at a time, and
 * OnDisable stops it and resets both.
 */
#include "presentation/EnhancedVibrationController.h"

#include <glm/geometric.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/CarController.h"
#include "profile/PrefKeys.h"

namespace brim {

void EnhancedVibrationController::Describe(Fields& f) {
  f.Field("lightImpactThreshold", lightImpactThreshold);
  f.Field("mediumImpactThreshold", mediumImpactThreshold);
  f.Field("heavyImpactThreshold", heavyImpactThreshold);
  f.Field("superHeavyImpactThreshold", superHeavyImpactThreshold);
  f.Field("impactIntensityMultiplier", impactIntensityMultiplier);
  f.Field("enableContinuousVibration", enableContinuousVibration);
  f.Field("continuousVibrationThreshold", continuousVibrationThreshold);
  f.Field("continuousVibrationCooldown", continuousVibrationCooldown);
  f.Field("useDirectionalImpact", useDirectionalImpact);
  f.Field("differentiateFrontalImpacts", differentiateFrontalImpacts);
}

void EnhancedVibrationController::Awake() {
  // Without a CarController on this object the reference stays empty, and the handler then ignores
  // every collision.
  if (auto* c = gameObject()->GetComponent<CarController>()) carController = Ref<CarController>(c);
}

void EnhancedVibrationController::OnEnable() {
  listenerId_ = CarController::onPlayerCollision.AddListener(
      [this](CarController* car, const Collision& c) { HandleCollisionEnter(car, c); });
}

void EnhancedVibrationController::OnDisable() {
  // The event belongs to the class, not to one car, and the listener captures this, so it must be
  // removed before the component goes away.
  CarController::onPlayerCollision.RemoveListener(listenerId_);
  listenerId_ = 0;
  if (continuousRoutine_) StopCoroutine(continuousRoutine_);
  continuousRoutine_ = {};
  isInContinuousContact = false;
}

bool EnhancedVibrationController::IsVibrationEnabled() const {
  // An unset preference counts as on.
  return engine().prefs().GetString(PrefKeys::PrefSettingsVibration, On) == On;
}

void EnhancedVibrationController::Play(HapticKind k) { engine().System<Haptics>().Play(k); }

float EnhancedVibrationController::ImpactStrength(const Collision& c, float multiplier) {
  // An impulse of 5000 with multiplier 1 gives 0.5; against a body of mass 1500 that becomes 0.75.
  // Without a rigid body on the other side the mass factor is left out.
  float s = glm::length(c.impulse) / 10000.0f * multiplier;
  if (c.rigidbody) s *= c.otherMass / 1000.0f;
  return s;
}

void EnhancedVibrationController::HandleCollisionEnter(CarController* car, const Collision& collision) {
  if (!car || car != carController.get() || !car->canBeControlled() || !IsVibrationEnabled()) return;
  const float s = ImpactStrength(collision, impactIntensityMultiplier);
  if (s <= 0.0f) return;

  enum class Where { Frontal, Rear, Side, Generic } where = Where::Generic;
  // Hits at or below the light threshold, or without contact points, stay Generic, the one scale
  // that has an effect for them.
  if (useDirectionalImpact && s > lightImpactThreshold && !collision.contacts.empty()) {
    // Only the first contact point counts, and length is tested before width: a corner hit at z
    // 1.8, x 0.9 is Frontal. With differentiateFrontalImpacts off, the same hit becomes Side.
    const glm::vec3 local = car->transform().InverseTransformPoint(collision.contacts.front().point);
    if (differentiateFrontalImpacts && local.z > 0.5f) where = Where::Frontal;
    else if (local.z < -0.5f) where = Where::Rear;
    else if (std::abs(local.x) > 0.5f) where = Where::Side;
  }
  switch (where) {
    case Where::Frontal: PlayFrontalImpactVibration(s); break;
    case Where::Rear: PlayRearImpactVibration(s); break;
    case Where::Side: PlaySideImpactVibration(s); break;
    case Where::Generic: PlayGenericImpactVibration(s); break;
  }

  if (enableContinuousVibration && s > continuousVibrationThreshold && !isInContinuousContact) {
    // Set before the routine starts because the routine clears it on ending. Set afterwards, it
    // would stay true when the routine ends in its first step and would block all later ones.
    isInContinuousContact = true;
    if (continuousRoutine_) StopCoroutine(continuousRoutine_);
    continuousRoutine_ = {};
    RoutineHandle h = StartCoroutine(ContinuousVibrationRoutine(collision));
    // A routine that ended in its first step has already cleared the handle and the flag.
    if (isInContinuousContact) continuousRoutine_ = h;
  }
}

// Thresholds are tested from the highest down, so they must rise from light to super heavy. A
// strength equal to a threshold falls into the tier below.
void EnhancedVibrationController::PlayFrontalImpactVibration(float s) {
  if (!IsVibrationEnabled()) return;
  if (s > superHeavyImpactThreshold) Play(HapticKind::Failure);
  else if (s > heavyImpactThreshold) Play(HapticKind::RigidImpact);
  else if (s > mediumImpactThreshold) Play(HapticKind::HeavyImpact);
  else if (s > lightImpactThreshold) Play(HapticKind::MediumImpact);
}

// Plays one step milder than a frontal hit in the light and medium tiers, and has no super heavy
// tier.
void EnhancedVibrationController::PlayRearImpactVibration(float s) {
  if (!IsVibrationEnabled()) return;
  if (s > heavyImpactThreshold) Play(HapticKind::HeavyImpact);
  else if (s > mediumImpactThreshold) Play(HapticKind::MediumImpact);
  else if (s > lightImpactThreshold) Play(HapticKind::LightImpact);
}

// Matches the frontal scale up to RigidImpact, which is its ceiling.
void EnhancedVibrationController::PlaySideImpactVibration(float s) {
  if (!IsVibrationEnabled()) return;
  if (s > heavyImpactThreshold) Play(HapticKind::RigidImpact);
  else if (s > mediumImpactThreshold) Play(HapticKind::HeavyImpact);
  else if (s > lightImpactThreshold) Play(HapticKind::MediumImpact);
}

void EnhancedVibrationController::PlayGenericImpactVibration(float s) {
  if (!IsVibrationEnabled()) return;
  if (s > superHeavyImpactThreshold) Play(HapticKind::RigidImpact);
  else if (s > heavyImpactThreshold) Play(HapticKind::HeavyImpact);
  else if (s > mediumImpactThreshold) Play(HapticKind::MediumImpact);
  else if (s > lightImpactThreshold) Play(HapticKind::LightImpact);
  else Play(HapticKind::SoftImpact);
}

Collision EnhancedVibrationController::CurrentContact(const Collision& earlier) {
  // A contactSource, when set, answers instead of the physics world.
  if (contactSource) return contactSource(earlier);
  if (PhysicsWorld* w = scene().FindSystem<PhysicsWorld>()) return w->CurrentContact(earlier);
  return {};
}

Routine EnhancedVibrationController::ContinuousVibrationRoutine(Collision collision) {
  // The first step reads the record just reported; later steps ask how the contact stands now.
  bool first = true;
  while (true) {
    if (!IsVibrationEnabled()) break;
    const Collision now = first ? collision : CurrentContact(collision);
    first = false;
    // This measures relative speed, not impulse as the first hit did: a speed of 6 gives 0.6. Lost
    // contact gives 0, which ends the loop for any positive threshold.
    const float m = now.contactCount > 0 ? glm::length(now.relativeVelocity) / 10.0f : 0.0f;
    if (m < continuousVibrationThreshold) break;
    const double t = engine().time().time;
    // The time of the last pulse outlives the routine, so a new one started within the cooldown
    // does not pulse at once.
    if (t - lastContinuousVibrationTime > continuousVibrationCooldown) {
      Play(m > mediumImpactThreshold ? HapticKind::LightImpact : HapticKind::SoftImpact);
      lastContinuousVibrationTime = t;
    }
    co_await Wait{continuousVibrationCooldown};
  }
  // Every break leads here, so the next strong hit can start a new routine.
  continuousRoutine_ = {};
  isInContinuousContact = false;
}

}  // namespace brim
