#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarFigures.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// One car on a large flat ground with the five figures applied, driven by fixed inputs.
struct Stand {
  Engine e;
  CarController* car = nullptr;

  Stand(const CarFigures& f, float mass = 1320.0f, DriveType drive = DriveType::RearWheel, float baseGrip = 1.2f) {
    GameObject* ground = e.CreateObject("Ground");
    GeomMesh g = TrackBuilder::GroundGrid({-1500, -1500}, {1500, 1500}, 0.0f);
    ground->AddComponent<MeshCollider>()->SetMesh(g.positions, g.indices);
    GameObject* o = e.CreateObject("Car");
    o->transform().localPosition = {0, 0, -1400};
    car = o->AddComponent<CarController>();
    car->mass = mass;
    car->driveType = drive;
    ApplyFigures(*car, f, baseGrip);
    Hold({});
    Run(1.0f);  // settle on the springs
  }
  void Hold(CarInputs in) { car->SetInputOverride(in); }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kStep) e.Step(kStep);
  }
  // Seconds of full throttle from standstill to `kmh`; -1 if not reached in a minute.
  float TimeTo(float kmh) {
    CarInputs in;
    in.throttle = 1.0f;
    Hold(in);
    for (float t = 0; t < 60.0f; t += kStep) {
      e.Step(kStep);
      if (car->forwardSpeed() >= kmh) return t + kStep;
    }
    return -1.0f;
  }
  // Metres from full brake at `kmh` (reached under throttle) to a standstill.
  float BrakingDistance(float kmh) {
    if (TimeTo(kmh) < 0) return -1.0f;
    const glm::vec3 from = car->transform().position();
    CarInputs in;
    in.brake = 1.0f;
    Hold(in);
    for (float t = 0; t < 20.0f && car->currentSpeed() > 0.5f; t += kStep) e.Step(kStep);
    return glm::length(car->transform().position() - from);
  }
};

CarFigures Stock() {
  CarFigures f;
  f.topSpeed = 180.0f;
  f.acceleration = 8.0f;
  f.handling = 5.0f;
  f.stability = 5.0f;
  f.brakes = 5.0f;
  return f;
}

// The garage's acceleration figure is what a stopwatch reads from 0 to 100 km/h, within 10 %,
// whatever the car's weight, drive and top speed.
struct AccelCase {
  float figure, mass, topSpeed;
  DriveType drive;
};
class StopwatchTest : public ::testing::TestWithParam<AccelCase> {};

TEST_P(StopwatchTest, ZeroToHundredMatchesTheFigure) {
  const AccelCase c = GetParam();
  CarFigures f = Stock();
  f.acceleration = c.figure;
  f.topSpeed = c.topSpeed;
  Stand s(f, c.mass, c.drive);
  const float t = s.TimeTo(100.0f);
  ASSERT_GT(t, 0.0f);
  EXPECT_NEAR(t, c.figure, 0.1f * c.figure);
}

INSTANTIATE_TEST_SUITE_P(Cars, StopwatchTest,
                         ::testing::Values(AccelCase{10.2f, 2150.0f, 122.0f, DriveType::AllWheel},
                                           AccelCase{7.8f, 1320.0f, 150.0f, DriveType::RearWheel},
                                           AccelCase{6.3f, 1380.0f, 178.0f, DriveType::RearWheel},
                                           AccelCase{4.2f, 1310.0f, 232.0f, DriveType::AllWheel},
                                           AccelCase{3.6f, 1290.0f, 250.0f, DriveType::AllWheel}));

TEST(CarFigures, SolvedDriveGivesTheFigureInTheStraightLineModel) {
  CarController c;
  c.mass = 1500.0f;
  for (float figure : {4.0f, 7.0f, 11.0f}) {
    CarFigures f = Stock();
    f.acceleration = figure;
    ApplyFigures(c, f, 1.0f);
    EXPECT_NEAR(figures::ZeroTo100(c.mass, c.motorForce, c.enginePower, c.airDrag, c.rollingResistance), figure, 0.05f);
  }
}

TEST(CarFigures, ApplyingAgainDoesNotCompound) {
  CarController c;
  ApplyFigures(c, Stock(), 1.2f);
  const float grip = c.grip, force = c.motorForce;
  ApplyFigures(c, Stock(), 1.2f);
  EXPECT_FLOAT_EQ(c.grip, grip);
  EXPECT_FLOAT_EQ(c.motorForce, force);
}

TEST(CarFigures, BetterBrakesStopShorterFromHundred) {
  CarFigures weak = Stock(), strong = Stock();
  // Both within what the tyres hold (a stronger brake only locks them).
  weak.brakes = 4.0f;
  strong.brakes = 6.5f;
  Stand a(weak), b(strong);
  const float da = a.BrakingDistance(100.0f), db = b.BrakingDistance(100.0f);
  ASSERT_GT(da, 0.0f);
  ASSERT_GT(db, 0.0f);
  // v² / 2a at the figures' deceleration, within a fifth (the stop itself rolls a little).
  const float v = 100.0f / 3.6f;
  EXPECT_NEAR(da, v * v / (2.0f * figures::BrakingDecel(4.0f)), 0.2f * da);
  EXPECT_NEAR(db, v * v / (2.0f * figures::BrakingDecel(6.5f)), 0.2f * db);
  EXPECT_LT(db, 0.85f * da);
}

