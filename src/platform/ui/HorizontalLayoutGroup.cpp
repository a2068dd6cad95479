/*
 * Places a group's active children in one row. Rebuild() works in two passes: the first fixes each
 * child's size and sums the row width, the second uses that sum to align the row and position the
 * children. The optional resize of the group falls between them, because it needs the sum and
 * changes the width used for alignment.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace brim {

void HorizontalLayoutGroup::Describe(Fields& f) {
  f.Field("padding", padding);
  f.Field("spacing", spacing);
  f.Enum("childAlignment", childAlignment, TextAnchorNames());
  f.Field("childControlWidth", childControlWidth);
  f.Field("childControlHeight", childControlHeight);
  f.Field("fitContentWidth", fitContentWidth);
}

void HorizontalLayoutGroup::Rebuild() {
  std::vector<RectTransform*> kids;
  for (GameObject* ch : gameObject()->children())
    if (ch->activeSelf() && !ch->destroyed())
      if (auto* rt = ch->GetComponent<RectTransform>()) kids.push_back(rt);

  auto* self = gameObject()->GetComponent<RectTransform>();
  const RectFrame frame = RectTransform::FrameOf(gameObject());
  glm::vec2 size = frame.size;
  const float n = static_cast<float>(kids.size());
  const float gaps = kids.empty() ? 0.0f : spacing * (n - 1.0f);
  const float innerH = std::max(0.0f, size.y - padding.top - padding.bottom);

  float shared = 0.0f;
  // For example, width 340, paddings of 10, spacing 10 and three children leave (340 - 20 - 20) /
  // 3 = 100 each.
  if (childControlWidth && !kids.empty())
    shared = std::max(0.0f, (size.x - padding.left - padding.right - gaps) / n);

  // Child sizes first: with pinned anchors a child's size is its sizeDelta.
  float row = 0.0f;
  for (RectTransform* rt : kids) {
    glm::vec2 s = RectTransform::ChildFrame(frame, rt).size;
    if (childControlWidth) s.x = shared;
    if (childControlHeight) s.y = innerH;
    // Written only on a difference, since this runs every LateUpdate and an unchanged child needs
    // no TouchTree().
    if (rt->anchorMin != glm::vec2(0.0f) || rt->anchorMax != glm::vec2(0.0f) || rt->sizeDelta != s) {
      rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
      rt->sizeDelta = s;
      rt->TouchTree();
    }
    row += s.x;
  }
  row += gaps;
  preferredWidth_ = padding.left + row + padding.right;

  if (fitContentWidth && self) {
    self->SetSize({preferredWidth_, size.y});
    size.x = preferredWidth_;
  }

  glm::vec2 align = AnchorFraction(childAlignment);
  // A row wider than the group has no slack to share, so it starts at the left padding and
  // overflows to the right.
  float x = padding.left + std::max(0.0f, size.x - preferredWidth_) * align.x;
  for (RectTransform* rt : kids) {
    glm::vec2 s = rt->sizeDelta;
    float y = padding.top + (innerH - s.y) * align.y;
    // The anchored position locates the pivot, so the pivot's share of the size is added to the
    // child's top-left corner.
    rt->SetAnchoredPosition({x + rt->pivot.x * s.x, y + rt->pivot.y * s.y});
    x += s.x + spacing;
  }
}

}  // namespace brim
