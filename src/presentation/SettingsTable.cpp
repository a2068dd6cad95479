/*
 * Holds the settings as rows of data and works on them by lookup. A press goes from Read to Step
 * to a single write, then to the label, so a new two-way or cycling setting needs a row here
 * rather than new stepping code. Read and Press handle stored words; volumes and the quality level
 * are stored as numbers through the functions in SettingsOptions.cpp.
 */
#include "presentation/SettingsTable.h"

#include <algorithm>

#include "platform/engine/Prefs.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"

namespace brim::settings {

namespace {
// Copied into the On/Off rows when Table first runs, so that first call must not come from another
// file's static initialisation, which could run before this list exists.
const std::vector<std::string> kOnOff = {"On", "Off"};
}

const std::vector<Setting>& Table() {
  using K = PrefKeys;
  // Built once, on the first call, and never changed afterwards, so the pointers Find returns into
  // it stay valid while the program runs.
  static const std::vector<Setting> table = {
      {K::PrefSettingsDifficultyLevel, Kind::Cycle, {"Easy", "Medium", "Hard"}, "Medium", Effect::RaceDifficulty,
       "the opponents' pace and the purse"},
      {K::PrefSettingsSpeedoMeter, Kind::Cycle, kOnOff, "On", Effect::NextRace, "the speedometer on the race screen"},
      {K::PrefSettingsminiMap, Kind::Cycle, kOnOff, "On", Effect::NextRace, "the mini-map on the race screen"},
      {K::PrefSettingsLapTimer, Kind::Cycle, kOnOff, "On", Effect::NextRace, "the lap timer on the race screen"},
      {K::PrefSettingsPositionIndicator, Kind::Cycle, kOnOff, "On", Effect::NextRace,
       "the position indicator on the race screen"},
      {K::PrefSettingsVibration, Kind::Cycle, kOnOff, "On", Effect::NextRace, "vibration on hits and boosts"},
      {K::PrefSettingsIsAutoSpeed, Kind::Cycle, kOnOff, "On", Effect::NextRace, "the automatic throttle"},
      {K::PrefSettingsInGameDialogues, Kind::Cycle, kOnOff, "On", Effect::NextRace, "the story dialogues before races"},
      {K::PrefNotification, Kind::Cycle, kOnOff, "On", Effect::NextRace, "every reminder the game posts"},
      {K::PrefNotificationFrequency, Kind::Cycle, {"Frequently", "Occasionally", "Sometimes"}, "Frequently",
       Effect::NextRace, "how often reminders come"},
      {K::PrefNotificationRaceReminders, Kind::Cycle, kOnOff, "On", Effect::NextRace, "race reminders"},
      {K::PrefNotificationDailyRewards, Kind::Cycle, kOnOff, "On", Effect::NextRace, "daily reward reminders"},
      {K::PrefNotificationShopOffer, Kind::Cycle, kOnOff, "On", Effect::NextRace, "shop offer reminders"},
      {K::PrefNotificationEventChallenge, Kind::Cycle, kOnOff, "On", Effect::NextRace, "event challenge reminders"},
      {K::PrefSettingsMasterVolume, Kind::Volume, {}, "0.8", Effect::Volumes, "every sound"},
      {K::PrefSettingsMusicVolume, Kind::Volume, {}, "0.8", Effect::Volumes, "the music"},
      {K::PrefSettingsSfxVolume, Kind::Volume, {}, "0.8", Effect::Volumes, "engines, hits and buttons"},
      {K::PrefGraphicsQuality, Kind::Quality, {"Low", "Medium", "High", "Ultra"}, "", Effect::Quality,
       "anti-aliasing, shadows, particles, texture filtering and reflections"},
      {K::PrefSettingsControllerType, Kind::Choice, {}, "0", Effect::NextRace, "the on-screen control scheme"},
  };
  return table;
}

const Setting* Find(const std::string& key) {
  for (const Setting& s : Table())
    if (key == s.key) return &s;
  return nullptr;
}

std::string Read(const Prefs& prefs, const Setting& s) { return prefs.GetString(s.key, s.fallback); }

std::string Step(const Setting& s, const std::string& current, bool forward) {
  const auto& c = s.choices;
  // Rows without choices, such as the volumes, keep their current value; this also keeps n from
  // being zero in the remainder below.
  if (c.empty()) return current;
  const auto it = std::find(c.begin(), c.end(), current);
  if (it == c.end()) return forward ? c.front() : s.fallback;
  const size_t i = static_cast<size_t>(it - c.begin());
  const size_t n = c.size();
  // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero. With three
  // choices, going back from index 0 gives (0 + 3 - 1) % 3 = 2, so "Easy" steps to "Hard".
  return c[forward ? (i + 1) % n : (i + n - 1) % n];
}

std::string Press(Prefs& prefs, const Setting& s, const Ref<Text>& label, bool forward) {
  // With nothing stored, Read supplies the fallback and the step starts there: a first press on a
  // toggle whose fallback is "On" stores "Off".
  const std::string next = Step(s, Read(prefs, s), forward);
  prefs.SetString(s.key, next);
  if (label) label->SetText(next);
  return next;
}

void ShowLabels(const Prefs& prefs, const Labels& labels) {
  for (const auto& [key, label] : labels) {
    // Keys without a row and empty labels are skipped, so a page may list labels its scene lacks.
    const Setting* s = Find(key);
    if (s && label) label->SetText(Read(prefs, *s));
  }
}

}  // namespace brim::settings
