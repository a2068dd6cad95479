/*
 * Keeps the rules for the stored profile: first-run values, career position and progress, and
 * saturating sums. The functions hold no state; they read and write integers and strings in Prefs.
 * A career race is one number over all chapters, split into chapter and level only for storage.
 * AdvanceCareer moves the two progress counters that OpenChapters, OpenRacesInChapter and
 * QuickRaceTarget read.
 */
#include "profile/Profile.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"

namespace brim {

void setInititialValue(Prefs& p) {
  // The flag written next makes later calls return here, so the player's own settings are not
  // reset.
  if (p.GetInt(PrefKeys::PrefFirstPlay, 0) != 0) return;
  p.SetInt(PrefKeys::PrefFirstPlay, 1);
  p.SetInt(PrefKeys::PrefCredits, Wallet::initialCredits);
  p.SetInt(PrefKeys::PrefTokens, Wallet::initialTokens);
  p.SetInt(PrefKeys::PrefXp, Wallet::initialXp);
  p.SetInt(PrefKeys::PrefSelectedCarKey, 2);
  p.SetInt(PrefKeys::PrefSettingsControllerType, 0);
  p.SetString(PrefKeys::PrefSettingsVibration, "On");
  p.SetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
  p.SetString(PrefKeys::PrefSettingsIsAutoSpeed, "Off");
  p.SetString(PrefKeys::PrefSettingsInGameDialogues, "On");
  p.SetString(PrefKeys::PrefNotificationFrequency, "Frequently");
  p.SetString(PrefKeys::PrefNotificationRaceReminders, "On");
  p.SetString(PrefKeys::PrefNotificationDailyRewards, "On");
  p.SetString(PrefKeys::PrefNotificationShopOffer, "On");
  p.SetString(PrefKeys::PrefNotificationEventChallenge, "On");
  p.SetString(PrefKeys::PrefUserName, "Player");
}

int CurrentCareerRace(const Prefs& p) {
  int chapter = p.GetInt(PrefKeys::PrefChapter, 0);
  if (chapter < 0 || chapter >= kChapterCount) chapter = 0;
  // Chapter 2 with level 3 gives race 23.
  return chapter * kRacesPerChapter + p.GetInt(PrefKeys::PrefLevel, 0);
}

void SetCurrentCareerRace(Prefs& p, int overall) {
  overall = std::clamp(overall, 0, kCareerRaces - 1);
  p.SetInt(PrefKeys::PrefChapter, overall / kRacesPerChapter);
  p.SetInt(PrefKeys::PrefLevel, overall % kRacesPerChapter);
}

void AdvanceCareer(Prefs& p) {
  const int g = CurrentCareerRace(p);
  const int story = p.GetInt(PrefKeys::PrefStoryProgress, 0);
  // The counter holds how many races are open, so winning race g needs g + 2. With 4 open, winning
  // race 3 makes it 5; replaying race 1 fails the test (2 < 4) and leaves it. The last race, 49,
  // stops at 50.
  if (g + 1 >= story) p.SetInt(PrefKeys::PrefStoryProgress, std::min(g + 2, kCareerRaces));
  if (p.GetInt(PrefKeys::PrefChapterProgress, 0) < g + 1) p.SetInt(PrefKeys::PrefChapterProgress, g + 1);
}

int OpenChapters(const Prefs& p, int chapterCount) {
  const int progress = p.GetInt(PrefKeys::PrefChapterProgress, 0);
  // All 50 races won would give chapter 6, hence the upper bound. The inner max keeps that bound
  // at 1 or more, as std::clamp needs low <= high.
  return std::clamp(progress / kRacesPerChapter + 1, 1, std::max(chapterCount, 1));
}

int OpenRacesInChapter(const Prefs& p, int chapter) {
  const int story = p.GetInt(PrefKeys::PrefStoryProgress, 1);
  // With 13 races open, chapter 0 has 10, chapter 1 has 3 and chapter 2 has 0 (-7 before the
  // clamp).
  return std::clamp(story - chapter * kRacesPerChapter, 0, kRacesPerChapter);
}

int QuickRaceTarget(const Prefs& p) {
  if (p.GetInt(PrefKeys::PrefChapterProgress, 0) >= kCareerRaces) return -1;
  return std::clamp(p.GetInt(PrefKeys::PrefStoryProgress, 2) - 1, 0, kCareerRaces - 1);
}

void UpgradeCareerKeys(Prefs& p) {
  if (p.HasKey(PrefKeys::PrefChapterProgress) || !p.HasKey(PrefKeys::PrefStoryProgress)) return;
  // A stored 14 becomes 11, which gives 10 races won: chapter 1 opens with one race. A stored 0
  // becomes 1, with none won.
  const int story = std::clamp(p.GetInt(PrefKeys::PrefStoryProgress, 1), 1, kRacesPerChapter + 1);
  p.SetInt(PrefKeys::PrefStoryProgress, story);
  p.SetInt(PrefKeys::PrefChapterProgress, story - 1);
  if (p.GetInt(PrefKeys::PrefLevel, 0) >= kRacesPerChapter) p.SetInt(PrefKeys::PrefLevel, kRacesPerChapter - 1);
}

int SaturatingAdd(int current, long long change) {
  // Clamp the change first so the wide sum itself cannot overflow.
  constexpr long long lo = INT32_MIN, hi = INT32_MAX;
  // A change of hi - lo already spans the whole range from edge to edge, so this clamp never
  // alters the final result.
  const long long sum = static_cast<long long>(current) + std::clamp(change, lo - hi, hi - lo);
  return static_cast<int>(std::clamp(sum, lo, hi));
}

int AddSaturating(Prefs& p, const std::string& key, long long change) {
  const int value = SaturatingAdd(p.GetInt(key, 0), change);
  p.SetInt(key, value);
  return value;
}

}  // namespace brim
