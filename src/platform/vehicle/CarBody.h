#pragma once
// A car's shaped body in place of a painted box: a lofted hull with rounded flanks and nose,
// wheel arches cut over the wheels, a dark sill and bumper trim, a glasshouse with its
// windscreen, windows and pillars, and an optional livery stripe. A few authored numbers give
// each car its own profile (a low wedge, a long-bonnet muscle car, a tall off-roader).
//
// Sits on the car's "Body" object beside its MeshRenderer (the paint). The glass goes to the
// sibling "Cabin" renderer and the stripe to a sibling "Livery" renderer when they exist, so
// each keeps its own material. The wheels' places and sizes are read from the siblings named
// "WheelFL" and "WheelRL"; the head and tail lights are moved onto the curved nose and tail.
// Coordinates are the car's own (x across, y up from the ground, z forward).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/SceneView.h"

namespace brim {

struct CarBodyShape {
  float width = 1.82f;
  float length = 4.35f;
  float sill = 0.24f;        // underside between the wheels
  float belt = 0.74f;        // top of the flanks at the base of the glass
  float nose = 0.56f;        // top of the bonnet at the very front
  float tail = 0.70f;        // top of the boot at the very back
  float roof = 1.18f;        // top of the roof
  glm::vec2 cabin{-1.35f, 0.75f};    // rear and front ends of the glass at the beltline (z)
  glm::vec2 roofSpan{-0.85f, 0.05f}; // rear and front ends of the flat roof (z)
  float tumblehome = 0.78f;  // roof half-width as a share of the beltline's
  float roundness = 5.0f;    // plan-view corner exponent: higher is squarer
  float stripe = 0.0f;       // livery stripe width over bonnet, roof and boot (0 = none)
  // Used when the wheels cannot be read from the car.
  float wheelRadius = 0.35f;
  float frontAxle = 1.33f, rearAxle = -1.33f;
};

// The generated parts, in the car's own coordinates.
struct CarBodyMeshes {
  SceneMesh paint;   // hull, roof panel and pillars; vertex colour darkens the trim
  SceneMesh glass;   // windscreen, side windows, rear window
  SceneMesh livery;  // the stripe, just proud of the paint
};

// The hull's outline: pure functions of the shape, shared by the mesh and the light placement.
class CarBodyOutline {
 public:
  explicit CarBodyOutline(const CarBodyShape& s);
  float HalfWidth(float z) const;  // plan-view half width at z
  float Belt(float z) const;       // the body's line at z: bonnet, beltline and boot
  float Top(float z) const;        // top of the hull at z: the line, swelling over the wheels
  float Bottom(float z) const;     // underside at z, raised over the wheels
  CarBodyMeshes Build() const;

 private:
  CarBodyShape s_;
};

class CarBody : public Component {
  BRIM_COMPONENT(CarBody)

 public:
  CarBodyShape shape;

  void Describe(Fields& f) override;
  void Awake() override;

};

}  // namespace brim
