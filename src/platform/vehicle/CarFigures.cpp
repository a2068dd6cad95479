#include "platform/vehicle/CarFigures.h"

#include <algorithm>
#include <cmath>

namespace brim {
namespace figures {
namespace {
constexpr float kGravity = 9.81f;
constexpr float kKmh = 3.6f;
// Below this speed the engine pulls with its full force; above it the power limit sets in.
constexpr float kKneeSpeed = 16.0f;  // m/s
}  // namespace

// Each point of brakes takes the same share off the time a stop takes (time and distance go
// with 1 / deceleration), so every upgrade step is felt alike; the tyres' grip caps it in the
// end.
float BrakingDecel(float brakes) {
  const float inverse = 1.0f / 6.0f - 0.0374f * (std::clamp(brakes, 0.0f, 10.0f) - 5.0f);
  return std::max(1.0f / std::max(inverse, 1.0f / 22.0f), 1.0f);
}
float HandlingGrip(float handling) { return 0.6f + 0.08f * std::clamp(handling, 0.0f, 10.0f); }
float StabilityGrip(float stability) { return 0.7f + 0.06f * std::clamp(stability, 0.0f, 10.0f); }

float LaunchSurge(float brakes, float handling, float stability) {
  const float b = std::clamp(brakes, 0.0f, 10.0f), h = std::clamp(handling, 0.0f, 10.0f),
              s = std::clamp(stability, 0.0f, 10.0f);
  return std::clamp(0.05f * b + 0.037f * h + 0.037f * s - 0.5f, 0.0f, 0.5f);
}

float ZeroTo100(float mass, float force, float powerKw, float airDrag, float rolling) {
  const float target = 100.0f / kKmh, dt = 1.0f / 240.0f;
  float v = 0.0f, t = 0.0f;
  while (v < target && t < 120.0f) {
    const float drive = std::min(force, powerKw * 1000.0f / std::max(v, 0.5f));
    const float a = (drive - airDrag * v * v - rolling * mass * kGravity) / mass;
    if (a <= 0.0f) return 120.0f;
    v += a * dt;
    t += dt;
  }
  return t;
}

}  // namespace figures

void ApplyFigures(CarController& car, const CarFigures& f, float baseGrip) {
  constexpr float kGravity = 9.81f;
  constexpr float kHoldMargin = 2.5f;
  car.maxSpeed = std::max(f.topSpeed, 1.0f);

  // Enough power to hold the top speed against drag and rolling with some in hand.
  const float vTop = car.maxSpeed / 3.6f;
  const float holdKw = kHoldMargin * (car.airDrag * vTop * vTop + car.rollingResistance * car.mass * kGravity) * vTop / 1000.0f;
  auto powerFor = [&](float force) { return std::max(force * 16.0f / 1000.0f, holdKw); };
  const float want = std::clamp(f.acceleration, 1.5f, 60.0f);
  // The time falls as the force grows: bisect for the force that gives the figure.
  float lo = 200.0f, hi = 30.0f * car.mass;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (figures::ZeroTo100(car.mass, mid, powerFor(mid), car.airDrag, car.rollingResistance) > want) lo = mid;
    else hi = mid;
  }
  car.motorForce = hi;
  car.enginePower = powerFor(hi);

  car.brakeForce = car.mass * figures::BrakingDecel(f.brakes);
  car.grip = baseGrip * figures::HandlingGrip(f.handling) * figures::StabilityGrip(f.stability);

  const float h = std::clamp(f.handling, 0.0f, 12.0f);
  car.steerSpeed = 2.0f + 0.5f * h;
  car.highSpeedSteer = 0.18f + 0.03f * h;

  const float s = std::clamp(f.stability, 0.0f, 12.0f);
  car.launchSurge = figures::LaunchSurge(f.brakes, f.handling, f.stability);
  // A clean drag start's boost is where a good launch shows most.
  car.launchBoostGain = 5.0f;
  car.yawDamping = 0.1f + 0.06f * s;
  car.handbrakeGrip = std::min(0.4f + 0.03f * s, 0.8f);
  car.suspensionCompression = 2.4f + 0.16f * s;
  car.suspensionRelaxation = 3.2f + 0.2f * s;
}

}  // namespace brim
