/*
 * Turns its object about the vertical axis at one shared speed in degrees per second. HandleInput
 * sets that speed from a drag, the keys or the stick, or lets it settle towards the idle spin, and
 * Update then applies it for the frame. A drag begins only when the press is not over the UI and a
 * camera ray meets a collider on this object or below it.
 */
#include "garage/RotateOnDrag.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

void RotateOnDrag::Describe(Fields& f) {
  f.Field("startingPosition", startingPosition);
  f.Field("rotationSpeed", rotationSpeed);
  f.Field("dragRotationSpeed", dragRotationSpeed);
  f.Field("decelerationSpeed", decelerationSpeed);
  f.Field("keyRotationSpeed", keyRotationSpeed);
}

void RotateOnDrag::Methods(MethodTable& m) { m.Add("ResetPosition", [this] { ResetPosition(); }); }

void RotateOnDrag::Update() {
  HandleInput();
  transform().Rotate({0.0f, currentRotationSpeed * engine().time().deltaTime, 0.0f});
}

// A release that comes while the component is off is not seen by HandleInput, so a drag left set
// here would carry on after the next enable.
void RotateOnDrag::OnDisable() {
  isDragging = false;
  wasOverUI = false;
}

void RotateOnDrag::ResetPosition() {
  currentRotationSpeed = 0.0f;
  transform().SetLocalEulerAngles({0.0f, startingPosition, 0.0f});
}

void RotateOnDrag::Decay() {
  // The clamp stops a long frame from overshooting the idle spin. With the defaults, a 0.02 s
  // frame gives k = 0.1, so 650 falls to 590 on its way to 50.
  const float k = std::clamp(engine().time().deltaTime * decelerationSpeed, 0.0f, 1.0f);
  currentRotationSpeed += (rotationSpeed - currentRotationSpeed) * k;
}

void RotateOnDrag::HandleInput() {
  const Input& in = engine().input();
  const glm::vec2 pos = in.mousePosition();
  if (in.GetMouseButtonDown(0)) {
    bool overUI = false;
    if (const UIEventSystem* es = engine().FindSystem<UIEventSystem>()) {
      wasOverUI = es->IsPointerOverUI();
      overUI = wasOverUI;
    }
    if (overUI) {
      isDragging = false;
    } else if (PointerHitsModel(pos)) {
      isDragging = true;
      previousPosition = pos;
    }
  }
  if (in.GetMouseButtonUp(0)) {
    isDragging = false;
    Decay();
    return;
  }
  if (isDragging && !wasOverUI) {
    // At the default 200, 3 pixels in a frame give 600 degrees per second. A still pointer gives 0
    // and holds the car.
    currentRotationSpeed = (pos.x - previousPosition.x) * dragRotationSpeed;
    previousPosition = pos;
    return;
  }
  // Keyboard and gamepad turn the car at a steady rate while held.
  float turn = in.GetPadAxis(PadAxis::RightX);
  if (std::fabs(turn) < 0.2f) turn = 0.0f;
  if (in.GetKey(Key::D)) turn += 1.0f;
  if (in.GetKey(Key::A)) turn -= 1.0f;
  if (turn != 0.0f) {
    currentRotationSpeed = std::clamp(turn, -1.0f, 1.0f) * keyRotationSpeed;
    return;
  }
  Decay();
}

bool RotateOnDrag::PointerHitsModel(glm::vec2 screenPos) const {
  Camera* cam = nullptr;
  engine().ForEachObject([&](GameObject* o) {
    if (!o->activeInHierarchy()) return;
    // Among cameras that draw to the screen the greatest depth wins, and on a tie the later one
    // visited.
    for (Camera* c : o->GetComponents<Camera>())
      if (c->enabled() && c->targetTexture.empty() && (!cam || c->depth >= cam->depth)) cam = c;
  });
  if (!cam) return false;
  PhysicsWorld* world = scene().FindSystem<PhysicsWorld>();
  if (!world) return false;

  const float w = static_cast<float>(std::max(engine().screen().width, 1));
  const float h = static_cast<float>(std::max(engine().screen().height, 1));
  // Screen y grows downwards, hence the flip: on 1920x1080, (1440, 270) becomes (0.5, 0.5).
  const glm::vec2 ndc{2.0f * screenPos.x / w - 1.0f, 1.0f - 2.0f * screenPos.y / h};
  const Transform& t = cam->gameObject()->transform();
  const glm::quat q = t.rotation();
  const glm::vec3 forward = q * glm::vec3(0, 0, 1);
  const glm::vec3 up = q * glm::vec3(0, 1, 0);
  // Matches the renderer's look-at: screen right is forward x up.
  const glm::vec3 right = glm::normalize(glm::cross(forward, up));
  const float tanHalf = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 170.0f)) * 0.5f);
  const glm::vec3 dir = glm::normalize(forward + right * (ndc.x * tanHalf * (w / h)) + up * (ndc.y * tanHalf));

  PhysicsWorld::RayHit hit;
  if (!world->Raycast(t.position(), dir, std::max(cam->farClip, 1.0f), &hit) || !hit.collider) return false;
  for (const GameObject* o = hit.collider->gameObject(); o; o = o->parent())
    if (o == gameObject()) return true;
  return false;
}

}  // namespace brim
