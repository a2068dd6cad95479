#include "race/miniCameraScript.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"

namespace brim {

namespace {

// World-space yaw in degrees, in the transform's Y, X, Z euler order.
float YawOf(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(q);
  // Looking straight down (the usual mini-map pose) yaw and roll are one turn, read as yaw.
  const float y = std::abs(m[2][1]) < 0.9999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
  return glm::degrees(y);
}

}  // namespace

void miniCameraScript::LateUpdate() {
  GamePlayController* gameplay = GamePlayController::Instance;
  GamePlayModel* model = gameplay ? gameplay->gamePlayModel.get() : nullptr;
  GameObject* car = model ? model->CurrentPlayerCar.get() : nullptr;
  if (!car) {
    if (!warned_)
      Log::Warning("miniCameraScript on '{}': there is no player car to follow", gameObject()->Path());
    warned_ = true;
    return;
  }
  warned_ = false;

  Transform& self = transform();
  const Transform& target = car->transform();
  const glm::vec3 carPos = target.position();
  self.SetPosition(glm::vec3(carPos.x, self.position().y, carPos.z));
  // Own pitch and roll with the car's yaw: turning the current rotation about the world's
  // vertical by the yaw difference keeps pitch and roll exact, where rebuilding them from
  // euler angles each frame would let a straight-down camera drift off vertical.
  const glm::quat rotation = self.rotation();
  const float turn = YawOf(target.rotation()) - YawOf(rotation);
  self.SetRotation(glm::normalize(glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)) * rotation));
}

}  // namespace brim
