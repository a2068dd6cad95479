#pragma once
// The shop's two horizontal carousels (bundle packs, free rewards) and their arrow buttons:
// each press moves a carousel by a fraction of its range, and an arrow is usable only while
// there is more to see on its side.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class ScrollRect;
class Button;

class ScrollManager : public Component {
  BRIM_COMPONENT(ScrollManager)

 public:
  Ref<ScrollRect> scrollRectBundlePack;
  Ref<ScrollRect> scrollRectFreeReward;
  float scrollAmountBundlePack = 0.2f;
  float scrollAmountFreeReward = 0.2f;
  Ref<Button> leftButtonBundlePack, rightButtonBundlePack;
  Ref<Button> leftButtonFreeReward, rightButtonFreeReward;

  void Describe(Fields& f) override;
  void Start() override;

  void ScrollLeftBundlePack();
  void ScrollRightBundlePack();
  void ScrollLeftFreeReward();
  void ScrollRightFreeReward();
  void UpdateButtonStates();

 private:
  static void Scroll(ScrollRect* rect, float by);
  static void UpdateArrows(ScrollRect* rect, Button* left, Button* right);
};

}  // namespace brim
