/*
 * Routes clicks, the bound Press method and direct calls through one interactability check before
 * onClick is invoked.
 */
#include "platform/ui/Button.h"

namespace brim {

void Button::Describe(Fields& f) {
  DescribeSelectable(f);
  f.Field("onClick", onClick);
}

void Button::Methods(MethodTable& m) {
  Selectable::Methods(m);
  m.Add("Press", [this] { Press(); });
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace brim
