#pragma once
// Lays the active children out left to right: padding.left, child, spacing, child, ...
// Children are pinned to the group's top-left (anchors and position are overwritten; the
// pivot is kept). childAlignment places the row when it is narrower than the group and
// each child inside the height left by the padding. childControlWidth shares the width
// left by padding and spacing equally; childControlHeight stretches children to the padded
// height. fitContentWidth resizes the group to its row (a scroll view's content).
// The layout runs when the group is enabled, every LateUpdate and on Rebuild().
#include "platform/engine/Component.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/TextAnchor.h"

namespace brim {

class HorizontalLayoutGroup : public Component {
  BRIM_COMPONENT(HorizontalLayoutGroup)

 public:
  RectOffset padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool fitContentWidth = false;

  void Describe(Fields& f) override;
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override { Rebuild(); }

  void Rebuild();
  // Width of the laid-out row, padding included.
  float preferredWidth() const { return preferredWidth_; }

 private:
  float preferredWidth_ = 0.0f;
};

}  // namespace brim
