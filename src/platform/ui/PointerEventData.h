#pragma once
// What a widget learns about the pointer when the event system calls it. Positions are in
// screen pixels; widgets map them into their own rects.
#include <glm/glm.hpp>

namespace brim {

struct PointerEventData {
  glm::vec2 position{0.0f};       // now
  glm::vec2 pressPosition{0.0f};  // where the press began
  glm::vec2 delta{0.0f};          // since the last event of this press
};

}  // namespace brim
