#pragma once
// Base of everything drawn on a canvas (text, images). Holds the colour and whether the
// graphic catches the pointer. A selectable widget that uses this graphic as its target
// tints it by its state; opacity groups above fade it.
#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/tween/TweenTargets.h"

namespace brim {

class Selectable;

class Graphic : public Component, public TweenTarget {
 public:
  BRIM_UI_KIND(Graphic, UiKind::Graphic)
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  void SetColor(Color c) { color = c; }
  // Multiplier the renderer applies on top of `color` (and of coloured text runs): the
  // selectable's state tint times the opacity groups' alpha.
  Color multiplier() const;
  // color × multiplier().
  Color drawColor() const;
  // The widget whose state tints this graphic, if any.
  Selectable* tintSource() const { return tintSource_.get(); }

  // Tweens recolour it, or fade it through the colour's alpha.
  bool TweenSupports(TweenChannel c) const override;
  glm::vec4 TweenGet(TweenChannel c) const override;
  void TweenSet(TweenChannel c, const glm::vec4& v) override;

 protected:
  void DescribeGraphic(Fields& f);

 private:
  friend class Selectable;
  Ref<Selectable> tintSource_;
};

}  // namespace brim
