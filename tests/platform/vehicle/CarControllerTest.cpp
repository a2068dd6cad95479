/*
 * Drives cars through the engine loop and judges them by speed, position, wheel contact and
 * collision records. SetUp lays a ground mesh, places one car at the origin and lets a second
 * pass, so test bodies start with a car at rest on its wheels. A test then sets an input override,
 * steps whole frames with Run or RunPeak and measures. An override stays in force until it is
 * replaced or released, so later runs in a test still drive on the last one. Speeds are in km/h,
 * positions in metres.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/vehicle/TrackBuilder.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/InputManager.h"

namespace brim {
namespace {

// A car on a large flat ground, stepped in 1/30 s frames (four physics steps each).
class CarFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 30.0f;
  Engine e;
  // Borrowed: the component belongs to an object the engine made, and the fixture does not delete
  // it.
  CarController* car = nullptr;

  void SetUp() override {
    GameObject* ground = e.CreateObject("Ground");
    // The ground reaches 600 m ahead of the start. The longest full-throttle run, 20 s at no more
    // than 100 km/h (27.8 m/s), covers under 556 m, so the car stays on it. Longer or faster runs
    // need a larger grid.
    GeomMesh g = TrackBuilder::GroundGrid({-600, -600}, {600, 600}, 0.0f);
    ground->AddComponent<MeshCollider>()->SetMesh(g.positions, g.indices);
    car = MakeCar("Car", {0, 0, 0});
    Run(1.0f);  // settle on the springs
  }
  // The default cap of 100 km/h is what the speed limits in the tests are written against. The
  // position goes in before the controller is added, so the car starts out where it was placed.
  CarController* MakeCar(const std::string& name, glm::vec3 pos, float maxKmh = 100.0f) {
    GameObject* o = e.CreateObject(name);
    o->transform().localPosition = pos;
    auto* c = o->AddComponent<CarController>();
    c->maxSpeed = maxKmh;
    return c;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame before the cast cuts off the fraction. Without it a
    // quotient of 29.9999 would run 29 frames instead of 30.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
  }
  // Runs and returns the highest speed seen.
  float RunPeak(float seconds) {
    // The peak restarts at zero, so it covers this run and not earlier ones. It is read once a
    // frame, after the physics steps of that frame.
    float peak = 0.0f;
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      e.Step(kFrame);
      peak = std::max(peak, car->currentSpeed());
    }
    return peak;
  }
  void Drive(float throttle, float brake = 0.0f, float steer = 0.0f) {
    // Starting from a fresh CarInputs clears handbrake and boost as well, because the override
    // replaces the whole set. Tests that need those two fill in their own CarInputs.
    CarInputs in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    car->SetInputOverride(in);
  }
  glm::vec3 pos() const { return car->transform().position(); }
};

TEST_F(CarFixture, SettlesOnItsWheelsAtRoadLevel) {
  EXPECT_EQ(car->wheelsOnGround(), 4);
  // The car's origin lies at road level, not at its centre of mass, so a settled car reads a
  // height near 0.
  EXPECT_NEAR(pos().y, 0.0f, 0.08f);
  EXPECT_LT(car->currentSpeed(), 0.5f);
  EXPECT_TRUE(car->canBeControlled());
}

TEST_F(CarFixture, AcceleratesForwardToItsMaximumSpeedAndNoFurther) {
  Drive(1.0f);
  Run(4.0f);
  EXPECT_GT(pos().z, 10.0f);  // +Z is forward
  EXPECT_NEAR(pos().x, 0.0f, 0.5f);
  const float peak = RunPeak(16.0f);
  EXPECT_LE(peak, 100.0f + 0.01f);
  EXPECT_GT(car->currentSpeed(), 98.0f);
  // Forward speed matching total speed shows that the car is not sliding sideways.
  EXPECT_NEAR(car->forwardSpeed(), car->currentSpeed(), 0.5f);
}

TEST_F(CarFixture, MaximumSpeedIsAHardCapEvenWithBoost) {
  car->maxSpeed = 60.0f;
  CarInputs in;
  in.throttle = 1.0f;
  in.boost = 1.0f;
  car->SetInputOverride(in);
  EXPECT_LE(RunPeak(12.0f), 60.0f + 0.01f);
  EXPECT_GT(car->currentSpeed(), 58.0f);
  car->maxSpeed = 40.0f;  // lowered while driving: held to the new cap at once
  // The car is doing over 58 km/h when the cap drops to 40. The first reading comes one frame
  // later, so drag alone could not pass this; the speed has to be cut within that frame.
  EXPECT_LE(RunPeak(0.2f), 40.0f + 0.01f);
}

TEST_F(CarFixture, StoppedEngineGivesNoDriveAndCoastsDown) {
  car->StopEngine();
  EXPECT_FALSE(car->canBeControlled());
  Drive(1.0f);
  Run(2.0f);
  EXPECT_LT(car->currentSpeed(), 0.5f);  // throttle does nothing

  // The full-throttle override is still set, so starting the engine is enough to drive off.
  car->StartEngine();
  Run(8.0f);
  const float cruising = car->currentSpeed();
  ASSERT_GT(cruising, 90.0f);
  car->StopEngine();
  float last = cruising;
  for (int i = 0; i < 10; ++i) {  // slows every second, gently: no brakes
    Run(1.0f);
    EXPECT_LT(car->currentSpeed(), last);
    last = car->currentSpeed();
  }
  // Ten seconds of coasting must cost between 8 and 30 km/h, an average of 0.8 to 3 km/h per
  // second.
  EXPECT_LT(last, cruising - 8.0f);
  EXPECT_GT(last, cruising - 30.0f);
}

TEST_F(CarFixture, BrakingStopsTheCar) {
  Drive(1.0f);
  Run(10.0f);
  ASSERT_GT(car->currentSpeed(), 95.0f);
  const float zAtBrake = pos().z;
  Drive(0.0f, 1.0f);
  float stoppedAfter = -1.0f, t = 0.0f;
  // Stepping one frame at a time times the stop to 1/30 s. The loop has to end as soon as the car
  // is slow, because a brake held at standstill starts to reverse it and would shorten the
  // measured distance.
  while (t < 6.0f && stoppedAfter < 0.0f) {
    Run(kFrame);
    t += kFrame;
    if (car->currentSpeed() < 1.0f) stoppedAfter = t;
  }
  ASSERT_GT(stoppedAfter, 0.0f);
  EXPECT_GT(stoppedAfter, 1.5f);  // 27.7 m/s at about 13 m/s²
  EXPECT_LT(stoppedAfter, 3.5f);
  // From 27.7 m/s at 13 m/s² the stop takes about 2.1 s and 27.7² / 26 = 29.5 m, well inside both
  // ranges.
  const float dist = pos().z - zAtBrake;
  EXPECT_GT(dist, 20.0f);
  EXPECT_LT(dist, 60.0f);
}

TEST_F(CarFixture, BrakeFromStandstillReversesSlowly) {
  Drive(0.0f, 1.0f);
  Run(6.0f);
  EXPECT_LT(pos().z, -5.0f);
  // The cap is checked on the total speed; the direction shows in forwardSpeed, which is signed
  // and negative in reverse.
  EXPECT_LE(car->currentSpeed(), car->reverseSpeed + 0.5f);
  EXPECT_LT(car->forwardSpeed(), 0.0f);
}

TEST_F(CarFixture, HandbrakeAloneStopsAndHoldsTheCar) {
  Drive(1.0f);
  Run(5.0f);
  CarInputs in;
  // Throttle and brake stay at their defaults here, so the stop and the hold come from the
  // handbrake, without the reversing that the brake would cause.
  in.handbrake = 1.0f;
  car->SetInputOverride(in);
  Run(6.0f);
  EXPECT_LT(car->currentSpeed(), 0.5f);
  const glm::vec3 p = pos();
  Run(2.0f);
  EXPECT_LT(glm::length(pos() - p), 0.1f);
}

// One steering direction and the side it must lead to. Multiplying a measured offset by side lets
// the same greater-than checks serve both turns: an offset of -0.5 to the left becomes -0.5 * -1 =
// 0.5.
struct SteerCase {
  const char* name;
  float steer;
  float side;  // +1: ends up to the right of the start heading
};
class SteerTest : public CarFixture, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerTest, PositiveSteeringTurnsRightClockwiseSeenFromAbove) {
  const SteerCase& c = GetParam();
  Drive(0.3f, 0.0f, c.steer);
  Run(1.5f);
  // Geometric right of a car heading +Z with +Y up.
  const glm::vec3 right = glm::cross(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  // The cross product above is (-1, 0, 0), so a car heading +Z has its right towards -X. Comparing
  // with +X instead would swap the two cases.
  EXPECT_GT(glm::dot(car->transform().forward(), right) * c.side, 0.1f);
  EXPECT_GT(glm::dot(pos(), right) * c.side, 0.3f);
  EXPECT_GT(pos().z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sides, SteerTest,
                         ::testing::Values(SteerCase{"Right", 1.0f, 1.0f}, SteerCase{"Left", -1.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarFixture, DisabledControllerIgnoresInputAndRollsToAStop) {
  Drive(1.0f);
  Run(6.0f);
  ASSERT_GT(car->currentSpeed(), 60.0f);
  // The full-throttle override stays set from here to the end, which is why enabling the
  // controller again moves the car without another Drive.
  car->SetEnabled(false);
  EXPECT_FALSE(car->canBeControlled());
  Run(0.5f);
  const float justAfter = car->currentSpeed();
  EXPECT_GT(justAfter, 40.0f);  // rolls on
  Run(25.0f);
  EXPECT_LT(car->currentSpeed(), 1.0f);  // and comes to rest
  const glm::vec3 rest = pos();
  Run(2.0f);
  EXPECT_LT(glm::length(pos() - rest), 0.2f);  // full throttle override still ignored

  car->SetEnabled(true);
  Run(2.0f);
  EXPECT_GT(car->currentSpeed(), 20.0f);
}

TEST_F(CarFixture, OverrideReplacesPlayerInputsUntilReleased) {
  car->isPlayer = true;
  // The key stays down for the whole test, so releasing the override must bring the throttle back
  // with no new key press.
  e.input().SetKey(Key::Up, true);  // the player holds the throttle
  Run(2.0f);
  ASSERT_GT(car->currentSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(car->appliedInputs().throttle, 1.0f);

  Drive(0.0f, 1.0f);  // the override brakes
  Run(4.0f);
  EXPECT_TRUE(car->inputOverridden());
  EXPECT_FLOAT_EQ(car->appliedInputs().throttle, 0.0f);
  EXPECT_FLOAT_EQ(car->appliedInputs().brake, 1.0f);
  // No lower bound: four seconds of braking may already have the car rolling backwards.
  EXPECT_LT(car->forwardSpeed(), 1.0f);

  car->ReleaseInputOverride();
  Run(2.0f);
  EXPECT_FALSE(car->inputOverridden());
  EXPECT_FLOAT_EQ(car->appliedInputs().throttle, 1.0f);
  EXPECT_GT(car->forwardSpeed(), 15.0f);
}

TEST_F(CarFixture, NonPlayerCarIgnoresThePlayersInputs) {
  e.input().SetKey(Key::Up, true);
  Run(2.0f);
  EXPECT_LT(car->currentSpeed(), 0.5f);
}

TEST_F(CarFixture, InactiveCarLeavesTheWorldAndComesBackWhereItWasPlaced) {
  car->gameObject()->SetActive(false);
  Run(0.5f);
  // Moved while inactive, so on its return the physics body must take the new transform and not
  // resume at the origin.
  car->gameObject()->transform().localPosition = {50, 0, 50};
  car->gameObject()->SetActive(true);
  Drive(1.0f);
  Run(2.0f);
  EXPECT_NEAR(pos().x, 50.0f, 1.0f);
  EXPECT_GT(pos().z, 55.0f);
  EXPECT_EQ(car->wheelsOnGround(), 4);
}

TEST_F(CarFixture, GroundReplacedUnderADrivingCarCarriesItOn) {
  Drive(0.5f);
  Run(2.0f);
  // No frame is stepped between removing the old ground and adding the new one. The wheels must
  // find the new collider on the next step instead of holding on to the destroyed one.
  e.Destroy(e.Find("Ground"));
  GameObject* g2 = e.CreateObject("Ground2");
  GeomMesh g = TrackBuilder::GroundGrid({-600, -600}, {600, 600}, 0.0f, 40.0f);
  g2->AddComponent<MeshCollider>()->SetMesh(g.positions, g.indices);
  Run(2.0f);
  EXPECT_EQ(car->wheelsOnGround(), 4);
  EXPECT_NEAR(pos().y, 0.0f, 0.1f);
}

// Records every player-collision event.
struct EventLog {
  std::vector<CarController*> cars;
  int id = 0;
  EventLog() {
    id = CarController::onPlayerCollision.AddListener([this](CarController* c, const Collision&) { cars.push_back(c); });
  }
  ~EventLog() { CarController::onPlayerCollision.RemoveListener(id); }
};

TEST_F(CarFixture, PlayerCollisionEventIsRaisedForThePlayersCarOnly) {
  EventLog log;
  car->isPlayer = true;
  CarController* other = MakeCar("Other", {20, 0, 0});
  GameObject* wall = e.CreateObject("Wall");
  // This wall stands around x = 20, in the other car's path and clear of the player's car, which
  // waits at x = 0 with no input.
  wall->transform().localPosition = {20, 1, 30};
  wall->AddComponent<BoxCollider>()->size = {10, 2, 1};
  Run(0.5f);
  CarInputs go;
  go.throttle = 1.0f;
  other->SetInputOverride(go);  // the other car hits the wall
  Run(4.0f);
  EXPECT_TRUE(log.cars.empty());

  GameObject* wall2 = e.CreateObject("Wall2");
  wall2->transform().localPosition = {0, 1, 30};
  wall2->AddComponent<BoxCollider>()->size = {10, 2, 1};
  Drive(1.0f);  // now the player's car does
  Run(4.0f);
  // Without this check the loop below would pass on an empty log.
  ASSERT_FALSE(log.cars.empty());
  for (CarController* c : log.cars) EXPECT_EQ(c, car);
}

// What a haptics handler reads: a head-on hit has its first contact ahead of the car's centre
// in the car's own frame, an impulse about the car's momentum, and a static wall has no body.
TEST_F(CarFixture, HeadOnWallHitRecordSeenFromTheCar) {
  std::vector<Collision> hits;
  car->onCollision.AddListener([&](const Collision& c) { hits.push_back(c); });
  GameObject* wall = e.CreateObject("Wall");
  wall->transform().localPosition = {0, 1, 60};
  wall->AddComponent<BoxCollider>()->size = {10, 2, 1};
  Drive(1.0f);
  Run(6.0f);
  ASSERT_FALSE(hits.empty());
  // The first record is the impact itself; later ones can come from the car pushing on against the
  // wall under full throttle.
  const Collision& c = hits.front();
  EXPECT_EQ(c.gameObject, wall);
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GE(c.contactCount, 1);
  // This uses the car's pose at the end of the run, not at the moment of impact, so it asks just
  // for a point ahead of the centre.
  const glm::vec3 local = car->transform().InverseTransformPoint(c.contacts[0].point);
  EXPECT_GT(local.z, 0.5f);
  // The impulse is the one acting on the car: driving towards +Z, it is pushed back towards -Z.
  // The relative velocity keeps the car's direction and is in m/s, so 15 means 54 km/h.
  EXPECT_LT(c.impulse.z, 0.0f);
  EXPECT_GT(c.relativeVelocity.z, 15.0f);
  // A 1000 kg car hitting at 20 m/s would need an impulse above 10000, half its momentum.
  EXPECT_GT(glm::length(c.impulse), 0.5f * car->mass * c.relativeVelocity.z);
}

}  // namespace
}  // namespace brim
