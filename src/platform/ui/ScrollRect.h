#pragma once
// Scroll view: dragging moves `content` inside `viewport` (the scroll view's own rect when
// not set) along the enabled axes, clamped so the content never leaves a gap at either end.
// A disabled ScrollRect does not scroll.
// The mouse wheel scrolls it by scrollSensitivity canvas units a notch (a list that only
// scrolls sideways takes the wheel's up and down as left and right), and a focused item
// inside it is scrolled into sight (Reveal).
//
// Normalized positions: horizontal 0 = content's left edge at the viewport's left, 1 = its
// right edge at the viewport's right. Vertical 1 = top edges together (the start of a list),
// 0 = bottom edges together. When the content is no larger than the viewport on an axis,
// that axis reads 0 and does not move.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace brim {

class ScrollRect : public Component, public PointerHandler {
  BRIM_COMPONENT(ScrollRect)

 public:
  BRIM_UI_KIND(ScrollRect, UiKind::ScrollRect)
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = false;
  float scrollSensitivity = 60.0f;
  EventOf<glm::vec2> onValueChanged;  // normalized position after a change

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  float horizontalNormalizedPosition() const { return Normalized(0); }
  float verticalNormalizedPosition() const { return Normalized(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  glm::vec2 normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
  // Stops a drag in progress, leaving the content where it is.
  void StopMovement() { dragging_ = false; }
  // Wheel travel in notches (+y: wheel turned away from the player, towards the start).
  void OnScroll(glm::vec2 notches);
  // Scrolls the least distance that brings a rect (canvas units) inside the viewport.
  void Reveal(const Rect& canvasRect);

  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override { dragging_ = false; }

 private:
  // Content and viewport bounds in canvas units, after the content's layout is up to date.
  bool Bounds(Rect* view, Rect* cont) const;
  float Normalized(int axis) const;
  void SetNormalized(int axis, float v);
  // Moves the content by a canvas-unit offset on one axis.
  void Shift(int axis, float canvasDelta);
  // Keeps the content from leaving a gap at either end of an axis.
  void ClampAxis(int axis);
  bool PointerInContentParent(glm::vec2 screen, glm::vec2* out) const;
  bool dragging_ = false;
  glm::vec2 dragStartPointer_{0.0f};
  glm::vec2 dragStartContent_{0.0f};
};

}  // namespace brim
