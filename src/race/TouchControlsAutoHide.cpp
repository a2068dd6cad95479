#include "race/TouchControlsAutoHide.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/ControllerSettings.h"
#include "platform/vehicle/InputManager.h"
#include "profile/PrefKeys.h"

namespace brim {

namespace {

constexpr float kStickDeadZone = 0.3f;

// Keys and pad controls that drive the car, read straight from the input (not from the
// on-screen buttons, which also report their bound keys).
bool DrivingByKeysOrPad(const Input& in) {
  for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::W, Key::A, Key::S, Key::D, Key::Space,
                Key::LeftShift, Key::RightShift})
    if (in.GetKey(k)) return true;
  if (!in.padConnected()) return false;
  for (PadButton b : {PadButton::South, PadButton::East, PadButton::West, PadButton::North, PadButton::LeftShoulder, PadButton::DpadLeft,
                      PadButton::DpadRight})
    if (in.GetPadButton(b)) return true;
  return in.GetPadAxis(PadAxis::RightTrigger) > kStickDeadZone || in.GetPadAxis(PadAxis::LeftTrigger) > kStickDeadZone ||
         std::abs(in.GetPadAxis(PadAxis::LeftX)) > kStickDeadZone;
}

}  // namespace

void TouchControlsAutoHide::Describe(Fields& f) { f.Field("controls", controls); }

bool TouchControlsAutoHide::IsPhonePlatform(const std::string& platform) {
  return platform == "Android" || platform == "IPhonePlayer" || platform == "iOS";
}

void TouchControlsAutoHide::Start() {
  if (!controls) {
    CanvasGroup* g = gameObject()->GetComponent<CanvasGroup>();
    controls = g ? g : gameObject()->AddComponent<CanvasGroup>();
  }
  // The first race's lesson teaches the on-screen controls: they stay in view for it.
  const bool lesson = engine().prefs().GetInt(PrefKeys::PrefTutorial, 0) == 0;
  active_ = !lesson && !IsPhonePlatform(engine().device().platform) &&
            engine().prefs().GetInt(PrefKeys::PrefSettingsControllerType, 0) == 4;
  if (active_) SetHidden(true);
}

void TouchControlsAutoHide::Update() {
  if (!active_) return;
  const Input& in = engine().input();
  bool touched = false;
  for (ControllerButton* b : engine().System<InputManager>().buttons())
    if (b->heldByPointer()) touched = true;
  if (touched && hidden_) {
    // A touch on a control: the on-screen controls drive again, and show.
    engine().System<ControllerSettings>().SetMobileController(true);
    SetHidden(false);
  } else if (!touched && !hidden_ && DrivingByKeysOrPad(in)) {
    SetHidden(true);
  }
}

void TouchControlsAutoHide::SetHidden(bool hidden) {
  hidden_ = hidden;
  // Invisible, not switched off: a press where a control sits still reaches it.
  if (controls) controls->SetAlpha(hidden ? 0.0f : 1.0f);
}

}  // namespace brim
