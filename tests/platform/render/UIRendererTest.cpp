/*
 * Draws shapes, fills, images and text through the UI renderer, reads the finished frame back and
 * compares pixels with expected colours. The table tests pair a draw with probe points, and each
 * row runs its own BeginUI, draw, EndFrame and Frame, in that order, because the picture is read
 * only after the frame has ended. The last test is different: it sends one sequence of draws
 * through a direct and a retained renderer and compares the two pictures pixel by pixel. Its steps
 * build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/engine/Log.h"
#include "platform/render/Texture.h"
#include "RenderFixture.h"

namespace brim::test {
namespace {

// Also the expected colour where nothing was drawn, so the probes rely on BeginUI starting from a
// black frame.
constexpr glm::vec4 kBlack{0, 0, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};

UIStyle Solid(glm::vec4 colour) {
  UIStyle s;
  s.colour = colour;
  return s;
}

// Coordinates count from the top-left corner with y growing downwards.
struct Probe {
  int x, y;
  glm::vec4 expected;
};

struct ShapeCase {
  const char* name;
  std::function<void(UIRenderer&)> draw;
  std::vector<Probe> probes;
};

class UIRendererTest : public RenderTest {};

TEST_F(UIRendererTest, ShapesCoverExactlyTheirArea) {
  // Probes keep a pixel or more away from an edge, so smoothing there cannot upset them: a panel
  // 80 wide is checked at x = 78 for blue and at x = 82 for black.
  const std::vector<ShapeCase> cases = {
      {"panel in the top-left corner", [](UIRenderer& ui) { ui.DrawRect({0, 0, 80, 40}, Solid(kBlue)); },
       {{1, 1, kBlue}, {78, 38, kBlue}, {82, 20, kBlack}, {40, 42, kBlack}, {300, 220, kBlack}}},
      {"panel in the bottom-right corner",
       [](UIRenderer& ui) { ui.DrawRect({kWidth - 60.0f, kHeight - 30.0f, 60, 30}, Solid(kRed)); },
       {{kWidth - 2, kHeight - 2, kRed}, {kWidth - 58, kHeight - 28, kRed}, {kWidth - 62, kHeight - 15, kBlack}}},
      {"rounded corners are cut",
       [](UIRenderer& ui) {
         UIStyle s = Solid(kBlue);
         // The corner arc is centred on (120, 120). Pixel (101, 101) is about 26 away from it,
         // beyond the radius of 20, and so stays black. (101, 130) is past the end of the arc, on
         // the straight left side, and is filled.
         s.cornerRadius = 20;
         ui.DrawRect({100, 100, 100, 60}, s);
       },
       {{101, 101, kBlack}, {198, 158, kBlack}, {150, 130, kBlue}, {101, 130, kBlue}, {150, 101, kBlue}}},
      {"circle",
       [](UIRenderer& ui) { ui.DrawCircle({160, 120}, 40, Solid(kGreen)); },
       {{160, 120, kGreen}, {197, 120, kGreen}, {160, 83, kGreen}, {127, 87, kBlack}, {193, 153, kBlack}}},
      {"inner border",
       [](UIRenderer& ui) {
         UIStyle s = Solid(kBlue);
         // The border grows inwards: on the left it takes x from 50 to 60, so 54 is red and 62 is
         // already fill, while 45 lies outside the shape and stays black.
         s.borderWidth = 10;
         s.borderColour = kRed;
         ui.DrawRect({50, 50, 100, 100}, s);
       },
       {{54, 100, kRed}, {100, 145, kRed}, {100, 100, kBlue}, {62, 62, kBlue}, {45, 100, kBlack}}},
      {"later draws go on top",
       [](UIRenderer& ui) {
         ui.DrawRect({0, 0, 100, 100}, Solid(kRed));
         ui.DrawRect({50, 50, 100, 100}, Solid(kGreen));
       },
       {{25, 25, kRed}, {75, 75, kGreen}, {125, 125, kGreen}}},
      {"half opacity blends",
       [](UIRenderer& ui) {
         UIStyle s = Solid({1, 1, 1, 1});
         // White at half opacity over black leaves 0.5 in red, green and blue.
         s.opacity = 0.5f;
         ui.DrawRect({0, 0, 100, 100}, s);
       },
       {{50, 50, glm::vec4(0.5f)}}},
      {"rotated a quarter turn stands upright",
       [](UIRenderer& ui) {
         UIStyle s = Solid(kRed);
         // The turn is about the rectangle's centre, so 100 x 10 becomes 10 x 100, covering y from
         // 70 to 170. (200, 120) was inside before the turn and must now be black.
         s.rotation = glm::half_pi<float>();
         ui.DrawRect({110, 115, 100, 10}, s);  // centred on (160, 120)
       },
       {{160, 160, kRed}, {160, 80, kRed}, {200, 120, kBlack}, {120, 120, kBlack}}},
      {"scissor clips and pops",
       [](UIRenderer& ui) {
         ui.PushScissor({0, 0, 100, kHeight});
         ui.PushScissor({0, 50, kWidth, 50});  // nested: intersects with the outer one
         ui.DrawRect({0, 0, kWidth, kHeight}, Solid(kGreen));
         ui.PopScissor();
         // The outer clip must still hold after one pop: the strip is cut at x = 100, which leaves
         // (150, 220) black.
         ui.DrawRect({0, 200, kWidth, 40}, Solid(kRed));
         ui.PopScissor();
         // Lies wholly outside the outer clip, so it shows only if the second pop removed that
         // clip too.
         ui.DrawRect({300, 0, 20, 20}, Solid(kBlue));
       },
       {{50, 75, kGreen}, {50, 20, kBlack}, {150, 75, kBlack}, {50, 220, kRed}, {150, 220, kBlack}, {310, 10, kBlue}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    BeginUI();
    c.draw(*ui_);
    ui_->EndFrame();
    const Image img = Frame();
    for (const Probe& p : c.probes) EXPECT_PIXEL_NEAR(img, p.x, p.y, p.expected, 2);
  }
}

// An unreversed fill starts at the left, at the bottom, or at noon going clockwise; `reversed`
// starts it from the right or the top, or runs it anticlockwise.
struct FillCase {
  const char* name;
  FillMethod method;
  float amount;
  bool reversed;
  std::vector<Probe> probes;  // in a 200 x 200 box at the origin
};

TEST_F(UIRendererTest, FillAmountShowsThatShareOfTheShape) {
  // The box's centre is (100, 100). A vertical quarter covers the lowest 50 rows, y from 150 to
  // 200, so 190 is green and 140 black. Three quarters anticlockwise from noon pass through the
  // upper left, lower left and lower right, leaving the upper right black. The full radial is
  // probed on both sides of the noon line, where its start and end meet.
  const std::vector<FillCase> cases = {
      {"horizontal half", FillMethod::Horizontal, 0.5f, false, {{50, 100, kGreen}, {98, 100, kGreen}, {102, 100, kBlack}, {150, 100, kBlack}}},
      {"horizontal half from the right", FillMethod::Horizontal, 0.5f, true, {{50, 100, kBlack}, {150, 100, kGreen}}},
      {"vertical quarter from the bottom", FillMethod::Vertical, 0.25f, false, {{100, 190, kGreen}, {100, 140, kBlack}, {100, 20, kBlack}}},
      {"vertical quarter from the top", FillMethod::Vertical, 0.25f, true, {{100, 10, kGreen}, {100, 190, kBlack}}},
      {"radial quarter clockwise from noon", FillMethod::Radial, 0.25f, false,
       {{140, 60, kGreen}, {60, 60, kBlack}, {60, 140, kBlack}, {140, 140, kBlack}}},
      {"radial three quarters anticlockwise", FillMethod::Radial, 0.75f, true,
       {{60, 60, kGreen}, {60, 140, kGreen}, {140, 140, kGreen}, {140, 60, kBlack}}},
      {"empty", FillMethod::Horizontal, 0.0f, false, {{1, 100, kBlack}, {100, 100, kBlack}}},
      {"full radial has no seam", FillMethod::Radial, 1.0f, false, {{99, 20, kGreen}, {101, 20, kGreen}}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    UIStyle s = Solid(kGreen);
    s.fill = c.method;
    s.fillAmount = c.amount;
    s.fillReversed = c.reversed;
    BeginUI();
    ui_->DrawRect({0, 0, 200, 200}, s);
    ui_->EndFrame();
    const Image img = Frame();
    for (const Probe& p : c.probes) EXPECT_PIXEL_NEAR(img, p.x, p.y, p.expected, 2);
  }
}

TEST_F(UIRendererTest, EdgesAreSmoothAndKeepTheFillColour) {
  BeginUI();
  // The centre is the middle of pixel (160, 120), and the fractional radius makes the rim cross
  // pixels at varying offsets.
  const glm::vec2 centre{160.5f, 120.5f};
  const float radius = 60.3f;
  ui_->DrawCircle(centre, radius, Solid({1, 1, 1, 1}));
  ui_->EndFrame();
  const Image img = Frame();
  // Pixels whose centre sits on the rim are half covered: mid grey, neither dark nor hard.
  double sum = 0;
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Signed distance from the rim, negative inside. The half is added because pixel x spans x
      // to x + 1.
      const float d = glm::distance(glm::vec2(x + 0.5f, y + 0.5f), centre) - radius;
      if (std::abs(d) < 0.2f) {
        sum += img.At(x, y).r;
        ++n;
      }
    }
  // A band 0.4 wide along a rim about 379 long should hold roughly 150 pixels. The lower bound
  // keeps the mean below from resting on a handful, or on a division by zero.
  ASSERT_GT(n, 50);
  // Pixels slightly inside are brighter than half and those slightly outside are darker. They
  // balance out, so the mean is steadier than any single pixel.
  EXPECT_NEAR(sum / n, 128, 20);
}

TEST_F(UIRendererTest, ImageShowsItsPixelsTintedAndCropped) {
  // 2 x 2: red, green on the top row; blue, white below.
  const std::uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  TextureOptions o;
  // Without filtering each texel stays a flat block. The cropped image is probed at (210, 10),
  // which samples near 0.55, 0.55, where linear filtering would mix in the neighbouring texels.
  o.linear = false;
  std::string error;
  auto tex = Texture::Create(2, 2, TextureFormat::Rgba8, px, o, &error);
  ASSERT_TRUE(tex) << error;
  BeginUI();
  ui_->DrawImage(*tex, {0, 0, 100, 100}, UIStyle{});
  UIStyle tint;
  // The tint multiplies the texel, so white turns yellow. The blue texel would turn black and the
  // red one would stay red, so a wrong crop shows up.
  tint.colour = {1, 1, 0, 1};
  // The last argument is the crop as x, y, width and height in fractions of the image, here its
  // lower right quarter.
  ui_->DrawImage(*tex, {200, 0, 100, 100}, tint, {0.5f, 0.5f, 0.5f, 0.5f});  // just the white texel, tinted
  ui_->EndFrame();
  const Image img = Frame();
  EXPECT_PIXEL_NEAR(img, 25, 25, kRed, 1);
  EXPECT_PIXEL_NEAR(img, 75, 25, kGreen, 1);
  EXPECT_PIXEL_NEAR(img, 25, 75, kBlue, 1);
  EXPECT_PIXEL_NEAR(img, 75, 75, glm::vec4(1), 1);
  EXPECT_PIXEL_NEAR(img, 210, 10, glm::vec4(1, 1, 0, 1), 1);
  EXPECT_PIXEL_NEAR(img, 290, 90, glm::vec4(1, 1, 0, 1), 1);
}

TEST_F(UIRendererTest, PlainShapesBetweenTextDoNotBreakTheBatch) {
  BeginUI();
  TextStyle ts;
  ts.size = 20;
  for (int i = 0; i < 10; ++i) {
    ui_->DrawRect({0, i * 20.0f, 100, 18}, Solid(kBlue));
    ui_->DrawText(*regular_, "Lap " + std::to_string(i), {0, i * 20.0f, 100, 18}, ts, glm::vec4(1));
  }
  ui_->EndFrame();
  EXPECT_EQ(ui_->stats().batches, 1);
  // Ten rectangles plus four visible glyphs in each of ten labels make at least 50 quads, so
  // passing 40 shows that the text was drawn as well and the single batch is not just rectangles.
  EXPECT_GT(ui_->stats().quads, 40);
}

TEST_F(UIRendererTest, UnbalancedScissorIsReportedNotFatal) {
  // Must exist before the calls below, so that their warnings are captured.
  LogCapture log;
  BeginUI();
  ui_->PopScissor();
  ui_->PushScissor({0, 0, 10, 10});
  ui_->EndFrame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "PopScissor without PushScissor"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "left open"));
  // The next frame starts unclipped.
  BeginUI();
  // Probed at (200, 200), far outside the 10 x 10 clip left open above, so red appears only if
  // that clip did not carry over.
  ui_->DrawRect({0, 0, kWidth, kHeight}, Solid(kRed));
  ui_->EndFrame();
  EXPECT_PIXEL_NEAR(Frame(), 200, 200, kRed, 1);
}

// What a frame of the retained window shows must be what drawing it directly shows, however
// the draws changed since the frame before; and an unchanged frame redraws nothing.
struct RetainedStep {
  const char* name;
  glm::vec4 world;  // the colour the world under the interface has this frame
  std::function<void(UIRenderer&, Font&)> draw;
  int redrawn;  // -1 any, 0 none
  // The expected stats().retained: false where the renderer should choose to draw straight to the
  // window.
  bool retained;
};

// Overlapping translucent shapes make the result depend on draw order, so a partial redraw that
// misses a layer, or blends one twice, changes the colours. `shift` moves the second panel once
// and the clipped row by double.
void Panels(UIRenderer& ui, Font& font, float shift, const char* label, bool third) {
  UIStyle card = Solid({0.1f, 0.2f, 0.6f, 0.85f});
  card.cornerRadius = 14;
  card.borderWidth = 3;
  card.borderColour = {1.0f, 0.84f, 0.0f, 1.0f};
  ui.DrawRect({10, 10, 300, 120}, card);
  ui.DrawRect({20 + shift, 100, 280, 130}, Solid({0.8f, 0.2f, 0.3f, 0.6f}));
  if (third) ui.DrawCircle({240, 60}, 40, Solid({0.0f, 0.9f, 0.4f, 0.5f}));
  TextStyle ts;
  ts.size = 22;
  ui.DrawText(font, label, {30, 30, 260, 40}, ts, glm::vec4(1.0f));
  ui.PushScissor({0, 150, 320, 60});
  // Starts at y = 140 but the clip opens at 150, so its top ten rows must stay cut off wherever it
  // moves.
  ui.DrawRect({40 + shift * 2, 140, 200, 50}, Solid({1.0f, 1.0f, 1.0f, 0.4f}));
  ui.PopScissor();
  ui.DrawRect({0, 0, kWidth, kHeight}, Solid({0.0f, 0.0f, 0.0f, 0.25f}));  // a dimming veil
}

TEST_F(UIRendererTest, RetainedFramesShowWhatDirectDrawingShows) {
  std::string error;
  std::unique_ptr<UIRenderer> kept = UIRenderer::Create(&error);
  ASSERT_TRUE(kept) << error;
  kept->SetRetained(true);
  // Two world colours reveal a retained picture that has wrongly kept the old background in its
  // translucent parts.
  const glm::vec4 sky{0.3f, 0.5f, 0.8f, 1.0f}, dusk{0.7f, 0.4f, 0.2f, 1.0f};
  const auto covered = [](UIRenderer& ui, Font& font, float shift) {
    ui.DrawRect({0, 0, kWidth, kHeight}, Solid({0.05f, 0.06f, 0.15f, 1.0f}));
    Panels(ui, font, shift, "Covered", true);
  };
  // The same `kept` renderer runs through all the rows, so each row tests the change from the one
  // before. Rows expecting 0 repeat the previous draws exactly; inserting or reordering rows
  // breaks that.
  const std::vector<RetainedStep> steps = {
      {"first frame over the world", sky, [](UIRenderer& ui, Font& f) { Panels(ui, f, 0, "Credits: 30", true); }, -1, true},
      {"the world changes under the same draws", dusk,
       [](UIRenderer& ui, Font& f) { Panels(ui, f, 0, "Credits: 30", true); }, 0, true},
      {"a panel and the clipped row move", dusk,
       [](UIRenderer& ui, Font& f) { Panels(ui, f, 12, "Credits: 30", true); }, -1, true},
      {"a label grows", sky, [](UIRenderer& ui, Font& f) { Panels(ui, f, 12, "Credits: 1300", true); }, -1, true},
      {"a shape goes", sky, [](UIRenderer& ui, Font& f) { Panels(ui, f, 12, "Credits: 1300", false); }, -1, true},
      {"an opaque background covers everything", sky, [&](UIRenderer& ui, Font& f) { covered(ui, f, 0); }, -1, true},
      {"covered and unchanged", dusk, [&](UIRenderer& ui, Font& f) { covered(ui, f, 0); }, 0, true},
      {"covered, one panel moves", dusk, [&](UIRenderer& ui, Font& f) { covered(ui, f, 30); }, -1, true},
      {"uncovered again", sky, [](UIRenderer& ui, Font& f) { Panels(ui, f, 30, "Back", true); }, -1, true},
      {"a few small draws go straight to the window", sky,
       [](UIRenderer& ui, Font&) { ui.DrawRect({5, 5, 40, 20}, Solid(kRed)); }, -1, false},
      {"the panels again after drawing directly", dusk,
       [](UIRenderer& ui, Font& f) { Panels(ui, f, 30, "Back", true); }, -1, true},
  };
  for (const RetainedStep& step : steps) {
    SCOPED_TRACE(step.name);
    FrameParams p = Params();
    p.clearColour = step.world;
    renderer_->BeginFrame(p, kWidth, kHeight);
    renderer_->EndFrame();
    ui_->BeginFrame(kWidth, kHeight);
    step.draw(*ui_, *regular_);
    ui_->EndFrame();
    // Read before the world is painted again, since the second pass draws over this picture.
    const Image direct = Frame();
    // Repaints the same world, so both renderers blend over an identical background.
    renderer_->BeginFrame(p, kWidth, kHeight);
    renderer_->EndFrame();
    kept->BeginFrame(kWidth, kHeight);
    step.draw(*kept, *regular_);
    kept->EndFrame();
    const Image shown = Frame();
    // Tracks the largest difference in any one colour channel and where it first occurred; alpha
    // is not compared.
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const glm::u8vec4 a = direct.At(x, y), b = shown.At(x, y);
        for (int c = 0; c < 3; ++c)
          if (std::abs(int(a[c]) - int(b[c])) > worst) {
            worst = std::abs(int(a[c]) - int(b[c]));
            wx = x;
            wy = y;
          }
      }
    EXPECT_LE(worst, 3) << "at (" << wx << ", " << wy << "): direct " << Describe(direct.At(wx, wy)) << ", retained "
                        << Describe(shown.At(wx, wy));
    EXPECT_EQ(kept->stats().retained, step.retained);
    // A step marked -1 puts no condition on the pixel count.
    if (step.redrawn == 0) EXPECT_EQ(kept->stats().redrawnPixels, 0);
  }
}

}  // namespace
}  // namespace brim::test
