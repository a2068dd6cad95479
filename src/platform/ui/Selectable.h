#pragma once
// Base of the widgets the player operates (buttons, toggles, sliders, input fields):
// interactable flag, state colours that tint the target graphic, pressed, hovered and
// selected state, and the neighbours keyboard and gamepad focus moves to.
// A widget is interactable when its flag is set, it is active and enabled, and no opacity
// group above it says otherwise. A non-interactable widget still catches the pointer.
//
// Focus (the event system's selection) moves between widgets with the arrow keys, the
// d-pad and the left stick:
// - navigationMode Automatic: to the nearest available widget in that direction on screen;
//   Horizontal / Vertical: the same, along one axis only; Explicit: only to the selectOn*
//   neighbours; None: never takes keyboard focus and never gets a keyboard Submit (use it
//   for on-screen controls used while driving, where the arrows, Space and pad A steer).
// - selectOnUp/Down/Left/Right, when set and available, win over the geometry search in
//   every mode but None.
// - firstSelected marks the widget that takes the focus when its screen appears.
// "Available" means active, interactable, not faded out or made click-through by an
// opacity group, under an active canvas, and inside the topmost modal if one is open.
#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace brim {

class UIEventSystem;

enum class NavigationMode { Automatic, Horizontal, Vertical, Explicit, None };
enum class MoveDirection { Up, Down, Left, Right };

class Selectable : public Component, public PointerHandler {
 public:
  // Highlighted: the pointer is over it. Selected: it has the focus.
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  BRIM_UI_KIND(Selectable, UiKind::Selectable)

  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  // Above one brightens: hovered buttons light up whatever their colour.
  Color highlightedColor{1.18f, 1.18f, 1.18f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{1, 1, 1, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  NavigationMode navigationMode = NavigationMode::Automatic;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
  bool firstSelected = false;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void Methods(MethodTable& m) override;

  bool IsInteractable() const;
  void SetInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    TouchTree();
  }
  void SetTargetGraphic(Graphic* g);
  State state() const;
  Color tintColor() const;
  // The pointer went down on this widget and has not been released or dragged away.
  bool pressed() const { return pressed_; }
  // The pointer rests over it (nothing above it catches the pointer first).
  bool hovered() const { return pointerInside_; }
  bool selected() const;
  // Takes the focus (as a keyboard move would, without showing it).
  void Select();
  Selectable* explicitNeighbour(MoveDirection d) const;

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

  // Called by the event system when selection (keyboard focus) moves.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // An arrow press while focused. Returns true when the widget used it (a slider steps its
  // value) so the focus stays; false lets the focus move.
  virtual bool OnMove(MoveDirection) { return false; }

 protected:
  void DescribeSelectable(Fields& f);
  UIEventSystem* eventSystem() const;

 private:
  friend class UIEventSystem;
  bool pressed_ = false;
  bool hovered_ = false;  // pointer still over it while pressed
  bool pointerInside_ = false;
};

}  // namespace brim
