// Sliders, input fields, toggles, images, opacity groups and what widgets offer tweens.
#include <gtest/gtest.h>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIPath.h"
#include "UiFixture.h"

namespace brim {
namespace {

// The slider spans canvas x 100 to 1100, so a pointer's offset from 100 divided by 1000 is the
// fraction along it. Value changes are collected in seen, in the order they were notified.
class SliderTest : public UiFixture {
 protected:
  SliderTest() {
    GameObject* o = Panel("Volume", nullptr, {100, 100, 1000, 40});
    slider = o->AddComponent<Slider>();
    // The fill starts with no size of its own; the slider shows its value by moving the fill's
    // anchorMax.
    fill = Widget("Fill", o, {0, 0, 0, 0})->GetComponent<RectTransform>();
    slider->fillRect = fill;
    slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
  }
  Slider* slider;
  RectTransform* fill;
  std::vector<float> seen;
};

// The cases share one slider, so each row starts from the value the row before left, and
// reordering them would change which ones notify.
TEST_F(SliderTest, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
  slider->SetMaxValue(10);
  struct Case {
    bool whole;
    float set, want;
  } cases[] = {{false, 2.5f, 2.5f}, {false, 2.5f, 2.5f}, {false, -3, 0}, {false, 42, 10},
               {true, 3.4f, 3},     {true, 3.6f, 4},     {true, 99, 10}};
  for (auto& c : cases) {
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.want) << c.set;
  }
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 0, 10, 3, 4, 10}));  // the repeat and 10 -> 10 are silent

  seen.clear();
  slider->SetWholeNumbers(false);
  slider->SetValue(6.5f);
  // Turning on whole numbers rounds 6.5 to 7, and that counts as a change listeners hear about,
  // just like the clamp to 5 below.
  slider->SetWholeNumbers(true);  // re-applied to the current value
  EXPECT_FLOAT_EQ(slider->value(), 7);
  slider->SetMaxValue(5);  // so is a narrower range
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_EQ(seen, (std::vector<float>{6.5f, 7, 5}));

  seen.clear();
  // Widening the range leaves the value at 5 and stays silent, yet the fill must follow: 5 of 10
  // is half.
  slider->SetMaxValue(10);
  slider->SetValueWithoutNotify(5);
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_TRUE(seen.empty());
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
}

TEST_F(SliderTest, PressAndDragSetTheValueAtThePointer) {
  slider->SetMaxValue(100);
  slider->SetWholeNumbers(true);
  // Drops whatever the setup calls may have notified, so that only pointer changes are compared
  // below.
  seen.clear();
  Down({100 + 250, 120});  // a quarter along
  EXPECT_FLOAT_EQ(slider->value(), 25);
  // 503 of 1000 along is 50.3, which whole numbers round to 50.
  MoveTo({100 + 503, 120});
  EXPECT_FLOAT_EQ(slider->value(), 50);
  MoveTo({5000, 120});  // past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 100);
  MoveTo({0, 120});
  EXPECT_FLOAT_EQ(slider->value(), 0);
  // Releasing where the pointer already was adds no fifth notification.
  Up({0, 120});
  EXPECT_EQ(seen, (std::vector<float>{25, 50, 100, 0}));
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.0f);

  // The fraction is mirrored in this direction: 900 of 1000 from the left leaves 0.1, so the value
  // is 10.
  slider->direction = Slider::Direction::RightToLeft;
  Click({100 + 900, 120});
  EXPECT_FLOAT_EQ(slider->value(), 10);

  slider->interactable = false;
  Click({100 + 500, 120});
  EXPECT_FLOAT_EQ(slider->value(), 10);
}

// Listeners record finished edits by text and count changes. The extra panel gives clicks
// something to land on outside the field.
class InputFieldTest : public UiFixture {
 protected:
  InputFieldTest() {
    GameObject* o = Panel("Name", nullptr, {100, 100, 600, 80});
    label = Widget("Text", o, {0, 0, 600, 80})->AddComponent<Text>();
    // The placeholder has no text of its own, since the tests only look at whether it is active.
    placeholder = Widget("Placeholder", o, {0, 0, 600, 80});
    field = o->AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = placeholder;
    field->onEndEdit.AddListener([this](std::string s) { ended.push_back(s); });
    field->onValueChanged.AddListener([this](std::string) { ++changes; });
    Panel("Elsewhere", nullptr, {1000, 100, 100, 100});
  }
  InputField* field;
  Text* label;
  GameObject* placeholder;
  std::vector<std::string> ended;
  int changes = 0;
};

