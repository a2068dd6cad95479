#pragma once
// Placement of a widget inside its parent's rect, the way UI editors lay widgets out.
//
// Conventions: canvas units, y down. Anchors and pivot are fractions of a rect with (0,0) at
// its top-left and (1,1) at its bottom-right. anchoredPosition is the pivot's offset from the
// anchor point (+x right, +y down). The rect's size is the anchors' span in the parent plus
// sizeDelta. The object's Transform localScale (x, y) and z rotation apply about the pivot
// and carry down to children; positive z turns counter-clockwise on screen. The object's
// localPosition is not used. An object without a RectTransform fills its parent's rect.
#include <glm/glm.hpp>

#include <array>

#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/tween/TweenTargets.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectFrame.h"

namespace brim {

class Canvas;

class RectTransform : public Component, public TweenTarget {
  BRIM_COMPONENT(RectTransform)

 public:
  BRIM_UI_KIND(RectTransform, UiKind::RectTransform)
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  void Describe(Fields& f) override;

  // Unscaled size of the rect in canvas units.
  glm::vec2 size() const { return frame().size; }
  // Axis-aligned bounds after scale and rotation, in canvas units / screen pixels.
  Rect canvasRect() const { return frame().Bounds(); }
  Rect screenRect() const;
  std::array<glm::vec2, 4> CanvasCorners() const { return frame().Corners(); }
  RectFrame frame() const { return FrameOf(gameObject()); }
  bool ContainsScreenPoint(glm::vec2 screen) const;
  bool ContainsCanvasPoint(glm::vec2 p) const { return frame().Contains(p); }

  // Sets sizeDelta so the rect has this size under the current anchors.
  void SetSize(glm::vec2 s);
  void SetAnchoredPosition(glm::vec2 p) {
    if (p == anchoredPosition) return;
    anchoredPosition = p;
    TouchTree();
  }
  // Degrees about z, counter-clockwise on screen.
  float rotationZ() const;

  // Tweens move it by anchoredPosition and resize it by sizeDelta.
  bool TweenSupports(TweenChannel c) const override;
  glm::vec4 TweenGet(TweenChannel c) const override;
  void TweenSet(TweenChannel c, const glm::vec4& v) override;

  // The root canvas above this widget, or null.
  Canvas* canvas() const;

  // Frame of any UI node: a root canvas gives the whole canvas; other objects place their
  // RectTransform (or fill their parent) inside their parent's frame. Objects outside any
  // canvas are placed on a screen-sized root at one unit per pixel.
  static RectFrame FrameOf(const GameObject* o);
  // Frame of a child inside its parent's frame; `rt` null = fills the parent.
  static RectFrame ChildFrame(const RectFrame& parent, const RectTransform* rt);
  // The root canvas an object belongs to, or null.
  static Canvas* RootCanvasOf(const GameObject* o);
};

}  // namespace brim
