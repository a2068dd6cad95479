// The option rules both settings screens use: cycles, toggles, the device's quality ceiling,
// what each level turns on, and damaged stored values.
#include "presentation/SettingsOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/TestWorld.h"

namespace brim {
namespace {

using namespace settings;

// A size exactly on a limit belongs to the lower level: 4096 MB gives 1 and 4097 MB gives 2. The
// step to 3 is only bracketed, between 6144 and 7500 MB. A reading of 0 MB gives the lowest level.
TEST(SettingsOptions, DeviceMemoryGivesTheQualityCeiling) {
  struct Case {
    int mb, max;
  };
  // 2048 MB is 2.0 GB, which is not above 2.
  for (Case c : {Case{1024, 0}, Case{2048, 0}, Case{2049, 1}, Case{3700, 1}, Case{4096, 1}, Case{4097, 2},
                 Case{5600, 2}, Case{6144, 2}, Case{7500, 3}, Case{0, 0}})
    EXPECT_EQ(MaxQualityForMemory(c.mb), c.max) << c.mb << " MB";
}

TEST(SettingsOptions, DifficultyCyclesBothWays) {
  struct Case {
    const char* from;
    const char* forward;
    const char* backward;
  };
  // Matching is case-sensitive, and an unknown or empty word steps just as "Hard" does: forward to
  // "Easy", backward to "Medium".
  for (Case c : {Case{"Easy", "Medium", "Hard"}, Case{"Medium", "Hard", "Easy"}, Case{"Hard", "Easy", "Medium"},
                 Case{"hard", "Easy", "Medium"}, Case{"", "Easy", "Medium"}}) {
    EXPECT_EQ(NextDifficulty(c.from, true), c.forward) << c.from;
    EXPECT_EQ(NextDifficulty(c.from, false), c.backward) << c.from;
  }
}

TEST(SettingsOptions, FrequencyForwardAndBackwardComeRoundInThree) {
  std::string f = "Frequently";
  std::vector<std::string> seen;
  // The assignment inside push_back feeds each result into the next step. Three steps end on
  // "Frequently" again, which is where the backward loop below must start.
  for (int i = 0; i < 3; ++i) seen.push_back(f = NextFrequency(f, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"Occasionally", "Sometimes", "Frequently"}));
  seen.clear();
  for (int i = 0; i < 3; ++i) seen.push_back(f = NextFrequency(f, false));
  EXPECT_EQ(seen, (std::vector<std::string>{"Sometimes", "Occasionally", "Frequently"}));
  // An unknown word lands on "Frequently" in either direction, whereas for difficulty the
  // direction still matters.
  EXPECT_EQ(NextFrequency("Off", true), "Frequently");
  EXPECT_EQ(NextFrequency("Off", false), "Frequently");
}

TEST(SettingsOptions, ToggleTurnsAnythingButOnIntoOn) {
  EXPECT_EQ(NextToggle("On"), "Off");
  EXPECT_EQ(NextToggle("Off"), "On");
  EXPECT_EQ(NextToggle("on"), "On");
  EXPECT_EQ(NextToggle("garbage"), "On");
}

TEST(SettingsOptions, QualityLevelsNameAndFeatures) {
  struct Case {
    int q;
    const char* name;
    QualityFeatures f;
  };
  // The flags fill QualityFeatures in its declared field order, so reordering those fields changes
  // what these rows mean. High and Ultra expect the same five flags and differ here only in name.
  for (Case c : {Case{0, "Low", {false, false, false, false, false}}, Case{1, "Medium", {false, true, false, true, false}},
                 Case{2, "High", {true, true, true, true, true}}, Case{3, "Ultra", {true, true, true, true, true}}}) {
    QualityFeatures got{};
    // An ASSERT, because the flags compared below mean nothing if the call did not fill them.
    ASSERT_TRUE(FeaturesFor(c.q, &got));
    EXPECT_EQ(QualityName(c.q), c.name);
    EXPECT_EQ(got.antiAliasing, c.f.antiAliasing) << c.name;
    EXPECT_EQ(got.shadows, c.f.shadows) << c.name;
    EXPECT_EQ(got.particles, c.f.particles) << c.name;
    EXPECT_EQ(got.anisotropicTextures, c.f.anisotropicTextures) << c.name;
    EXPECT_EQ(got.reflections, c.f.reflections) << c.name;
  }
  QualityFeatures unused{};
  // Levels outside 0 to 3 are refused by the return value, while QualityName still answers with
  // the number as text.
  EXPECT_FALSE(FeaturesFor(4, &unused));
  EXPECT_FALSE(FeaturesFor(-1, &unused));
  EXPECT_EQ(QualityName(7), "7");
}

TEST(SettingsOptions, DamagedStoredValuesReadAsDefaults) {
  TestWorld w;
  Prefs& p = w.prefs();
  // Nothing has been written yet, so this covers the absent key.
  EXPECT_FLOAT_EQ(StoredVolume(p, "MasterVolume"), kDefaultVolume);
  struct Case {
    float stored, read;
  };
  // Both ends of 0 to 1 are valid. Values outside are replaced, not clamped: 3.0 reads as the
  // default, not as 1.0. NaN needs its own case because it compares false with both limits.
  for (Case c : {Case{0.25f, 0.25f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{3.0f, kDefaultVolume},
                 Case{-0.5f, kDefaultVolume}, Case{std::numeric_limits<float>::quiet_NaN(), kDefaultVolume},
                 Case{std::numeric_limits<float>::infinity(), kDefaultVolume}}) {
    p.SetFloat("MasterVolume", c.stored);
    EXPECT_FLOAT_EQ(StoredVolume(p, "MasterVolume"), c.read) << c.stored;
  }
  p.SetString("MusicVolume", "loud");  // the wrong type altogether
  EXPECT_FLOAT_EQ(StoredVolume(p, "MusicVolume"), kDefaultVolume);

  EXPECT_EQ(StoredQuality(p, 2), 2);  // absent: the device maximum
  p.SetInt("GraphicsQuality", 1);
  EXPECT_EQ(StoredQuality(p, 2), 1);
  // A negative level falls back to the device maximum passed in, here 2, and is not raised to 0.
  p.SetInt("GraphicsQuality", -3);
  EXPECT_EQ(StoredQuality(p, 2), 2);
  p.SetString("GraphicsQuality", "High");
  EXPECT_EQ(StoredQuality(p, 2), 2);
}

}  // namespace
}  // namespace brim
