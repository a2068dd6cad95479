#pragma once
// Nine-point alignment used by text labels and layout groups.
#include <glm/glm.hpp>

#include <vector>

#include "platform/engine/Fields.h"

namespace brim {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

inline const std::vector<EnumName>& TextAnchorNames() {
  static const std::vector<EnumName> names{
      {"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
      {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
      {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
  return names;
}

// Where the anchor sits inside a box: (0,0) top-left, (1,1) bottom-right.
inline glm::vec2 AnchorFraction(TextAnchor a) {
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace brim
