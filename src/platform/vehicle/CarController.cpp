/*
 * Drives a car as a Bullet raycast vehicle on the object's Rigidbody. Awake prepares the body and
 * registers a hook that runs before each physics step; the hook builds the vehicle once a Bullet
 * body exists, gathers inputs and turns them into wheel forces, steering, yaw damping and drag.
 * The vehicle then runs as a world action and calls back to cap the speed. Both the hook and the
 * action hold raw pointers to this component's data, so they are removed before it goes away.
 */
#include "platform/vehicle/CarController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/InputManager.h"
#include "platform/vehicle/WheelRaycaster.h"

namespace brim {
namespace {

constexpr float kGravity = 9.81f;
// Settings and public speeds are in km/h while Bullet works in m/s: 10 m/s is 36 km/h.
constexpr float kKmh = 3.6f;

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

// Bullet's raycast vehicle on our wheel raycaster; the speed cap is applied right after its step.
struct CarController::Vehicle : btRaycastVehicle {
  // The base class is initialised before the members, so it takes the raw pointer while rc still
  // owns the raycaster; ownership then moves to the member, which keeps it alive as long as the
  // vehicle.
  Vehicle(const btVehicleTuning& t, btRigidBody* chassis, std::unique_ptr<WheelRaycaster> rc, CarController* o)
      : btRaycastVehicle(t, chassis, rc.get()), raycaster(std::move(rc)), owner(o) {
    raycaster->SetVehicle(this);
  }
  void updateAction(btCollisionWorld* w, btScalar dt) override {
    // Prepare has to come before the base update, which casts the wheel rays; the speed cap
    // follows so that it sees the velocity after the wheel impulses.
    raycaster->Prepare();
    btRaycastVehicle::updateAction(w, dt);
    owner->AfterVehicleStep(dt);
  }
  std::unique_ptr<WheelRaycaster> raycaster;
  CarController* owner;
  btRigidBody* chassis() { return getRigidBody(); }
};

EventOf<CarController*, const Collision&> CarController::onPlayerCollision;
CarController::CarController() { AddKinds(kKind); }

const std::vector<CarController*>& CarController::All(Engine& engine) {
  return engine.System<EngineList<CarController>>().Live();
}

CarController::~CarController() {
  // After OnDestroy has run, there is no vehicle and the hook id is 0, so both steps do nothing.
  // The stored world pointer is only compared with the scene's current world, never dereferenced,
  // since that world may already be gone.
  DestroyVehicle();
  if (hookWorld_ && hookId_) {
    if (PhysicsWorld* w = gameObject() ? scene().FindSystem<PhysicsWorld>() : nullptr; w == hookWorld_)
      w->RemovePreStepHook(hookId_);
  }
}

void CarController::Describe(Fields& f) {
  f.Field("mass", mass);
  f.Field("motorForce", motorForce);
  f.Field("enginePower", enginePower);
  f.Field("maxSpeed", maxSpeed);
  f.Field("reverseSpeed", reverseSpeed);
  f.Field("brakeForce", brakeForce);
  f.Field("handbrakeForce", handbrakeForce);
  f.Field("idleBrakeForce", idleBrakeForce);
  f.Field("grip", grip);
  f.Field("handbrakeGrip", handbrakeGrip);
  f.Field("maxSteerAngle", maxSteerAngle);
  f.Field("highSpeedSteer", highSpeedSteer);
  f.Field("steerSpeed", steerSpeed);
  f.Field("suspensionStiffness", suspensionStiffness);
  f.Field("suspensionCompression", suspensionCompression);
  f.Field("suspensionRelaxation", suspensionRelaxation);
  f.Field("suspensionRestLength", suspensionRestLength);
  f.Field("suspensionTravel", suspensionTravel);
  f.Field("rollInfluence", rollInfluence);
  f.Field("wheelRadius", wheelRadius);
  f.Field("wheelBase", wheelBase);
  f.Field("trackWidth", trackWidth);
  f.Field("chassisSize", chassisSize);
  f.Field("chassisClearance", chassisClearance);
  f.Field("airDrag", airDrag);
  f.Field("rollingResistance", rollingResistance);
  f.Field("boostMultiplier", boostMultiplier);
  f.Field("launchSurge", launchSurge);
  f.Field("launchSeconds", launchSeconds);
  f.Field("yawDamping", yawDamping);
  f.Enum("driveType", driveType, {{"RearWheel", 0}, {"FrontWheel", 1}, {"AllWheel", 2}});
  f.Field("isPlayer", isPlayer);
}

void CarController::Methods(MethodTable& m) {
  m.Add("StartEngine", [this] { StartEngine(); });
  m.Add("StopEngine", [this] { StopEngine(); });
  m.Add("ReleaseInputOverride", [this] { ReleaseInputOverride(); });
}

void CarController::Awake() {
  engine().System<EngineList<CarController>>().Add(this);
  Rigidbody* rb = gameObject()->GetComponent<Rigidbody>();
  if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
  rb->bodyType = BodyType::Dynamic;
  rb->mass = mass;
  // Bullet does not integrate a sleeping body, and applying a force does not wake it, so a parked
  // car could otherwise ignore the throttle.
  rb->neverSleep = true;
  rb->drag = 0.0f;  // air drag and rolling resistance are ours
  rb->angularDrag = 0.3f;
  rb->ApplyProperties();
  builtMass_ = mass;
  rb_ = Ref<Rigidbody>(rb);
  bool hasSolid = false;
  for (Collider* c : gameObject()->GetComponents<Collider>())
    if (!c->isTrigger) hasSolid = true;
  // Triggers do not count as solid. The fallback box rests its lower face at chassisClearance:
  // with clearance 0.3 and height 0.6 the centre is at 0.6 and the box spans 0.3 to 0.9.
  if (!hasSolid) {
    auto* box = gameObject()->AddComponent<BoxCollider>();
    box->size = chassisSize;
    box->center = glm::vec3(0.0f, chassisClearance + chassisSize.y * 0.5f, 0.0f);
    box->friction = 0.3f;
    box->Refresh();
  }
  engine().System<InputManager>();
  PhysicsWorld& w = scene().System<PhysicsWorld>();
  hookWorld_ = &w;
  hookId_ = w.AddPreStepHook([this](float dt) { PreStep(dt); });
}

void CarController::OnDestroy() {
  DestroyVehicle();
  if (hookWorld_ && hookId_) {
    if (PhysicsWorld* w = scene().FindSystem<PhysicsWorld>(); w == hookWorld_) w->RemovePreStepHook(hookId_);
  }
  hookId_ = 0;
  hookWorld_ = nullptr;
}

// Returns without a vehicle if the body or world is not ready; PreStep tries again on a later
// step.
void CarController::CreateVehicle() {
  Rigidbody* rb = rb_.get();
  PhysicsWorld* w = scene().FindSystem<PhysicsWorld>();
  if (!rb || !rb->bullet() || !w) return;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = suspensionStiffness;
  tuning.m_suspensionCompression = suspensionCompression;
  tuning.m_suspensionDamping = suspensionRelaxation;
  // Bullet takes the travel in centimetres, so 0.2 m becomes 20.
  tuning.m_maxSuspensionTravelCm = suspensionTravel * 100.0f;
  tuning.m_frictionSlip = grip;
  // Each wheel's spring may push with up to four times the car's weight, which leaves room for
  // hard landings.
  tuning.m_maxSuspensionForce = mass * kGravity * 4.0f;
  auto rc = std::make_unique<WheelRaycaster>(w, rb->bullet());
  // Bullet's wheel ray is rest length plus radius long; the extra half metre is margin.
  rc->reach = suspensionRestLength + wheelRadius + 0.5f;
  vehicle_ = std::make_unique<Vehicle>(tuning, rb->bullet(), std::move(rc), this);
  // Right = X, up = Y, forward = Z in the chassis frame.
  vehicle_->setCoordinateSystem(0, 1, 2);
  // The spring sits at rest under the car's weight (g / (4 · stiffness) of compression),
  // which puts the object origin at road level.
  const float sag = kGravity / (4.0f * std::max(suspensionStiffness, 1.0f));
  const float top = wheelRadius + suspensionRestLength - std::min(sag, suspensionRestLength * 0.8f);
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);  // this axle makes +Z the driving direction
  const float hx = trackWidth * 0.5f, hz = wheelBase * 0.5f;
  // The order matters: wheels 0 and 1 are the front pair, 2 and 3 the rear. Apply relies on it for
  // steering, handbrake and the driven-wheel table.
  const btVector3 pts[4] = {{hx, top, hz}, {-hx, top, hz}, {hx, top, -hz}, {-hx, top, -hz}};
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& wi = vehicle_->addWheel(pts[i], down, axle, suspensionRestLength, wheelRadius, tuning, i < 2);
    wi.m_rollInfluence = rollInfluence;
  }
  w->AttachAction(rb, vehicle_.get());
}

