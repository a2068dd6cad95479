/*
 * Turns the target car's pose into a camera pose once per LateUpdate. Compute picks a wanted
 * position and rotation for the current mode, then either jumps there or eases towards it, and
 * writes the result to the object's transform. The snap flag links the public calls to that step:
 * changing mode or target, or enabling the camera, sets it, and the next completed Compute uses it
 * up. Without a live target the last pose stays.
 */
#include "platform/vehicle/CarCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/vehicle/CarController.h"

namespace brim {
namespace {


// Rotation whose +Z looks along `dir` with +Y as close to `up` as it can be.
glm::quat LookAlong(glm::vec3 dir, glm::vec3 up) {
  // The axes are built as z = dir, x = up × z, y = z × x. If dir is parallel to up, the first
  // cross product vanishes, so world Z stands in for up; a near-zero dir has no direction and
  // gives the identity.
  const float len = glm::length(dir);
  if (len < 1e-5f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 z = dir / len;
  glm::vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-4f) x = glm::cross(glm::vec3(0, 0, 1), z);
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace

void CarCamera::Describe(Fields& f) {
  f.Field("target", target);
  f.Enum("mode", mode, {{"ThirdPerson", 0}, {"Wheel", 1}, {"Fixed", 2}, {"Cinematic", 3}, {"TopView", 4}});
  f.Field("useWheelCamera", useWheelCamera);
  f.Field("useFixedCamera", useFixedCamera);
  f.Field("useCinematicCamera", useCinematicCamera);
  f.Field("useTopCamera", useTopCamera);
  f.Field("distance", distance);
  f.Field("height", height);
  f.Field("followSharpness", followSharpness);
  f.Field("fieldOfView", fieldOfView);
  f.Field("topHeight", topHeight);
  f.Field("fixedDistance", fixedDistance);
}

void CarCamera::Methods(MethodTable& m) { m.Add("ChangeCamera", [this] { ChangeCamera(); }); }

const char* CarCamera::ModeName(CameraMode m) {
  switch (m) {
    case CameraMode::ThirdPerson: return "ThirdPerson";
    case CameraMode::Wheel: return "Wheel";
    case CameraMode::Fixed: return "Fixed";
    case CameraMode::Cinematic: return "Cinematic";
    case CameraMode::TopView: return "TopView";
  }
  return "ThirdPerson";
}

void CarCamera::SetTarget(CarController* car) {
  target = Ref<CarController>(car);
  snap_ = true;
}

bool CarCamera::ModeAvailable(CameraMode m) const {
  switch (m) {
    case CameraMode::ThirdPerson: return true;
    case CameraMode::Wheel: return useWheelCamera;
    case CameraMode::Fixed: return useFixedCamera;
    case CameraMode::Cinematic: return useCinematicCamera;
    case CameraMode::TopView: return useTopCamera;
  }
  return false;
}

// Third person is always available, so the search ends within five steps, at worst back on the
// current mode. From Wheel (1) with Fixed off, 2 is skipped and Cinematic (3) is chosen.
void CarCamera::ChangeCamera() {
  int m = static_cast<int>(mode);
  for (int i = 0; i < 5; ++i) {
    m = (m + 1) % 5;
    if (ModeAvailable(static_cast<CameraMode>(m))) break;
  }
  SetMode(static_cast<CameraMode>(m));
}

void CarCamera::SetMode(CameraMode m) {
  if (!ModeAvailable(m)) m = CameraMode::ThirdPerson;
  mode = m;
  // Forgetting the post makes Fixed choose a new one ahead of the car instead of reusing a place
  // from an earlier visit.
  fixedPlaced_ = false;
  snap_ = true;
}

CarCamera* CarCamera::Active(Engine& engine) {
  const auto& l = engine.System<EngineList<CarCamera>>().Live();
  // Walked from the back because later additions sit at the end of the list.
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) return *it;
  return nullptr;
}

void CarCamera::OnEnable() {
  engine().System<EngineList<CarCamera>>().Add(this);
  snap_ = true;
}

void CarCamera::OnDisable() { engine().System<EngineList<CarCamera>>().Remove(this); }
void CarCamera::OnDestroy() { engine().System<EngineList<CarCamera>>().Remove(this); }

void CarCamera::LateUpdate() { Compute(engine().time().deltaTime); }

void CarCamera::Compute(float dt) {
  CarController* car = target.get();
  if (!car || !car->gameObject()) return;
  // The use flags are public and can change between frames, so the current mode is checked again
  // here.
  if (!ModeAvailable(mode)) SetMode(CameraMode::ThirdPerson);
  const Transform& ct = car->gameObject()->transform();
  const glm::vec3 cp = ct.position();
  const glm::vec3 fwd = ct.forward();
  const glm::vec3 up(0, 1, 0);
  glm::vec3 flatFwd(fwd.x, 0.0f, fwd.z);
  // Flattening the heading keeps pitch out of the follow position; a car pointing almost straight
  // up or down falls back to world Z.
  flatFwd = glm::length(flatFwd) > 1e-3f ? glm::normalize(flatFwd) : glm::vec3(0, 0, 1);
  const glm::vec3 look = cp + up * 1.0f;

  glm::vec3 wantPos;
  glm::quat wantRot;
  bool smooth = true;
  switch (mode) {
    case CameraMode::ThirdPerson:
      wantPos = cp - flatFwd * distance + up * height;
      wantRot = LookAlong(look - wantPos, up);
      break;
    case CameraMode::Wheel:
      wantPos = ct.TransformPoint(glm::vec3(0.0f, 0.75f, 2.3f));
      wantRot = LookAlong(fwd, ct.up());
      smooth = false;
      break;
    case CameraMode::Fixed: {
      const float away = glm::length(fixedPost_ - cp);
      // With fixedDistance 45 the post starts about 46 m away and is replaced once the car is more
      // than 72 m from it.
      if (!fixedPlaced_ || away > fixedDistance * 1.6f) {
        glm::vec3 side = glm::cross(flatFwd, up);
        fixedPost_ = cp + flatFwd * fixedDistance + side * 9.0f + up * 3.0f;
        fixedPlaced_ = true;
      }
      wantPos = fixedPost_;
      wantRot = LookAlong(look - wantPos, up);
      smooth = false;
      break;
    }
    case CameraMode::Cinematic: {
      // At 0.35 rad/s one orbit takes about 18 s; the offset is in world axes, so it does not turn
      // with the car.
      orbit_ += dt * 0.35f;
      const glm::vec3 off(std::sin(orbit_) * 9.0f, 3.2f, std::cos(orbit_) * 9.0f);
      wantPos = cp + off;
      wantRot = LookAlong(look - wantPos, up);
      break;
    }
    case CameraMode::TopView:
      wantPos = cp + up * topHeight;
      // Looking straight down, world up is useless as a reference, so the car's heading becomes
      // the top of the picture.
      wantRot = LookAlong(-up, flatFwd);
      break;
  }
  if (snap_ || !smooth || dt <= 0.0f) {
    pos_ = wantPos;
    rot_ = wantRot;
    snap_ = false;
  } else {
    // The exponential makes position easing independent of frame rate: sharpness 6 at 1/60 s
    // closes about 9.5% of the gap, and rotation 1.5 times that share.
    const float t = 1.0f - std::exp(-followSharpness * dt);
    pos_ = glm::mix(pos_, wantPos, t);
    rot_ = glm::slerp(rot_, wantRot, std::min(1.0f, t * 1.5f));
  }
  // After following, look at the car again so smoothing never loses it from view.
  if (mode == CameraMode::ThirdPerson) rot_ = LookAlong(look - pos_, up);
  transform().SetPosition(pos_);
  transform().SetRotation(rot_);
}

}  // namespace brim
