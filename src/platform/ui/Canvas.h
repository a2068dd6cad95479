#pragma once
// Root of a UI tree. Widgets are authored against a reference resolution; the canvas scales
// them to the screen by blending the width and height ratios (in log space, so 0.5 keeps
// the result between the two): matchWidthOrHeight 0 follows width, 1 follows height.
//
// Canvas units: origin at the top-left of the screen, y down. One canvas unit is
// scaleFactor() screen pixels, so the canvas spans screen size / scaleFactor units.
// Root canvases are hit-tested and drawn by sortingOrder, higher on top; on a tie the canvas
// created later is on top.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectFrame.h"

namespace brim {

class Canvas : public Component {
  BRIM_COMPONENT(Canvas)

 public:
  BRIM_UI_KIND(Canvas, UiKind::Canvas)
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  // Instead of the blend: the whole reference resolution fits on screen (the smaller of the
  // two ratios), so no authored layout is cut off at any aspect; the other axis gets room.
  bool fitInside = false;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // Size in canvas units.
  glm::vec2 size() const;
  Rect rect() const { return {0, 0, size().x, size().y}; }
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / scaleFactor(); }
  glm::vec2 CanvasToScreen(glm::vec2 p) const { return p * scaleFactor(); }
  RectFrame rootFrame() const;
  // No canvas above this one.
  bool isRootCanvas() const;
  // Order among canvases of equal sortingOrder (first registration wins a place for good).
  long registrationOrder() const { return registrationOrder_; }

  static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);

 private:
  friend class UIEventSystem;
  long registrationOrder_ = 0;
};

}  // namespace brim
