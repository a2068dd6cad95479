#pragma once
// Easing curves: map the linear progress of a tween (0..1) to the progress of its value.
// Back curves leave 0..1 on purpose (overshoot); every curve gives 0 at 0 and 1 at 1.
#include <string_view>
#include <vector>

#include "platform/engine/Fields.h"

namespace brim {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
};

class Easing {
 public:
  // Value of the curve at t; t outside 0..1 is clamped first.
  static float Evaluate(Ease ease, float t);
  // Scene files name curves by these names ("OutQuad").
  static const std::vector<EnumName>& Names();
  static const char* Name(Ease ease);
  // False (and `out` untouched) for an unknown name.
  static bool FromName(std::string_view name, Ease& out);
};

}  // namespace brim
