#include <gtest/gtest.h>

#include "app/QualityPick.h"
#include "presentation/SettingsOptions.h"
#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"

namespace brim {
namespace {

using namespace quality_pick;

TEST(QualityPick, TellsSoftwareRasterisersByName) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.7, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Google SwiftShader", true},
      {"Microsoft Basic Render Driver", true},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
  EXPECT_EQ(FirstGuess("llvmpipe", 3), 1);  // Medium on the CPU
  EXPECT_EQ(FirstGuess("llvmpipe", 0), 0);  // never above the device's maximum
  EXPECT_EQ(FirstGuess("NVIDIA GeForce GTX 1060", 2), 2);
}

TEST(QualityPick, PicksOnceForEachRendererAndDisplayAndKeepsThePlayersChoice) {
  Prefs prefs;
  // A fresh profile on a software rasteriser: Medium, picked by the game, not yet measured.
  Start s = OnWindowStart(prefs, "llvmpipe", 60, 3);
  EXPECT_TRUE(s.automatic);
  EXPECT_FALSE(s.measured);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::PrefGraphicsQuality, -1), 1);
  EXPECT_TRUE(settings::QualityShownAsPicked(prefs));

  // The same display again: what the last race lowered it to stays, and a race that kept up
  // is not measured again.
  prefs.SetInt(PrefKeys::PrefGraphicsQuality, 0);
  MarkMeasured(prefs);
  s = OnWindowStart(prefs, "llvmpipe", 60, 3);
  EXPECT_EQ(s.level, 0);
  EXPECT_TRUE(s.measured);

  // Another display rate or another renderer: picked afresh.
  s = OnWindowStart(prefs, "llvmpipe", 144, 3);
  EXPECT_EQ(s.level, 1);
  EXPECT_FALSE(s.measured);
  s = OnWindowStart(prefs, "AMD Radeon RX 6600", 144, 3);
  EXPECT_EQ(s.level, 3);

  // The player's own level is kept on any renderer, and capped by the device as before.
  settings::MarkQualityChosen(prefs);
  prefs.SetInt(PrefKeys::PrefGraphicsQuality, 2);
  s = OnWindowStart(prefs, "llvmpipe", 60, 3);
  EXPECT_FALSE(s.automatic);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(prefs.GetInt(PrefKeys::PrefGraphicsQuality, -1), 2);
  EXPECT_FALSE(settings::QualityShownAsPicked(prefs));
  EXPECT_EQ(OnWindowStart(prefs, "llvmpipe", 60, 1).level, 1);
}

TEST(QualityPick, LabelSaysWhenTheGamePicked) {
  Prefs prefs;
  EXPECT_FALSE(settings::QualityShownAsPicked(prefs));  // headless: no pick was ever made
  EXPECT_EQ(settings::QualityLabel(1, false), "Medium");
  EXPECT_EQ(settings::QualityLabel(1, true), "Medium (auto)");
  EXPECT_EQ(settings::QualityLabel(7, false), "7");
}

TEST(QualityPick, RaceFramesStepTheLevelDownUntilTheyKeepUp) {
  struct Case {
    const char* what;
    double frameMs;
    int level;
    int expectLower;  // -1: settles
  };
  const Case cases[] = {
      {"well inside the period", 9.0, 2, -1},
      {"just inside the slack", 16.7 * 1.1, 2, -1},
      {"a missed refresh", 24.0, 2, 1},
      {"missed at Low: nothing lower", 40.0, 0, -1},
  };
  for (const Case& c : cases) {
    RaceFrameWatch w(60);
    int verdict = -1;
    int frames = 0;
    while (!w.settled() && verdict < 0 && frames < 1000) {
      verdict = w.Add(c.frameMs, c.level);
      ++frames;
    }
    EXPECT_EQ(frames, RaceFrameWatch::kSkip + RaceFrameWatch::kSample) << c.what;
    EXPECT_EQ(verdict, c.expectLower) << c.what;
    EXPECT_EQ(w.settled(), c.expectLower < 0) << c.what;
  }

  // The race's first frames (loading, uploads) do not count, a few slow frames in a sample do
  // not outvote the rest, and a restart begins a new sample.
  RaceFrameWatch w(60);
  for (int i = 0; i < RaceFrameWatch::kSkip; ++i) EXPECT_EQ(w.Add(500.0, 3), -1);
  int verdict = -1;
  for (int i = 0; i < RaceFrameWatch::kSample; ++i) verdict = w.Add(i % 10 == 0 ? 80.0 : 12.0, 3);
  EXPECT_EQ(verdict, -1);
  EXPECT_TRUE(w.settled());
  EXPECT_NEAR(w.lastMedianMs(), 12.0, 1e-9);
  EXPECT_EQ(w.Add(100.0, 3), -1);  // settled: stays so
  RaceFrameWatch unknownRate(0);   // a display that reports no rate counts as 60 Hz
  EXPECT_NEAR(unknownRate.periodMs(), 1000.0 / 60.0, 1e-9);
}

}  // namespace
}  // namespace brim
