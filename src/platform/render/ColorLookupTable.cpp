/*
 * Builds cubes of RGB bytes from a formula, a strip picture or another table, and reads them back
 * with trilinear interpolation. The constructor only allocates zeroed entries; each factory then
 * fills the whole cube through Set, which uses the same index layout as Entry and data(). Sizes
 * stay within 2..64: the constructor clamps them, while FromStrip rejects a picture outside that
 * range.
 */
#include "platform/render/ColorLookupTable.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Image.h"

namespace brim {
namespace {
// Two entries a side is the least that keeps size - 1 from being zero as a divisor and gives
// Sample a neighbour to blend with.
constexpr int kMinSize = 2;
constexpr int kMaxSize = 64;

std::uint8_t Level(int i, int size) {
  // Spreads indices so that the first is exactly 0 and the last exactly 255; index 5 of 16 gives
  // 85.
  return static_cast<std::uint8_t>(std::lround(255.0 * i / (size - 1)));
}
}  // namespace

ColorLookupTable::ColorLookupTable(int size)
    : size_(std::clamp(size, kMinSize, kMaxSize)), rgb_(static_cast<size_t>(size_) * size_ * size_ * 3) {}

void ColorLookupTable::Set(int r, int g, int b, glm::u8vec3 c) {
  // At size 16, entry (1, 2, 3) is number (3 * 16 + 2) * 16 + 1 = 801 and starts at byte 2403.
  // Indices are not checked here, unlike in Entry.
  const size_t i = ((static_cast<size_t>(b) * size_ + g) * size_ + r) * 3;
  rgb_[i] = c.r;
  rgb_[i + 1] = c.g;
  rgb_[i + 2] = c.b;
}

glm::u8vec3 ColorLookupTable::Entry(int r, int g, int b) const {
  r = std::clamp(r, 0, size_ - 1);
  g = std::clamp(g, 0, size_ - 1);
  b = std::clamp(b, 0, size_ - 1);
  const size_t i = ((static_cast<size_t>(b) * size_ + g) * size_ + r) * 3;
  return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

glm::vec3 ColorLookupTable::Sample(const glm::vec3& rgb) const {
  const float scale = static_cast<float>(size_ - 1);
  glm::vec3 at = glm::clamp(rgb, 0.0f, 1.0f) * scale;
  // Stopping at size - 2 keeps lo + 1 inside the table: at size 16, an input of 1.0 gives at = 15,
  // lo = 14 and t = 1, which is the last entry exactly.
  const glm::ivec3 lo = glm::min(glm::ivec3(at), glm::ivec3(size_ - 2));
  const glm::vec3 t = at - glm::vec3(lo);
  auto entry = [&](int dr, int dg, int db) { return glm::vec3(Entry(lo.x + dr, lo.y + dg, lo.z + db)) / 255.0f; };
  auto lerp = [](const glm::vec3& a, const glm::vec3& b, float f) { return a + (b - a) * f; };
  const glm::vec3 c00 = lerp(entry(0, 0, 0), entry(1, 0, 0), t.x);
  const glm::vec3 c10 = lerp(entry(0, 1, 0), entry(1, 1, 0), t.x);
  const glm::vec3 c01 = lerp(entry(0, 0, 1), entry(1, 0, 1), t.x);
  const glm::vec3 c11 = lerp(entry(0, 1, 1), entry(1, 1, 1), t.x);
  return lerp(lerp(c00, c10, t.y), lerp(c01, c11, t.y), t.z);
}

ColorLookupTable ColorLookupTable::Resampled(int size) const {
  ColorLookupTable t(size);
  // Uses t.size_ rather than size, because the constructor may have clamped the request.
  const float inv = 1.0f / static_cast<float>(t.size_ - 1);
  for (int b = 0; b < t.size_; ++b)
    for (int g = 0; g < t.size_; ++g)
      for (int r = 0; r < t.size_; ++r) {
        // The byte conversion truncates, so adding 0.5 rounds to nearest: 127.6 becomes 128.1 and
        // is stored as 128.
        const glm::vec3 c = Sample(glm::vec3(r, g, b) * inv) * 255.0f + 0.5f;
        t.Set(r, g, b, glm::u8vec3(glm::clamp(c, 0.0f, 255.0f)));
      }
  return t;
}

ColorLookupTable ColorLookupTable::Identity(int size) {
  ColorLookupTable t(size);
  for (int b = 0; b < t.size_; ++b)
    for (int g = 0; g < t.size_; ++g)
      for (int r = 0; r < t.size_; ++r) t.Set(r, g, b, {Level(r, t.size_), Level(g, t.size_), Level(b, t.size_)});
  return t;
}

ColorLookupTable ColorLookupTable::Grayscale(int size) {
  ColorLookupTable t(size);
  for (int b = 0; b < t.size_; ++b)
    for (int g = 0; g < t.size_; ++g)
      for (int r = 0; r < t.size_; ++r) {
        // The weights add up to 1, so white stays 255; pure green gives 182.
        const double y = 0.2126 * Level(r, t.size_) + 0.7152 * Level(g, t.size_) + 0.0722 * Level(b, t.size_);
        const auto v = static_cast<std::uint8_t>(std::lround(std::clamp(y, 0.0, 255.0)));
        t.Set(r, g, b, {v, v, v});
      }
  return t;
}

std::optional<ColorLookupTable> ColorLookupTable::FromStrip(const Image& strip, std::string* error) {
  const int n = strip.height();
  if (n < kMinSize || n > kMaxSize || strip.width() != n * n) {
    if (error)
      *error = "A colour lookup strip must be N*N x N pixels with N from " + std::to_string(kMinSize) + " to " +
               std::to_string(kMaxSize) + " (e.g. 256x16); got " + std::to_string(strip.width()) + "x" +
               std::to_string(strip.height());
    return std::nullopt;
  }
  ColorLookupTable t(n);
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        // Green grows upward but picture rows count down, hence the flip: with n = 16, entry (1,
        // 2, 3) comes from column 49, row 13.
        const glm::u8vec4 p = strip.At(b * n + r, n - 1 - g);
        t.Set(r, g, b, {p.r, p.g, p.b});
      }
  return t;
}

}  // namespace brim
