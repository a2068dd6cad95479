/*
 * Checks the rules of the stored player profile: starting values, career progress, the quick-race
 * choice, the carry-over of earlier saves and the currency sums. The cases fill a fresh Prefs,
 * call the profile functions on it and compare what comes back, so the stored keys are what links
 * one function to the next. AdvanceCareer raises the story and win counts, and OpenRacesInChapter,
 * OpenChapters and QuickRaceTarget answer from them. In the career tables -1 means a key left
 * unwritten, which is not the same as a stored 0.
 */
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
  // The fallback of -1 tells a stored 0 from a missing key; ControllerType below is read the same
  // way.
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
  // These values differ from the starting 30, "Player" and 2, so a second call that wrote the
  // defaults again would show.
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
  // The chapter key stays unset, so the level alone places the race. Winning level 3 lifts a story
  // of 4 to 3 + 2 = 5; winning level 1 would give 3, so a story of 5 stays.
  for (Case c : {Case{3, 4, 5}, Case{1, 5, 5}, Case{0, -1, 2}, Case{4, 5, 6}, Case{9, 10, 11}, Case{2, 3, 4}}) {
    Prefs p;
    p.SetInt(PrefKeys::PrefLevel, c.level);
    if (c.story >= 0) p.SetInt(PrefKeys::PrefStoryProgress, c.story);
    AdvanceCareer(p);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefStoryProgress), c.expect) << "level " << c.level << " story " << c.story;
  }
}

// A win, as the race end applies it, from stored values to the keys written and what then
// opens: chapters by the tens of "chapterProgress", races by "storyProgress".
TEST(ProfileTest, CareerWinsOpenRacesAndChaptersAcrossChapters) {
  struct Case {
    const char* name;
    int chapter, level, story, won;  // -1: absent
    int storyAfter, wonAfter, chapters;
    int openInChapter[kChapterCount];
  };
  // A race's place in the career is chapter * 10 + level, counted from 0. A win lifts the win
  // count to at least that place plus 1 and the story to at least plus 2: chapter 1, level 0 is
  // place 10 and gives 11 and 12. The last race, place 49, gives 50 wins, but the story stops at
  // 50.
  const Case cases[] = {
      {"first win", -1, 0, 1, -1, 2, 1, 1, {2, 0, 0, 0, 0}},
      {"chapter 1 ends", 0, 9, 10, 9, 11, 10, 2, {10, 1, 0, 0, 0}},
      {"chapter 2 begins", 1, 0, 11, 10, 12, 11, 2, {10, 2, 0, 0, 0}},
      {"chapter 3 ends", 2, 9, 30, 29, 31, 30, 4, {10, 10, 10, 1, 0}},
      {"final boss", 4, 9, 50, 49, 50, 50, 5, {10, 10, 10, 10, 10}},
      {"replay keeps both counts", 0, 3, 25, 24, 25, 24, 3, {10, 10, 5, 0, 0}},
      {"replay counts a win the old build never did", 0, 3, 11, -1, 11, 4, 1, {10, 1, 0, 0, 0}},
      {"chapter outside the career plays the first", 9, 2, 3, 2, 4, 3, 1, {4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs p;
    if (c.chapter >= 0) p.SetInt(PrefKeys::PrefChapter, c.chapter);
    p.SetInt(PrefKeys::PrefLevel, c.level);
    p.SetInt(PrefKeys::PrefStoryProgress, c.story);
    if (c.won >= 0) p.SetInt(PrefKeys::PrefChapterProgress, c.won);
    AdvanceCareer(p);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefStoryProgress), c.storyAfter);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefChapterProgress), c.wonAfter);
    // Chapters follow the win count and races the story count, so the two can differ: story 11
    // with 4 wins opens one race of the second chapter while OpenChapters still says 1.
    EXPECT_EQ(OpenChapters(p), c.chapters);
    for (int ch = 0; ch < kChapterCount; ++ch) EXPECT_EQ(OpenRacesInChapter(p, ch), c.openInChapter[ch]) << "chapter " << ch;
  }
}

TEST(ProfileTest, QuickRaceTakesTheNextUnwonRaceUntilAllAreWon) {
  struct Case {
    int story, won;  // -1: absent
    int target;
  };
  // Targets count from 0, so after 10 wins the next race is 10. With all 50 won the answer is -1,
  // and a story of 80 without a win count is held to the last race, 49.
  for (const Case c : {Case{-1, -1, 1}, Case{1, 0, 0}, Case{11, 10, 10}, Case{37, 36, 36}, Case{50, 49, 49},
                       Case{50, 50, -1}, Case{80, -1, 49}}) {
    SCOPED_TRACE("story " + std::to_string(c.story) + " won " + std::to_string(c.won));
    Prefs p;
    if (c.story >= 0) p.SetInt(PrefKeys::PrefStoryProgress, c.story);
    if (c.won >= 0) p.SetInt(PrefKeys::PrefChapterProgress, c.won);
    EXPECT_EQ(QuickRaceTarget(p), c.target);
  }
}

// A profile of the build that knew one chapter opens where it was: its wins count for the
// chapters, and the races it "opened" by replaying the last one come back to the first chapter.
TEST(ProfileTest, EarlierProfilesKeepTheirPlaceInTheCareer) {
  struct Case {
    int story, won, level;  // -1: absent
    int storyAfter, wonAfter, levelAfter;
  };
  for (const Case c : {Case{-1, -1, -1, -1, -1, -1}, Case{1, -1, 0, 1, 0, 0}, Case{6, -1, 4, 6, 5, 4},
                       Case{11, -1, 9, 11, 10, 9}, Case{37, -1, 10, 11, 10, 9}, Case{37, 36, 3, 37, 36, 3}}) {
    SCOPED_TRACE("story " + std::to_string(c.story));
    Prefs p;
    if (c.story >= 0) p.SetInt(PrefKeys::PrefStoryProgress, c.story);
    if (c.won >= 0) p.SetInt(PrefKeys::PrefChapterProgress, c.won);
    if (c.level >= 0) p.SetInt(PrefKeys::PrefLevel, c.level);
    // A missing win count becomes the story minus 1, so story 6 gives 5. Story 37 without one
    // falls back to 11, with 10 wins and level 9; beside a stored 36 it is kept.
    UpgradeCareerKeys(p);
    UpgradeCareerKeys(p);  // a second look changes nothing
    EXPECT_EQ(p.GetInt(PrefKeys::PrefStoryProgress, -1), c.storyAfter);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefChapterProgress, -1), c.wonAfter);
    EXPECT_EQ(p.GetInt(PrefKeys::PrefLevel, -1), c.levelAfter);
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
  // The changes of nineteen digits fit long long but not int, so narrowing the change before the
  // sum is clamped would give a wrong result.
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
