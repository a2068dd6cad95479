#pragma once
// Colours are straight-alpha RGBA in 0..1, in display (sRGB) space: what artists pick is what
// reaches the screen.
#include <glm/vec4.hpp>

#include <cstdint>

namespace brim {

// 0xRRGGBB, opaque.
constexpr glm::vec4 ColorFromHex(std::uint32_t rgb, float alpha = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

}  // namespace brim
