#pragma once
// Draws the interface layer's canvases over the world: every active root canvas by sorting
// order (later-registered on top on a tie), widgets in hierarchy order inside it (parents
// under their children, earlier siblings under later ones). Images are generated sprites drawn
// as shapes (named below) with their fill, or a render target or generated texture by
// texture name; text comes from the glyph atlas in its runs' colours, bold runs in the bold
// face. Colours are the graphics' draw colours, so opacity groups and button tints show.
// RectMask2D clips its subtree. Rotated and scaled rects keep their rotation and scale.
//
// Sprites: "" a plain rectangle; "panel", "rounded", "button", "card" rounded rectangles;
// "icon/credits" and "icon/tokens" the currencies' emblems (coin, gem chip) in their own
// colours; "circle", "dot" and other icons ("icon/...") discs; "ring" a ring; "bar", "pill" a capsule;
// "frame", "outline" a rounded outline. Unknown names are small-radius rounded rectangles.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/UIRenderer.h"

namespace brim {

class Engine;
class GameObject;
class InputField;
class Selectable;
class Texture;
class Text;
class UIImage;
struct RectFrame;

class UiDrawer {
 public:
  using TextureSource = std::function<const Texture*(std::string_view name)>;

  static std::unique_ptr<UiDrawer> Create(std::string* error);
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  // Starts and ends the UI pass over the back buffer (pixels). Draws are recorded until End,
  // so the world can be drawn between DrawCanvases and End, and skipped where coversScreen().
  void Begin(int width, int height);
  void End();
  bool coversScreen() const { return ui_->coversTarget(); }
  // The window's frames keep their picture and redraw what changed (UIRenderer::SetRetained).
  void SetRetained(bool on) { ui_->SetRetained(on); }
  // pixelRatio: back-buffer pixels per screen unit (the engine's screen size is the window's).
  void DrawCanvases(Engine& engine, float pixelRatio, const TextureSource& textures);
  // Lines of small text in a dark box at the top centre (the frame-time overlay).
  void DrawOverlay(const std::vector<std::string>& lines, float pixelRatio);

  UIRenderer& renderer() { return *ui_; }
  Font& font(bool bold) { return bold ? *bold_ : *regular_; }

 private:
  UiDrawer() = default;
  void Visit(GameObject* o, const RectFrame& frame, float scale, const TextureSource& textures);
  void DrawImage(const UIImage& image, const RectFrame& frame, float scale, const TextureSource& textures);
  void DrawLabel(const Text& text, const RectFrame& frame, float scale);
  void DrawNamePlate(std::string_view id, const Rect& r, const glm::vec4& tint);
  void DrawCurrencyIcon(bool tokens, const Rect& r, float rotation, float alpha);
  bool DrawInfoIcon(std::string_view name, const Rect& r, float alpha);
  void DrawFocusRing(const Selectable& s, const RectFrame& frame, float scale);
  void DrawSelection(const Text& text, const Rect& rect, Font& face, int size);
  void DrawCaret(const Text& text, const Rect& rect, Font& face, int size);

  std::unique_ptr<UIRenderer> ui_;
  std::unique_ptr<Font> regular_, bold_;
  std::vector<TextSpan> spans_;  // scratch
  std::vector<GlyphQuad> glyphs_;
  int width_ = 0;
  // This frame's focus (drawn with a gold ring) and the field being edited (with a caret).
  const Selectable* focus_ = nullptr;
  const InputField* editing_ = nullptr;
  double now_ = 0.0;
};

}  // namespace brim
