#pragma once
// Drives a free-moving object with the two input axes: "Horizontal" turns it, "Vertical"
// moves it along its own forward axis. On game time, so it stands still while paused.
#include "platform/engine/Component.h"

namespace brim {

class Player : public Component {
  BRIM_COMPONENT(Player)

 public:
  float movementSpeed = 10.0f;  // units per second at full deflection
  float turningSpeed = 60.0f;   // degrees per second at full deflection

  void Describe(Fields& f) override;
  void Update() override;
};

}  // namespace brim
