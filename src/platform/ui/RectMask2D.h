#pragma once
// Clips its subtree to its own rect: the renderer draws nothing of the children outside it
// and the pointer cannot reach them there (a scroll view's viewport).
#include "platform/engine/Component.h"

namespace brim {

class RectMask2D : public Component {
  BRIM_COMPONENT(RectMask2D)
};

}  // namespace brim
