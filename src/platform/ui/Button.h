#pragma once
// Push button: onClick fires on a click (press and release on the button) while it is
// interactable. Authored bindings run before code listeners.
#include "platform/ui/Selectable.h"

namespace brim {

class Button : public Selectable {
  BRIM_COMPONENT(Button)

 public:
  Event onClick;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // Does what a click would: fires onClick if the button is interactable. Returns whether
  // it fired.
  bool Press();

  void OnPointerClick(const PointerEventData&) override { Press(); }
};

}  // namespace brim
