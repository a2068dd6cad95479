/*
 * Turns presses, drags and arrow keys into a value within a range, and mirrors that value in the
 * anchors of the fill and handle rects. Pointer positions go through a 0..1 fraction and key steps
 * go straight to SetValue, but both end in Set, which clamps, stores, redraws and then notifies.
 * Changes to the range or the rounding run the current value through Set again.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace brim {

void Slider::Describe(Fields& f) {
  DescribeSelectable(f);
  // The numbers must follow the order of the Direction enumerators.
  f.Enum("direction", direction, {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  f.Field("minValue", min_);
  f.Field("maxValue", max_);
  f.Field("wholeNumbers", whole_);
  f.Field("value", value_);
  f.Field("fillRect", fillRect);
  f.Field("handleRect", handleRect);
  f.Field("onValueChanged", onValueChanged);
}

void Slider::Methods(MethodTable& m) {
  Selectable::Methods(m);
  m.AddFloat("SetValue", [this](float v) { SetValue(v); });
}

void Slider::Awake() {
  Selectable::Awake();
  // Describe exposes value_ directly, so it is clamped and drawn here, without raising the event.
  Set(value_, false);
}

float Slider::Clamp(float v) const {
  // A NaN would pass through std::clamp and differ from every stored value, so it becomes min_.
  // The bounds are then sorted, because std::clamp requires low <= high and min_ may exceed max_.
  if (std::isnan(v)) v = min_;
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float c = Clamp(v);
  bool changed = c != value_;
  value_ = c;
  // Redrawn even when the value is unchanged, since a new range moves it: 5 in 0..10 sits at 0.5,
  // in 0..20 at 0.25.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  // Screens count y downwards, so "bottom to top" grows from the bottom edge (y = 1).
  bool reversed = direction == Direction::RightToLeft || direction == Direction::BottomToTop;
  int axis = horizontal ? 0 : 1;
  // At n = 0.25, BottomToTop fills y from 0.75 to 1 and puts the handle at 0.75.
  if (RectTransform* fr = fillRect.get()) {
    fr->anchorMin[1 - axis] = 0.0f;
    fr->anchorMax[1 - axis] = 1.0f;
    fr->anchorMin[axis] = reversed ? 1.0f - n : 0.0f;
    fr->anchorMax[axis] = reversed ? 1.0f : n;
  }
  if (RectTransform* hr = handleRect.get()) {
    hr->anchorMin[1 - axis] = 0.0f;
    hr->anchorMax[1 - axis] = 1.0f;
    hr->anchorMin[axis] = hr->anchorMax[axis] = reversed ? 1.0f - n : n;
  }
}

void Slider::SetFromPointer(glm::vec2 screen) {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  RectFrame fr = RectTransform::FrameOf(gameObject());
  Canvas* c = rt ? rt->canvas() : RectTransform::RootCanvasOf(gameObject());
  glm::vec2 local;
  if (!fr.ToLocal(c ? c->ScreenToCanvas(screen) : screen, &local)) return;
  Rect r = fr.local();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  float len = horizontal ? r.w : r.h;
  if (len <= 0.0f) return;
  float t = horizontal ? (local.x - r.x) / len : (local.y - r.y) / len;
  t = std::clamp(t, 0.0f, 1.0f);
  bool reversed = direction == Direction::RightToLeft || direction == Direction::BottomToTop;
  SetNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // OnDrag comes only once the pointer moves, so the press itself must set the value.
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

bool Slider::OnMove(MoveDirection d) {
  if (!IsInteractable()) return false;
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  // True when both are horizontal or both vertical: Up on a BottomToTop slider gives false ==
  // false.
  const bool alongAxis = horizontal == (d == MoveDirection::Left || d == MoveDirection::Right);
  if (!alongAxis) return false;
  // Screen right and up raise a slider that fills that way.
  bool raise = d == MoveDirection::Right || d == MoveDirection::Up;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) raise = !raise;
  const float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
  SetValue(value_ + (raise ? step : -step));
  // Also true at the end of the range, so the focus stays put.
  return true;
}

}  // namespace brim
