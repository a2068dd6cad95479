#pragma once
// CPU-side RGBA8 picture, top row first. Used for pixels read back from the GPU, screenshots
// and lookup tables.
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace brim {

class Image {
 public:
  Image() = default;
  Image(int width, int height, glm::u8vec4 fill = {0, 0, 0, 255});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  std::uint8_t* data() { return pixels_.data(); }
  const std::uint8_t* data() const { return pixels_.data(); }

  // Out-of-range reads return transparent black, so probes near an edge never crash.
  glm::u8vec4 At(int x, int y) const;
  void Set(int x, int y, glm::u8vec4 c);
  void FlipRows();

  // Writes an 8-bit RGBA PNG. On failure returns false and says why.
  bool WritePng(const std::string& path, std::string* error) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace brim
