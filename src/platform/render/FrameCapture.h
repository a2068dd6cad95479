#pragma once
// Reads rendered pixels back: for screenshots (automation scripts take them) and for tests
// that check colours at known places. Read the back buffer before Window::Swap().
#include <string>

#include "platform/render/Image.h"

namespace brim {

class RenderTarget;

class FrameCapture {
 public:
  // A block of the back buffer, x/y from the top-left; the image's first row is the top.
  // framebufferHeight is the drawable height (GL counts rows from the bottom).
  static Image ReadPixels(int x, int y, int width, int height, int framebufferHeight);
  static Image ReadBackBuffer(int width, int height);
  static Image ReadTarget(const RenderTarget& target);
  // The whole back buffer as a PNG, alpha forced opaque. False with the reason on failure.
  static bool Screenshot(const std::string& path, int width, int height, std::string* error);
};

}  // namespace brim
