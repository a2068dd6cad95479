/*
 * Flips a stored flag on click and enables or disables a graphic to match.
 */
#include "platform/ui/Toggle.h"

namespace brim {

void Toggle::Describe(Fields& f) {
  DescribeSelectable(f);
  f.Field("isOn", isOn_);
  f.Field("graphic", graphic);
  f.Field("onValueChanged", onValueChanged);
}

void Toggle::Methods(MethodTable& m) {
  Selectable::Methods(m);
  m.AddBool("SetIsOn", [this](bool on) { SetIsOn(on); });
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  // Invoked last, so listeners find the new state and graphic in place. Setting the current value
  // again returns early and raises nothing.
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  SyncGraphic();
}

void Toggle::SyncGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

// Goes through SetIsOn, so a click notifies just as a call from code does.
void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace brim
