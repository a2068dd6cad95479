#pragma once
// An axis-aligned rectangle. UI rects are in canvas units with the origin at the canvas's
// top-left corner and y growing downwards, the way screens and pointer positions count.
#include <glm/glm.hpp>

namespace brim {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + w, y + h}; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  glm::vec2 size() const { return {w, h}; }
  // Half-open, so two rects that share an edge never both contain a point on it.
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool operator==(const Rect&) const = default;
};

}  // namespace brim
