#pragma once
// The five figures a garage shows for a car, turned into the car's physics. Everything that
// drives a car reads the result from its CarController, so a figure changes the player's car
// and a computer driver's car alike:
//
//   topSpeed      km/h               the speed cap
//   acceleration  s from 0 to 100    engine pull (force and power) chosen so a stopwatch on
//                 km/h               flat road reads this figure
//   handling      0..10              tyre grip and how quickly and far the wheels steer at speed
//   stability     0..10              the share of grip the suspension keeps on the road over
//                                    kerbs and bumps, resistance to spinning (yaw damping,
//                                    rear grip under the handbrake), spring damping and the
//                                    bite of a launch
//   brakes        0..10              braking deceleration, and the revs a car is held at on
//                                    the line (its launch)
//
// Mass, tyre compound (the base grip), geometry and drive layout stay as the car was built.
#include "platform/vehicle/CarController.h"

namespace brim {

struct CarFigures {
  float topSpeed = 0.0f;
  float acceleration = 0.0f;
  float handling = 0.0f;
  float stability = 0.0f;
  float brakes = 0.0f;
};

namespace figures {
// m/s² of braking a brakes figure gives.
float BrakingDecel(float brakes);
// Factor on the tyre grip from handling and from stability.
float HandlingGrip(float handling);
float StabilityGrip(float stability);
// Extra drive share of a launch from the line: the revs the brakes hold the car at, and how
// much of the clutch drop the tyres (handling) and the planted rear (stability) put down.
float LaunchSurge(float brakes, float handling, float stability);
// Seconds from 0 to 100 km/h on flat road of a car with this drive, by the straight-line
// model the figures are solved with (air drag, rolling resistance, drive force up to the
// power limit).
float ZeroTo100(float massKg, float motorForceN, float powerKw, float airDrag, float rollingResistance);
}  // namespace figures

// Sets maxSpeed, motorForce, enginePower, brakeForce, grip, steering, damping and spin
// resistance of `car` from `f`. `baseGrip` is the tyres' friction before the figures; the
// call never compounds, so it can be repeated with new figures at any time.
void ApplyFigures(CarController& car, const CarFigures& f, float baseGrip);

}  // namespace brim