// The action is detached before the vehicle is freed, or the world would go on calling a dead
// pointer. Calling this again without a vehicle does nothing.
void CarController::DestroyVehicle() {
  if (!vehicle_) return;
  if (hookWorld_) {
    if (PhysicsWorld* w = gameObject() ? scene().FindSystem<PhysicsWorld>() : nullptr; w == hookWorld_)
      w->DetachAction(vehicle_.get());
  }
  vehicle_.reset();
}

void CarController::StartEngine() {
  // The launch is armed only when a stopped engine starts below 3 km/h, so repeated calls with the
  // engine running cannot renew the surge.
  if (!engineRunning_ && currentSpeed() < 3.0f && launchSurge > 0.0f) launchArmed_ = true;
  engineRunning_ = true;
}
void CarController::StopEngine() {
  engineRunning_ = false;
  launchArmed_ = false;
  launchLeft_ = 0.0f;
}

Rigidbody* CarController::rigidbody() const { return rb_.get(); }

// Length of the whole velocity, so sliding and falling count and the sign is lost; forwardSpeed is
// negative in reverse.
float CarController::currentSpeed() const {
  Rigidbody* rb = rb_.get();
  return rb ? glm::length(rb->velocity()) * kKmh : 0.0f;
}

float CarController::forwardSpeed() const {
  Rigidbody* rb = rb_.get();
  if (!rb) return 0.0f;
  return glm::dot(rb->velocity(), transform().forward()) * kKmh;
}

