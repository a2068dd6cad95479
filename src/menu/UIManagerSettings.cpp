// The settings page of the menu.
#include "menu/UIManager.h"

namespace brim {

void UIManager::settingType(int) {}

void UIManager::CheckSettings() {}

void UIManager::AddSliderListeners() {}

}  // namespace brim
