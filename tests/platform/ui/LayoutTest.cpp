// Canvas scaling, rect placement, the horizontal layout and scroll positions.
#include <gtest/gtest.h>

#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SpriteSizes.h"
#include "platform/ui/UIPath.h"
#include "UiFixture.h"

namespace brim {
namespace {

// Compares rectangles within a thousandth of a unit, since scaling and anchoring leave small
// rounding errors; the label tells which rectangle failed. The tests set anchors, sizes or layout
// options and then compare the resulting canvas or screen rectangles with positions worked out by
// hand. The first ones cover scaling and single rectangles, and later ones build on them with rows
// of children and scrollable content. Canvas y grows downwards, so an anchor of 0 is the top edge
// and 1 the bottom.
void ExpectRect(const Rect& got, const Rect& want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3f) << what;
}

// A match of 0 takes the width ratio, 1 the height ratio, and 0.5 their geometric mean. For a 1000
// by 1000 screen the ratios are about 0.521 and 0.926, which gives 0.694, not the plain average of
// 0.723. Screens with the reference's proportions have equal ratios, so match makes no difference
// there.
TEST(CanvasScale, MatchesWidthHeightOrBetween) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1920, 1080}, 0.5f, 1.0f},
      {{1280, 720}, 0.5f, 2.0f / 3.0f},
      {{3840, 2160}, 0.0f, 2.0f},
      {{1000, 1000}, 0.0f, 1000.0f / 1920.0f},  // follows width
      {{1000, 1000}, 1.0f, 1000.0f / 1080.0f},  // follows height
      {{1000, 1000}, 0.5f, std::sqrt((1000.0f / 1920.0f) * (1000.0f / 1080.0f))},
      {{0, 0}, 0.5f, 1.0f},  // minimised window: no division by zero
  };
  for (auto& c : cases)
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1920, 1080}, c.match), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

using Layout = UiFixture;

TEST_F(Layout, CanvasConvertsBetweenScreenAndCanvasUnits) {
  // Both sizes share the reference's proportions, so the canvas stays 1920 by 1080 and only the
  // scale changes. At 1280 by 720 the middle pixel (640, 360) must map to (960, 540).
  for (glm::ivec2 s : {glm::ivec2{1920, 1080}, glm::ivec2{1280, 720}}) {
    e.screen().width = s.x;
    e.screen().height = s.y;
    EXPECT_NEAR(canvas->size().x, 1920.0f, 1e-3f);
    EXPECT_NEAR(canvas->size().y, 1080.0f, 1e-3f);
    glm::vec2 mid = canvas->ScreenToCanvas({s.x / 2.0f, s.y / 2.0f});
    EXPECT_NEAR(mid.x, 960.0f, 1e-3f);
    EXPECT_NEAR(mid.y, 540.0f, 1e-3f);
    glm::vec2 back = canvas->CanvasToScreen(mid);
    EXPECT_NEAR(back.x, s.x / 2.0f, 1e-3f);
  }
  // A wider screen than the reference gets a wider canvas.
  e.screen().width = 2400;
  e.screen().height = 1080;
  // The width ratio is 1.25 and the height ratio 1, so a scale between them gives a canvas wider
  // and lower than the reference. With a match of 0.5 it would be about 2147 by 966.
  EXPECT_GT(canvas->size().x, 1920.0f);
  EXPECT_LT(canvas->size().y, 1080.0f + 1e-3f);
}

TEST_F(Layout, AnchorsPivotAndOffsetsPlaceTheRect) {
  GameObject* panel = Widget("Panel", nullptr, {100, 100, 800, 400});
  // Adds a bare RectTransform instead of using the Widget helper, so each child starts from the
  // component's own defaults.
  auto rt = [&](const char* name) {
    return e.CreateObject(name, panel)->AddComponent<RectTransform>();
  };
  RectTransform* centred = rt("Centred");  // defaults: centre anchors and pivot, 100 x 100
  RectTransform* stretch = rt("Stretch");
  stretch->anchorMin = {0, 0};
  stretch->anchorMax = {1, 1};
  // With stretched anchors this is added to the anchored span: 800 - 20 by 400 - 40 gives 780 by
  // 360, split evenly around the centre pivot.
  stretch->sizeDelta = {-20, -40};  // 10 and 20 inset on each side
  RectTransform* corner = rt("BottomRight");
  corner->anchorMin = corner->anchorMax = {1, 1};
  // The pivot is the point that anchoredPosition places. The corner anchor is at (900, 500), the
  // offset moves it to (890, 490), and the 50 by 30 rectangle extends up and left from there to
  // (840, 460).
  corner->pivot = {1, 1};
  corner->anchoredPosition = {-10, -10};
  corner->sizeDelta = {50, 30};
  RectTransform* topBar = rt("TopBar");
  topBar->anchorMin = {0, 0};
  topBar->anchorMax = {1, 0};
  topBar->pivot = {0.5f, 0};
  topBar->sizeDelta = {0, 60};
  topBar->anchoredPosition = {0, 5};

  ExpectRect(centred->canvasRect(), {450, 250, 100, 100}, "centred");
  ExpectRect(stretch->canvasRect(), {110, 120, 780, 360}, "stretch");
  ExpectRect(corner->canvasRect(), {840, 460, 50, 30}, "corner");
  ExpectRect(topBar->canvasRect(), {100, 105, 800, 60}, "top bar");

  panel->transform().localScale = glm::vec3(0.5f, 0.5f, 1);  // pivot is its top-left
  // Offset and size both shrink with the parent: the inset of (10, 20) becomes (5, 10), and 780 by
  // 360 becomes 390 by 180.
  ExpectRect(stretch->canvasRect(), {105, 110, 390, 180}, "scaled parent");
  EXPECT_NEAR(stretch->size().x, 780.0f, 1e-3f);  // own size is unscaled

  e.screen().width = 1280;
  e.screen().height = 720;
  // The panel's half scale and the canvas scale of two thirds multiply. The corner's offset of
  // (740, 360) in the panel is first halved to (370, 180), then the panel's origin is added, and
  // the sum is converted to pixels.
  ExpectRect(corner->screenRect(), {(100 + 370) * 2 / 3.0f, (100 + 180) * 2 / 3.0f, 25 * 2 / 3.0f, 15 * 2 / 3.0f},
             "screen pixels");
}

