// Widgets authored in a template file: field names, enums, references and bindings.
#include <gtest/gtest.h>

#include "platform/engine/SceneFile.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIPath.h"
#include "UiFixture.h"

namespace brim {
namespace {

class WidgetFile : public UiFixture {
 protected:
  // The widget types must be known before a template that names them is instantiated.
  WidgetFile() { UIComponents::Register(); }
  // The template is placed under the fixture's canvas, which is why the paths below begin with
  // "Canvas/". Malformed JSON makes parse throw, so it never shows up in the error list.
  GameObject* Build(const char* json, std::vector<LoadError>* errors) {
    Prefab p;
    p.path = "test/ui.json";
    p.doc = nlohmann::json::parse(json);
    return SceneFile::Instantiate(e, e.activeScene(), p, canvasObj, errors);
  }
};

TEST_F(WidgetFile, AuthoredWidgetsLoadAndBind) {
  std::vector<LoadError> errors;
  // References such as "./Title" start at the template's root and not at the object holding them:
  // StartButton, Volume and Name all reach their sibling Title this way.
  GameObject* root = Build(R"({
    "name": "Lobby",
    "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                   {"type": "CanvasGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true}],
    "children": [
      {"name": "Title", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [10, 10], "sizeDelta": [400, 60]},
        {"type": "Text", "text": "<color=#FFD700>Race</color>", "fontSize": 40, "color": "#FFFFFF",
         "alignment": "MiddleCenter", "bold": true, "richText": true, "raycastTarget": false}]},
      {"name": "StartButton", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -40], "sizeDelta": [300, 100]},
        {"type": "Image", "sprite": "rounded", "color": "#3366FF", "imageType": "Filled",
         "fillMethod": "Radial360", "fillAmount": 0.5, "preserveAspect": true},
        {"type": "Button", "interactable": true, "pressedColor": [0.5, 0.5, 0.5, 1],
         "onClick": [{"target": "./Title", "method": "SetText", "arg": "Go"}]}]},
      {"name": "Volume", "components": [
        {"type": "RectTransform"},
        {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 12,
         "direction": "LeftToRight",
         "onValueChanged": [{"target": "./Title", "method": "SetText", "arg": "moved"}]}]},
      {"name": "Name", "components": [
        {"type": "RectTransform"},
        {"type": "InputField", "characterLimit": 3, "text": "Player", "textComponent": {"ref": "./Title"}}]},
      {"name": "Row", "components": [
        {"type": "RectTransform"},
        {"type": "HorizontalLayoutGroup", "padding": {"left": 5, "top": 2}, "spacing": 4,
         "childAlignment": "MiddleLeft", "fitContentWidth": true},
        {"type": "ScrollRect", "content": {"ref": "./Row"}, "horizontal": true, "vertical": false},
        {"type": "RectMask2D"}]}
    ]})",
                           &errors);
  for (auto& err : errors) ADD_FAILURE() << err.message();
  ASSERT_NE(root, nullptr);

  auto* slider = UIPath::Get<Slider>(e, "Canvas/Lobby/Volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->value(), 10);  // authored out of range, clamped on waking
  auto* field = UIPath::Get<InputField>(e, "Canvas/Lobby/Name");
  // The limit of 3 applies to authored text too, cutting "Player" down to its first three
  // characters.
  EXPECT_EQ(field->text(), "Pla");
  auto* img = UIPath::Get<UIImage>(e, "Canvas/Lobby/StartButton");
  EXPECT_EQ(img->type, UIImage::Type::Filled);
  EXPECT_EQ(img->fillMethod, UIImage::FillMethod::Radial360);
  // The image's own colour is opaque, so the 0.5 comes from the CanvasGroup on the root.
  EXPECT_NEAR(img->drawColor().a, 0.5f, 1e-6f);

  auto* start = UIPath::Find(e, "Canvas/Lobby/StartButton");
  Rect r = start->GetComponent<RectTransform>()->canvasRect();
  // The root stretches over the 1920 by 1080 canvas and the button hangs from its bottom centre.
  // Its pivot is at x 960, so the left edge is 810. With y growing downward, the bottom edge is at
  // 1040 and the top at 940.
  EXPECT_NEAR(r.x, 960 - 150, 1e-3f);
  EXPECT_NEAR(r.y, 1080 - 40 - 100, 1e-3f);
  // Tap returns the object that took the press, and the click runs the authored binding, which the
  // next line sees as changed text.
  EXPECT_EQ(UIPath::Tap(e, "Canvas/Lobby/StartButton"), start);
  EXPECT_EQ(UIPath::TextOf(e, "Canvas/Lobby/Title"), "Go");
  // Moving from the clamped 10 to 3 is a real change, so the binding fires. It passes its authored
  // argument, not the slider's new value.
  slider->SetValue(3);
  EXPECT_EQ(UIPath::TextOf(e, "Canvas/Lobby/Title"), "moved");
}

TEST_F(WidgetFile, BadWidgetValuesAreLoadErrors) {
  std::vector<LoadError> errors;
  GameObject* root = Build(R"({"name": "Bad", "components": [
      {"type": "Text", "alignment": "Sideways"},
      {"type": "Image", "fillMethod": "Spiral"}]})",
                           &errors);
  EXPECT_EQ(root, nullptr);
  // Loading carries on past the first bad value, so both mistakes are reported in one go. The
  // count is asserted because the lines below index into the list.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].message().find("alignment"), std::string::npos);
  EXPECT_NE(errors[1].message().find("fillMethod"), std::string::npos);
}

}  // namespace
}  // namespace brim
