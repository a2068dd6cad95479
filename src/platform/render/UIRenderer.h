#pragma once
// 2D drawing over the 3D scene in pixels (top-left origin): rounded panels, circles, bars with
// a fill amount, images (render targets included) and text. Shapes are computed per pixel
// from a distance function, so any corner radius costs the same and edges are smooth.
// Draws are recorded and flushed at EndFrame in call order, in as few GL calls as the
// textures allow: plain shapes never break a batch, a change of image or glyph page does.
// Retained (SetRetained, for the window): a frame whose draws cover the screen is kept in a
// texture; the next frame redraws only the tiles where its draws differ from the last one's
// and lays the texture over the window, so a still menu costs a copy, not its overdraw.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Rect.h"

namespace brim {

class RenderTarget;
class ShaderProgram;
class Texture;

enum class FillMethod {
  None,
  Horizontal,  // grows from the left (from the right when reversed)
  Vertical,    // grows from the bottom (from the top when reversed)
  Radial,      // sweeps clockwise from 12 o'clock (anticlockwise when reversed)
};

struct UIStyle {
  glm::vec4 colour{1.0f};  // tints images
  float opacity = 1.0f;
  float cornerRadius = 0.0f;  // pixels; clamped to half the shorter side
  float borderWidth = 0.0f;   // an inner outline, pixels
  glm::vec4 borderColour{0.0f, 0.0f, 0.0f, 1.0f};
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;
  bool fillReversed = false;
  float rotation = 0.0f;  // radians, clockwise on screen, about the rect's centre
};

struct UIStats {
  int quads = 0;
  int batches = 0;
  long redrawnPixels = 0;  // drawn this frame (retained: only the changed tiles)
  bool retained = false;   // shown from the kept picture
};

class UIRenderer {
 public:
  static std::unique_ptr<UIRenderer> Create(std::string* error);
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  // Onto the default framebuffer of this pixel size, or into a render target.
  void BeginFrame(int width, int height);
  void BeginFrame(const RenderTarget& target);
  void EndFrame();

  void DrawRect(const Rect& rect, const UIStyle& style);
  void DrawCircle(glm::vec2 centre, float radius, const UIStyle& style);
  // uv picks part of the texture (0..1, v down); render targets show upright either way.
  // texture must live until EndFrame().
  void DrawImage(const Texture& texture, const Rect& rect, const UIStyle& style, const Rect& uv = {0, 0, 1, 1});
  void DrawText(Font& font, const std::vector<TextSpan>& runs, const Rect& rect, const TextStyle& style);
  void DrawText(Font& font, std::string_view utf8, const Rect& rect, const TextStyle& style,
                const glm::vec4& colour);
  // Glyphs already laid out by Font::Layout and placed by the caller (text being scaled by a
  // tween is laid out once at a steady size and stretched, instead of rasterised at every size).
  void DrawGlyphs(const std::vector<GlyphQuad>& glyphs);

  // Clips later draws to rect (intersected with the current clip) until the matching pop.
  void PushScissor(const Rect& rect);
  void PopScissor();

  const UIStats& stats() const { return stats_; }

  // Frames onto the window keep their picture between frames and redraw only what changed.
  // Pixels come out as drawn directly, within a step of rounding.
  void SetRetained(bool on);
  // This frame's draws so far hide the whole target behind an opaque rectangle: the world
  // under it need not be drawn.
  bool coversTarget() const { return covered_; }

 private:
  struct Vertex {
    float x, y, u, v;
    float localX, localY;  // from the rect's centre, unrotated
    std::uint8_t colour[4];
    std::uint8_t border[4];
    float shape[4];  // half width, half height, corner radius, border width
    float fill[4];   // method, amount, mirror x, mirror y
    float kind;      // 0 shape, 1 image, 2 glyph
  };
  struct Clip {
    bool on = false;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, top-left origin
  };
  struct Batch {
    unsigned texture = 0;  // 0: plain shapes only so far
    Clip clip;
    int firstQuad = 0;
    int quadCount = 0;
    int variant = 0;    // fragment shader variant that suits every quad in it
    float area = 0.0f;  // pixels its quads cover
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);  // pixel bounds of its quads
  };
  // Where a quad lands (pixels, clipped, a pixel of edge included) and what it samples.
  struct QuadInfo {
    int x0, y0, x1, y1;
    unsigned texture;
    bool live;  // an image: its texels may change without the quad changing (a camera's target)
  };
  static constexpr int kVariants = 4;

  UIRenderer() = default;
  void Begin(unsigned framebuffer, int width, int height);
  void AddQuad(const Rect& rect, const Rect& uv, const UIStyle& style, int kind, unsigned texture);
  void WriteQuad(const Rect& rect, const Rect& uv, const UIStyle& style, int kind);
  Batch& BatchFor(unsigned texture, int variant, float area);
  void Upload();
  // Draws batches [first, last) whose bounds meet `limit` (null: all), clipped to it.
  void DrawBatches(const Clip* limit);
  bool EnsureCache(std::string* error);
  void EndRetained();

  std::unique_ptr<ShaderProgram> shaders_[kVariants];
  std::unique_ptr<Texture> white_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vertexCapacity_ = 0;
  int indexQuads_ = 0;
  int uViewport_[kVariants] = {-1, -1, -1, -1};

  unsigned framebuffer_ = 0;
  int width_ = 0, height_ = 0;
  bool inFrame_ = false;
  bool warnedOutsideFrame_ = false;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<Clip> clips_;
  std::vector<GlyphQuad> glyphScratch_;
  std::vector<QuadInfo> quads_;
  UIStats stats_;
  bool covered_ = false;

  bool retained_ = false;
  bool cacheValid_ = false;
  bool cacheInUse_ = false;
  bool cacheFailed_ = false;
  std::unique_ptr<Texture> cache_;
  unsigned cacheFbo_ = 0;
  std::vector<Vertex> lastVertices_;
  std::vector<QuadInfo> lastQuads_;
  std::vector<unsigned char> tiles_;
};

}  // namespace brim