TEST_F(Layout, SetSizeAndNativeSize) {
  GameObject* panel = Widget("Panel", nullptr, {0, 0, 600, 300});
  auto* img = Panel("Icon", panel, {0, 0, 10, 10})->GetComponent<UIImage>();
  auto* rt = img->gameObject()->GetComponent<RectTransform>();
  rt->anchorMax = {1, 1};  // stretched
  // SetSize keeps the anchors and solves for sizeDelta: the anchors already span 600, so a width
  // of 200 needs 200 - 600 = -400.
  rt->SetSize({200, 100});
  EXPECT_NEAR(rt->size().x, 200.0f, 1e-3f);
  EXPECT_NEAR(rt->sizeDelta.x, -400.0f, 1e-3f);

  SpriteSizes::Set("icon/coin", {64, 48});
  img->SetSprite("icon/coin");
  img->SetNativeSize();
  // Native size must not depend on the parent, so the anchors are collapsed to one point and the
  // sprite's size applies directly.
  EXPECT_EQ(rt->anchorMax, rt->anchorMin);
  EXPECT_EQ(rt->size(), glm::vec2(64, 48));
  // A sprite with no registered size falls back to the default instead of keeping the coin's 64 by
  // 48.
  img->SetSprite("never-registered");
  img->SetNativeSize();
  EXPECT_EQ(rt->size(), SpriteSizes::kDefault);
  // The registered sizes are shared by the whole process, so they are cleared to keep the coin
  // from reaching other tests.
  SpriteSizes::Clear();
}

// Gives each test a 1000 by 200 row at (100, 50) with a left padding of 20 and a spacing of 10, so
// the first child starts at x 120. Children keep their centred defaults, which means the group has
// to override their placement itself.
class HorizontalLayout : public UiFixture {
 protected:
  HorizontalLayout() {
    row = Widget("Row", nullptr, {100, 50, 1000, 200});
    group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding.left = 20;
    group->spacing = 10;
  }
  RectTransform* Child(const char* name, float w, float h) {
    GameObject* o = e.CreateObject(name, row);
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = {w, h};  // centre anchors and pivot, as freshly added widgets have
    return rt;
  }
  GameObject* row;
  HorizontalLayoutGroup* group;
};

TEST_F(HorizontalLayout, ArrangesActiveChildrenLeftToRight) {
  RectTransform* a = Child("A", 100, 50);
  RectTransform* b = Child("B", 200, 80);
  RectTransform* hidden = Child("Hidden", 300, 80);
  RectTransform* c = Child("C", 50, 50);
  hidden->gameObject()->SetActive(false);
  // An inactive child takes up neither width nor a gap: B starts at 120 + 100 + 10 = 230 and C at
  // 230 + 200 + 10 = 440.
  group->Rebuild();
  ExpectRect(a->canvasRect(), {120, 50, 100, 50}, "A");
  ExpectRect(b->canvasRect(), {230, 50, 200, 80}, "B");
  ExpectRect(c->canvasRect(), {440, 50, 50, 50}, "C");
  EXPECT_FLOAT_EQ(group->preferredWidth(), 20 + 100 + 10 + 200 + 10 + 50);

  hidden->gameObject()->SetActive(true);
  Frame();  // laid out again in LateUpdate
  // Hidden now takes 440 to 740, and the spacing puts C at 750.
  ExpectRect(c->canvasRect(), {750, 50, 50, 50}, "C after Hidden returns");
}

