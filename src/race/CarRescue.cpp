#include "race/CarRescue.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "race/CheckPoint.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/VehiclePosition.h"

namespace brim {

namespace {

constexpr float kLift = 0.3f;       // metres above the road, so the wheels settle rather than dig in
constexpr float kHoldDark = 0.15f;  // seconds the screen stays black around the move

template <typename T>
T* OnCar(GameObject* car) {
  if (T* t = car->GetComponentInParent<T>()) return t;
  return car->GetComponentInChildren<T>();
}

}  // namespace

void CarRescue::Describe(Fields& f) {
  f.Field("fade", fade);
  f.Field("hint", hint);
  f.Field("slowSpeed", slowSpeed);
  f.Field("overturnedTilt", overturnedTilt);
  f.Field("fadeSeconds", fadeSeconds);
  f.Field("hintDelay", hintDelay);
}

void CarRescue::Methods(MethodTable& m) { m.Add("Rescue", [this] { Rescue(); }); }

void CarRescue::Start() {
  SetFade(0.0f);
  ShowHint(false);
}

bool CarRescue::Overturned(const glm::quat& rotation, float tiltDegrees) {
  const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  return up.y < std::cos(glm::radians(tiltDegrees));
}

std::string CarRescue::WhyNot() const {
  std::string why;
  Allowed(&why);
  return why;
}

bool CarRescue::Allowed(std::string* why) const {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (rescuing_) return no("a rescue is under way");
  LevelController* lc = LevelController::Instance;
  if (!lc || !lc->isRacing()) return no("the race is not running");
  if (engine().time().timeScale <= 0.0f) return no("the game is paused");
  CarController* car = CarController::Player(engine());
  if (!car) return no("there is no player car");
  if (VehiclePosition* vp = OnCar<VehiclePosition>(car->gameObject()); vp && vp->status != VehiclePosition::kInRace)
    return no("the car is out of the race");
  const float speed = car->currentSpeed();
  if (speed >= slowSpeed && !Overturned(car->transform().rotation(), overturnedTilt)) {
    if (why) *why = fmt::format("the car is moving ({:.0f} km/h); a rescue is for a stuck or overturned car", speed);
    return false;
  }
  return true;
}

bool CarRescue::Rescue() {
  const std::string why = WhyNot();
  if (!why.empty()) {
    Log::Info("[CarRescue] No rescue: {}", why);
    return false;
  }
  StartCoroutine(Run());
  return true;
}

void CarRescue::Update() {
  const Input& in = engine().input();
  if (in.GetKeyDown(Key::R) || (in.padConnected() && in.GetPadButtonDown(PadButton::North))) Rescue();

  // The button comes up for a car that stays on its roof, or stays put with the throttle
  // held (against a wall, on a kerb), long enough to be more than a moment's wobble; once up,
  // it stays while a rescue is allowed, throttle or not, until the car gets going again.
  const bool allowed = Allowed(nullptr);
  bool stuck = false;
  if (CarController* car = CarController::Player(engine()); car && allowed) {
    const bool overturned = Overturned(car->transform().rotation(), overturnedTilt);
    stuck = overturned || car->appliedInputs().throttle > 0.5f || (hint && hint->activeSelf());
  }
  stuckFor_ = stuck ? stuckFor_ + engine().time().deltaTime : 0.0f;
  ShowHint(stuckFor_ >= hintDelay);
}

bool CarRescue::Target(glm::vec3* position, glm::quat* rotation, int* checkpoint) const {
  CarController* car = CarController::Player(engine());
  if (!car) return false;
  // The lap counter keeps the strict order; the route progress counts skipped checkpoints as
  // passed, so it is only the fallback.
  int k = -1;
  if (LapSystem* laps = OnCar<LapSystem>(car->gameObject()))
    k = laps->nextCheckpoint - 1;
  else if (VehiclePosition* vp = OnCar<VehiclePosition>(car->gameObject()))
    k = vp->nextCheckpointIndex - 1;
  GameObject* at = nullptr;
  if (k >= 0)
    for (GameObject* o : engine().FindGameObjectsWithTag("Checkpoint")) {
      CheckPoint* cp = o->GetComponent<CheckPoint>();
      if (o->name == "Checkpoint" && cp && cp->index == k) at = o;
    }
  if (!at) {
    // None passed yet this lap: the start, which on a circuit lies between the last checkpoint
    // and the first.
    k = -1;
    LevelController* lc = LevelController::Instance;
    if (lc && lc->levelModel && lc->levelModel->playerSpawnPoint) at = lc->levelModel->playerSpawnPoint.get();
  }
  if (!at) return false;
  *rotation = at->transform().rotation();
  *position = at->transform().position() + *rotation * glm::vec3(0.0f, kLift, 0.0f);
  *checkpoint = k;
  return true;
}

void CarRescue::PlaceCar() {
  CarController* car = CarController::Player(engine());
  LevelController* lc = LevelController::Instance;
  // The race may have ended behind the fade (the clock ran out): then the car stays put.
  if (!car || !lc || !lc->isRacing()) return;
  glm::vec3 p;
  glm::quat q;
  int k = -1;
  if (!Target(&p, &q, &k)) {
    Log::Warning("[CarRescue] The race has no checkpoint or start to put the car on");
    return;
  }
  if (Rigidbody* rb = car->rigidbody()) {
    rb->Teleport(p, q, true);
  } else {
    car->transform().SetPosition(p);
    car->transform().SetRotation(q);
  }
  // The route progress agrees with where the car now stands: touching that checkpoint again
  // reads as neither way, and the car faces the right way whatever it did before.
  if (VehiclePosition* vp = OnCar<VehiclePosition>(car->gameObject())) {
    if (k >= 0) {
      vp->currentCheckpoint = k;
      if (vp->nextCheckpointIndex > k + 1) {
        vp->nextCheckpointIndex = k + 1;
        vp->checkpointsPassed = k + 1;
      }
    }
    if (vp->isMovingInWrongDirection) {
      vp->isMovingInWrongDirection = false;
      if (vp->wrongDirectionPanel) vp->wrongDirectionPanel->SetText("");
    }
  }
  if (CarCamera* cam = CarCamera::Active(engine())) cam->Snap();
  if (k >= 0)
    Log::Info("[CarRescue] The car is back on the road at checkpoint {}", k);
  else
    Log::Info("[CarRescue] The car is back on the road at the start");
}

Routine CarRescue::Run() {
  rescuing_ = true;
  ShowHint(false);
  stuckFor_ = 0.0f;
  // On game time: a pause holds the fade where it is.
  const float span = std::max(fadeSeconds, 0.01f);
  for (float t = 0.0f; t < span; t += engine().time().deltaTime) {
    SetFade(t / span);
    co_await NextFrame{};
  }
  SetFade(1.0f);
  PlaceCar();
  co_await Wait{kHoldDark};
  for (float t = 0.0f; t < span; t += engine().time().deltaTime) {
    SetFade(1.0f - t / span);
    co_await NextFrame{};
  }
  SetFade(0.0f);
  rescuing_ = false;
}

void CarRescue::SetFade(float alpha) {
  if (!fade) return;
  Color c = fade->color;
  c.a = std::clamp(alpha, 0.0f, 1.0f);
  fade->color = c;
}

void CarRescue::ShowHint(bool on) {
  if (hint && hint->activeSelf() != on) hint->SetActive(on);
}

}  // namespace brim
