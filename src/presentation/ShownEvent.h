#pragma once
// Raises onShown every time its object comes on screen (becomes active), so scene content
// can hang an action on a screen appearing, such as a line of dialogue over the results.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace brim {

class ShownEvent : public Component {
  BRIM_COMPONENT(ShownEvent)

 public:
  Event onShown;

  void Describe(Fields& f) override { f.Field("onShown", onShown); }
  void OnEnable() override { onShown.Invoke(); }
};

}  // namespace brim
