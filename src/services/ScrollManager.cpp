/*
 * Moves two independent horizontal scroll areas in fixed steps from their arrow buttons. Each
 * click shifts the normalized position, where 0 is the left end and 1 the right, and then
 * refreshes the arrows so that one with nowhere left to go is disabled. Scroll areas and buttons
 * may each be missing.
 */
#include "services/ScrollManager.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

namespace brim {

void ScrollManager::Describe(Fields& f) {
  f.Field("scrollRectBundlePack", scrollRectBundlePack);
  f.Field("scrollRectFreeReward", scrollRectFreeReward);
  f.Field("scrollAmountBundlePack", scrollAmountBundlePack);
  f.Field("scrollAmountFreeReward", scrollAmountFreeReward);
  f.Field("leftButtonBundlePack", leftButtonBundlePack);
  f.Field("rightButtonBundlePack", rightButtonBundlePack);
  f.Field("leftButtonFreeReward", leftButtonFreeReward);
  f.Field("rightButtonFreeReward", rightButtonFreeReward);
}

void ScrollManager::Start() {
  // Sets the arrows before the first click, so a list that starts at its left end has its left
  // arrow disabled from the outset.
  UpdateButtonStates();
  if (leftButtonBundlePack) leftButtonBundlePack->onClick.AddListener([this] { ScrollLeftBundlePack(); });
  if (rightButtonBundlePack) rightButtonBundlePack->onClick.AddListener([this] { ScrollRightBundlePack(); });
  if (leftButtonFreeReward) leftButtonFreeReward->onClick.AddListener([this] { ScrollLeftFreeReward(); });
  if (rightButtonFreeReward) rightButtonFreeReward->onClick.AddListener([this] { ScrollRightFreeReward(); });
}

void ScrollManager::Scroll(ScrollRect* rect, float by) {
  if (!rect) return;
  // Clamping shortens the last step instead of overshooting: from 0.9 a step of 0.25 would reach
  // 1.15 and stops at 1.
  rect->SetHorizontalNormalizedPosition(std::clamp(rect->horizontalNormalizedPosition() + by, 0.0f, 1.0f));
}

void ScrollManager::ScrollLeftBundlePack() {
  Scroll(scrollRectBundlePack.get(), -scrollAmountBundlePack);
  UpdateButtonStates();
}
void ScrollManager::ScrollRightBundlePack() {
  Scroll(scrollRectBundlePack.get(), scrollAmountBundlePack);
  UpdateButtonStates();
}
void ScrollManager::ScrollLeftFreeReward() {
  Scroll(scrollRectFreeReward.get(), -scrollAmountFreeReward);
  UpdateButtonStates();
}
void ScrollManager::ScrollRightFreeReward() {
  Scroll(scrollRectFreeReward.get(), scrollAmountFreeReward);
  UpdateButtonStates();
}

void ScrollManager::UpdateArrows(ScrollRect* rect, Button* left, Button* right) {
  if (!rect) return;
  const float pos = rect->horizontalNormalizedPosition();
  // The margin of 0.01 at both ends absorbs small float differences, so a position of 0.995
  // already disables the right arrow.
  if (left) left->SetInteractable(pos > 0.01f);
  if (right) right->SetInteractable(pos < 0.99f);
}

void ScrollManager::UpdateButtonStates() {
  // Both areas are refreshed whichever one moved; the arrows depend only on the current positions,
  // so repeating this is harmless.
  UpdateArrows(scrollRectBundlePack.get(), leftButtonBundlePack.get(), rightButtonBundlePack.get());
  UpdateArrows(scrollRectFreeReward.get(), leftButtonFreeReward.get(), rightButtonFreeReward.get());
}

}  // namespace brim
