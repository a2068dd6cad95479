#pragma once
// A colour grade as an N x N x N table of RGB8 entries (red fastest, then green, then blue).
// Artists hand these over as the usual strip picture: N tiles of N x N side by side, blue
// picking the tile left to right, red growing to the right inside a tile and green growing
// upward (so the top row of the picture is full green).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace brim {

class Image;

class ColorLookupTable {
 public:
  static ColorLookupTable Identity(int size = 16);
  // Black and white: every entry becomes its luminance (Rec. 709 weights).
  static ColorLookupTable Grayscale(int size = 16);
  // From a strip picture of N*N x N pixels (e.g. 256 x 16); nullopt with the reason otherwise.
  static std::optional<ColorLookupTable> FromStrip(const Image& strip, std::string* error);

  int size() const { return size_; }
  const std::vector<std::uint8_t>& data() const { return rgb_; }
  glm::u8vec3 Entry(int r, int g, int b) const;
  // The graded colour for rgb in 0..1, interpolated between entries as the GPU would.
  glm::vec3 Sample(const glm::vec3& rgb) const;
  // The same grade tabulated at another size (the GPU copy is finer, so it can skip filtering).
  ColorLookupTable Resampled(int size) const;

 private:
  explicit ColorLookupTable(int size);
  void Set(int r, int g, int b, glm::u8vec3 c);
  int size_ = 0;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace brim
