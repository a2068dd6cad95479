#pragma once
// Follows its target car and computes a camera pose every LateUpdate, written to its own
// object's transform (the camera looks along transform.forward(), +Z, with transform.up()
// up) and kept in position()/rotation()/fieldOfView for the renderer.
// Modes: third person (always available) and four that can each be switched off: wheel
// (bumper view), fixed (a roadside post the car drives past), cinematic (slow orbit) and top
// view. ChangeCamera steps to the next available mode.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class CarController;

enum class CameraMode { ThirdPerson = 0, Wheel = 1, Fixed = 2, Cinematic = 3, TopView = 4 };

class CarCamera : public Component {
  BRIM_COMPONENT(CarCamera)

 public:
  Ref<CarController> target;
  CameraMode mode = CameraMode::ThirdPerson;
  bool useWheelCamera = true;
  bool useFixedCamera = true;
  bool useCinematicCamera = true;
  bool useTopCamera = true;
  float distance = 6.5f;       // third person: behind the car
  float height = 2.3f;         // third person: above the road
  float followSharpness = 6.0f;  // 1/s; higher follows more tightly
  float fieldOfView = 60.0f;   // degrees, vertical
  float topHeight = 45.0f;
  float fixedDistance = 45.0f;  // how far ahead the fixed post is placed

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  void SetTarget(CarController* car);
  CarController* targetCar() const { return target.get(); }
  void ChangeCamera();
  void SetMode(CameraMode m);
  bool ModeAvailable(CameraMode m) const;
  static const char* ModeName(CameraMode m);

  glm::vec3 position() const { return pos_; }
  glm::quat rotation() const { return rot_; }
  // Jumps to the mode's pose without smoothing (after a mode change or a teleport).
  void Snap() { snap_ = true; }
  // Jumps to the pose now, so the very next frame drawn already shows the car in place.
  void SnapNow() {
    snap_ = true;
    Compute(0.0f);
  }

  // The kit's active player camera: the most recently enabled one still active.
  static CarCamera* Active(Engine& engine);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Compute(float dt);
  glm::vec3 pos_{0.0f};
  glm::quat rot_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 fixedPost_{0.0f};
  bool fixedPlaced_ = false;
  float orbit_ = 0.0f;
  bool snap_ = true;
};

}  // namespace brim