bool CarController::canBeControlled() const { return isActiveAndEnabled() && engineRunning_; }

void CarController::SetInputOverride(const CarInputs& in) {
  override_ = true;
  overrideInputs_ = in;
}

void CarController::ReleaseInputOverride() {
  override_ = false;
  overrideInputs_ = {};
}

int CarController::wheelsOnGround() const {
  if (!vehicle_) return 0;
  int n = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i)
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
  return n;
}

// The limit falls in a straight line from full at standstill to the highSpeedSteer share at 200
// km/h and beyond. With 35 degrees and a share of 0.3, 100 km/h allows 35 × 0.65 = 22.75 degrees.
float CarController::MaxSteerAngleAt(float kmh) const {
  const float t = std::clamp(std::fabs(kmh) / 200.0f, 0.0f, 1.0f);
  return maxSteerAngle * (1.0f + (highSpeedSteer - 1.0f) * t);
}

CarController* CarController::Player(Engine& engine) {
  for (CarController* c : All(engine))
    if (c->isPlayer && c->gameObject() && c->isActiveAndEnabled()) return c;
  return nullptr;
}

void CarController::OnCollisionEnter(const Collision& c) {
  // A listener may destroy this car, so the reference is tested before any member is read again.
  Ref<CarController> self(this);
  onCollision.Invoke(c);
  if (self && isPlayer) onPlayerCollision.Invoke(this, c);
}

float CarController::LaunchDrive() const {
  // A race's own launch boost (a clean drag start) is put down as well as the car launches.
  const float extra = std::max(launchFactor, 0.0f) - 1.0f;
  // Only a bonus is amplified: factor 1.2 with gain 1 and surge 0.5 gives 1 + 0.2 × 1.5 = 1.3,
  // while a penalty of 0.8 stays 0.8. Negative factors count as 0, which removes the drive.
  return 1.0f + (extra > 0.0f ? extra * (1.0f + launchBoostGain * launchSurge) : extra);
}

// A disabled car gets default inputs even while overridden; otherwise an override wins over the
// player's input until it is released.
CarInputs CarController::GatherInputs() const {
  if (!isActiveAndEnabled()) return {};
  if (override_) return overrideInputs_;
  if (isPlayer) {
    if (InputManager* im = engine().FindSystem<InputManager>()) return im->inputs();
  }
  return {};
}

void CarController::PreStep(float dt) {
  Rigidbody* rb = rb_.get();
  if (!rb) return;
  // A changed mass is applied to the body first, and no forces are computed for that step.
  if (mass != builtMass_) {
    rb->mass = mass;
    builtMass_ = mass;
    rb->ApplyProperties();
    return;  // rebuilt before the next step
  }
  if (!vehicle_ && rb->bullet()) CreateVehicle();
  if (!vehicle_ || !rb->inWorld()) return;
  Apply(GatherInputs(), dt);
}

