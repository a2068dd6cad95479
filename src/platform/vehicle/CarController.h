#pragma once
// A car on a Bullet raycast vehicle: four wheels on springs under a box chassis. The car's
// object origin sits at road level between the wheels; +Z is forward, +Y up. Steering +1
// turns right (clockwise seen from above).
//
// Where the inputs come from, each fixed step: nothing while the component is disabled (the
// car rolls to a stop); else the input override while one is set (AI drivers, assists);
// else, for the player's car, the kit's input manager. A stopped engine gives no drive;
// brakes and steering still work. Speed never exceeds maxSpeed (km/h): the drive fades out
// near it and the body's speed is clamped after every step.
//
// Physical tuning comes from the fields below, so catalogue figures can set them.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/CarInputs.h"

namespace brim {

class Rigidbody;
class PhysicsWorld;

enum class DriveType { RearWheel = 0, FrontWheel = 1, AllWheel = 2 };

class CarController : public Component {
  BRIM_COMPONENT(CarController)

 public:
  // Looked up on cars every frame: a kind bit (see platform/ui/UiKinds.h).
  static constexpr std::uint32_t kKind = 1u << 9;
  using KindClass = CarController;
  CarController();
  ~CarController() override;

  // --- tuning ---
  float mass = 1250.0f;              // kg
  float motorForce = 11000.0f;       // N at the wheels from standstill
  float enginePower = 260.0f;        // kW; the drive is power-limited above low speed
  float maxSpeed = 220.0f;           // km/h, hard cap
  float reverseSpeed = 35.0f;        // km/h
  float brakeForce = 16000.0f;       // N, all wheels together
  float handbrakeForce = 9000.0f;    // N, rear wheels
  float idleBrakeForce = 2500.0f;    // N, while the controller is disabled
  float grip = 1.6f;                 // tyre friction (lateral acceleration limit ≈ grip × g)
  float handbrakeGrip = 0.55f;       // rear grip factor while the handbrake is on
  float maxSteerAngle = 32.0f;       // degrees at standstill
  float highSpeedSteer = 0.3f;       // fraction of the steering angle left at 200 km/h
  float steerSpeed = 4.0f;           // steering input units per second
  float suspensionStiffness = 32.0f; // per unit of chassis mass
  float suspensionCompression = 3.2f;
  float suspensionRelaxation = 4.2f;
  float suspensionRestLength = 0.30f;
  float suspensionTravel = 0.22f;    // metres
  float rollInfluence = 0.08f;       // 1 = real roll torque from the tyres; low keeps cars upright
  float wheelRadius = 0.36f;
  float wheelBase = 2.7f;
  float trackWidth = 1.62f;
  glm::vec3 chassisSize{1.8f, 0.6f, 4.3f};
  float chassisClearance = 0.22f;    // gap under the chassis box at rest
  float airDrag = 0.42f;             // N per (m/s)², 0.5·ρ·Cd·A
  float rollingResistance = 0.015f;  // × weight
  float boostMultiplier = 1.5f;      // drive force factor while boosting
  float launchFactor = 1.0f;         // drive force factor the race sets for a while (a launch)
  // A start from the line: a car held on its brakes with the revs up leaves harder than one
  // pulling away from rest. launchSurge is the extra drive share at the clutch drop (revs the
  // brakes can hold, and how much of them the tyres put down without spinning); it fades
  // out over launchSeconds of throttle.
  float launchSurge = 0.0f;
  float launchSeconds = 3.0f;
  // How much more of a race's launch boost (launchFactor above 1) a car with a stronger launch
  // puts down, per unit of launchSurge.
  float launchBoostGain = 0.0f;
  float yawDamping = 0.4f;           // per second: share of a yaw beyond the steered path taken out
  DriveType driveType = DriveType::AllWheel;
  bool isPlayer = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // --- operations the race code calls ---
  // Starting a stopped engine with the car standing still (a race's release) readies a
  // launch: the first throttle gets launchSurge.
  void StartEngine();
  void StopEngine();
  bool launching() const { return launchLeft_ > 0.0f; }
  bool engineRunning() const { return engineRunning_; }
  // km/h, never negative.
  float currentSpeed() const;
  // km/h along the car's forward axis, negative when rolling backwards.
  float forwardSpeed() const;
  // Off while the car takes no driver input: controller disabled, engine stopped or the
  // object inactive.
  bool canBeControlled() const;
  void SetInputOverride(const CarInputs& in);
  void ReleaseInputOverride();
  bool inputOverridden() const { return override_; }
  // The inputs applied in the latest step (after smoothing of the steering).
  const CarInputs& appliedInputs() const { return applied_; }
  int wheelsOnGround() const;
  float MaxSteerAngleAt(float speedKmh) const;  // degrees
  // m/s² of deceleration the full brake gives (before the tyres' limit).
  float BrakingDecel() const { return mass > 0.0f ? brakeForce / mass : 0.0f; }
  Rigidbody* rigidbody() const;

  // Raised for every collision of the player's car: (that car, the record).
  static EventOf<CarController*, const Collision&> onPlayerCollision;
  // Raised for this car's collisions, player or not.
  EventOf<const Collision&> onCollision;
  // The player's car: the first active, enabled controller with isPlayer set, or null.
  static CarController* Player(Engine& engine);
  // The engine's awoken controllers, in the order they woke.
  static const std::vector<CarController*>& All(Engine& engine);

  void Awake() override;
  void OnDestroy() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  struct Vehicle;
  void PreStep(float dt);
  void AfterVehicleStep(float dt);
  void CreateVehicle();
  void DestroyVehicle();
  CarInputs GatherInputs() const;
  void Apply(const CarInputs& in, float dt);
  float LaunchDrive() const;

  bool engineRunning_ = true;
  bool launchArmed_ = false;
  float launchLeft_ = 0.0f;
  bool override_ = false;
  CarInputs overrideInputs_;
  CarInputs applied_;
  float steerSmoothed_ = 0.0f;
  Ref<Rigidbody> rb_;
  int hookId_ = 0;
  PhysicsWorld* hookWorld_ = nullptr;
  std::unique_ptr<Vehicle> vehicle_;
  float builtMass_ = 0.0f;
};

}  // namespace brim
