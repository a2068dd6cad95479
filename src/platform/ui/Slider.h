#pragma once
// Slider between minValue and maxValue. The value is clamped, and rounded to whole numbers
// when wholeNumbers is set; onValueChanged fires only when the value actually changes.
// Pressing or dragging along the slider's own rect sets the value at the pointer. When set,
// fillRect's anchors span 0..value and handleRect's anchors sit at the value, along the
// direction. While focused, the arrow keys along its direction step the value (by 1 with
// wholeNumbers, else by a tenth of the range); the other two move the focus on.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace brim {

class Slider : public Selectable {
  BRIM_COMPONENT(Slider)

 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  EventOf<float> onValueChanged;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;

  float value() const { return value_; }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // Changing the range or rounding re-applies them to the value (and notifies a change).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  // 0..1 along the range.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  bool HandlesDrag() const override { return true; }
  bool UseDragThreshold() const override { return false; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool OnMove(MoveDirection d) override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(glm::vec2 screen);
  void UpdateVisuals();
  float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
  bool whole_ = false;
};

}  // namespace brim
