/*
 * Resolves the rectangle to turn once, in Awake, then rotates it about z in each Update by an
 * angle scaled to the frame's length; with no rectangle found, Awake warns and Update does
 * nothing.
 */
#include "presentation/ContinuousRotation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"

namespace brim {

void ContinuousRotation::Describe(Fields& f) {
  f.Field("rotationSpeed", rotationSpeed);
  f.Field("rectTransform", rectTransform);
}

void ContinuousRotation::Awake() {
  if (!rectTransform) rectTransform = gameObject()->GetComponent<RectTransform>();
  if (!rectTransform)
    Log::Warning("ContinuousRotation on '{}': no RectTransform to turn", gameObject()->Path());
}

// At 90 degrees per second, a 0.02 s frame gives a step of -1.8 degrees.
void ContinuousRotation::Update() {
  if (!rectTransform) return;
  // Positive z turns counter-clockwise on screen, so clockwise is negative.
  const float step = -rotationSpeed * engine().time().deltaTime;
  rectTransform->transform().Rotate(glm::vec3(0.0f, 0.0f, step));
}

}  // namespace brim
