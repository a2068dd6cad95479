#include "presentation/Player.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace brim {

void Player::Describe(Fields& f) {
  f.Field("movementSpeed", movementSpeed);
  f.Field("turningSpeed", turningSpeed);
}

void Player::Update() {
  const Input& input = engine().input();
  const float dt = engine().time().deltaTime;
  const float turn = input.GetAxis("Horizontal") * turningSpeed * dt;
  const float move = input.GetAxis("Vertical") * movementSpeed * dt;
  Transform& t = transform();
  // Right (+1) turns clockwise seen from above, like the cars' steering; in this world's
  // axes that is a negative turn about +Y.
  t.Rotate(glm::vec3(0.0f, -turn, 0.0f));
  t.SetPosition(t.position() + t.forward() * move);
}

}  // namespace brim
