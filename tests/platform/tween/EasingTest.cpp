// Curve formulas, names, and that a tween's value follows its curve frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/tween/Easing.h"
#include "platform/tween/TweenFixture.h"

namespace brim {
namespace {

struct EaseCase {
  Ease ease;
  float at[4];  // value at t = 0, 0.25, 0.5, 1
};

// The values follow from the formulas: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and InOutCubic
// there is 4 * 0.25^3 = 0.0625.
const EaseCase kCases[] = {
    {Ease::Linear, {0.0f, 0.25f, 0.5f, 1.0f}},
    {Ease::OutQuad, {0.0f, 0.4375f, 0.75f, 1.0f}},
    {Ease::InOutQuad, {0.0f, 0.125f, 0.5f, 1.0f}},
    {Ease::InQuad, {0.0f, 0.0625f, 0.25f, 1.0f}},
    {Ease::OutCubic, {0.0f, 0.578125f, 0.875f, 1.0f}},
    {Ease::InOutCubic, {0.0f, 0.0625f, 0.5f, 1.0f}},
};
const float kTimes[4] = {0.0f, 0.25f, 0.5f, 1.0f};

TEST(Easing, CurvesGiveTheirFormulaValues) {
  for (const EaseCase& c : kCases)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(Easing::Evaluate(c.ease, kTimes[i]), c.at[i], 1e-6f)
          << Easing::Name(c.ease) << " at " << kTimes[i];
}

TEST(Easing, EveryCurveRunsFromZeroToOneAndClampsItsInput) {
  for (const EnumName& n : Easing::Names()) {
    Ease e = static_cast<Ease>(n.value);
    EXPECT_NEAR(Easing::Evaluate(e, 0.0f), 0.0f, 1e-6f) << n.name;
    EXPECT_NEAR(Easing::Evaluate(e, 1.0f), 1.0f, 1e-6f) << n.name;
    // Exact equality is fair, since a clamped input gives the very same evaluation.
    EXPECT_EQ(Easing::Evaluate(e, -1.0f), Easing::Evaluate(e, 0.0f)) << n.name;
    EXPECT_EQ(Easing::Evaluate(e, 2.0f), Easing::Evaluate(e, 1.0f)) << n.name;
  }
}

TEST(Easing, OutBackOvershootsBeforeSettling) {
  float peak = 0.0f;
  // The end points cannot show an overshoot, so the curve is sampled at 101 points.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Easing::Evaluate(Ease::OutBack, i / 100.0f));
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(peak, 1.15f);
}

TEST(Easing, NamesRoundTripAndUnknownNamesAreRefused) {
  for (const EnumName& n : Easing::Names()) {
    Ease e = Ease::Linear;
    ASSERT_TRUE(Easing::FromName(n.name, e)) << n.name;
    EXPECT_EQ(std::string(Easing::Name(e)), n.name);
  }
  Ease e = Ease::OutBack;
  // Names are case-sensitive. A refused name must leave the output alone, which is why e starts as
  // something other than the Linear used above.
  EXPECT_FALSE(Easing::FromName("outquad", e));
  EXPECT_FALSE(Easing::FromName("", e));
  EXPECT_EQ(e, Ease::OutBack);
}

// The same table through a running tween: 1 s tween from 0 to 8, one frame per quarter.
using EasingTween = TweenFixture;

TEST_F(EasingTween, TweenValueFollowsTheCurveAtEachFrame) {
  for (const EaseCase& c : kCases) {
    // The tween reads its start from here, so each curve has to begin at 0 again. For OutQuad the
    // first quarter then gives 8 * 0.4375 = 3.5.
    value = 0.0f;
    Float(8.0f, 1.0f).SetEase(c.ease);
    Step(0.25f);
    EXPECT_NEAR(value, 8.0f * c.at[1], 1e-5f) << Easing::Name(c.ease);
    Step(0.25f);
    EXPECT_NEAR(value, 8.0f * c.at[2], 1e-5f) << Easing::Name(c.ease);
    // The last two quarters use up the second: the value is exactly 8 and the finished tween is
    // dropped before the next curve.
    Step(0.25f, 2);
    EXPECT_EQ(value, 8.0f) << Easing::Name(c.ease);
    EXPECT_EQ(tweens.count(), 0u);
  }
}

}  // namespace
}  // namespace brim
