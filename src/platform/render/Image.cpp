/*
 * Stores pixels in one byte vector, four bytes each, with no padding between rows. At, Set,
 * FlipRows and WritePng all derive their offsets from that layout, so a change to it has to reach
 * each of them and callers that write through data().
 */
#include "platform/render/Image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace brim {

// Negative sizes become 0, so they give an empty image and not a huge allocation.
Image::Image(int width, int height, glm::u8vec4 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(static_cast<size_t>(width_) * height_ * 4) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

glm::u8vec4 Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  // In a 10-wide image, (3, 2) is pixel 23, so its bytes start at 92.
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Image::FlipRows() {
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<std::uint8_t> row(stride);
  // Stopping at half the height leaves the middle row of an odd count alone: 5 rows swap two
  // pairs.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = &pixels_[y * stride];
    std::uint8_t* b = &pixels_[(height_ - 1 - y) * stride];
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

bool Image::WritePng(const std::string& path, std::string* error) const {
  if (empty()) {
    if (error) *error = "Cannot write " + path + ": the image is empty";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
    if (error) *error = "Cannot write " + path + " (is the folder there and writable?)";
    return false;
  }
  return true;
}

}  // namespace brim