TEST(CarFigures, EachBrakesPointTakesTheSameShareOffAStop) {
  // A stop's time and distance go with 1 / deceleration: equal steps of the figure take equal
  // amounts off it, so the last upgrade counts as much as the first.
  const float a = 1.0f / figures::BrakingDecel(5.0f), b = 1.0f / figures::BrakingDecel(6.2f),
              c = 1.0f / figures::BrakingDecel(7.4f);
  EXPECT_NEAR(a - b, b - c, 0.01f * a);
  EXPECT_GT(figures::BrakingDecel(7.4f), figures::BrakingDecel(5.0f) * 1.8f);
}

// A race's start: the engine is started with the car held on the line, then full throttle.
// Better brakes (held at higher revs), handling and stability (the tyres put it down) leave
// harder; a plain pull-away from rest with the engine running gets no surge, so the garage's
// 0-100 km/h stays what a stopwatch reads.
struct LaunchCase {
  const char* what;
  float brakes, handling, stability;
};
class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

float MetresAfterLaunch(const CarFigures& f, bool fromTheLine) {
  Stand s(f);
  if (fromTheLine) s.car->StopEngine();
  s.Run(0.5f);
  if (fromTheLine) s.car->StartEngine();
  const glm::vec3 from = s.car->transform().position();
  CarInputs in;
  in.throttle = 1.0f;
  s.Hold(in);
  s.Run(3.0f);
  return glm::length(s.car->transform().position() - from);
}

TEST_P(LaunchTest, ABetterFigureLeavesTheLineHarder) {
  const LaunchCase c = GetParam();
  CarFigures base = Stock(), better = Stock();
  better.brakes = c.brakes;
  better.handling = c.handling;
  better.stability = c.stability;
  const float plain = MetresAfterLaunch(base, false);
  const float stock = MetresAfterLaunch(base, true), raised = MetresAfterLaunch(better, true);
  EXPECT_GT(stock, plain * 1.03f) << "a start from the line beats a pull-away";
  EXPECT_GT(raised, stock * 1.04f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Figures, LaunchTest,
                         ::testing::Values(LaunchCase{"brakes", 7.4f, 5.0f, 5.0f},
                                           LaunchCase{"handling", 5.0f, 8.2f, 5.0f},
                                           LaunchCase{"stability", 5.0f, 5.0f, 8.2f}),
                         [](const ::testing::TestParamInfo<LaunchCase>& i) { return std::string(i.param.what); });

TEST(CarFigures, LaunchSurgeRisesWithEachFigureAndStaysBounded) {
  EXPECT_GT(figures::LaunchSurge(6.0f, 5.0f, 5.0f), figures::LaunchSurge(5.0f, 5.0f, 5.0f));
  EXPECT_GT(figures::LaunchSurge(5.0f, 6.0f, 5.0f), figures::LaunchSurge(5.0f, 5.0f, 5.0f));
  EXPECT_GT(figures::LaunchSurge(5.0f, 5.0f, 6.0f), figures::LaunchSurge(5.0f, 5.0f, 5.0f));
  EXPECT_GE(figures::LaunchSurge(0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_LE(figures::LaunchSurge(10.0f, 10.0f, 10.0f), 0.5f);
}

// A fixed corner: from 90 km/h the car holds full lock for 1.5 s on the throttle. More grip
// and quicker, further steering turn it through more of the corner at a higher sideways
// acceleration.
struct Corner {
  float exitKmh, turnedDeg;
  float lateralG() const { return glm::radians(turnedDeg) / 1.5f * (90.0f + exitKmh) / 2.0f / 3.6f / 9.81f; }
};
Corner RunCorner(const CarFigures& f) {
  Stand s(f);
  if (s.TimeTo(90.0f) < 0) return {0, 0};
  const glm::vec3 f0 = s.car->transform().forward();
  CarInputs in;
  in.throttle = 1.0f;
  in.steer = 1.0f;
  s.Hold(in);
  s.Run(1.5f);
  const glm::vec3 f1 = s.car->transform().forward();
  const float turned = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(glm::vec2(f0.x, f0.z)),
                                                                  glm::normalize(glm::vec2(f1.x, f1.z))),
                                                         -1.0f, 1.0f)));
  return {s.car->currentSpeed(), turned};
}

TEST(CarFigures, HandlingCarriesMoreSpeedRoundAFixedCorner) {
  CarFigures low = Stock(), high = Stock();
  low.handling = 3.0f;
  high.handling = 9.0f;
  const Corner a = RunCorner(low), b = RunCorner(high);
  ASSERT_GT(a.exitKmh, 0.0f);
  EXPECT_GT(b.turnedDeg, a.turnedDeg * 1.05f);
  EXPECT_GT(b.lateralG(), a.lateralG() * 1.03f);
}

TEST(CarFigures, StabilityTakesOutASpin) {
  auto yawAfterKick = [](float stability) {
    CarFigures f = Stock();
    f.stability = stability;
    Stand s(f);
    s.TimeTo(60.0f);
    CarInputs coast;
    s.Hold(coast);
    Rigidbody* rb = s.car->rigidbody();
    s.car->rigidbody()->SetAngularVelocity({0.0f, 1.5f, 0.0f});
    s.Run(1.0f);
    return std::fabs(rb->angularVelocity().y);
  };
  const float shaky = yawAfterKick(2.0f), planted = yawAfterKick(9.0f);
  EXPECT_LT(planted, shaky * 0.8f);
}

}  // namespace
}  // namespace brim
