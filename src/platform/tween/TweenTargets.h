#pragma once
// What a widget offers to tweens without the tween library knowing the widget. A UI
// component (opacity group, rect transform, image, text) derives from TweenTarget next to
// Component and answers for the channels it has:
//
//   class CanvasGroup : public Component, public TweenTarget {
//     bool TweenSupports(TweenChannel c) const override { return c == TweenChannel::Alpha; }
//     glm::vec4 TweenGet(TweenChannel) const override { return glm::vec4(alpha, 0, 0, 0); }
//     void TweenSet(TweenChannel, const glm::vec4& v) override { SetAlpha(v.x); }
//   };
//
// Values travel in a vec4 whatever the channel; the layout per channel is listed below.
// Tweens on a target that is also an engine Object die silently with it.
#include <glm/glm.hpp>

#include "platform/engine/GameObject.h"

namespace brim {

enum class TweenChannel {
  Alpha,             // x = opacity 0..1
  AnchoredPosition,  // xy = anchored position in canvas units
  Color,             // xyzw = r, g, b, a
  FillAmount,        // x = fill 0..1
  SizeDelta,         // xy = size delta in canvas units
};

class TweenTarget {
 public:
  virtual ~TweenTarget() = default;
  virtual bool TweenSupports(TweenChannel channel) const = 0;
  virtual glm::vec4 TweenGet(TweenChannel channel) const = 0;
  virtual void TweenSet(TweenChannel channel, const glm::vec4& value) = 0;

  // First component of `o` (in component order) that offers the channel, or null.
  static TweenTarget* Find(const GameObject* o, TweenChannel channel) {
    if (!o) return nullptr;
    for (TweenTarget* t : o->GetComponents<TweenTarget>())
      if (t->TweenSupports(channel)) return t;
    return nullptr;
  }
};

}  // namespace brim
