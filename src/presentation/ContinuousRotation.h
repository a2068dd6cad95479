#pragma once
// Turns a UI element steadily clockwise (loading spinners and the like). Runs on game time,
// so a paused game stops the spinner too.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class RectTransform;

class ContinuousRotation : public Component {
  BRIM_COMPONENT(ContinuousRotation)

 public:
  float rotationSpeed = 90.0f;  // degrees per second
  // The element turned; its own rectangle unless the scene names another.
  Ref<RectTransform> rectTransform;

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;
};

}  // namespace brim