TEST_F(HorizontalLayout, AlignmentAndControlledSizes) {
  RectTransform* a = Child("A", 100, 50);
  RectTransform* b = Child("B", 100, 100);
  group->childAlignment = TextAnchor::MiddleCenter;
  group->Rebuild();
  // Row of 230 (20 padding + 210) centred in 1000, each child centred in the height.
  ExpectRect(a->canvasRect(), {100 + 385 + 20, 50 + 75, 100, 50}, "A centred");
  ExpectRect(b->canvasRect(), {100 + 385 + 130, 50 + 50, 100, 100}, "B centred");

  group->childAlignment = TextAnchor::UpperLeft;
  group->childControlWidth = true;
  group->childControlHeight = true;
  group->padding.top = 10;
  group->padding.bottom = 10;
  group->Rebuild();
  // Controlled children share what padding and spacing leave, whatever their own sizes: (1000 - 20
  // - 10) / 2 = 485 wide and 200 - 10 - 10 = 180 high.
  ExpectRect(a->canvasRect(), {120, 60, 485, 180}, "A controlled");
  ExpectRect(b->canvasRect(), {615, 60, 485, 180}, "B controlled");
}

TEST_F(HorizontalLayout, FitsItsWidthToTheRow) {
  Child("A", 300, 50);
  Child("B", 300, 50);
  group->padding.right = 20;
  group->fitContentWidth = true;
  group->Rebuild();
  // The row shrinks from 1000 to 650, both paddings and the single gap included.
  EXPECT_NEAR(row->GetComponent<RectTransform>()->size().x, 20 + 300 + 10 + 300 + 20, 1e-3f);
}

// Sets up a 400 by 200 view at (100, 100) over a row of six buttons, each 200 wide. The content
// starts with no width and gets its 1200 from the layout group's fitting. ContentX reports canvas
// units, so the unscrolled position reads 100, not 0.
class ScrollView : public UiFixture {
 protected:
  ScrollView() {
    view = Panel("View", nullptr, {100, 100, 400, 200});
    scroll = view->AddComponent<ScrollRect>();
    content = Widget("Content", view, {0, 0, 0, 200});
    auto* lg = content->AddComponent<HorizontalLayoutGroup>();
    lg->fitContentWidth = true;
    scroll->content = content->GetComponent<RectTransform>();
    for (int i = 0; i < 6; ++i) MakeButton("Item" + std::to_string(i), content, {0, 0, 200, 200}, nullptr);
  }
  float ContentX() { return content->GetComponent<RectTransform>()->canvasRect().x; }
  GameObject* view;
  GameObject* content;
  ScrollRect* scroll;
};

TEST_F(ScrollView, NormalizedPositionMapsToContentOffset) {
  // 1200 wide content in a 400 wide view: 800 to scroll.
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
  struct Case {
    // Values outside 0 to 1 are clamped, so 2 ends at the same offset as 1, and -1 returns the
    // content to its start.
    float set, want, contentX;
  } cases[] = {{1.0f, 1.0f, 100 - 800}, {0.25f, 0.25f, 100 - 200}, {2.0f, 1.0f, 100 - 800},
               {-1.0f, 0.0f, 100}};
  for (auto& c : cases) {
    scroll->SetHorizontalNormalizedPosition(c.set);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), c.want, 1e-5f) << c.set;
    EXPECT_NEAR(ContentX(), c.contentX, 1e-3f) << c.set;
  }
}

TEST_F(ScrollView, DragIsClampedAndRespectsTheAxisAndEnabledFlags) {
  UIPath::Drag(e, {400, 200}, {-2000, 200});
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-5f);
  // Starts from the clamped end at -700 and moves right by 150 to -550. The excess travel of the
  // first drag must not be remembered, or this one would seem to do nothing.
  UIPath::Drag(e, {150, 200}, {300, 200});
  EXPECT_NEAR(ContentX(), 100 - 800 + 150, 1e-3f);

  // Back at the start there is room to scroll left, so a leftward drag that changes nothing proves
  // the flag is respected and not just the clamp.
  scroll->SetHorizontalNormalizedPosition(0);
  scroll->horizontal = false;
  UIPath::Drag(e, {400, 200}, {200, 200});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);

  scroll->horizontal = true;
  scroll->SetEnabled(false);
  UIPath::Drag(e, {400, 200}, {200, 200});
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollView, ContentNarrowerThanTheViewDoesNotMove) {
  // Leaves two buttons, 400 in total and exactly the view's width. The scroll range is then zero,
  // and the position must read 0 instead of dividing by it. No frame is run in between, so the old
  // width of 1200 must not be used either.
  for (int i = 2; i < 6; ++i) content->Find("Item" + std::to_string(i))->SetActive(false);
  scroll->SetHorizontalNormalizedPosition(1.0f);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
  EXPECT_NEAR(ContentX(), 100, 1e-3f);
}

TEST_F(ScrollView, VerticalPositionCountsFromTheTop) {
  scroll->vertical = true;
  auto* crt = content->GetComponent<RectTransform>();
  crt->sizeDelta.y = 600;  // 400 to scroll vertically
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  // Vertical positions run from 1 at the top to 0 at the bottom, the reverse of the content's
  // movement, so 0 lifts the content by the full 400.
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(crt->canvasRect().y, 100 - 400, 1e-3f);
}

}  // namespace
}  // namespace brim
