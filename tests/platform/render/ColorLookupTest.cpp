/*
 * Checks colour grading on two levels: the lookup table by itself, and the filter that applies it
 * to rendered frames. Tables are made by the built-in functions or from a strip image, and their
 * entries and samples are compared with luminance worked out by hand. The rendering tests put a
 * table and a blend into the filter, draw a frame and read pixels back. Both routes are covered,
 * grading inside the 3D pass and grading an offscreen scene afterwards, and the UI is drawn last
 * so that it stays ungraded.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/render/ColorLookupTable.h"
#include "RenderFixture.h"

namespace brim::test {
namespace {

// A strip in the usual layout, each entry made by f from its 0..255 red, green, blue.
template <class F>
Image Strip(int n, F f) {
  // The strip is n tiles side by side, each n by n: blue picks the tile, red the column and green
  // the row. With n = 16 that is 256x16, and the entry r = 3, g = 0, b = 2 lands at x = 35, y =
  // 15, the bottom row.
  Image img(n * n, n);
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        // Spreads the index over 0 to 255 so both ends are exact. For n = 16 the step is 17. n
        // must be at least 2, or the division is by zero.
        auto level = [&](int i) { return static_cast<std::uint8_t>(i * 255 / (n - 1)); };
        const glm::u8vec3 c = f(glm::u8vec3(level(r), level(g), level(b)));
        img.Set(b * n + r, n - 1 - g, {c.r, c.g, c.b, 255});  // green grows upward
      }
  return img;
}

struct GradeCase {
  const char* name;
  ColorLookupTable table;
  float blend;
  glm::vec4 boxColour;
  glm::vec4 expected;
};

class ColorLookupTest : public RenderTest {};

TEST_F(ColorLookupTest, GradesTheSceneButNotTheUI) {
  std::string error;
  auto invert = ColorLookupTable::FromStrip(
      Strip(16, [](glm::u8vec3 c) { return glm::u8vec3(255 - c.r, 255 - c.g, 255 - c.b); }), &error);
  auto identityStrip = ColorLookupTable::FromStrip(Strip(16, [](glm::u8vec3 c) { return c; }), &error);
  // Both tables are dereferenced in the case list below, so a failed load has to stop the test
  // here.
  ASSERT_TRUE(invert && identityStrip) << error;
  const float redLuma = 0.2126f;
  const glm::vec4 red{1, 0, 0, 1};
  const glm::vec4 odd{0.3f, 0.6f, 0.9f, 1};  // between table entries: checks sampling at texel centres
  const GradeCase cases[] = {
      {"black and white turns red grey", ColorLookupTable::Grayscale(), 1.0f, red, glm::vec4(redLuma)},
      {"half blend is halfway", ColorLookupTable::Grayscale(), 0.5f, red,
       {(1 + redLuma) / 2, redLuma / 2, redLuma / 2, 1}},
      {"blend 0 leaves it alone", ColorLookupTable::Grayscale(), 0.0f, red, red},
      {"identity table changes nothing", ColorLookupTable::Identity(), 1.0f, odd, odd},
      {"identity strip changes nothing", *identityStrip, 1.0f, odd, odd},
      {"inverting strip inverts", *invert, 1.0f, odd, {0.7f, 0.4f, 0.1f, 1}},
  };
  // Every case runs through both routes and must give the same colours.
  for (bool postPass : {false, true}) {
    for (const GradeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (postPass ? " (post pass)" : " (in the 3D pass)"));
      filter_->SetTable(c.table);
      filter_->SetBlend(c.blend);
      FrameParams p = Params();
      // An inactive filter offers nothing to apply, so the post-pass round then draws straight to
      // the frame and skips Apply as well. Both places must test the same condition, or the scene
      // would stay in the offscreen target.
      if (postPass && filter_->active()) {
        RenderTarget* scene = filter_->SceneTarget(kWidth, kHeight);
        ASSERT_NE(scene, nullptr);
        renderer_->BeginFrame(p, *scene);
      } else {
        // Set only for the in-pass route; the post-pass round grades in Apply instead.
        if (!postPass) p.colourFilter = filter_.get();
        renderer_->BeginFrame(p, kWidth, kHeight);
      }
      renderer_->Draw(*box_, glm::mat4(1), Unlit(c.boxColour));
      renderer_->EndFrame();
      // Apply runs after the scene is finished and before the UI begins. Later, it would grade the
      // panel too.
      if (postPass && filter_->active()) filter_->Apply(kWidth, kHeight);
      ui_->BeginFrame(kWidth, kHeight);
      UIStyle panel;
      panel.colour = red;
      ui_->DrawRect({0, 0, 40, 40}, panel);
      ui_->EndFrame();
      const Image img = Frame();
      EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, c.expected, 3);
      EXPECT_PIXEL_NEAR(img, 20, 20, red, 1);  // the UI is never graded
    }
  }
  // Leaves the filter at blend 0, where it changes nothing, so this table cannot colour later
  // drawing.
  filter_->SetBlend(0);
}

TEST(ColorLookupTableTest, StripOfTheWrongShapeIsRefused) {
  std::string error;
  // The width must be the square of the height: 15 would need 225, not 256, while 32 needs exactly
  // 1024. The message must quote the size it was given.
  EXPECT_FALSE(ColorLookupTable::FromStrip(Image(256, 15), &error));
  EXPECT_NE(error.find("256x15"), std::string::npos) << error;
  EXPECT_FALSE(ColorLookupTable::FromStrip(Image(), &error));
  EXPECT_TRUE(ColorLookupTable::FromStrip(Image(1024, 32), &error));
}

TEST_F(ColorLookupTest, ClearColourIsGradedToo) {
  filter_->SetTable(ColorLookupTable::Grayscale());
  filter_->SetBlend(1.0f);
  FrameParams p = Params();
  // Nothing is drawn, so the pixel shows the clear colour alone. Pure blue turns into grey at
  // blue's luminance weight, 0.0722.
  p.clearColour = {0, 0, 1, 1};
  p.colourFilter = filter_.get();
  renderer_->BeginFrame(p, kWidth, kHeight);
  renderer_->EndFrame();
  EXPECT_PIXEL_NEAR(Frame(), 5, 5, glm::vec4(0.0722f), 2);
  filter_->SetBlend(0);
}

TEST(ColorLookupTableTest, SampleInterpolatesAndResamplingKeepsTheGrade) {
  const ColorLookupTable gray = ColorLookupTable::Grayscale(16);
  const glm::vec3 odd{0.3f, 0.6f, 0.9f};
  // Comes to about 0.558. In a 16-entry table 0.3 falls at 4.5, halfway between two entries, so
  // the sample has to interpolate.
  const float luma = 0.2126f * odd.r + 0.7152f * odd.g + 0.0722f * odd.b;
  EXPECT_NEAR(gray.Sample(odd).r, luma, 0.01f);
  EXPECT_NEAR(ColorLookupTable::Identity(16).Sample(odd).g, 0.6f, 0.01f);
  const ColorLookupTable fine = gray.Resampled(64);
  EXPECT_EQ(fine.size(), 64);
  EXPECT_NEAR(fine.Sample(odd).g, luma, 0.01f);
  // Resampling keeps the ends of the grid fixed, so full red is index 63 in the fine table and 15
  // in the coarse one, with identical bytes.
  EXPECT_EQ(fine.Entry(63, 0, 0), gray.Entry(15, 0, 0));
}

TEST(ColorLookupTableTest, GrayscaleEntriesAreLuminance) {
  const ColorLookupTable t = ColorLookupTable::Grayscale(16);
  EXPECT_EQ(t.Entry(15, 15, 15), glm::u8vec3(255));
  EXPECT_EQ(t.Entry(0, 0, 0), glm::u8vec3(0));
  // 0.2126 * 255 is about 54.2 and 0.7152 * 255 about 182.4, stored as whole bytes.
  EXPECT_EQ(t.Entry(15, 0, 0), glm::u8vec3(54));
  EXPECT_EQ(t.Entry(0, 15, 0), glm::u8vec3(182));
}

}  // namespace
}  // namespace brim::test
