/*
 * Copies a rectangle from a framebuffer into an Image with its top row first. The public readers
 * differ only in which framebuffer and area they pass on; the screenshot builds on the back-buffer
 * reader.
 */
#include "platform/render/FrameCapture.h"

#include "platform/render/GL.h"

#include "platform/render/RenderTarget.h"

namespace brim {
namespace {
// GL measures y from the bottom: in a framebuffer 600 high, a block at y = 10 and 100 high is read
// from row 490. An empty size returns an empty image without touching GL. Afterwards the read
// binding is 0, not whatever was bound before.
Image Read(unsigned framebuffer, int x, int y, int width, int height, int framebufferHeight) {
  if (width <= 0 || height <= 0) return {};
  Image img(width, height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, framebufferHeight - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.FlipRows();  // GL's first row is the bottom one
  return img;
}
}  // namespace

Image FrameCapture::ReadPixels(int x, int y, int width, int height, int framebufferHeight) {
  return Read(0, x, y, width, height, framebufferHeight);
}

Image FrameCapture::ReadBackBuffer(int width, int height) { return Read(0, 0, 0, width, height, height); }

Image FrameCapture::ReadTarget(const RenderTarget& target) {
  return Read(target.framebuffer(), 0, 0, target.width(), target.height(), target.height());
}

bool FrameCapture::Screenshot(const std::string& path, int width, int height, std::string* error) {
  Image img = ReadBackBuffer(width, height);
  // Catches a zero or negative size before any file is written.
  if (img.empty()) {
    if (error) *error = "Cannot take a screenshot of a " + std::to_string(width) + "x" + std::to_string(height) +
                        " framebuffer";
    return false;
  }
  // The back buffer's alpha is whatever blending left there; a screenshot should look opaque.
  for (int yy = 0; yy < img.height(); ++yy)
    for (int xx = 0; xx < img.width(); ++xx) {
      glm::u8vec4 p = img.At(xx, yy);
      p.a = 255;
      img.Set(xx, yy, p);
    }
  return img.WritePng(path, error);
}

}  // namespace brim
