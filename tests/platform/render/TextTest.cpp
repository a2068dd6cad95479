/*
 * Draws and measures text with real fonts, then checks where the ink lands, its colour and its
 * extent. Glyph shapes belong to the font, so expected positions come from its own MeasureText and
 * LineHeight, with some slack, and not from stored pictures. Draw() wraps one DrawText in a
 * complete UI frame and returns the capture, which FindInk() reduces to a bounding box. Measuring,
 * layout across atlas pages and font loading are also called directly, the loading tests without
 * the render fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>

#include "platform/render/Color.h"
#include "RenderFixture.h"

namespace brim::test {
namespace {

// Bounding box of pixels that are not the black background.
struct Ink {
  // Starts inside out, so the first inked pixel sets all four sides. The sides are inclusive: ink
  // from 10 to 19 is right - left + 1 = 10 pixels wide.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  // Check this before doing sums with the sides; on an empty box right - left would overflow.
  bool any() const { return right >= left; }
};

Ink FindInk(const Image& img) {
  Ink ink;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const glm::u8vec4 p = img.At(x, y);
      // Skips the faintest antialiased edge pixels, so the box can be slightly tighter than the
      // glyphs' true outline.
      if (p.r > 40 || p.g > 40 || p.b > 40) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  return ink;
}

class TextTest : public RenderTest {
 protected:
  Image Draw(Font& font, const std::vector<TextSpan>& runs, const Rect& rect, const TextStyle& style) {
    BeginUI();
    ui_->DrawText(font, runs, rect, style);
    ui_->EndFrame();
    return Frame();
  }
};

TEST_F(TextTest, TwoRunsKeepTheirColoursInTheirOwnHalves) {
  const glm::vec4 gold = ColorFromHex(0xFFD700);
  const glm::vec4 red = ColorFromHex(0xFF5555);
  TextStyle style;
  style.size = 40;
  const std::vector<TextSpan> runs = {{"GOLD", gold}, {"RED", red}};
  const Image img = Draw(*bold_, runs, {10, 10, 300, 60}, style);
  // The second run starts where the first one's advance ends, counted from the rect's left edge at
  // 10.
  const float split = 10 + bold_->MeasureText("GOLD", 40).x;

  int goldLeft = 0, goldRight = 0, redLeft = 0, redRight = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const glm::u8vec4 p = img.At(x, y);
      const bool left = static_cast<float>(x) < split;
      // The tight tolerance leaves out blended edge pixels. Gold and red differ by 130 in green
      // (0xD7 against 0x55), so no pixel counts as both.
      if (Distance(p, gold) <= 3) (left ? goldLeft : goldRight)++;
      if (Distance(p, red) <= 3) (left ? redLeft : redRight)++;
    }
  // Glyph interiors are fully covered, so they carry the run colour exactly.
  EXPECT_GT(goldLeft, 100);
  EXPECT_GT(redRight, 100);
  // Exactly none: one pixel here would mean that a run's colour had spilled into its neighbour.
  EXPECT_EQ(goldRight, 0);
  EXPECT_EQ(redLeft, 0);
}

struct AlignCase {
  HAlign h;
  VAlign v;
};

TEST_F(TextTest, AlignmentPlacesTheTextInsideTheRect) {
  const Rect box{20, 20, 280, 200};
  TextStyle style;
  style.size = 32;
  const float line = regular_->LineHeight(32);
  const float width = regular_->MeasureText("HH", 32).x;
  for (HAlign h : {HAlign::Left, HAlign::Centre, HAlign::Right}) {
    for (VAlign v : {VAlign::Top, VAlign::Middle, VAlign::Bottom}) {
      SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(h) << " v " << static_cast<int>(v));
      style.hAlign = h;
      style.vAlign = v;
      // An H has straight stems and no descender, so its ink comes close to the sides of the
      // measured width, while the line keeps empty space above and below it.
      const Ink ink = FindInk(Draw(*regular_, {{"HH", glm::vec4(1)}}, box, style));
      ASSERT_TRUE(ink.any());
      // The + 1 turns the inclusive last pixel into an edge: pixels 10 to 19 cover 10 to 20, with
      // the centre at 15.
      const float inkCentreX = (ink.left + ink.right + 1) * 0.5f;
      const float inkCentreY = (ink.top + ink.bottom + 1) * 0.5f;
      if (h == HAlign::Left) { EXPECT_NEAR(ink.left, box.x, 4); }
      if (h == HAlign::Centre) { EXPECT_NEAR(inkCentreX, box.x + box.w / 2, 3); }
      if (h == HAlign::Right) { EXPECT_NEAR(ink.right + 1, box.x + box.w, 4); }
      // Ink is the measured advance less the side bearings.
      EXPECT_LE(ink.right - ink.left + 1, width);
      EXPECT_GT(ink.right - ink.left + 1, 0.8f * width);
      if (v == VAlign::Top) {
        EXPECT_GE(ink.top, box.y);
        // The gap above a capital depends on the font, so it is bounded as a share of the line
        // height.
        EXPECT_LT(ink.top, box.y + 0.35f * line);
      }
      // Looser than the horizontal check, as the line box is what gets centred and capitals don't
      // sit exactly in its middle.
      if (v == VAlign::Middle) { EXPECT_NEAR(inkCentreY, box.y + box.h / 2, 0.2f * line); }
      if (v == VAlign::Bottom) {
        EXPECT_LE(ink.bottom + 1, box.y + box.h);
        EXPECT_GT(ink.bottom + 1, box.y + box.h - 0.35f * line);
      }
    }
  }
}

TEST_F(TextTest, WrappedTextStaysWithinTheWidth) {
  TextStyle style;
  style.size = 20;
  style.wrap = true;
  const Rect box{10, 10, 120, 200};
  const Image img = Draw(*regular_, {{"Finish the race in first place to win", glm::vec4(1)}}, box, style);
  const Ink ink = FindInk(img);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + 120);
  // Three lines of ink fit within about three line heights, so passing takes a fourth.
  EXPECT_GT(ink.bottom - ink.top, 3 * regular_->LineHeight(20));  // several lines
}

TEST_F(TextTest, OpacityFadesTheText) {
  TextStyle style;
  style.size = 40;
  style.opacity = 0.5f;
  const Image img = Draw(*bold_, {{"I", glm::vec4(1)}}, {10, 10, 100, 60}, style);
  int brightest = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) brightest = std::max(brightest, static_cast<int>(img.At(x, y).r));
  // The inside of the bold stem is fully covered, so the brightest pixel shows the opacity alone:
  // 255 * 0.5 is about 128.
  EXPECT_NEAR(brightest, 128, 3);
}

TEST_F(TextTest, BrokenUtf8DrawsAReplacementInsteadOfFailing) {
  TextStyle style;
  style.size = 30;
  // 0xFF can't occur in UTF-8 at all, and 0xC3 opens a two-byte sequence that the end of the
  // string cuts short.
  const Image img = Draw(*regular_, {{std::string("\xFF\xC3"), glm::vec4(1)}}, {10, 10, 200, 60}, style);
  EXPECT_TRUE(FindInk(img).any());
}

struct MeasureCase {
  const char* name;
  std::string text;
  // 0 turns wrapping off, leaving only explicit line breaks.
  float wrapWidth;
  int expectedLines;  // 0 = nothing to measure
};

TEST_F(TextTest, MeasureCountsLinesAndWidth) {
  const float line = regular_->LineHeight(24);
  // Used below as a wrap width with one pixel to spare: "one two" fits but a third word doesn't,
  // so six words take three lines.
  const float oneTwo = regular_->MeasureText("one two", 24).x;
  const MeasureCase cases[] = {
      {"empty", "", 0, 0},
      {"one line", "one two three", 0, 1},
      {"explicit break", "one\ntwo", 0, 2},
      {"wraps at spaces", "one two one two one two", oneTwo + 1, 3},
      {"long word breaks inside", "abcdefghijklmnopqrstuvwxyz", 60, 0},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 size = regular_->MeasureText(c.text, 24, c.wrapWidth);
    if (c.wrapWidth > 0) { EXPECT_LE(size.x, c.wrapWidth); }
    // The long word also has 0 here because its line count depends on the font; its height is
    // checked after the loop.
    if (c.expectedLines > 0) { EXPECT_FLOAT_EQ(size.y, c.expectedLines * line); }
    if (c.text.empty()) { EXPECT_EQ(size, glm::vec2(0)); }
  }
  const glm::vec2 longWord = regular_->MeasureText("abcdefghijklmnopqrstuvwxyz", 24, 60);
  // With no space to break at, the word must be split between letters, into at least four lines at
  // this width.
  EXPECT_GT(longWord.y, 3 * line);
  EXPECT_LT(regular_->MeasureText("A", 24).x, regular_->MeasureText("AA", 24).x);
  // Bigger sizes are measured from their own rasterisation, not scaled.
  EXPECT_NEAR(regular_->MeasureText("Brimvolt", 48).x, 2 * regular_->MeasureText("Brimvolt", 24).x, 4);
}

TEST_F(TextTest, GlyphsPastTheFirstAtlasPageStillDraw) {
  // At this size a page holds a few dozen glyphs, so this many distinct ones need a second.
  std::string all;
  // The 94 printable ASCII characters other than the space, which has no ink.
  for (char c = '!'; c <= '~'; ++c) all += c;
  TextStyle style;
  style.size = 500;
  std::vector<GlyphQuad> quads;
  // Calls the layout directly to see which page each quad samples. The rect is wide enough to keep
  // the whole string on one line.
  regular_->Layout({{all, glm::vec4(1)}}, {0, 0, 100000, 400}, style, quads);
  std::set<const Texture*> pages;
  for (const GlyphQuad& q : quads) {
    pages.insert(q.page);
    EXPECT_GE(q.uv.x, 0.0f);
    // Texture coordinates are fractions of a page, so a glyph reaching past 1 would sample outside
    // it.
    EXPECT_LE(q.uv.x + q.uv.w, 1.0f);
    EXPECT_LE(q.uv.y + q.uv.h, 1.0f);
  }
  EXPECT_GE(pages.size(), 2u);
  // The last glyph laid out lives on the newest page; it must show.
  style.size = 500;
  style.hAlign = HAlign::Centre;
  style.vAlign = VAlign::Middle;
  const Ink ink = FindInk(Draw(*regular_, {{"~", glm::vec4(1)}}, {0, 0, kWidth, kHeight}, style));
  ASSERT_TRUE(ink.any());
  EXPECT_GT(ink.right - ink.left, 100);
}

TEST(FontLoadTest, MissingOrBrokenFileIsAnError) {
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;

  const std::string junk = testing::TempDir() + "/not_a_font.ttf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it. This file opens but fails to parse, a different failure from the
  // missing path above.
  std::ofstream(junk) << "this is not a font";
  EXPECT_EQ(Font::Load(junk, &error), nullptr);
  EXPECT_NE(error.find(junk), std::string::npos) << error;
}

TEST(FontLoadTest, MeasuringNeedsNoWindow) {
  std::string error;
  // Nothing in this test opens a window, so loading and measuring must get by without creating
  // textures.
  auto font = Font::Load(Font::kRegularPath, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_GT(font->MeasureText("Garage", 24).x, 40);
  EXPECT_GT(font->LineHeight(24), 20);
}

}  // namespace
}  // namespace brim::test
