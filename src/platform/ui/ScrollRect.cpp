/*
 * Scrolls by changing the content's anchoredPosition, whether the request comes from a drag, the
 * wheel, a normalized position or an item to reveal. Bounds measures content and viewport in
 * canvas units, Shift converts a canvas distance into the units of the content's parent, and
 * ClampAxis pulls the content back inside its limits. Each entry point compares the normalized
 * position before and after, so onValueChanged fires once for a call that really moved something.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalLayoutGroup.h"

namespace brim {

void ScrollRect::Describe(Fields& f) {
  f.Field("content", content);
  f.Field("viewport", viewport);
  f.Field("horizontal", horizontal);
  f.Field("vertical", vertical);
  f.Field("scrollSensitivity", scrollSensitivity);
  f.Field("onValueChanged", onValueChanged);
}

void ScrollRect::Methods(MethodTable& m) {
  m.AddFloat("SetHorizontalNormalizedPosition", [this](float v) { SetHorizontalNormalizedPosition(v); });
  m.AddFloat("SetVerticalNormalizedPosition", [this](float v) { SetVerticalNormalizedPosition(v); });
}

// Returns false, leaving both outputs unset, when there is no content. The rebuild has to precede
// canvasRect, or the span would come from the old size.
bool ScrollRect::Bounds(Rect* view, Rect* cont) const {
  RectTransform* c = content.get();
  if (!c) return false;
  // A freshly filled list may not have been laid out yet this frame.
  if (auto* lg = c->gameObject()->GetComponent<HorizontalLayoutGroup>(); lg && lg->isActiveAndEnabled())
    lg->Rebuild();
  *cont = c->canvasRect();
  RectTransform* v = viewport.get();
  *view = v ? v->canvasRect() : RectTransform::FrameOf(gameObject()).Bounds();
  return true;
}

float ScrollRect::Normalized(int axis) const {
  Rect view, cont;
  if (!Bounds(&view, &cont)) return 0.0f;
  float span = cont.size()[axis] - view.size()[axis];
  if (span <= 0.001f) return 0.0f;
  // With a viewport from 0 to 200 and content 500 wide starting at -150, the span is 300 and off
  // is 0.5. The vertical axis is flipped because 1 means the top.
  float off = (view.min()[axis] - cont.min()[axis]) / span;
  return axis == 0 ? off : 1.0f - off;
}

void ScrollRect::SetNormalized(int axis, float v) {
  Rect view, cont;
  if (!Bounds(&view, &cont)) return;
  float span = cont.size()[axis] - view.size()[axis];
  if (span <= 0.001f) return;
  // std::clamp would let a NaN through into anchoredPosition, so it becomes 0 first.
  v = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
  float off = axis == 0 ? v : 1.0f - v;
  // For a horizontal v of 0.25, a span of 300 and a viewport starting at 0, the content should
  // start at -75.
  float want = view.min()[axis] - off * span;
  float before = Normalized(axis);
  Shift(axis, want - cont.min()[axis]);
  if (std::fabs(Normalized(axis) - before) > 1e-6f) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::Shift(int axis, float canvasDelta) {
  RectTransform* c = content.get();
  if (!c || canvasDelta == 0.0f) return;
  // anchoredPosition counts in the parent's units; undo the parent's scale on this axis.
  RectFrame pf = c->gameObject()->parent() ? RectTransform::FrameOf(c->gameObject()->parent()) : RectFrame{};
  // The length of the parent's axis vector is its accumulated scale: at scale 2, a canvas move of
  // 30 adds 15. A collapsed parent has no usable scale, so nothing moves.
  float unit = glm::length(glm::vec2(pf.toCanvas[axis]));
  if (unit < 1e-6f) return;
  c->anchoredPosition[axis] += canvasDelta / unit;
  c->TouchTree();
}

// Maps the pointer into the space anchoredPosition is counted in, so a difference of two results
// can be added to it directly. False without content or when the parent's frame has no inverse.
bool ScrollRect::PointerInContentParent(glm::vec2 screen, glm::vec2* out) const {
  RectTransform* c = content.get();
  if (!c) return false;
  Canvas* cv = c->canvas();
  glm::vec2 p = cv ? cv->ScreenToCanvas(screen) : screen;
  RectFrame pf = c->gameObject()->parent() ? RectTransform::FrameOf(c->gameObject()->parent()) : RectFrame{};
  return pf.ToLocal(p, out);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c || !isActiveAndEnabled()) return;
  // Start from where the press began, so the distance travelled before the drag counted
  // is not lost.
  if (!PointerInContentParent(e.pressPosition, &dragStartPointer_)) return;
  dragStartContent_ = c->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!dragging_ || !c || !isActiveAndEnabled()) return;
  glm::vec2 now;
  if (!PointerInContentParent(e.position, &now)) return;
  glm::vec2 before = normalizedPosition();
  // Measured from the start of the drag rather than added up per event, so travel lost to clamping
  // past an end does not shift the grip when the pointer comes back.
  glm::vec2 target = dragStartContent_ + (now - dragStartPointer_);
  for (int axis = 0; axis < 2; ++axis) {
    bool on = axis == 0 ? horizontal : vertical;
    if (!on) continue;
    Rect view, cont;
    if (!Bounds(&view, &cont)) return;
    if (cont.size()[axis] - view.size()[axis] <= 0.001f) continue;
    c->anchoredPosition[axis] = target[axis];
    c->TouchTree();
    ClampAxis(axis);
  }
  if (normalizedPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ClampAxis(int axis) {
  Rect view, cont;
  // Past this check the content is the larger one, which keeps lo below hi as std::clamp requires.
  if (!Bounds(&view, &cont) || cont.size()[axis] - view.size()[axis] <= 0.001f) return;
  // The content's near edge may not pass the viewport's near edge, nor its far edge the
  // viewport's far edge.
  float lo = view.max()[axis] - cont.size()[axis];
  float hi = view.min()[axis];
  // With a viewport from 0 to 200 and content 500 wide, lo is -300 and hi is 0, so content
  // starting at 40 is shifted by -40.
  Shift(axis, std::clamp(cont.min()[axis], lo, hi) - cont.min()[axis]);
}

void ScrollRect::OnScroll(glm::vec2 notches) {
  if (!isActiveAndEnabled() || !content) return;
  // Canvas y runs down: turning the wheel away (towards the start) moves the content down.
  glm::vec2 move{-notches.x, notches.y};
  // Notches of (0, -1) at a sensitivity of 60 move a sideways list's content 60 units left,
  // towards its end.
  if (horizontal && !vertical && notches.x == 0.0f) move = {notches.y, 0.0f};
  const glm::vec2 before = normalizedPosition();
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical) || move[axis] == 0.0f) continue;
    Shift(axis, move[axis] * scrollSensitivity);
    ClampAxis(axis);
  }
  if (normalizedPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::Reveal(const Rect& item) {
  if (!isActiveAndEnabled()) return;
  const glm::vec2 before = normalizedPosition();
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    Rect view, cont;
    if (!Bounds(&view, &cont)) return;
    // Stays 0 when the item is already in view. An item from 180 to 260 in a viewport from 0 to
    // 200 gives -60.
    float shift = 0.0f;
    if (item.max()[axis] > view.max()[axis]) shift = view.max()[axis] - item.max()[axis];
    // An item larger than the view shows its start.
    if (item.min()[axis] + shift < view.min()[axis]) shift = view.min()[axis] - item.min()[axis];
    if (shift != 0.0f) {
      Shift(axis, shift);
      ClampAxis(axis);
    }
  }
  if (normalizedPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace brim
