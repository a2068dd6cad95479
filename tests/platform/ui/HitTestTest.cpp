// Which widget the pointer reaches, and when a press becomes a click.
#include <gtest/gtest.h>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPath.h"
#include "UiFixture.h"

namespace brim {
namespace {

// Builds small widget trees on a headless canvas and checks two things: which object a point
// reaches, and which presses turn into clicks. NameAt turns a miss into an empty string, so hits
// and misses compare the same way. The hit checks query the event system straight after changing
// the tree, with no frame in between, so such changes must count at once. The click checks mostly
// go through the fixture's Down, MoveTo and Up, which each set the input and then step one frame.
std::string NameAt(UIEventSystem& es, glm::vec2 p) {
  GameObject* o = es.HitTest(p);
  return o ? o->name : "";
}

using HitTest = UiFixture;

TEST_F(HitTest, LaterSiblingsAndDeeperChildrenAreOnTop) {
  GameObject* a = Panel("A", nullptr, {0, 0, 400, 400});
  Panel("AChild", a, {250, 250, 100, 100});
  Panel("AChildFree", a, {10, 10, 50, 50});
  // B covers 200 to 600 on both axes, and AChild, placed relative to A, covers 250 to 350. The
  // point (300, 300) lies in A, AChild and B, so a later sibling must beat the whole subtree of an
  // earlier one, however deep.
  GameObject* b = Panel("B", nullptr, {200, 200, 400, 400});
  // Covers canvas 200 to 250, so the (210, 210) row falls inside it and must still answer B.
  Widget("BEmpty", b, {0, 0, 50, 50});  // no graphic: not a raycast target
  struct Case {
    glm::vec2 p;
    const char* want;
  } cases[] = {
      {{100, 100}, "A"},         {{20, 20}, "AChildFree"}, {{300, 300}, "B"},  // B hides A's child
      {{210, 210}, "B"},         {{500, 500}, "B"},        {{700, 700}, ""},
      {{399.5f, 100}, "A"},      {{400, 100}, ""},  // right edge belongs to the neighbour
  };
  for (auto& c : cases) EXPECT_EQ(NameAt(es(), c.p), c.want) << c.p.x << "," << c.p.y;
}

TEST_F(HitTest, CanvasesStackBySortingOrderThenCreation) {
  Panel("Low", nullptr, {0, 0, 100, 100});
  auto* topObj = e.CreateObject("Top");
  auto* top = topObj->AddComponent<Canvas>();
  Panel("High", topObj, {0, 0, 100, 100});
  EXPECT_EQ(NameAt(es(), {50, 50}), "High");  // equal order: created later is above
  top->sortingOrder = -1;
  EXPECT_EQ(NameAt(es(), {50, 50}), "Low");
  // Both orders are now negative, and -1 still beats -2.
  canvas->sortingOrder = -2;
  EXPECT_EQ(NameAt(es(), {50, 50}), "High");
  // High stays active with its image enabled; switching off the canvas alone takes it out of
  // reach.
  top->SetEnabled(false);
  EXPECT_EQ(NameAt(es(), {50, 50}), "Low");
}

TEST_F(HitTest, InactiveObjectsAndDisabledGraphicsAreNeverHit) {
  // Lies under all four sample points, so a widget that is skipped shows up as "Back" and not as a
  // miss.
  Panel("Back", nullptr, {0, 0, 300, 300});
  GameObject* hidden = Panel("Hidden", nullptr, {0, 0, 100, 100});
  GameObject* off = Panel("OffImage", nullptr, {100, 0, 100, 100});
  GameObject* see = Panel("NoRaycast", nullptr, {200, 0, 100, 100});
  GameObject* holder = Widget("Holder", nullptr, {0, 100, 100, 100});
  Panel("InInactiveParent", holder, {0, 0, 100, 100});
  hidden->SetActive(false);
  off->GetComponent<UIImage>()->SetEnabled(false);
  see->GetComponent<UIImage>()->raycastTarget = false;
  // The panel inside stays active itself; only its parent is off.
  holder->SetActive(false);
  for (glm::vec2 p : {glm::vec2{50, 50}, glm::vec2{150, 50}, glm::vec2{250, 50}, glm::vec2{50, 150}})
    EXPECT_EQ(NameAt(es(), p), "Back") << p.x << "," << p.y;
  hidden->SetActive(true);
  EXPECT_EQ(NameAt(es(), {50, 50}), "Hidden");
}

TEST_F(HitTest, LabelOnAButtonClicksTheButton) {
  int clicks = 0;
  Button* b = MakeButton("Start", nullptr, {100, 100, 200, 80}, &clicks);
  GameObject* label = Widget("Label", b->gameObject(), {0, 0, 200, 80});
  label->AddComponent<Text>()->SetText("Start");
  // The text is what the pointer hits, so the click has to find its way up to the parent button,
  // and lastClicked names that button rather than the label.
  EXPECT_EQ(NameAt(es(), {150, 120}), "Label");
  Click({150, 120});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(es().lastClicked(), b->gameObject());
}

TEST_F(HitTest, OpacityGroups) {
  int backClicks = 0, frontClicks = 0;
  MakeButton("Back", nullptr, {0, 0, 200, 200}, &backClicks);
  GameObject* overlay = Widget("Overlay", nullptr, {0, 0, 200, 200});
  auto* group = overlay->AddComponent<CanvasGroup>();
  MakeButton("Front", overlay, {0, 0, 200, 200}, &frontClicks);

  group->blocksRaycasts = false;  // the pointer falls through to what is behind
  EXPECT_EQ(NameAt(es(), {50, 50}), "Back");
  Click({50, 50});
  EXPECT_EQ(backClicks, 1);
  EXPECT_EQ(frontClicks, 0);

  group->blocksRaycasts = true;
  group->interactable = false;  // still catches the pointer, but refuses the click
  EXPECT_EQ(NameAt(es(), {50, 50}), "Front");
  Click({50, 50});
  // Still 1 from the first click: a click refused by Front is not passed on to the button behind.
  EXPECT_EQ(backClicks, 1);
  EXPECT_EQ(frontClicks, 0);
  // The button's own interactable flag was not touched; its state takes the group above into
  // account.
  EXPECT_EQ(overlay->Find("Front")->GetComponent<Button>()->state(), Selectable::State::Disabled);

  // The group's interactable is still false here, so the click gets through only because the
  // component is off.
  group->SetEnabled(false);  // a disabled group has no say
  Click({50, 50});
  EXPECT_EQ(frontClicks, 1);
}

TEST_F(HitTest, NestedGroupCanIgnoreItsParents) {
  GameObject* outer = Widget("Outer", nullptr, {0, 0, 200, 200});
  outer->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  GameObject* inner = Widget("Inner", outer, {0, 0, 200, 200});
  Panel("Leaf", inner, {0, 0, 100, 100});
  // Inner has no group yet, so Outer's setting reaches Leaf through it.
  EXPECT_EQ(NameAt(es(), {50, 50}), "");
  auto* g = inner->AddComponent<CanvasGroup>();
  g->ignoreParentGroups = true;
  EXPECT_EQ(NameAt(es(), {50, 50}), "Leaf");
}

TEST_F(HitTest, MaskClipsChildrenOutsideIt) {
  GameObject* view = Widget("View", nullptr, {100, 100, 200, 100});
  view->AddComponent<RectMask2D>();
  // Spans canvas x from 0 to 500 while the mask spans 100 to 300, so x = 50 and x = 350 are inside
  // the panel and only the mask rejects them. View has no graphic, so those points give a miss.
  Panel("Wide", view, {-100, 0, 500, 100});
  EXPECT_EQ(NameAt(es(), {150, 150}), "Wide");
  EXPECT_EQ(NameAt(es(), {50, 150}), "");   // left of the mask
  EXPECT_EQ(NameAt(es(), {350, 150}), "");  // right of it
}

TEST_F(HitTest, ScaleAndRotationFollowThePivot) {
  GameObject* o = Panel("Box", nullptr, {0, 0, 100, 100});
  auto* rt = o->GetComponent<RectTransform>();
  // The fixture pins the pivot to the top-left corner; with it centred the box spans 450 to 550,
  // and at half scale 475 to 525, which drops 540 but keeps 520.
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {500, 500};  // centred on (500, 500)
  EXPECT_EQ(NameAt(es(), {540, 500}), "Box");
  o->transform().localScale = glm::vec3(0.5f, 0.5f, 1);
  EXPECT_EQ(NameAt(es(), {540, 500}), "");
  EXPECT_EQ(NameAt(es(), {520, 500}), "Box");
  o->transform().localScale = glm::vec3(0.0f);  // a pop-up scaled to nothing catches nothing
  EXPECT_EQ(NameAt(es(), {500, 500}), "");
  // Makes the box 200 wide and 20 high; the quarter turn then leaves it spanning x 490 to 510 and
  // y 400 to 600.
  o->transform().localScale = glm::vec3(2.0f, 0.2f, 1);
  o->transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_EQ(NameAt(es(), {500, 590}), "Box");  // the long side now runs vertically
  EXPECT_EQ(NameAt(es(), {590, 500}), "");
}

TEST_F(HitTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  int a = 0, b = 0;
  MakeButton("A", nullptr, {0, 0, 100, 100}, &a);
  MakeButton("B", nullptr, {200, 0, 100, 100}, &b);
  struct Case {
    const char* name;
    glm::vec2 down, up;
    int wantA, wantB;
  } cases[] = {
      {"same button", {50, 50}, {60, 60}, 1, 0},
      {"released on the other", {50, 50}, {250, 50}, 0, 0},
      {"pressed on nothing", {150, 50}, {50, 50}, 0, 0},
      {"slid off and back", {50, 50}, {50, 50}, 1, 0},
  };
  for (auto& c : cases) {
    // The buttons live through all rows and their listeners write to these two counters, so each
    // row starts from zero.
    a = b = 0;
    Down(c.down);
    // The last row differs from a plain click only by this detour, which is picked by the row's
    // name; renaming the row would drop it.
    if (std::string(c.name) == "slid off and back") MoveTo({500, 500});
    Up(c.up);
    EXPECT_EQ(a, c.wantA) << c.name;
    EXPECT_EQ(b, c.wantB) << c.name;
  }
}

TEST_F(HitTest, PressAndReleaseWithinOneFrameClicks) {
  int n = 0;
  MakeButton("A", nullptr, {0, 0, 100, 100}, &n);
  e.input().SetPointer({10, 10});
  // Both changes arrive before the frame, when the button already reads as up, so the press has to
  // be remembered and not just sampled once per frame.
  e.input().SetPointerButton(true);
  e.input().SetPointerButton(false);
  Frame();
  EXPECT_EQ(n, 1);
}

TEST_F(HitTest, PressedStateTintsTheTargetGraphic) {
  Button* b = MakeButton("A", nullptr, {0, 0, 100, 100}, nullptr);
  auto* img = b->gameObject()->GetComponent<UIImage>();
  b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(img->drawColor(), (Color{1, 1, 1, 1}));
  Down({50, 50});
  EXPECT_EQ(b->state(), Selectable::State::Pressed);
  EXPECT_EQ(img->drawColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  MoveTo({500, 500});  // held but off the button: no longer pressed, still focused
  EXPECT_EQ(b->state(), Selectable::State::Selected);
  EXPECT_EQ(img->drawColor(), (Color{1, 1, 1, 1}));
  Up({500, 500});
  // No frame runs before the colour is read, so the tint must follow this flag directly.
  b->interactable = false;
  EXPECT_EQ(img->drawColor(), b->disabledColor);
}

TEST_F(HitTest, DisabledOrInactiveButtonDoesNotClick) {
  int n = 0;
  Button* b = MakeButton("A", nullptr, {0, 0, 100, 100}, &n);
  b->SetEnabled(false);
  Click({50, 50});
  b->SetEnabled(true);
  b->interactable = false;
  Click({50, 50});
  // A press from code obeys the same flag as the pointer: it returns false and runs no listener.
  // The count below covers this call and both clicks above.
  EXPECT_FALSE(b->Press());
  EXPECT_EQ(n, 0);
  b->interactable = true;
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(n, 1);
}

TEST_F(HitTest, DraggingAScrollViewCancelsTheClickOfTheButtonPressed) {
  GameObject* view = Panel("View", nullptr, {0, 0, 400, 100});
  auto* sr = view->AddComponent<ScrollRect>();
  GameObject* content = Widget("Content", view, {0, 0, 1200, 100});
  sr->content = content->GetComponent<RectTransform>();
  int n = 0;
  MakeButton("Item", content, {0, 0, 200, 100}, &n);

  Down({100, 50});
  MoveTo({105, 50});  // under the drag threshold: still a click
  Up({105, 50});
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(sr->horizontalNormalizedPosition(), 0.0f);

  Down({150, 50});
  MoveTo({120, 50});
  // The content follows the full 100 units from the press, including the part under the threshold.
  // Item then spans -100 to 100, so the release at 50 is still over it, and only the drag can have
  // cancelled the click.
  MoveTo({50, 50});
  EXPECT_TRUE(es().dragging());
  Up({50, 50});
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.x, -100.0f);
  // The scroll range is the content width less the view width, 1200 - 400 = 800, so 100 units give
  // 0.125.
  EXPECT_NEAR(sr->horizontalNormalizedPosition(), 100.0f / 800.0f, 1e-5f);
}

TEST_F(HitTest, PointerOverUiAndScaledScreens) {
  e.screen().width = 1280;
  e.screen().height = 720;
  Panel("Box", nullptr, {960, 540, 200, 100});  // canvas units
  e.input().SetPointer({640 + 10, 360 + 10});  // screen pixels, two thirds of canvas units
  EXPECT_TRUE(es().IsPointerOverUI());
  // The box starts at pixel (640, 360) and is 200 * 2/3 = 133.3 pixels wide, so an offset of 133
  // is inside and 134 is outside. HitTest therefore takes screen pixels, not canvas units.
  EXPECT_EQ(NameAt(es(), {640 + 133, 360 + 66}), "Box");
  EXPECT_EQ(NameAt(es(), {640 + 134, 360 + 10}), "");
  e.input().SetPointer({10, 10});
  EXPECT_FALSE(es().IsPointerOverUI());
}

TEST_F(HitTest, UIPathTapsThroughTheRealPointer) {
  int start = 0, cover = 0;
  GameObject* lobby = Widget("Lobby", nullptr, {0, 0, 1920, 1080});
  MakeButton("StartButton", lobby, {800, 900, 320, 100}, &start);
  EXPECT_EQ(UIPath::Tap(e, "Canvas/Lobby/StartButton"), e.Find("Canvas/Lobby/StartButton"));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(UIPath::Tap(e, "Canvas/Lobby/Missing"), nullptr);
  // Created after Lobby under the same canvas, so it covers the start button.
  Button* blocker = MakeButton("Blocker", nullptr, {0, 0, 1920, 1080}, &cover);
  // Tap returns the object that took the click, not the one the path names, so a caller has to
  // compare the two to know the tap arrived. Null means the path was not found.
  EXPECT_EQ(UIPath::Tap(e, "Canvas/Lobby/StartButton"), blocker->gameObject());
  EXPECT_EQ(start, 1);
  EXPECT_EQ(cover, 1);
}

}  // namespace
}  // namespace brim
