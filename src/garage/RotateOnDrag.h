#pragma once
// The showroom turntable: the player spins the car on display by dragging it (mouse or
// finger), and it keeps turning slowly when left alone. A press that starts over the menu's
// widgets never turns the car. Keys A/D and the right stick turn it too.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace brim {

class RotateOnDrag : public Component {
  BRIM_COMPONENT(RotateOnDrag)

 public:
  float startingPosition = 0.0f;     // yaw, degrees, the turntable returns to
  float rotationSpeed = 50.0f;       // idle spin, degrees per second
  float dragRotationSpeed = 200.0f;  // per pixel of horizontal pointer travel in one frame
  float decelerationSpeed = 5.0f;    // how fast a flick settles back to the idle spin
  float keyRotationSpeed = 180.0f;   // degrees per second at full key or stick
  bool isDragging = false;
  float currentRotationSpeed = 0.0f;
  glm::vec2 previousPosition{0.0f};
  bool wasOverUI = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Update() override;
  void OnDisable() override;

  void ResetPosition();
  // Whether a ray from the main camera through a screen point hits this object's colliders
  // (its children's included: the car on the turntable).
  bool PointerHitsModel(glm::vec2 screenPos) const;

 private:
  void HandleInput();
  void Decay();
};

}  // namespace brim
