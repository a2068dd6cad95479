#pragma once
// Clips its subtree to its own rect: the renderer draws nothing of the children outside it
// and the pointer cannot reach them there (a scroll view's viewport).
#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"

namespace brim {

class RectMask2D : public Component {
  BRIM_COMPONENT(RectMask2D)

 public:
  BRIM_UI_KIND(RectMask2D, UiKind::RectMask2D)
};

}  // namespace brim
