#pragma once
// The placed frame of a UI node: its own rect (origin at the pivot, y down) and the affine
// map from that space to canvas units. Parents hand their frame down to their children.
#include <glm/glm.hpp>

#include <array>

#include "platform/ui/Rect.h"

namespace brim {

struct RectFrame {
  glm::mat3 toCanvas{1.0f};
  glm::vec2 size{0.0f};
  glm::vec2 pivot{0.0f};

  // The rect in its own space: the pivot is the origin.
  Rect local() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  glm::vec2 ToCanvas(glm::vec2 p) const { return glm::vec2(toCanvas * glm::vec3(p, 1.0f)); }
  // False when the frame is collapsed (scale 0), which has no inverse.
  bool ToLocal(glm::vec2 canvasPoint, glm::vec2* out) const {
    float det = toCanvas[0][0] * toCanvas[1][1] - toCanvas[1][0] * toCanvas[0][1];
    if (det > -1e-9f && det < 1e-9f) return false;
    *out = glm::vec2(glm::inverse(toCanvas) * glm::vec3(canvasPoint, 1.0f));
    return true;
  }
  bool Contains(glm::vec2 canvasPoint) const {
    glm::vec2 l;
    return ToLocal(canvasPoint, &l) && local().Contains(l);
  }
  // Top-left, top-right, bottom-right, bottom-left, in canvas units.
  std::array<glm::vec2, 4> Corners() const {
    Rect r = local();
    return {ToCanvas(r.min()), ToCanvas({r.x + r.w, r.y}), ToCanvas(r.max()), ToCanvas({r.x, r.y + r.h})};
  }
  // Axis-aligned bounds in canvas units.
  Rect Bounds() const {
    auto c = Corners();
    glm::vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

}  // namespace brim
