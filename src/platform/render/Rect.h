#pragma once
// A screen rectangle in pixels, top-left origin, y down.
#include <glm/vec2.hpp>

namespace brim {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

}  // namespace brim