TEST_F(InputFieldTest, ClickFocusesAndQueuedTypingEdits) {
  // Text queued while nothing has focus is dropped in that frame, not kept for the next field to
  // be focused.
  es().PushText("lost");  // nothing focused yet
  Frame();
  EXPECT_EQ(field->text(), "");
  Click({200, 120});
  EXPECT_TRUE(field->isFocused());
  // Pushes only queue; Frame applies them in order, so the backspace removes the ">" typed just
  // before it.
  es().PushText("  Ace<b>");
  es().PushBackspace();
  Frame();
  EXPECT_EQ(field->text(), "  Ace<b");
  EXPECT_EQ(label->plainText(), "  Ace<b");  // shown as typed, not as a tag
  EXPECT_FALSE(placeholder->activeSelf());
  // The queued text is one change however long it is, and the backspace is the second.
  EXPECT_EQ(changes, 2);
  // Submit takes the focus away before the text queued behind it is handled, so "after" has
  // nowhere to go even within the same frame.
  es().PushSubmit();
  es().PushText("after");
  Frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"  Ace<b"}));
  EXPECT_EQ(field->text(), "  Ace<b");
}

TEST_F(InputFieldTest, ClickingElsewhereEndsTheEdit) {
  Click({200, 120});
  field->TypeText("Zed");
  Click({1050, 150});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Zed"}));
  Click({1050, 150});  // already unfocused: no second end
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(InputFieldTest, HidingTheFieldMidEditEndsIt) {
  Click({200, 120});
  field->TypeText("Kai");
  // No frame runs before the checks, so deactivating must end the edit and clear the selection at
  // once.
  field->gameObject()->SetActive(false);
  EXPECT_EQ(ended, (std::vector<std::string>{"Kai"}));
  EXPECT_EQ(es().selected(), nullptr);
}

TEST_F(InputFieldTest, CharacterLimitCountsCharacters) {
  field->characterLimit = 4;
  field->TypeText("ab");
  // Each of the accented letters takes two bytes in UTF-8. Counted as characters, "ab" and two of
  // them fill the limit of 4 and "xyz" is dropped; the backspace below must remove both bytes of
  // one letter.
  field->TypeText("\xC3\xA9\xC3\xA9xyz");  // "éé" then more
  EXPECT_EQ(field->text(), "ab\xC3\xA9\xC3\xA9");
  field->Backspace();
  EXPECT_EQ(field->text(), "ab\xC3\xA9");
  field->SetText("123456");
  EXPECT_EQ(field->text(), "1234");
  field->TypeText("\n\t");
  EXPECT_EQ(field->text(), "1234");
  // Zero means no limit, so typing goes past the four characters held before.
  field->characterLimit = 0;
  field->TypeText("56");
  EXPECT_EQ(field->text(), "123456");
  // Ten presses on six characters: the four extra ones meet an empty text and must do nothing.
  for (int i = 0; i < 10; ++i) field->Backspace();
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(placeholder->activeSelf());
}

// TypeText and Submit work on the field directly and need no focus, but typing is refused once
// interactable is off, and a click can no longer focus the field.
TEST_F(InputFieldTest, SubmitWithoutFocusStillReportsAndNonInteractableRefuses) {
  field->TypeText("Bo");
  field->Submit();
  EXPECT_EQ(ended, (std::vector<std::string>{"Bo"}));
  field->interactable = false;
  field->TypeText("x");
  Click({200, 120});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Bo");
}

TEST_F(UiFixture, ToggleFlipsOnClickAndDrivesItsGraphic) {
  GameObject* o = Panel("Sound", nullptr, {0, 0, 100, 100});
  auto* check = Panel("Check", o, {10, 10, 80, 80})->GetComponent<UIImage>();
  auto* t = o->AddComponent<Toggle>();
  t->graphic = check;
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  // A toggle starts out on, so the first click turns it off and disables its graphic.
  Click({50, 50});
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(check->enabled());
  Click({50, 50});  // the disabled check mark no longer catches the pointer; the toggle does
  EXPECT_TRUE(t->isOn());
  // The silent setter changes the state without adding a third entry to seen.
  t->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiFixture, ImageFillIsClamped) {
  auto* img = Panel("Xp", nullptr, {0, 0, 100, 10})->GetComponent<UIImage>();
  img->type = UIImage::Type::Filled;
  // 6200 of 5000 is 1.24 and clamps to 1. NaN has its own case because comparisons with it are
  // false, so a plain clamp could let it through; it has to end as 0.
  for (auto [set, want] : {std::pair{0.24f, 0.24f}, {6200.0f / 5000.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}}) {
    img->SetFillAmount(set);
    EXPECT_FLOAT_EQ(img->fillAmount(), want) << set;
  }
}

TEST_F(UiFixture, GroupAlphaMultipliesDownTheTree) {
  GameObject* outer = Widget("Outer", nullptr, {0, 0, 100, 100});
  GameObject* inner = Widget("Inner", outer, {0, 0, 100, 100});
  auto* img = Panel("Leaf", inner, {0, 0, 100, 100})->GetComponent<UIImage>();
  img->color = {1, 0, 0, 0.5f};
  outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* ig = inner->AddComponent<CanvasGroup>();
  ig->SetAlpha(0.4f);
  // Group alphas multiply on the way up, 0.4 times 0.5 giving 0.2, and the image's own 0.5 brings
  // the drawn alpha to 0.1.
  EXPECT_NEAR(CanvasGroup::AlphaFor(img->gameObject()), 0.2f, 1e-6f);
  EXPECT_NEAR(img->drawColor().a, 0.1f, 1e-6f);
  // Ignoring parents stops the walk at this group, so the outer 0.5 drops out and 0.4 remains.
  ig->ignoreParentGroups = true;
  EXPECT_NEAR(CanvasGroup::AlphaFor(img->gameObject()), 0.4f, 1e-6f);
  ig->SetAlpha(7.0f);
  EXPECT_FLOAT_EQ(ig->alpha, 1.0f);
}

TEST_F(UiFixture, WidgetsOfferTheirTweenChannels) {
  GameObject* o = Panel("Popup", nullptr, {0, 0, 100, 100});
  o->AddComponent<CanvasGroup>();
  auto* alpha = TweenTarget::Find(o, TweenChannel::Alpha);
  ASSERT_NE(alpha, nullptr);
  alpha->TweenSet(TweenChannel::Alpha, {0.25f, 0, 0, 0});
  // The image comes first on the object, so it answers for alpha; its colour fades.
  EXPECT_FLOAT_EQ(o->GetComponent<UIImage>()->color.a, 0.25f);

  auto* pos = TweenTarget::Find(o, TweenChannel::AnchoredPosition);
  ASSERT_NE(pos, nullptr);
  pos->TweenSet(TweenChannel::AnchoredPosition, {30, 40, 0, 0});
  EXPECT_EQ(o->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(30, 40));
  auto* fill = TweenTarget::Find(o, TweenChannel::FillAmount);
  ASSERT_NE(fill, nullptr);
  // A tween that overshoots goes through the same limit as SetFillAmount, so 2 ends as 1.
  fill->TweenSet(TweenChannel::FillAmount, {2, 0, 0, 0});
  EXPECT_FLOAT_EQ(o->GetComponent<UIImage>()->fillAmount(), 1.0f);

  GameObject* group = Widget("Group", nullptr, {0, 0, 10, 10});
  auto* cg = group->AddComponent<CanvasGroup>();
  // With no image on the object the CanvasGroup is the one that answers for alpha. A channel no
  // component supports gives null, as the last check shows.
  TweenTarget::Find(group, TweenChannel::Alpha)->TweenSet(TweenChannel::Alpha, {0.5f, 0, 0, 0});
  EXPECT_FLOAT_EQ(cg->alpha, 0.5f);
  EXPECT_EQ(TweenTarget::Find(group, TweenChannel::FillAmount), nullptr);
}

}  // namespace
}  // namespace brim
