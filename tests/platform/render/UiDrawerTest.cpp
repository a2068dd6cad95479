// The interface layer's widgets drawn through the UI drawer: rich-text runs keep their colours,
// and images honour fill, opacity groups, masks, canvas order, rotation and texture names.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/Color.h"
#include "platform/render/Texture.h"
#include "platform/render/UiDrawer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "support/TestWorld.h"

namespace brim::test {
namespace {

// Colours as floats from 0 to 1. Black doubles as the background: a probe expecting kBlack means
// that no widget painted that pixel.
constexpr glm::vec4 kBlack{0, 0, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};

// One drawer and one texture serve the whole suite, while each test gets a fresh world. The
// members are public because the case table's lambdas reach them through a plain UiDrawerTest&,
// which a derived test class may not do with protected members.
class UiDrawerTest : public RenderTest {
 public:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // With no window there is nothing to draw with, so drawer_ and green_ stay null.
    if (!window_) return;
    std::string error;
    drawer_ = UiDrawer::Create(&error);
    if (!drawer_) setupError_ = error;
    // One opaque green RGBA texel. The temporary vector lives until the end of this statement, so
    // its data() pointer is good for the length of the call.
    green_ = Texture::Create(1, 1, TextureFormat::Rgba8, std::vector<std::uint8_t>{0, 255, 0, 255}.data(), {}, &error);
  }
  static void TearDownTestSuite() {
    // The reverse of SetUpTestSuite: what was made after the base's set-up is released before the
    // base's tear-down.
    green_.reset();
    drawer_.reset();
    RenderTest::TearDownTestSuite();
  }
  void SetUp() override {
    RenderTest::SetUp();
    // MakeCanvas uses the same two numbers as its reference resolution. They have to agree, or
    // canvas units would no longer be pixels and the probe coordinates would miss.
    w.engine().screen().width = kWidth;
    w.engine().screen().height = kHeight;
  }

  // A root canvas at one unit per pixel.
  GameObject* MakeCanvas(int sortingOrder = 0) {
    GameObject* o = w.Create("Canvas");
    auto* c = o->AddComponent<Canvas>();
    c->referenceResolution = {kWidth, kHeight};
    c->sortingOrder = sortingOrder;
    return o;
  }
  // A widget with its top-left corner at pos.
  GameObject* Widget(GameObject* parent, glm::vec2 pos, glm::vec2 size) {
    GameObject* o = w.Create("Widget", parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors sit on one point, the parent's top-left corner, so sizeDelta is the full size
    // and y grows downwards. Position {20, 20} with size {100, 50} covers x 20 to 120 and y 20 to
    // 70.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
  }
  // Returns the component rather than its object, so that a caller can go on to set the fill or
  // the texture name.
  UIImage* Image(GameObject* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 colour, std::string sprite = "") {
    auto* img = Widget(parent, pos, size)->AddComponent<UIImage>();
    img->color = {colour.r, colour.g, colour.b, colour.a};
    img->sprite = std::move(sprite);
    return img;
  }
  // Runs an empty renderer frame first and draws the interface over it, so uncovered pixels show
  // that frame's background. The return type is written brim::Image because inside this class
  // Image names the method above.
  brim::Image Draw() {
    FrameParams p = Params();
    renderer_->BeginFrame(p, kWidth, kHeight);
    renderer_->EndFrame();
    drawer_->Begin(kWidth, kHeight);
    // Resolves texture names for the drawer. One name is known and others give null, which the
    // "texture by name" case relies on. The lambda needs no capture because green_ is static.
    drawer_->DrawCanvases(w.engine(), 1.0f, [](std::string_view name) -> const Texture* {
      return name == "green" ? green_.get() : nullptr;
    });
    drawer_->End();
    return Frame();
  }

  TestWorld w;
  static inline std::unique_ptr<UiDrawer> drawer_;
  static inline std::unique_ptr<Texture> green_;
};

// Counts gold and red pixels on either side of the x where GOLD should end. A run that took its
// neighbour's colour, or was laid out in the wrong place, shows up as a count on the wrong side.
TEST_F(UiDrawerTest, RichTextRunsKeepTheirGoldAndRed) {
  const glm::vec4 gold = ColorFromHex(0xFFD700);
  const glm::vec4 red = ColorFromHex(0xFF5555);
  auto* label = Widget(MakeCanvas(), {10, 10}, {300, 80})->AddComponent<Text>();
  label->SetText("<color=#FFD700>GOLD</color><color=#FF5555>RED</color>");
  label->fontSize = 40;
  label->bold = true;
  label->alignment = TextAnchor::MiddleLeft;
  const brim::Image img = Draw();
  // The label starts at x = 10 and is left aligned, so the first run ends at 10 plus its measured
  // width. The bold font is measured because the label is bold.
  const float split = 10 + bold_->MeasureText("GOLD", 40).x;

  int goldLeft = 0, goldRight = 0, redLeft = 0, redRight = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool left = static_cast<float>(x) < split;
      // The tight tolerance counts the solid inside of the letters. Edge pixels blended with the
      // background match neither colour.
      if (Distance(img.At(x, y), gold) <= 3) (left ? goldLeft : goldRight)++;
      if (Distance(img.At(x, y), red) <= 3) (left ? redLeft : redRight)++;
    }
  // The two lower bounds prove that text was drawn at all; the zero counts below would also hold
  // for an empty picture.
  EXPECT_GT(goldLeft, 100);
  EXPECT_GT(redRight, 100);
  EXPECT_EQ(goldRight, 0);
  EXPECT_EQ(redLeft, 0);

