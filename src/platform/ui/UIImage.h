#pragma once
// Image widget (scene type "Image"; the class name keeps clear of the pixel-buffer Image of
// the renderer). Draws a generated sprite by name, or a render target by textureName (the
// mini map) when that is set. Filled images show fillAmount (0..1) of the sprite:
// Horizontal from the left (fillOrigin 0) or right (1), Vertical from the bottom (0) or
// top (1), Radial360 from the top, clockwise unless told otherwise.
#include <string>

#include "platform/ui/Graphic.h"

namespace brim {

class UIImage : public Graphic {
  BRIM_COMPONENT(Image)

 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;
  std::string textureName;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float v);
  void SetSprite(std::string name) { sprite = std::move(name); }
  // Sizes the rect to the sprite's native size (pins the anchors together first).
  void SetNativeSize();

  // Adds the fill to what a graphic offers tweens.
  bool TweenSupports(TweenChannel c) const override {
    return c == TweenChannel::FillAmount || Graphic::TweenSupports(c);
  }
  glm::vec4 TweenGet(TweenChannel c) const override {
    return c == TweenChannel::FillAmount ? glm::vec4(fillAmount_, 0, 0, 0) : Graphic::TweenGet(c);
  }
  void TweenSet(TweenChannel c, const glm::vec4& v) override {
    if (c == TweenChannel::FillAmount)
      SetFillAmount(v.x);
    else
      Graphic::TweenSet(c, v);
  }

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace brim
