#pragma once
// An on-screen driving control (gas, brake, left, right, handbrake, boost). It is "held"
// while the pointer or a touch that went down on it stays down, or while its bound key or
// gamepad button is held (gas and brake also by the right and left trigger), so keyboard and
// pad drive the same paths as touch.
//
// Inside a canvas served by the UI event system, presses come from it (this is a pointer
// handler; give the button a raycast-target graphic), so overlays drawn above it block them.
// Outside any canvas the button tests the pointer against its own screen rect: its
// RectTransform's when it has one, else the authored rect (screen pixels, y down).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Rect.h"

namespace brim {

enum class ControllerButtonType { Gas = 0, Brake = 1, Left = 2, Right = 3, Handbrake = 4, Boost = 5 };

class ControllerButton : public Component, public PointerHandler {
  BRIM_COMPONENT(ControllerButton)

 public:
  ControllerButtonType type = ControllerButtonType::Gas;
  std::string key;        // key name ("W", "Space"); "" = the type's default; "None" = no key
  std::string padButton;  // "South", "East", ...; "" = the type's default; "None" = none
  glm::vec2 rectPosition{0.0f};  // authored screen rect, used without a RectTransform
  glm::vec2 rectSize{0.0f};

  void Describe(Fields& f) override;

  bool held() const { return pointerHeld_ || fingerHeld_ || boundHeld_ || axisHeld_; }
  // Held only through a pad trigger past half way: the trigger already drives the car by
  // its own amount, so the input manager leaves such a hold out.
  bool heldByAxisOnly() const { return axisHeld_ && !pointerHeld_ && !fingerHeld_ && !boundHeld_; }
  float input() const { return held() ? 1.0f : 0.0f; }
  bool heldByPointer() const { return pointerHeld_ || fingerHeld_; }
  Rect screenRect() const;
  Key boundKey() const;
  int boundPadButton() const;  // PadButton as int, -1 for none

  // Reads pointer and bindings for this frame (the input manager calls it before physics).
  void Poll(const Input& in);

  bool HandlesPress() const override { return true; }
  bool UseDragThreshold() const override { return false; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool fingerHeld_ = false;  // under a finger other than the pointer's
  bool pointerHeld_ = false;
  bool boundHeld_ = false;
  bool axisHeld_ = false;
  bool eventsSeen_ = false;  // the UI event system delivers presses; stop testing the rect
  bool registered_ = false;
};

}  // namespace brim
