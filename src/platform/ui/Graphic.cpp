/*
 * Works out a graphic's drawn colour afresh on each call from its own colour, the selectable tint
 * and the group alpha, keeping the last two out of the stored colour that tweens write.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"

namespace brim {

void Graphic::DescribeGraphic(Fields& f) {
  f.Field("color", color);
  f.Field("raycastTarget", raycastTarget);
}

bool Graphic::TweenSupports(TweenChannel c) const {
  return c == TweenChannel::Color || c == TweenChannel::Alpha;
}

glm::vec4 Graphic::TweenGet(TweenChannel c) const {
  if (c == TweenChannel::Alpha) return {color.a, 0, 0, 0};
  return {color.r, color.g, color.b, color.a};
}

void Graphic::TweenSet(TweenChannel c, const glm::vec4& v) {
  if (c == TweenChannel::Alpha)
    color.a = v.x;
  else if (c == TweenChannel::Color)
    color = {v.x, v.y, v.z, v.w};
}

Color Graphic::multiplier() const {
  Color m{1, 1, 1, 1};
  // The link counts only while the selectable still targets this graphic and is enabled; otherwise
  // the tint stays white.
  if (Selectable* s = tintSource_.get(); s && s->targetGraphic.get() == this && s->enabled()) m = s->tintColor();
  m.a *= CanvasGroup::AlphaFor(gameObject());
  return m;
}

Color Graphic::drawColor() const {
  Color m = multiplier();
  return {color.r * m.r, color.g * m.g, color.b * m.b, color.a * m.a};
}

}  // namespace brim