  // An opacity group above fades both runs alike.
  label->gameObject()->parent()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  const brim::Image faded = Draw();
  int brightest = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) brightest = std::max(brightest, static_cast<int>(faded.At(x, y).r));
  // Gold and red both have a full red channel, so half opacity over black leaves 255 * 0.5, about
  // 128. A run that missed the fade would push the maximum up to 255.
  EXPECT_NEAR(brightest, 128, 3);
}

struct Probe {
  int x, y;
  glm::vec4 expected;
};

// One scene and the pixels that prove it. build runs against an emptied world and makes its own
// canvases.
struct ImageCase {
  const char* name;
  std::function<void(UiDrawerTest&)> build;
  std::vector<Probe> probes;
};

// Most probes sit a few pixels to either side of an expected edge, so a rect that is slightly
// shifted or wrongly sized fails.
TEST_F(UiDrawerTest, ImagesLandWhereTheirRectsSay) {
  const std::vector<ImageCase> cases = {
      {"plain rect",
       [](UiDrawerTest& t) { t.Image(t.MakeCanvas(), {20, 20}, {100, 50}, kBlue); },
       {{22, 22, kBlue}, {118, 68, kBlue}, {122, 40, kBlack}, {60, 72, kBlack}}},
      {"horizontal fill of a half from the left",
       [](UiDrawerTest& t) {
         // The bar spans x 20 to 220, so half of it ends at 120: 115 is still red and 125 is
         // black.
         UIImage* bar = t.Image(t.MakeCanvas(), {20, 100}, {200, 20}, kRed);
         bar->type = UIImage::Type::Filled;
         bar->fillMethod = UIImage::FillMethod::Horizontal;
         bar->SetFillAmount(0.5f);
       },
       {{25, 110, kRed}, {115, 110, kRed}, {125, 110, kBlack}, {215, 110, kBlack}}},
      {"fill from the right",
       [](UiDrawerTest& t) {
         UIImage* bar = t.Image(t.MakeCanvas(), {20, 100}, {200, 20}, kRed);
         bar->type = UIImage::Type::Filled;
         // Origin 1 is the right end here. A quarter of 200 is 50, so x 170 to 220 is filled. The
         // fill method is left at its default.
         bar->fillOrigin = 1;
         bar->SetFillAmount(0.25f);
       },
       {{25, 110, kBlack}, {160, 110, kBlack}, {175, 110, kRed}, {215, 110, kRed}}},
      {"circle sprite cuts the corners",
       [](UiDrawerTest& t) { t.Image(t.MakeCanvas(), {100, 60}, {100, 100}, kGreen, "circle"); },
       {{150, 110, kGreen}, {102, 62, kBlack}, {198, 158, kBlack}, {150, 62, kGreen}}},
      {"later sibling above the earlier one",
       [](UiDrawerTest& t) {
         GameObject* c = t.MakeCanvas();
         t.Image(c, {0, 0}, {200, 200}, kRed);
         t.Image(c, {50, 50}, {50, 50}, kBlue);
       },
       {{75, 75, kBlue}, {150, 150, kRed}}},
      {"higher sorting order above, whatever the creation order",
       [](UiDrawerTest& t) {
         // The red canvas is made first, so creation order alone would put blue on top at (50,
         // 50), where both overlap.
         t.Image(t.MakeCanvas(5), {0, 0}, {100, 100}, kRed);
         t.Image(t.MakeCanvas(0), {0, 0}, {200, 200}, kBlue);
       },
       {{50, 50, kRed}, {150, 150, kBlue}}},
      {"mask clips children to its rect",
       [](UiDrawerTest& t) {
         // The child spans 10 to 310 on both axes (50 - 40, then 300 more), well past the viewport
         // on every side. What stays visible is the viewport's own 50 to 150.
         GameObject* viewport = t.Widget(t.MakeCanvas(), {50, 50}, {100, 100});
         viewport->AddComponent<RectMask2D>();
         t.Image(viewport, {-40, -40}, {300, 300}, kGreen);
       },
       {{100, 100, kGreen}, {52, 52, kGreen}, {45, 100, kBlack}, {160, 100, kBlack}, {100, 160, kBlack}}},
      {"a quarter turn makes a wide rect tall",
       [](UiDrawerTest& t) {
         // The pivot and position set below replace the ones given here: the rect is centred on
         // (160, 120) and turns about that point. It then covers x 150 to 170 and y 40 to 200, so
         // (100, 120), inside the unturned rect, must be black.
         UIImage* img = t.Image(t.MakeCanvas(), {110, 110}, {160, 20}, kBlue);
         auto* rt = img->gameObject()->GetComponent<RectTransform>();
         rt->pivot = {0.5f, 0.5f};
         rt->anchoredPosition = {160, 120};
         img->transform().SetLocalEulerAngles({0, 0, 90});
       },
       {{160, 120, kBlue}, {160, 50, kBlue}, {160, 190, kBlue}, {100, 120, kBlack}, {220, 120, kBlack}}},
      {"texture by name",
       [](UiDrawerTest& t) {
         // White leaves the texture's own colour unchanged. The second image has a name that the
         // lookup in Draw answers with null, and it must draw nothing rather than a white square.
         t.Image(t.MakeCanvas(), {10, 10}, {60, 60}, glm::vec4(1))->textureName = "green";
         t.Image(t.MakeCanvas(), {100, 10}, {60, 60}, glm::vec4(1))->textureName = "missing";
       },
       {{40, 40, kGreen}, {130, 40, kBlack}}},
      {"transparent group hides its subtree",
       [](UiDrawerTest& t) {
         GameObject* panel = t.Widget(t.MakeCanvas(), {0, 0}, {320, 240});
         // The child itself is opaque red, so a black pixel shows that the group's alpha reaches
         // down to it.
         panel->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
         t.Image(panel, {0, 0}, {320, 240}, kRed);
       },
       {{160, 120, kBlack}}},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the roots are destroyed by hand; their children go with them.
    w.engine().ForEachObject([&](GameObject* o) {
      if (!o->parent()) w.engine().Destroy(o);
    });
    // Destruction takes effect at the end of a frame. Without this one the previous case's
    // canvases would still be there to be drawn.
    w.Frames(1);
    c.build(*this);
    w.Frames(1);
    const brim::Image img = Draw();
    for (const Probe& p : c.probes) EXPECT_PIXEL_NEAR(img, p.x, p.y, p.expected, 8);
  }
}

}  // namespace
}  // namespace brim::test
