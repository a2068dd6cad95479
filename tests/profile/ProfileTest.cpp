#include <gtest/gtest.h>

#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {
namespace {

TEST(ProfileTest, FirstRunWritesTheStartingProfile) {
  Prefs p;
  setInititialValue(p);
  EXPECT_EQ(p.GetInt("isFirtsPlay"), 1);
  EXPECT_EQ(p.GetInt("credits"), 30);
  EXPECT_EQ(p.GetInt("token"), 2000);
  EXPECT_EQ(p.GetInt("Xp", -1), 0);
  EXPECT_EQ(p.GetInt("SelectedCarIndex"), 2);
  EXPECT_EQ(p.GetInt("ControllerType", -1), 0);
  EXPECT_EQ(p.GetString("isAutoSpeed"), "Off");
  EXPECT_EQ(p.GetString("DifficultyLevel"), "Medium");
  EXPECT_EQ(p.GetString("username"), "Player");
  EXPECT_EQ(p.GetString("NotificationFrequency"), "Frequently");
  for (const char* k : {"Vibration", "InGameDialogues", "NotificationRaceReminders", "NotificationDailyRewards",
                        "NotificationShopOffer", "NotificationEventChallenge"})
    EXPECT_EQ(p.GetString(k), "On") << k;
  for (const char* k : {"storyProgress", "level", "Tutorial", "chapterProgress"}) EXPECT_FALSE(p.HasKey(k)) << k;
}

TEST(ProfileTest, SecondRunLeavesPlayerChangesAlone) {
  Prefs p;
  setInititialValue(p);
  p.SetInt("credits", 999);
  p.SetString("username", "Vex");
  p.SetInt("SelectedCarIndex", 5);
  setInititialValue(p);
  EXPECT_EQ(p.GetInt("credits"), 999);
  EXPECT_EQ(p.GetString("username"), "Vex");
  EXPECT_EQ(p.GetInt("SelectedCarIndex"), 5);
}

TEST(ProfileTest, CareerAdvance) {
  struct Case {
    int level;
    int story;  // -1: absent
    int expect;
  };
  for (Case c : {Case{3, 4, 5}, Case{1, 5, 5}, Case{0, -1, 2}, Case{4, 5, 6}, Case{9, 10, 11}, Case{2, 3, 4}}) {
    Prefs p;
    p.SetInt(PrefKeys::PrefLevel, c.level);
    if (c.story >= 0) p.SetInt(PrefKeys::PrefStoryProgress, c.story);
    AdvanceCareer(p);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefStoryProgress), c.expect) << "level " << c.level << " story " << c.story;
  }
}

// Currency and experience sums stop at the edges of the 32-bit range instead of wrapping.
TEST(ProfileTest, SaturatingSumsAtTheBoundary) {
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    int current;
    long long change;
    int expect;
  };
  for (Case c : {Case{2147483000, 1000, kMax}, Case{kMax, 1, kMax}, Case{kMax - 1, 1, kMax}, Case{kMax, -1, kMax - 1},
                 Case{kMin, -1, kMin}, Case{-5, kMin, kMin}, Case{100, -30, 70}, Case{0, 0, 0},
                 Case{kMax, 9000000000000000000LL, kMax}, Case{kMin, -9000000000000000000LL, kMin},
                 Case{-10, kMax, kMax - 10}}) {
    EXPECT_EQ(SaturatingAdd(c.current, c.change), c.expect) << c.current << " + " << c.change;
  }
  Prefs p;
  p.SetInt("credits", 2147483000);
  EXPECT_EQ(AddSaturating(p, "credits", 1000), kMax);
  EXPECT_EQ(p.GetInt("credits"), kMax);
  EXPECT_EQ(AddSaturating(p, "Xp", 25), 25);  // absent reads 0
}

}  // namespace
}  // namespace brim
