/*
 * Holds what interactive widgets share: colors, pointer flags, focus and explicit neighbours. The
 * visual state is not stored but derived on request by state() from the flags, IsInteractable and
 * the event system's current selection, and tintColor turns it into a color. Focus itself lives in
 * the event system, so selecting does nothing when there is none.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

void Selectable::DescribeSelectable(Fields& f) {
  f.Field("interactable", interactable);
  f.Field("targetGraphic", targetGraphic);
  f.Field("normalColor", normalColor);
  f.Field("highlightedColor", highlightedColor);
  f.Field("pressedColor", pressedColor);
  f.Field("selectedColor", selectedColor);
  f.Field("disabledColor", disabledColor);
  f.Enum("navigationMode", navigationMode,
         {{"Automatic", static_cast<int>(NavigationMode::Automatic)},
          {"Horizontal", static_cast<int>(NavigationMode::Horizontal)},
          {"Vertical", static_cast<int>(NavigationMode::Vertical)},
          {"Explicit", static_cast<int>(NavigationMode::Explicit)},
          {"None", static_cast<int>(NavigationMode::None)}});
  f.Field("selectOnUp", selectOnUp);
  f.Field("selectOnDown", selectOnDown);
  f.Field("selectOnLeft", selectOnLeft);
  f.Field("selectOnRight", selectOnRight);
  f.Field("firstSelected", firstSelected);
}

void Selectable::Methods(MethodTable& m) {
  m.AddBool("SetInteractable", [this](bool on) { SetInteractable(on); });
  m.Add("Select", [this] { Select(); });
}

// An assigned target goes through SetTargetGraphic as well, since that call is what points the
// graphic's tintSource_ back at this widget.
void Selectable::Awake() {
  // Widgets without an explicit target tint the graphic on their own object.
  SetTargetGraphic(targetGraphic ? targetGraphic.get() : gameObject()->GetComponent<Graphic>());
}

void Selectable::Start() {
  // Code that adds the widget before its image gets the same default a frame later.
  if (!targetGraphic) SetTargetGraphic(gameObject()->GetComponent<Graphic>());
}

// Null just clears the target. If two widgets name the same graphic, the last one to call this
// becomes its tintSource_.
void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic = g;
  if (g) g->tintSource_ = this;
}

// Clearing the flags keeps a press from surviving into the next enable. Focus is dropped only if
// this widget holds it, so disabling one widget does not take focus from another.
void Selectable::OnDisable() {
  pressed_ = hovered_ = pointerInside_ = false;
  if (auto* es = eventSystem(); es && es->selected() == this) es->SetSelected(nullptr);
}

UIEventSystem* Selectable::eventSystem() const { return engine().FindSystem<UIEventSystem>(); }

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableFor(gameObject());
}

bool Selectable::selected() const {
  auto* es = eventSystem();
  return es && es->selected() == this;
}

void Selectable::Select() {
  if (auto* es = eventSystem()) es->SetSelected(this);
}

Selectable* Selectable::explicitNeighbour(MoveDirection d) const {
  switch (d) {
    case MoveDirection::Up: return selectOnUp.get();
    case MoveDirection::Down: return selectOnDown.get();
    case MoveDirection::Left: return selectOnLeft.get();
    case MoveDirection::Right: return selectOnRight.get();
  }
  return nullptr;
}

// The order of the checks is the priority, with Disabled above everything. A press whose hovered_
// has gone false skips Highlighted too and shows Selected while the widget keeps the focus,
// otherwise Normal.
Selectable::State Selectable::state() const {
  if (!IsInteractable()) return State::Disabled;
  if (pressed_ && hovered_) return State::Pressed;
  if (pointerInside_ && !pressed_) return State::Highlighted;
  if (selected()) return State::Selected;
  return State::Normal;
}

Color Selectable::tintColor() const {
  switch (state()) {
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    case State::Highlighted: return highlightedColor;
    case State::Selected: return selectedColor;
    case State::Normal: break;
  }
  return normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = hovered_ = true;
  // Focus moves on the press itself, without waiting for a click.
  if (auto* es = eventSystem()) es->SetSelected(this);
}

// There is no IsInteractable check, so a widget that is made non-interactable in mid-press still
// lets go of it.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = hovered_ = false; }

}  // namespace brim
