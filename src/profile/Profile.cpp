#include "profile/Profile.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"

namespace brim {

void setInititialValue(Prefs& p) {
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

void AdvanceCareer(Prefs& p) {
  int level = p.GetInt(PrefKeys::PrefLevel, 0);
  int story = p.GetInt(PrefKeys::PrefStoryProgress, 0);
  if (level + 1 >= story) p.SetInt(PrefKeys::PrefStoryProgress, level + 2);
}

int SaturatingAdd(int current, long long change) {
  // Clamp the change first so the wide sum itself cannot overflow.
  constexpr long long lo = INT32_MIN, hi = INT32_MAX;
  const long long sum = static_cast<long long>(current) + std::clamp(change, lo - hi, hi - lo);
  return static_cast<int>(std::clamp(sum, lo, hi));
}

int AddSaturating(Prefs& p, const std::string& key, long long change) {
  const int value = SaturatingAdd(p.GetInt(key, 0), change);
  p.SetInt(key, value);
  return value;
}

}  // namespace brim
