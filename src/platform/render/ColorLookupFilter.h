#pragma once
// Colour-lookup filter over the 3D scene (never the UI), mixed with the original by blend
// (0 = untouched, 1 = fully graded). Two ways to use it:
//  - in the pass: set FrameParams::colourFilter and Renderer3D grades each pixel as it shades
//    it. No extra pass, so this is the one to use in play (a full-screen pass costs more than a
//    whole race scene on a software rasteriser). Transparent surfaces are graded before they
//    blend, which only differs for non-linear grades.
//  - as a post pass: render the scene into SceneTarget(), then Apply() draws it graded to the
//    back buffer.
// The GPU copy of the table is 64 entries a side, fine enough to be read without filtering.
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>

#include "platform/render/ColorLookupTable.h"

namespace brim {

class RenderTarget;
class ShaderProgram;

class ColorLookupFilter {
 public:
  static constexpr int kGpuTableSize = 64;

  static std::unique_ptr<ColorLookupFilter> Create(std::string* error);
  ~ColorLookupFilter();
  ColorLookupFilter(const ColorLookupFilter&) = delete;
  ColorLookupFilter& operator=(const ColorLookupFilter&) = delete;

  void SetTable(const ColorLookupTable& table);
  void SetBlend(float blend);  // clamped to 0..1
  float blend() const { return blend_; }
  // Worth doing only when it changes something.
  bool active() const { return blend_ > 0.0f && table_.has_value(); }
  // What the filter makes of one colour (the renderer grades its clear colour with this).
  glm::vec3 Grade(const glm::vec3& rgb) const;
  unsigned lookupTexture() const { return lut_; }

  // Post pass: the off-screen scene surface, resized on demand; null if GL refuses.
  RenderTarget* SceneTarget(int width, int height);
  // Post pass: draws the scene target onto the default framebuffer (the same pixel size).
  void Apply(int width, int height);

 private:
  ColorLookupFilter() = default;
  std::unique_ptr<ShaderProgram> shader_;
  std::unique_ptr<RenderTarget> scene_;
  std::optional<ColorLookupTable> table_;
  unsigned lut_ = 0;
  unsigned vao_ = 0;
  float blend_ = 0.0f;
  int uBlend_ = -1;
};

}  // namespace brim
