/*
 * Runs one dashboard action (camera change, engine start or stop, car reset) from a UI button, a
 * key or a pad button. While enabled, the component listens to the Button on its own object, and
 * Update sends bound presses through that Button, so both routes end in Click. Click looks up the
 * player's car afresh each time, acts if the target exists, then raises onClick.
 */
#include "platform/vehicle/DashboardButton.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/engine/Engine.h"

namespace brim {

void DashboardButton::Describe(Fields& f) {
  f.Enum("buttonType", buttonType, {{"ChangeCamera", 0}, {"StartEngine", 1}, {"StopEngine", 2}, {"ResetCar", 3}});
  f.Field("onClick", onClick);
  f.Field("key", key);
  f.Field("padButton", padButton);
}

Key DashboardButton::boundKey() const {
  if (key.empty()) return buttonType == DashboardButtonType::ChangeCamera ? Key::C : Key::Unknown;
  return KeyFromName(key);
}

int DashboardButton::boundPadButton() const {
  // The position in this list is returned as the PadButton value, so the order must match the
  // enum.
  static constexpr const char* names[] = {"South", "East", "West", "North", "LeftShoulder", "RightShoulder",
                                          "Start", "Back", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
  if (padButton.empty())
    return buttonType == DashboardButtonType::ChangeCamera ? static_cast<int>(PadButton::RightShoulder) : -1;
  for (size_t i = 0; i < static_cast<size_t>(PadButton::Count); ++i)
    if (padButton == names[i]) return static_cast<int>(i);
  return -1;
}

void DashboardButton::Update() {
  const Input& in = engine().input();
  const Key k = boundKey();
  const int p = boundPadButton();
  const bool pressed = (k != Key::Unknown && in.GetKeyDown(k)) ||
                       (p >= 0 && in.padConnected() && in.GetPadButtonDown(static_cast<PadButton>(p)));
  if (!pressed) return;
  // The Button's listener already leads to Click; calling both would run the action twice.
  if (Button* b = listenedTo_.get()) b->Press();
  else Click();
}

void DashboardButton::Methods(MethodTable& m) { m.Add("Click", [this] { Click(); }); }

Button* DashboardButton::button() const { return gameObject()->GetComponent<Button>(); }

void DashboardButton::OnEnable() {
  if (Button* b = button()) {
    listenedTo_ = Ref<Button>(b);
    listenerId_ = b->onClick.AddListener([this] { Click(); });
  }
}

// Uses the stored reference, not a new lookup, so the id goes back to the Button that issued it.
void DashboardButton::OnDisable() {
  if (Button* b = listenedTo_.get()) b->onClick.RemoveListener(listenerId_);
  listenedTo_.reset();
  listenerId_ = 0;
}

void DashboardButton::Click() {
  ++clicks_;
  CarController* car = CarController::Player(engine());
  switch (buttonType) {
    case DashboardButtonType::ChangeCamera:
      if (CarCamera* cam = CarCamera::Active(engine())) cam->ChangeCamera();
      break;
    case DashboardButtonType::StartEngine:
      if (car) car->StartEngine();
      break;
    case DashboardButtonType::StopEngine:
      if (car) car->StopEngine();
      break;
    case DashboardButtonType::ResetCar:
      if (car) {
        // A car with an AIDriver recovers through it; the racing line serves only cars without
        // one.
        if (auto* ai = car->gameObject()->GetComponent<AIDriver>()) {
          ai->Recover();
        } else if (auto* line = engine().FindObjectOfType<RacingLine>(); line && line->valid() && car->rigidbody()) {
          glm::vec3 p;
          glm::quat q;
          line->CarPose(line->Project(car->transform().position()), 0.0f, p, q);
          // The 0.05 lift is turned by q, so it follows the car's own up axis on a slope; on level
          // ground a height of 2 becomes 2.05.
          car->rigidbody()->Teleport(p + q * glm::vec3(0.0f, 0.05f, 0.0f), q);
        }
      }
      break;
  }
  // Raised even when there was no car or camera to act on.
  onClick.Invoke();
}

}  // namespace brim
