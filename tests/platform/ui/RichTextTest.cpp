// Colour and bold tags of labels.
#include <gtest/gtest.h>

#include "platform/ui/Text.h"

namespace brim {
namespace {

// Checks how label markup is split into runs of text that share one colour and weight, and how a
// label combines those runs with its own style. The constants are the colours the test strings
// name in hex, written as channel values over 255.
constexpr Color kWhite{1, 1, 1, 1};
// Matches FFD700 in the test strings: hex D7 is 215, and alpha is 1 because the tag gives none.
constexpr Color kGold{1.0f, 215 / 255.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0x55 / 255.0f, 0x55 / 255.0f, 1.0f};

// A closing tag restores the enclosing style, so "c" turns red again after the nested gold "b".
// Markup that is not recognised stays in the text and joins its neighbours in one run, and a tag
// pair with nothing inside adds no run.
TEST(RichText, ParsesIntoRuns) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", "Credits: 30", {{"Credits: 30", kWhite, false}}},
      {"empty", "", {}},
      {"one colour run",
       "Won <color=#FFD700>500</color> credits",
       {{"Won ", kWhite, false}, {"500", kGold, false}, {" credits", kWhite, false}}},
      {"lower-case hex with alpha", "<color=#ffd70080>x</color>", {{"x", {kGold.r, kGold.g, kGold.b, 128 / 255.0f}, false}}},
      {"nested colours",
       "<color=#FF5555>a<color=#FFD700>b</color>c</color>d",
       {{"a", kRed, false}, {"b", kGold, false}, {"c", kRed, false}, {"d", kWhite, false}}},
      {"bold inside colour",
       "<color=#FFD700>x<b>y</b></color>",
       {{"x", kGold, false}, {"y", kGold, true}}},
      {"unknown tag stays text", "<i>hi</i>", {{"<i>hi</i>", kWhite, false}}},
      {"named colour is not a tag", "<color=red>r</color>", {{"<color=red>r</color>", kWhite, false}}},
      {"bad hex stays text", "<color=#GG0000>r", {{"<color=#GG0000>r", kWhite, false}}},
      {"unclosed tag runs to the end", "a<color=#FFD700>b", {{"a", kWhite, false}, {"b", kGold, false}}},
      {"stray closing tag stays text", "a</color>b</b>", {{"a</color>b</b>", kWhite, false}}},
      {"lone angle brackets", "1 < 2 > 0 <", {{"1 < 2 > 0 <", kWhite, false}}},
      {"bracket before a tag", "<<b>x</b>", {{"<", kWhite, false}, {"x", kWhite, true}}},
      {"only tags", "<b></b><color=#FFD700></color>", {}},
  };
  for (auto& c : cases) EXPECT_EQ(Text::ParseRichText(c.text, kWhite, false), c.runs) << c.name;
}

TEST(RichText, LabelStripsTagsAndFollowsItsStyle) {
  Text t;
  t.SetText("<color=#FFD700>2k</color> tokens");
  EXPECT_EQ(t.text(), "<color=#FFD700>2k</color> tokens");
  EXPECT_EQ(t.plainText(), "2k tokens");
  // Set after the text, so the runs must follow the current style and not the one in force when
  // SetText was called.
  t.bold = true;
  ASSERT_EQ(t.runs().size(), 2u);
  EXPECT_TRUE(t.runs()[1].bold);
  t.color = {0, 0, 0, 1};
  // Run 1 is the untagged " tokens", which takes the label's colour; run 0 carries the colour from
  // its tag.
  EXPECT_EQ(t.runs()[1].color, (Color{0, 0, 0, 1}));
  t.richText = false;
  EXPECT_EQ(t.plainText(), t.text());
  ASSERT_EQ(t.runs().size(), 1u);
}

}  // namespace
}  // namespace brim
