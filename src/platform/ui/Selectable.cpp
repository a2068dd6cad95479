/*
 * Keeps the press state, selection and tint of a widget that derived classes such as sliders and
 * toggles build on. Pointer events set or clear two flags, state() combines them with
 * IsInteractable, and tintColor() turns the result into a colour. Nothing caches that colour, so a
 * change of flag or group shows the next time it is asked for.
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
  f.Field("pressedColor", pressedColor);
  f.Field("disabledColor", disabledColor);
}

// A derived class that overrides this has to call it too, or it loses SetInteractable.
void Selectable::Methods(MethodTable& m) {
  m.AddBool("SetInteractable", [this](bool on) { SetInteractable(on); });
}

void Selectable::Awake() {
  // Widgets without an explicit target tint the graphic on their own object.
  SetTargetGraphic(targetGraphic ? targetGraphic.get() : gameObject()->GetComponent<Graphic>());
}

void Selectable::Start() {
  // Code that adds the widget before its image gets the same default a frame later.
  if (!targetGraphic) SetTargetGraphic(gameObject()->GetComponent<Graphic>());
}

// The link runs both ways: the widget holds the graphic, and the graphic holds the widget as its
// tint source.
void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic = g;
  if (g) g->tintSource_ = this;
}

// Drops the press so the widget does not come back looking pressed, and gives up selection only if
// this widget holds it.
void Selectable::OnDisable() {
  pressed_ = hovered_ = false;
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

// Disabled wins over a press in progress, and a press shows only while the pointer is also over
// the widget.
Selectable::State Selectable::state() const {
  if (!IsInteractable()) return State::Disabled;
  if (pressed_ && hovered_) return State::Pressed;
  return State::Normal;
}

Color Selectable::tintColor() const {
  switch (state()) {
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    case State::Normal: break;
  }
  return normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = hovered_ = true;
  if (auto* es = eventSystem()) es->SetSelected(this);
}

void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = hovered_ = false; }

}  // namespace brim
