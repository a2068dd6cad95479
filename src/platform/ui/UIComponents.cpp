/*
 * Hands the concrete UI component types to ComponentRegistry, one template call each, which is why
 * it includes the header of every widget it lists.
 */
#include "platform/ui/UIComponents.h"

#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/CancelHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIImage.h"

namespace brim {

// A new widget needs its include and a line here. Shared bases such as Selectable and Graphic are
// left out; only the types built on them, like Slider and Text, are registered.
void UIComponents::Register() {
  ComponentRegistry::Register<RectTransform>();
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<UIImage>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<CancelHandler>();
  ComponentRegistry::Register<Toggle>();
  ComponentRegistry::Register<Slider>();
  ComponentRegistry::Register<InputField>();
  ComponentRegistry::Register<ScrollRect>();
  ComponentRegistry::Register<RectMask2D>();
  ComponentRegistry::Register<HorizontalLayoutGroup>();
}

}  // namespace brim
