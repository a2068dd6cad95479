#pragma once
// Inner margins of a layout group, in canvas units.
#include "platform/engine/Fields.h"

namespace brim {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  void Describe(Fields& f) {
    f.Field("left", left);
    f.Field("right", right);
    f.Field("top", top);
    f.Field("bottom", bottom);
  }
};

}  // namespace brim
