/*
 * Exposes the image's settings as named fields and two setters as methods callable by name,
 * keeping the fill amount within 0..1 on either route.
 */
#include "platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteSizes.h"

namespace brim {

void UIImage::Describe(Fields& f) {
  f.Field("sprite", sprite);
  f.Field("textureName", textureName);
  DescribeGraphic(f);
  // The numbers here and for fillMethod follow the enumerators' declaration order, so reordering
  // either enum means changing them too.
  f.Enum("imageType", type, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
  f.Enum("fillMethod", fillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  f.Field("fillAmount", fillAmount_);
  f.Field("fillOrigin", fillOrigin);
  f.Field("fillClockwise", fillClockwise);
  f.Field("preserveAspect", preserveAspect);
  // The field is bound directly, bypassing SetFillAmount, so its limits are repeated: 1.7 becomes
  // 1, NaN becomes 0 (clamp alone would pass NaN through).
  fillAmount_ = std::clamp(std::isnan(fillAmount_) ? 0.0f : fillAmount_, 0.0f, 1.0f);
}

void UIImage::Methods(MethodTable& m) {
  m.AddFloat("SetFillAmount", [this](float v) { SetFillAmount(v); });
  m.AddString("SetSprite", [this](const std::string& s) { SetSprite(s); });
}

void UIImage::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void UIImage::SetNativeSize() {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  rt->anchorMax = rt->anchorMin;
  // The size comes from sprite even when textureName is set.
  rt->sizeDelta = SpriteSizes::Get(sprite);
  rt->TouchTree();
}

}  // namespace brim
