/*
 * Folds keys, pad buttons, triggers, the pointer and extra fingers into one held state for an
 * on-screen driving button. The input manager calls Poll on its registered buttons in EarlyUpdate;
 * Poll refreshes a separate flag per source, and held() combines them. Pointer presses come either
 * from the event handlers or from Poll's own rect test, and Poll ends both kinds once the mouse
 * button is up. The manager keeps a raw pointer to the button, so OnDisable and OnDestroy must
 * take it out again.
 */
#include "platform/vehicle/ControllerButton.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/vehicle/InputManager.h"

namespace brim {
namespace {

struct Defaults {
  Key key, alt;
  PadButton pad;
};

Defaults DefaultsFor(ControllerButtonType t) {
  switch (t) {
    case ControllerButtonType::Gas: return {Key::Up, Key::W, PadButton::South};
    case ControllerButtonType::Brake: return {Key::Down, Key::S, PadButton::West};
    case ControllerButtonType::Left: return {Key::Left, Key::A, PadButton::DpadLeft};
    case ControllerButtonType::Right: return {Key::Right, Key::D, PadButton::DpadRight};
    case ControllerButtonType::Handbrake: return {Key::Space, Key::Unknown, PadButton::East};
    case ControllerButtonType::Boost: return {Key::LeftShift, Key::Unknown, PadButton::LeftShoulder};
  }
  return {Key::Unknown, Key::Unknown, PadButton::South};
}

// Indexed by PadButton value, so the order has to follow the enum; the assert compares only the
// lengths.
constexpr const char* kPadNames[] = {"South", "East", "West", "North", "LeftShoulder", "RightShoulder",
                                     "Start", "Back", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(sizeof(kPadNames) / sizeof(kPadNames[0]) == static_cast<size_t>(PadButton::Count));

}  // namespace

void ControllerButton::Describe(Fields& f) {
  f.Enum("buttonType", type,
         {{"Gas", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}, {"Handbrake", 4}, {"Boost", 5}});
  f.Field("key", key);
  f.Field("padButton", padButton);
  f.Field("rectPosition", rectPosition);
  f.Field("rectSize", rectSize);
}

Key ControllerButton::boundKey() const {
  if (key.empty()) return DefaultsFor(type).key;
  return KeyFromName(key);  // "None" and unknown names give no key
}

int ControllerButton::boundPadButton() const {
  if (padButton.empty()) return static_cast<int>(DefaultsFor(type).pad);
  for (size_t i = 0; i < static_cast<size_t>(PadButton::Count); ++i)
    if (padButton == kPadNames[i]) return static_cast<int>(i);
  // "None" and unknown names both end here, and Poll skips a negative button.
  return -1;
}

Rect ControllerButton::screenRect() const {
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) return rt->screenRect();
  return {rectPosition.x, rectPosition.y, rectSize.x, rectSize.y};
}

void ControllerButton::Poll(const Input& in) {
  const bool live = isActiveAndEnabled();
  bool bound = false;
  if (live) {
    const Key k = boundKey();
    if (k != Key::Unknown && in.GetKey(k)) bound = true;
    // Naming a key replaces both defaults: a Gas button set to "Space" answers to neither Up nor W
    // here.
    if (key.empty()) {
      const Key alt = DefaultsFor(type).alt;
      if (alt != Key::Unknown && in.GetKey(alt)) bound = true;
    }
    const int p = boundPadButton();
    if (p >= 0 && in.padConnected() && in.GetPadButton(static_cast<PadButton>(p))) bound = true;
  }
  boundHeld_ = bound;
  bool axis = false;
  // Kept apart from boundHeld_ so the manager can tell a trigger hold from a full press: a trigger
  // at 0.6 sets axisHeld_, yet the throttle stays 0.6 instead of jumping to 1.
  if (live && padButton.empty() && in.padConnected()) {
    if (type == ControllerButtonType::Gas) axis = in.GetPadAxis(PadAxis::RightTrigger) > 0.5f;
    if (type == ControllerButtonType::Brake) axis = in.GetPadAxis(PadAxis::LeftTrigger) > 0.5f;
  }
  axisHeld_ = axis;
  if (!live) {
    pointerHeld_ = false;
    fingerHeld_ = false;
    return;
  }
  // Further fingers on a touch screen: steering with one while the other holds the gas.
  // The rect costs a walk up the canvas; most frames have no further finger to test.
  fingerHeld_ = false;
  if (!in.extraFingers().empty()) {
    const Rect r = screenRect();
    fingerHeld_ = std::any_of(in.extraFingers().begin(), in.extraFingers().end(),
                              [&](glm::vec2 p) { return r.Contains(p); });
  }
  // Inside a canvas that an event system serves, presses come from it (so overlays above the
  // button block them); elsewhere the button tests its own rect.
  const bool viaEvents = eventsSeen_ || (engine().FindSystem<UIEventSystem>() && RectTransform::RootCanvasOf(gameObject()));
  // Only the frame of the press is tested, so a press that slides onto the button does not hold
  // it, and one that slides off holds until release.
  if (!viaEvents && in.GetMouseButtonDown() && screenRect().Contains(in.mousePosition())) pointerHeld_ = true;
  // Also covers presses from the event system, so a hold ends even when no OnPointerUp arrives.
  if (!in.GetMouseButton()) pointerHeld_ = false;
}

void ControllerButton::OnPointerDown(const PointerEventData&) {
  eventsSeen_ = true;
  if (isActiveAndEnabled()) pointerHeld_ = true;
}

void ControllerButton::OnPointerUp(const PointerEventData&) { pointerHeld_ = false; }

void ControllerButton::OnEnable() {
  engine().System<InputManager>().Register(this);
  registered_ = true;
}

// Once unregistered the button is no longer polled, so a flag left set here would keep held()
// true.
void ControllerButton::OnDisable() {
  pointerHeld_ = false;
  fingerHeld_ = false;
  boundHeld_ = false;
  axisHeld_ = false;
  if (registered_) engine().System<InputManager>().Unregister(this);
  registered_ = false;
}

void ControllerButton::OnDestroy() {
  if (registered_) engine().System<InputManager>().Unregister(this);
  registered_ = false;
}

}  // namespace brim