void CarController::Apply(const CarInputs& raw, float dt) {
  CarInputs in;
  in.throttle = std::clamp(raw.throttle, 0.0f, 1.0f);
  in.brake = std::clamp(raw.brake, 0.0f, 1.0f);
  in.steer = std::clamp(raw.steer, -1.0f, 1.0f);
  in.handbrake = std::clamp(raw.handbrake, 0.0f, 1.0f);
  in.boost = std::clamp(raw.boost, 0.0f, 1.0f);
  // Steering moves towards the input at a limited rate: steerSpeed 4 at 60 steps per second allows
  // 0.067 per step, so centre to full lock takes 15 steps.
  const float step = steerSpeed * dt;
  steerSmoothed_ += std::clamp(in.steer - steerSmoothed_, -step, step);
  in.steer = steerSmoothed_;
  applied_ = in;

  btRigidBody* body = vehicle_->chassis();
  const glm::vec3 v = Gl(body->getLinearVelocity());
  const glm::vec3 fwd = transform().forward();
  const float fwdSpeed = glm::dot(v, fwd);  // m/s
  const float speed = glm::length(v);
  const bool enabled = isActiveAndEnabled();
  const bool drive = enabled && engineRunning_;
  const float cap = std::max(maxSpeed, 0.0f) / kKmh;
  const float capBack = std::max(reverseSpeed, 0.0f) / kKmh;

  // The launch from the line: held at revs, the clutch drop gives its surge on the first
  // throttle; it fades out, and lifting off or braking ends it.
  const float launchFor = std::max(launchSeconds, 0.01f);
  if (launchArmed_ && drive && in.throttle > 0.5f) {
    launchArmed_ = false;
    launchLeft_ = launchFor;
  }
  float surge = 0.0f;
  if (launchLeft_ > 0.0f) {
    if (!drive || in.throttle < 0.5f || in.brake > 0.0f) {
      launchLeft_ = 0.0f;
    } else {
      // The surge stays full for the first half of the launch and then fades linearly: with a
      // quarter of the time left it is at half strength.
      surge = launchSurge * std::min(launchLeft_ / launchFor * 2.0f, 1.0f);
      launchLeft_ -= dt;
    }
  }

  // Drive force: constant up to the power limit, faded out over the last 2 km/h of the cap.
  float force = 0.0f;
  float brakeN = 0.0f;
  auto driveAt = [&](float spd) {
    // Force is limited by motorForce at low speed and by power (kW × 1000 / speed) above it. With
    // 8000 N and 200 kW the change comes at 25 m/s, and at 50 m/s 4000 N remain. The 0.5 m/s floor
    // avoids dividing by zero at rest.
    const float f = std::min(motorForce, enginePower * 1000.0f / std::max(std::fabs(spd), 0.5f)) *
                    LaunchDrive() * (1.0f + surge);
    return in.boost > 0.5f ? f * boostMultiplier : f;
  };
  if (in.throttle > 0.0f) {
    // Throttle brakes a car rolling backwards faster than 1 m/s before it drives. Nearing the cap
    // the force fades, so 1 km/h below it half is left.
    if (fwdSpeed < -1.0f) brakeN += brakeForce * in.throttle;
    else if (drive) force += driveAt(fwdSpeed) * in.throttle * std::clamp((cap - fwdSpeed) / (2.0f / kKmh), 0.0f, 1.0f);
  }
  if (in.brake > 0.0f) {
    // The brake input doubles as reverse: above 1 m/s forwards it brakes, below that it drives
    // backwards at half force, unless the throttle is also pressed. The fade mirrors the forward
    // one at reverseSpeed.
    if (fwdSpeed > 1.0f) brakeN += brakeForce * in.brake;
    else if (drive && in.throttle <= 0.0f)
      force -= driveAt(fwdSpeed) * 0.5f * in.brake * std::clamp((capBack + fwdSpeed) / (2.0f / kKmh), 0.0f, 1.0f);
  }
  if (!enabled) brakeN += idleBrakeForce;
  // Hold a car that has (nearly) stopped with no one asking it to move.
  if (speed < 0.5f && std::fabs(force) < 1e-3f) brakeN = std::max(brakeN, brakeForce * 0.5f);

  // Rows follow the driveType values (rear, front, all) and columns the wheel order. The force is
  // shared, so 6000 N means 3000 N on each of two wheels or 1500 N on each of four.
  const int driven[3][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {1, 1, 1, 1}};
  const int* d = driven[static_cast<int>(driveType) % 3];
  const int nDriven = d[0] + d[1] + d[2] + d[3];
  const float steerRad = -in.steer * glm::radians(MaxSteerAngleAt(fwdSpeed * kKmh));  // Bullet turns left for +
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& wi = vehicle_->getWheelInfo(i);
    const bool rear = i >= 2;
    float wheelBrake = brakeN * 0.25f;
    // The foot brake is split over four wheels and the handbrake over the rear two: 8000 N and a
    // full 6000 N put 2000 N on each front wheel and 5000 N on each rear one.
    if (rear) wheelBrake += handbrakeForce * 0.5f * in.handbrake;
    const float engineF = d[i] ? force / static_cast<float>(nDriven) : 0.0f;
    // Bullet ignores the brake on a driven wheel; braking wins.
    vehicle_->applyEngineForce(wheelBrake > 0.0f ? 0.0f : engineF, i);
    vehicle_->setBrake(wheelBrake * dt, i);  // Bullet's brake is an impulse per step
    wi.m_wheelsDampingCompression = suspensionCompression;
    wi.m_wheelsDampingRelaxation = suspensionRelaxation;
    // Only the rear tyres lose grip, in proportion to the pull: handbrakeGrip 0.4 at half pull
    // leaves 0.7. Writing it every step restores full grip on release.
    wi.m_frictionSlip = grip * (rear && in.handbrake > 0.0f ? (1.0f + (handbrakeGrip - 1.0f) * in.handbrake) : 1.0f);
    if (i < 2) vehicle_->setSteeringValue(steerRad, i);
  }

  // Spin resistance: a share of any yaw beyond what the steered wheels ask for is taken out,
  // the way a planted chassis and a stability aid keep a car from swapping ends.
  if (wheelsOnGround() >= 2 && yawDamping > 0.0f) {
    const glm::vec3 up = transform().up();
    const glm::vec3 w = Gl(body->getAngularVelocity());
    const float yaw = glm::dot(w, up);
    // Yaw rate of a car following its front wheels without slip: 10 m/s, 0.1 rad of steer and a
    // 2.6 m wheelbase give about 0.39 rad/s.
    const float path = fwdSpeed * std::tan(steerRad) / std::max(wheelBase, 0.5f);  // rad/s, + turns left
    // Signed, so a car turning less than its wheels ask is also nudged towards the path. The share
    // taken is limited to 1, which prevents overshoot; yawDamping 3 at 1/60 s removes 5%, or 1%
    // with the handbrake fully pulled.
    const float excess = yaw - path;
    // A pulled handbrake asks for the slide: the aid lets the rear come round.
    const float take = excess * std::min(yawDamping * dt, 1.0f) * (1.0f - 0.8f * in.handbrake);
    // Only the part about the car's up axis changes; roll and pitch rates are kept.
    body->setAngularVelocity(Bt(w - up * take));
  }

  // Air drag and rolling resistance, which the raycast vehicle does not model.
  if (speed > 0.01f) {
    // Drag grows with the square of speed, so 0.4 at 50 m/s is 1000 N. Rolling resistance is a
    // share of the weight and needs a wheel on the ground.
    float resist = airDrag * speed * speed;
    if (wheelsOnGround() > 0) resist += rollingResistance * mass * kGravity;
    body->applyCentralForce(Bt(-v / speed * resist));
  }
}

void CarController::AfterVehicleStep(float) {
  btRigidBody* body = vehicle_ ? vehicle_->chassis() : nullptr;
  if (!body) return;
  const float cap = std::max(maxSpeed, 0.0f) / kKmh;
  const btVector3 v = body->getLinearVelocity();
  const float s = v.length();
  // Fading the drive force cannot hold the cap downhill, so the velocity itself is scaled. At a
  // cap of 50 m/s, 52 m/s is multiplied by about 0.96; direction is kept, and vertical speed is
  // limited too.
  if (s > cap && s > 0.0f) body->setLinearVelocity(v * (cap / s));
}

}  // namespace brim
