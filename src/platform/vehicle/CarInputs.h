#pragma once
// One set of driving inputs. throttle, brake, handbrake and boost run 0..1; steer runs -1
// (full left) .. +1 (full right).
namespace brim {

struct CarInputs {
  float throttle = 0.0f;
  float brake = 0.0f;
  float steer = 0.0f;
  float handbrake = 0.0f;
  float boost = 0.0f;
  bool operator==(const CarInputs&) const = default;
};

}  // namespace brim
