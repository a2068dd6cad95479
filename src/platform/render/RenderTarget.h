#pragma once
// Off-screen colour + depth surface: a second camera (the mini map) renders into it and the UI
// shows its colour texture.
#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace brim {

class RenderTarget {
 public:
  static std::unique_ptr<RenderTarget> Create(int width, int height, std::string* error);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Keeps the same colour texture object, so images showing it need no update.
  bool Resize(int width, int height, std::string* error);
  // Binds for drawing and sets the viewport to the whole target.
  void Bind() const;

  const Texture& colour() const { return *colour_; }
  unsigned framebuffer() const { return fbo_; }
  int width() const { return colour_->width(); }
  int height() const { return colour_->height(); }

 private:
  RenderTarget() = default;
  bool Check(std::string* error) const;
  unsigned fbo_ = 0;
  unsigned depth_ = 0;
  std::unique_ptr<Texture> colour_;
};

}  // namespace brim

namespace brim {

// A multisampled colour + depth surface the world is drawn into for anti-aliasing, then
// resolved onto another framebuffer (the window's) at the same size.
class MultisampleTarget {
 public:
  // Samples are capped at what the driver offers; fewer than 2 is an error.
  static std::unique_ptr<MultisampleTarget> Create(int width, int height, int samples, std::string* error);
  ~MultisampleTarget();
  MultisampleTarget(const MultisampleTarget&) = delete;
  MultisampleTarget& operator=(const MultisampleTarget&) = delete;

  unsigned framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  // Averages the samples into the colour of `framebuffer` (0 = the window).
  void ResolveTo(unsigned framebuffer) const;

 private:
  MultisampleTarget() = default;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace brim
