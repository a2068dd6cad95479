#pragma once
// Opacity group: fades and gates a whole subtree. Alpha multiplies down through nested
// groups. interactable = false makes the widgets below refuse presses while still catching
// the pointer; blocksRaycasts = false lets the pointer pass through the subtree to whatever
// lies behind. A disabled group has no effect; ignoreParentGroups stops the groups above
// from applying to this subtree.
#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"
#include "platform/tween/TweenTargets.h"

namespace brim {

class CanvasGroup : public Component, public TweenTarget {
  BRIM_COMPONENT(CanvasGroup)

 public:
  BRIM_UI_KIND(CanvasGroup, UiKind::CanvasGroup)
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  void SetAlpha(float a);

  // Tweens fade the group through its alpha.
  bool TweenSupports(TweenChannel c) const override { return c == TweenChannel::Alpha; }
  glm::vec4 TweenGet(TweenChannel) const override { return glm::vec4(alpha, 0, 0, 0); }
  void TweenSet(TweenChannel, const glm::vec4& v) override { SetAlpha(v.x); }

  // What the groups on `o` and its ancestors make of it.
  static float AlphaFor(const GameObject* o);
  static bool InteractableFor(const GameObject* o);
  static bool BlocksRaycastsFor(const GameObject* o);
};

}  // namespace brim
