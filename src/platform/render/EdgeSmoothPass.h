#pragma once
// Anti-aliasing as one full-screen pass over the finished 3D picture, for renderers where
// multisampling is dear (a software rasteriser pays for every sample): the world is drawn
// into Target(), then Apply() copies it onto the default framebuffer, blending across the
// edges it finds by their contrast in brightness. Flat areas are copied as they are. The
// target may be smaller than the output (a cheaper picture on a software rasteriser): the pass
// scales it up as it smooths. The UI goes on top afterwards, at full size, so text stays sharp.
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace brim {

class RenderTarget;
class ShaderProgram;

class EdgeSmoothPass {
 public:
  static std::unique_ptr<EdgeSmoothPass> Create(std::string* error);
  ~EdgeSmoothPass();
  EdgeSmoothPass(const EdgeSmoothPass&) = delete;
  EdgeSmoothPass& operator=(const EdgeSmoothPass&) = delete;

  // The surface to draw the world into, made or resized on demand; null if GL refuses.
  RenderTarget* Target(int width, int height, std::string* error);
  // Draws the target, smoothed, onto `framebuffer` (0 = the window) at this size. `wide`
  // smooths long, shallow edges further, for a little more work per pixel. Only inside
  // `scissor` (x, y from the bottom left, width, height, in output pixels) where its width is > 0.
  void Apply(unsigned framebuffer, int width, int height, bool wide, glm::ivec4 scissor = glm::ivec4(0));
  // Gives back the surface (a screen without a 3D world needs none).
  void Release();
  bool hasTarget() const { return target_ != nullptr; }

 private:
  EdgeSmoothPass() = default;
  struct Kind {
    std::unique_ptr<ShaderProgram> shader;
    int uTexel = -1, uPixel = -1;
  };
  Kind kinds_[2];  // narrow, wide
  std::unique_ptr<RenderTarget> target_;
  unsigned vao_ = 0;
};

}  // namespace brim
