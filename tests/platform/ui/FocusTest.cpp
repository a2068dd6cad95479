// Keyboard and gamepad focus: moves by geometry and by explicit neighbours, submit as a
// click, cancel routing, modals, hidden widgets, hover, the wheel, sliders and text editing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/CancelHandler.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "UiFixture.h"

namespace brim {
namespace {

class Focus : public UiFixture {
 protected:
  void Press(Key k) {
    e.input().SetKey(k, true);
    Frame();
    e.input().SetKey(k, false);
    Frame();
  }
  void Pad(PadButton b) {
    e.input().SetPadConnected(true);
    e.input().SetPadButton(b, true);
    Frame();
    e.input().SetPadButton(b, false);
    Frame();
  }
  std::string Focused() {
    Selectable* s = es().selected();
    return s ? s->gameObject()->name : "";
  }
  CancelHandler* Handler(GameObject* o, int* count) {
    auto* h = o->AddComponent<CancelHandler>();
    h->onCancel.AddListener([count] { ++*count; });
    return h;
  }
};

// A 3 x 3 grid, 200 x 100 buttons 100 apart, plus a wide button under it.
class Grid : public Focus {
 protected:
  Grid() {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        b[r][c] = MakeButton(std::string(1, static_cast<char>('a' + r)) + std::to_string(c), nullptr,
                             {100.0f + 300.0f * c, 100.0f + 200.0f * r, 200, 100}, &clicks);
    wide = MakeButton("wide", nullptr, {100, 700, 800, 100}, &clicks);
    Frame();
  }
  Button* b[3][3];
  Button* wide;
  int clicks = 0;
};

TEST_F(Grid, ArrowsMoveToTheNearestWidgetInThatDirection) {
  struct Case {
    const char* from;
    Key key;
    const char* to;
  } cases[] = {
      {"b1", Key::Up, "a1"},    {"b1", Key::Down, "c1"},  {"b1", Key::Left, "b0"},  {"b1", Key::Right, "b2"},
      {"a0", Key::Up, "a0"},    {"a0", Key::Left, "a0"},  {"a2", Key::Right, "a2"},  // edges stay
      {"c2", Key::Down, "wide"}, {"wide", Key::Up, "c1"},  // the wide button's middle is under c1
      {"c0", Key::Right, "c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + KeyName(c.key));
    e.Find(c.from)->GetComponent<Button>()->Select();
    Press(c.key);
    EXPECT_EQ(Focused(), c.to);
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(Grid, FirstPressShowsTheFocusOnTheTopLeftWidget) {
  EXPECT_FALSE(es().focusVisible());
  EXPECT_EQ(es().selected(), nullptr);
  Press(Key::Down);
  EXPECT_EQ(Focused(), "a0");  // lands, does not move on yet
  EXPECT_TRUE(es().focusVisible());
  EXPECT_EQ(es().focusShown(), b[0][0]);
  Press(Key::Down);
  EXPECT_EQ(Focused(), "b0");
  Click({1500, 1000});  // a press elsewhere drops and hides it
  EXPECT_FALSE(es().focusVisible());
  EXPECT_EQ(es().focusShown(), nullptr);
}

TEST_F(Grid, ExplicitNeighboursWinAndModesLimitTheSearch) {
  b[1][1]->selectOnRight = b[0][0];
  b[1][1]->Select();
  Press(Key::Right);
  EXPECT_EQ(Focused(), "a0");

  // A neighbour that is not available falls back to the geometry search.
  b[1][1]->Select();
  b[0][0]->gameObject()->SetActive(false);
  Press(Key::Right);
  EXPECT_EQ(Focused(), "b2");
  b[0][0]->gameObject()->SetActive(true);

  // Explicit: only the neighbours set; None: never focused by the keys.
  b[1][1]->navigationMode = NavigationMode::Explicit;
  b[1][1]->Select();
  Press(Key::Left);
  EXPECT_EQ(Focused(), "b1");
  b[1][0]->navigationMode = NavigationMode::None;
  b[1][2]->Select();
  b[1][2]->navigationMode = NavigationMode::Horizontal;
  Press(Key::Up);
  EXPECT_EQ(Focused(), "b2");  // horizontal only
  Press(Key::Left);
  EXPECT_EQ(Focused(), "b1");  // explicit-only widgets can still be reached
  b[1][1]->navigationMode = NavigationMode::Automatic;
  Press(Key::Left);
  EXPECT_NE(Focused(), "b0");  // skipped: the search goes on to the next row
  EXPECT_NE(Focused(), "b1");
}

TEST_F(Grid, SubmitClicksTheFocusedWidgetLikeATap) {
  int tapped = 0;
  b[1][1]->onClick.AddListener([&] { ++tapped; });
  b[1][1]->Select();
  const long before = es().clickCount();
  for (Key k : {Key::Return, Key::Space}) Press(k);
  EXPECT_EQ(tapped, 2);
  EXPECT_EQ(es().clickCount(), before + 2);
  EXPECT_EQ(es().lastClicked(), b[1][1]->gameObject());

  // Auto-repeat of a held key does not press again.
  e.input().SetKey(Key::Return, true);
  Frame();
  e.input().PressKey(Key::Return, /*repeat=*/true);
  Frame();
  e.input().SetKey(Key::Return, false);
  Frame();
  EXPECT_EQ(tapped, 3);

  Pad(PadButton::South);
  EXPECT_EQ(tapped, 4);

  // Not interactable: no click; navigation off: the keys leave it alone.
  b[1][1]->interactable = false;
  Press(Key::Return);
  EXPECT_EQ(tapped, 4);
  b[1][1]->interactable = true;
  b[1][1]->navigationMode = NavigationMode::None;
  b[1][1]->Select();  // a tap selects it
  Press(Key::Space);
  EXPECT_EQ(tapped, 4);
}

TEST_F(Grid, HiddenWidgetsLoseTheFocus) {
  // Keys in use: the focus moves to the first widget still there.
  b[1][1]->Select();
  Press(Key::Right);
  ASSERT_EQ(Focused(), "b2");
  b[1][2]->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(Focused(), "a0");
  // Faded out by an opacity group counts as hidden too, and is skipped by the search.
  auto* group = b[0][1]->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0.0f;
  Press(Key::Right);
  EXPECT_EQ(Focused(), "a2");

  // Pointer in use: a widget that goes simply loses the focus.
  Click({200, 150});
  ASSERT_EQ(Focused(), "a0");
  b[0][0]->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(es().selected(), nullptr);
}

// The focus and the hover are looked after only in frames where something changed: a change
// made through the widgets' setters, with no key pressed and the pointer at rest, still
// reaches them on the next frame.
TEST_F(Grid, ChangesWithoutInputStillMoveFocusAndHover) {
  Press(Key::Down);
  Press(Key::Right);
  ASSERT_EQ(Focused(), "a1");
  b[0][1]->SetInteractable(false);
  Frame();
  EXPECT_EQ(Focused(), "a0");
  b[0][1]->SetInteractable(true);
  Frame();
  EXPECT_EQ(Focused(), "a0");  // stays where it went

  // A pointer resting on empty canvas: a button sliding under it is hovered, and left again
  // when it slides away.
  MoveTo({1500, 1000});
  EXPECT_EQ(es().hovered(), nullptr);
  auto* rt = wide->gameObject()->GetComponent<RectTransform>();
  rt->SetAnchoredPosition({1400, 950});
  Frame();
  EXPECT_EQ(es().hovered(), wide);
  rt->TweenSet(TweenChannel::AnchoredPosition, glm::vec4(100, 700, 0, 0));
  Frame();
  EXPECT_EQ(es().hovered(), nullptr);
}

TEST_F(Grid, HoverHighlightsAndTakesTheFocusOnlyWhileThePointerMoves) {
  auto* img = b[2][2]->gameObject()->GetComponent<UIImage>();
  MoveTo({750, 550});  // over c2
  EXPECT_TRUE(b[2][2]->hovered());
  EXPECT_EQ(b[2][2]->state(), Selectable::State::Highlighted);
  EXPECT_EQ(img->drawColor(), b[2][2]->highlightedColor);
  EXPECT_EQ(Focused(), "c2");

  Press(Key::Up);
  EXPECT_EQ(Focused(), "b2");
  Frame();
  EXPECT_EQ(Focused(), "b2") << "a resting pointer does not take the focus back";
  MoveTo({755, 550});
  EXPECT_EQ(Focused(), "c2");
  MoveTo({1500, 1000});
  EXPECT_FALSE(b[2][2]->hovered());
  EXPECT_EQ(img->drawColor(), b[2][2]->selectedColor);
}

TEST_F(Grid, WidgetsUnderSomethingThatCatchesTapsAreOutOfReach) {
  b[2][1]->Select();
  Press(Key::Right);
  ASSERT_EQ(Focused(), "c2");
  // A curtain over everything: the focus waits where it is and presses go nowhere.
  GameObject* curtain = Panel("Curtain", nullptr, {0, 0, 1920, 1080});
  Frame();
  Press(Key::Return);
  Press(Key::Left);
  EXPECT_EQ(clicks, 0);
  curtain->SetActive(false);
  Frame();
  EXPECT_EQ(Focused(), "c2");

  // A panel over the top rows (a dialogue over a lobby): only what is left uncovered counts.
  Panel("Dialogue", nullptr, {0, 0, 1920, 500});
  b[0][1]->Select();
  Frame();
  EXPECT_EQ(Focused(), "c0") << "the focus leaves for the first widget a tap could reach";
  Press(Key::Up);
  EXPECT_EQ(Focused(), "c0");
  Press(Key::Return);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Focus, CancelGoesToTheDeepestVisibleHandler) {
  int root = 0, page = 0, popup = 0;
  Handler(canvasObj, &root);
  GameObject* pageObj = Widget("Page", nullptr, {0, 0, 1920, 1080});
  Handler(pageObj, &page);
  MakeButton("OnPage", pageObj, {100, 100, 200, 100}, nullptr);
  Frame();
  for (Key k : {Key::Escape, Key::Backspace}) Press(k);
  Pad(PadButton::East);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(root, 0);

  pageObj->SetActive(false);
  Press(Key::Escape);
  EXPECT_EQ(root, 1);
  pageObj->SetActive(true);

  // padCancels off: pad B passes it by (the handbrake while driving), Escape still comes.
  pageObj->GetComponent<CancelHandler>()->padCancels = false;
  Pad(PadButton::East);
  EXPECT_EQ(root, 2);
  Press(Key::Escape);
  EXPECT_EQ(page, 4);

  // An open modal takes it, however shallow it is.
  GameObject* popObj = e.CreateObject("PopUp");
  popObj->AddComponent<Canvas>()->sortingOrder = 5;
  Handler(popObj, &popup)->modal = true;
  Press(Key::Escape);
  EXPECT_EQ(popup, 1);
  EXPECT_EQ(page, 4);
}

TEST_F(Focus, UnhandledEscapeGoesToTheAppButBackspaceDoesNot) {
  std::vector<UIEventSystem::CancelSource> seen;
  es().onUnhandledCancel = [&](UIEventSystem::CancelSource s) { seen.push_back(s); };
  Press(Key::Escape);
  Press(Key::Backspace);
  Pad(PadButton::East);
  Pad(PadButton::Back);
  EXPECT_EQ(seen, (std::vector<UIEventSystem::CancelSource>{UIEventSystem::CancelSource::Escape,
                                                             UIEventSystem::CancelSource::PadBack}));
}

TEST_F(Focus, AModalTrapsTheFocusAndGivesItBackWhenItCloses) {
  int clicks = 0;
  MakeButton("Career", nullptr, {100, 100, 200, 100}, &clicks);
  MakeButton("Garage", nullptr, {400, 100, 200, 100}, &clicks);
  GameObject* popup = Widget("PopUp", nullptr, {600, 400, 600, 400});
  auto* modal = popup->AddComponent<CancelHandler>();
  modal->modal = true;
  modal->onCancel.AddListener([popup] { popup->SetActive(false); });
  MakeButton("Ok", popup, {50, 250, 200, 100}, &clicks);
  MakeButton("No", popup, {350, 250, 200, 100}, &clicks);
  popup->SetActive(false);
  Frame();
  Press(Key::Right);
  Press(Key::Right);
  ASSERT_EQ(Focused(), "Garage");

  popup->SetActive(true);
  Frame();
  EXPECT_EQ(Focused(), "Ok");
  for (Key k : {Key::Left, Key::Up, Key::Right, Key::Right, Key::Down}) Press(k);
  EXPECT_EQ(Focused(), "No");
  EXPECT_EQ(es().ActiveModal(), modal);
  EXPECT_EQ(es().NavigableSelectables().size(), 2u);

  Press(Key::Escape);  // the pop-up closes itself
  EXPECT_EQ(Focused(), "Garage");
  EXPECT_EQ(clicks, 0);
}

TEST_F(Focus, APopUpOpensOnItsDefaultButtonWhateverOpenedIt) {
  int ok = 0, other = 0;
  Button* open = MakeButton("Buy", nullptr, {100, 100, 200, 100}, &other);
  GameObject* popup = Widget("PopUp", nullptr, {600, 400, 600, 400});
  popup->AddComponent<CancelHandler>()->modal = true;
  Button* okButton = MakeButton("Ok", popup, {50, 250, 200, 100}, &ok);
  okButton->onClick.AddListener([popup] { popup->SetActive(false); });
  popup->SetActive(false);
  open->onClick.AddListener([popup] { popup->SetActive(true); });
  struct Case {
    const char* by;
    std::function<void()> open;
  } cases[] = {
      {"mouse", [&] { Click({200, 150}); }},
      {"keys", [&] {
         Press(Key::Down);
         Press(Key::Return);
       }},
      {"code", [&] { popup->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    ok = 0;
    c.open();
    Frame();
    ASSERT_TRUE(popup->activeSelf());
    EXPECT_EQ(Focused(), "Ok");
    EXPECT_EQ(es().focusShown(), okButton) << "the default button shows its focus";
    Press(Key::Return);
    EXPECT_EQ(ok, 1) << "one Enter presses it";
    EXPECT_FALSE(popup->activeSelf());
    Click({1800, 1000});  // back to the pointer for the next case
  }
}

TEST_F(Focus, AnyPadButtonShowsTheFocus) {
  MakeButton("Resume", nullptr, {100, 100, 200, 100}, nullptr)->Select();
  Frame();
  EXPECT_EQ(es().focusShown(), nullptr);
  Pad(PadButton::Start);  // what opens the pause menu
  EXPECT_EQ(Focused(), "Resume");
  EXPECT_NE(es().focusShown(), nullptr);
}

// A dialogue is a modal with nothing to focus, tapped on with the same keys the screen
// behind it takes.
class DialogueOver : public Focus {
 protected:
  DialogueOver() {
    MakeButton("MainMenu", nullptr, {100, 100, 200, 100}, &clicks);
    MakeButton("Next", nullptr, {400, 100, 200, 100}, &clicks);
    dialogue = Panel("Dialogue", nullptr, {0, 600, 1920, 480});
    dialogue->AddComponent<CancelHandler>()->modal = true;
    Frame();
  }
  // Taps like the dialogue does: it closes on the n-th press.
  void Hammer(Key k, int presses, int closesOn, float gap) {
    for (int i = 1; i <= presses; ++i) {
      e.input().SetKey(k, true);
      Frame();
      if (i == closesOn) dialogue->SetActive(false);
      e.input().SetKey(k, false);
      for (float t = 1.0f / 60.0f; t < gap; t += 1.0f / 60.0f) Frame();
    }
  }
  GameObject* dialogue;
  int clicks = 0;
};

TEST_F(DialogueOver, PressesThatTapThroughItGoNoFurther) {
  for (Key k : {Key::Return, Key::Space}) {
    SCOPED_TRACE(KeyName(k));
    clicks = 0;
    dialogue->SetActive(true);
    Frame();
    Hammer(k, 7, 2, 0.2f);
    EXPECT_EQ(clicks, 0) << "the run of presses is eaten";
    for (int i = 0; i < 30; ++i) Frame();
    Press(k);
    EXPECT_EQ(clicks, 0) << "the first press after a pause only shows the focus";
    EXPECT_EQ(es().focusShown() ? es().focusShown()->gameObject()->name : "", "MainMenu");
    Press(k);
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(DialogueOver, ArrowsAfterItShowTheFocusFirst) {
  Hammer(Key::Return, 1, 1, 0.5f);
  Press(Key::Right);
  EXPECT_EQ(Focused(), "MainMenu");
  Press(Key::Right);
  EXPECT_EQ(Focused(), "Next");
  EXPECT_EQ(clicks, 0);
}

TEST_F(Focus, NothingIsPressedWhileTheInputIsHeld) {
  int clicks = 0;
  MakeButton("Career", nullptr, {100, 100, 200, 100}, &clicks);
  MakeButton("Garage", nullptr, {100, 300, 200, 100}, &clicks);
  GameObject* curtainObj = e.CreateObject("Curtain");
  Component* curtain = curtainObj->AddComponent<CancelHandler>();
  Frame();
  Press(Key::Down);
  ASSERT_EQ(Focused(), "Career");

  es().HoldInput(curtain);
  Press(Key::Return);
  Press(Key::Down);
  Click({200, 150});
  Pad(PadButton::South);
  e.input().SetPadButton(PadButton::DpadDown, true);  // held into the opening
  e.input().SetKey(Key::Return, true);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Focused(), "Career");
  EXPECT_TRUE(es().inputHeld());

  es().ReleaseInput(curtain);
  for (int i = 0; i < 60; ++i) Frame();
  e.input().SetKey(Key::Return, false);
  e.input().SetPadButton(PadButton::DpadDown, false);
  Frame();
  EXPECT_EQ(clicks, 0) << "keys held from before press nothing";
  EXPECT_EQ(Focused(), "Career");
  Press(Key::Return);
  EXPECT_EQ(clicks, 1);

  // A holder that goes away lets go.
  es().HoldInput(curtain);
  e.Destroy(curtainObj);
  Frame();
  EXPECT_FALSE(es().inputHeld());
}

TEST_F(Focus, ANewScreenTakesTheFocusOnItsMarkedWidget) {
  int back = 0;
  GameObject* landing = Widget("Landing", nullptr, {0, 0, 1920, 1080});
  Handler(landing, &back);
  Button* career = MakeButton("Career", landing, {100, 100, 200, 100}, nullptr);
  GameObject* chapters = Widget("Chapters", nullptr, {0, 0, 1920, 1080});
  Handler(chapters, &back);
  MakeButton("Header", nullptr, {1600, 20, 200, 60}, nullptr);  // outside both pages, top right
  MakeButton("Chapter1", chapters, {100, 300, 200, 100}, nullptr);
  MakeButton("Chapter2", chapters, {400, 300, 200, 100}, nullptr)->firstSelected = true;
  chapters->SetActive(false);
  career->onClick.AddListener([&] {
    landing->SetActive(false);
    chapters->SetActive(true);
  });
  Frame();
  Press(Key::Down);
  ASSERT_EQ(Focused(), "Career");  // the page before the header above it
  Press(Key::Return);
  EXPECT_EQ(Focused(), "Chapter2");
}

TEST_F(Focus, PadDirectionsRepeatAfterADelay) {
  for (int i = 0; i < 10; ++i) MakeButton("Row" + std::to_string(i), nullptr, {100, 50.0f + 100.0f * i, 300, 80}, nullptr);
  Frame();
  Press(Key::Down);  // shows the focus on Row0
  e.input().SetPadConnected(true);
  e.input().SetPadButton(PadButton::DpadDown, true);
  // Moves at once, after 0.4 s, then every 0.12 s: four moves in 40 frames of 1/60 s.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(Focused(), "Row4");
  e.input().SetPadButton(PadButton::DpadDown, false);
  Frame();
  e.input().SetPadAxis(PadAxis::LeftY, -0.9f);  // stick up
  Frame();
  e.input().SetPadAxis(PadAxis::LeftY, 0.0f);
  Frame();
  EXPECT_EQ(Focused(), "Row3");
}

TEST_F(Focus, FocusedSliderStepsAlongItsAxisAndLetsTheOtherAxisMove) {
  GameObject* o = Panel("Volume", nullptr, {100, 100, 1000, 40});
  auto* slider = o->AddComponent<Slider>();
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(5);
  MakeButton("Below", nullptr, {100, 300, 200, 100}, nullptr);
  Frame();
  slider->Select();
  Press(Key::Right);
  Press(Key::Right);
  Press(Key::Left);
  EXPECT_FLOAT_EQ(slider->value(), 6);
  slider->SetWholeNumbers(false);
  Press(Key::Left);
  EXPECT_FLOAT_EQ(slider->value(), 5);  // a tenth of the range
  Press(Key::Down);
  EXPECT_EQ(Focused(), "Below");
}

TEST_F(Focus, WheelScrollsTheViewUnderThePointerAndFocusRevealsItems) {
  GameObject* view = Panel("View", nullptr, {100, 100, 400, 200});
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Widget("Content", view, {0, 0, 0, 200});
  content->AddComponent<HorizontalLayoutGroup>()->fitContentWidth = true;
  scroll->content = content->GetComponent<RectTransform>();
  std::vector<Button*> cars;
  for (int i = 0; i < 6; ++i) cars.push_back(MakeButton("Car" + std::to_string(i), content, {0, 0, 200, 200}, nullptr));
  Frame();
  auto contentX = [&] { return content->GetComponent<RectTransform>()->canvasRect().x; };

  e.input().SetPointer({300, 200});
  e.input().AddScroll({0, -1});  // wheel towards the player: a sideways list moves on
  Frame();
  EXPECT_NEAR(contentX(), 100 - scroll->scrollSensitivity, 1e-3f);
  e.input().AddScroll({0, 5});
  Frame();
  EXPECT_NEAR(contentX(), 100, 1e-3f);  // clamped at the start
  e.input().SetPointer({1500, 900});
  e.input().AddScroll({0, -1});  // not over the view
  Frame();
  EXPECT_NEAR(contentX(), 100, 1e-3f);

  cars[1]->Select();
  Press(Key::Right);
  EXPECT_EQ(Focused(), "Car2");
  // Car2 spans 400..600 of the content: scrolled just enough that it and its focus ring
  // (20 units round it) end at the view's edge.
  EXPECT_NEAR(contentX(), 100 - 220, 1e-3f);
  Press(Key::Left);
  Press(Key::Left);
  EXPECT_EQ(Focused(), "Car0");
  EXPECT_NEAR(contentX(), 100, 1e-3f);
}

class EditField : public Focus {
 protected:
  EditField() {
    GameObject* o = Panel("Name", nullptr, {100, 100, 600, 80});
    label = Widget("Text", o, {0, 0, 600, 80})->AddComponent<Text>();
    field = o->AddComponent<InputField>();
    field->textComponent = label;
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    MakeButton("Below", nullptr, {100, 300, 200, 100}, nullptr);
    Frame();
  }
  void Type(const std::string& s) {
    e.input().TypeText(s);
    Frame();
  }
  InputField* field;
  Text* label;
  std::vector<std::string> ended;
};

TEST_F(EditField, EditingKeysWorkAtTheCaret) {
  field->SetText("Ace");
  Click({300, 140});
  ASSERT_TRUE(field->isFocused());
  struct Step {
    Key key;        // or
    const char* text;
    const char* want;
  } steps[] = {
      {Key::End, nullptr, "Ace"},       // drops the selection the edit began with
      {Key::Left, nullptr, "Ace"},      {Key::Unknown, "\xC3\xA9", "Ac\xC3\xA9" "e"},
      {Key::Home, nullptr, "Ac\xC3\xA9" "e"}, {Key::Delete, nullptr, "c\xC3\xA9" "e"},
      {Key::Unknown, "R", "Rc\xC3\xA9" "e"},   {Key::Right, nullptr, "Rc\xC3\xA9" "e"},
      {Key::Right, nullptr, "Rc\xC3\xA9" "e"}, {Key::Backspace, nullptr, "Rce"},
      {Key::End, nullptr, "Rce"},       {Key::Backspace, nullptr, "Rc"},
      {Key::Space, " ", "Rc "},         // Space types, it does not submit
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.want);
    if (s.key != Key::Unknown) e.input().SetKey(s.key, true);
    if (s.text) e.input().TypeText(s.text);
    Frame();
    if (s.key != Key::Unknown) e.input().SetKey(s.key, false);
    EXPECT_EQ(field->text(), s.want);
  }
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(ended.empty());
  Press(Key::Return);
  EXPECT_EQ(ended, (std::vector<std::string>{"Rc "}));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(es().selected(), field);  // the keys go on from here
}

TEST_F(EditField, EscapeRestoresTheTextAndFiresNoEndEdit) {
  field->SetText("Kai");
  field->ActivateInputField();
  Type("ro");
  Press(Key::Escape);
  EXPECT_EQ(field->text(), "Kai");
  EXPECT_FALSE(field->isFocused());
  EXPECT_TRUE(ended.empty());
  int cancels = 0;
  Handler(canvasObj, &cancels);
  Press(Key::Escape);  // no longer editing: the screen's way back
  EXPECT_EQ(cancels, 1);
  Press(Key::Return);  // Submit on the field starts a new edit
  EXPECT_TRUE(field->isFocused());
  Type("!");  // over the selected old text
  Press(Key::Down);  // leaving ends the edit and moves on
  EXPECT_EQ(ended, (std::vector<std::string>{"!"}));
  EXPECT_EQ(Focused(), "Below");
}

TEST_F(EditField, CharacterLimitCutsWhatIsTypedNotWhatFollowsTheCaret) {
  field->characterLimit = 4;
  field->SetText("abcd");
  field->ActivateInputField();
  field->MoveCaretToStart();
  Type("xy");
  EXPECT_EQ(field->text(), "abcd");
  Press(Key::Delete);
  Type("xy");
  EXPECT_EQ(field->text(), "xbcd");
  field->Submit();
  // A full field's selected text gives all its room to what replaces it.
  field->ActivateInputField();
  Type("longer than four");
  EXPECT_EQ(field->text(), "long");
  field->Submit();
  field->SetText("ab");
  field->ActivateInputField();
  Type("wxyz");
  EXPECT_EQ(field->text(), "wxyz") << "the old text's length does not count";
}

TEST_F(EditField, TheEditStartsOnAClickEnterOrPadAButNotWhenTheFocusArrives) {
  struct Case {
    const char* how;
    std::function<void()> start;
  } cases[] = {
      {"click", [&] { Click({300, 140}); }},
      {"Enter", [&] { Press(Key::Return); }},
      {"pad A", [&] { Pad(PadButton::South); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    field->SetText("Player");
    field->Select();
    Press(Key::Up);  // the focus ring on the field
    ASSERT_EQ(Focused(), "Name");
    EXPECT_FALSE(field->isFocused()) << "the focus alone starts no edit";
    Type("x");
    EXPECT_EQ(field->text(), "Player");
    c.start();
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(field->allSelected()) << "the old name is selected";
    Type("Ace");
    EXPECT_EQ(field->text(), "Ace") << "typing replaces it";
    Press(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "Ace");
  }
  // Hovering the field does not start an edit either.
  MoveTo({310, 150});
  MoveTo({320, 150});
  EXPECT_FALSE(field->isFocused());
}

TEST_F(EditField, TheSelectionGoesWithTheFirstEditingKey) {
  struct Case {
    Key key;
    const char* then;  // typed after the key
    const char* want;
  } cases[] = {
      {Key::Backspace, "Z", "Z"},
      {Key::Delete, "", ""},
      {Key::End, "!", "Player!"},
      {Key::Right, "!", "Player!"},
      {Key::Home, ">", ">Player"},
      {Key::Left, ">", ">Player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyName(c.key));
    field->SetText("Player");
    field->ActivateInputField();
    Press(c.key);
    EXPECT_FALSE(field->allSelected());
    if (*c.then) Type(c.then);
    EXPECT_EQ(field->text(), c.want);
    field->Submit();
  }
}

TEST_F(EditField, TheEditEndsOnEnterEscapeOrAClickElsewhere) {
  struct Case {
    const char* how;
    std::function<void()> end;
    const char* text;
    bool endEdit;
  } cases[] = {
      {"Enter", [&] { Press(Key::Return); }, "Kai", true},
      {"Escape", [&] { Press(Key::Escape); }, "Player", false},
      {"click elsewhere", [&] { Click({1500, 900}); }, "Kai", true},
      {"click on a button", [&] { Click({150, 350}); }, "Kai", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    field->SetText("Player");
    ended.clear();
    Click({300, 140});
    Type("Kai");
    c.end();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(ended.size(), c.endEdit ? 1u : 0u);
  }
}

TEST_F(EditField, APadPicksFromTheChoices) {
  field->padChoices = {"Ace", "Blaze", "Nova"};
  field->SetText("Player");
  field->Select();
  Pad(PadButton::DpadUp);  // shows the focus
  Pad(PadButton::South);
  ASSERT_TRUE(field->padPicking());
  struct Step {
    PadButton b;
    const char* want;
  } steps[] = {{PadButton::DpadDown, "Ace"}, {PadButton::DpadDown, "Blaze"}, {PadButton::DpadDown, "Nova"},
               {PadButton::DpadDown, "Player"}, {PadButton::DpadUp, "Nova"},  {PadButton::DpadLeft, "Nova"}};
  for (const Step& st : steps) {
    Pad(st.b);
    EXPECT_EQ(field->text(), st.want);
  }
  EXPECT_EQ(Focused(), "Name") << "the picker keeps the focus";
  Pad(PadButton::South);
  EXPECT_EQ(ended, (std::vector<std::string>{"Nova"}));
  EXPECT_FALSE(field->isFocused());

  Pad(PadButton::South);
  Pad(PadButton::DpadDown);
  Pad(PadButton::East);  // B: back to what it was
  EXPECT_EQ(field->text(), "Nova");
  EXPECT_EQ(ended.size(), 1u);

  field->padChoices.clear();  // no choices: a plain edit, the keyboard still types
  Pad(PadButton::South);
  EXPECT_TRUE(field->isFocused());
  EXPECT_FALSE(field->padPicking());
}

}  // namespace
}  // namespace brim
