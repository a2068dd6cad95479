#pragma once
// Base of the widgets the player operates (buttons, toggles, sliders, input fields):
// interactable flag, state colours that tint the target graphic, pressed and selected state.
// A widget is interactable when its flag is set, it is active and enabled, and no opacity
// group above it says otherwise. A non-interactable widget still catches the pointer.
#include "platform/engine/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace brim {

class UIEventSystem;

class Selectable : public Component, public PointerHandler {
 public:
  enum class State { Normal, Pressed, Disabled };

  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void Methods(MethodTable& m) override;

  bool IsInteractable() const;
  void SetInteractable(bool on) { interactable = on; }
  void SetTargetGraphic(Graphic* g);
  State state() const;
  Color tintColor() const;
  // The pointer went down on this widget and has not been released or dragged away.
  bool pressed() const { return pressed_; }
  bool selected() const;

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

  // Called by the event system when selection (keyboard focus) moves.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  void DescribeSelectable(Fields& f);
  UIEventSystem* eventSystem() const;

 private:
  friend class UIEventSystem;
  bool pressed_ = false;
  bool hovered_ = false;  // pointer still over it while pressed
};

}  // namespace brim
