/*
 * Runs the settings page: a press changes a stored value and its label together, and the sliders,
 * quality steppers and control-scheme rows are shown from the same store. Methods binds handlers
 * to names, and the plain toggles and cycles all end in PressSetting, which hands a key and a
 * label to the settings table. Quality and control scheme have paths of their own, because they
 * depend on what the device allows or which platform it is. CheckSettings fills the page and has
 * to run before AddSliderListeners, or showing the volumes could be taken for a player's change.
 */
#include "menu/MenuSettings.h"

#include <algorithm>

#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/SettingsOptions.h"
#include "presentation/SettingsTable.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "race/TouchControlsAutoHide.h"

namespace brim {

// The strings are what the fields are known by outside the code, so each keeps its exact spelling
// even if the member behind it is renamed.
void MenuSettings::Describe(Fields& f) {
  f.Field("sideBarButtonsObjects", sideBarButtonsObjects);
  f.Field("settingScreens", settingScreens);
  f.Field("sideBarSelectedTextures", sideBarSelectedTextures);
  f.Field("sideBarUnselectedTextures", sideBarUnselectedTextures);
  f.Field("difficultyTypeText", difficultyTypeText);
  f.Field("speedoMeterText", speedoMeterText);
  f.Field("miniMapText", miniMapText);
  f.Field("lapTimerText", lapTimerText);
  f.Field("positionIndicatorText", positionIndicatorText);
  f.Field("vibrationText", vibrationText);
  f.Field("autoSpeedStatus", autoSpeedStatus);
  f.Field("inGameDialoguesText", inGameDialoguesText);
  f.Field("masterVolumeSlider", masterVolumeSlider);
  f.Field("musicVolumeSlider", musicVolumeSlider);
  f.Field("sfxVolumeSlider", sfxVolumeSlider);
  f.Field("increaseQualityButton", increaseQualityButton);
  f.Field("decreaseQualityButton", decreaseQualityButton);
  f.Field("currentGrahicQualityText", currentGrahicQualityText);
  f.Field("antiAliasingStatus", antiAliasingStatus);
  f.Field("shadowsStatus", shadowsStatus);
  f.Field("particlesStatus", particlesStatus);
  f.Field("anisotropicTexturesStatus", anisotropicTexturesStatus);
  f.Field("realTimeReflectionProbesStatus", realTimeReflectionProbesStatus);
  f.Field("controllerTypeText", controllerTypeText);
  f.Field("controllerTypeRightButtons", controllerTypeRightButtons);
  f.Field("controllerTypeLeftButtons", controllerTypeLeftButtons);
  f.Field("notificationText", notificationText);
  f.Field("notificationFrequencyText", notificationFrequencyText);
  f.Field("notificationRaceRemindersText", notificationRaceRemindersText);
  f.Field("notificationDailyRewardsText", notificationDailyRewardsText);
  f.Field("notificationShopOfferText", notificationShopOfferText);
  f.Field("notificationEventChallengeText", notificationEventChallengeText);
  f.Field("notificationsettingsButtons", notificationsettingsButtons);
  f.Field("forceMobileController", forceMobileController);
  f.Field("controllerTypeRows", controllerTypeRows);
  f.Field("desktopControllerNote", desktopControllerNote);
  f.Field("playSettingForceSound", playSettingForceSound);
}

// The lambdas capture this object, so it has to stay at its address for as long as the table can
// call them.
void MenuSettings::Methods(MethodTable& m) {
  settings::BindSharedMethods(m, *this);
  m.Add("VibrationButton", [this] { VibrationButton(); });
  m.Add("AutoSpeedButton", [this] { AutoSpeedButton(); });
  m.Add("InGameDialoguesButton", [this] { InGameDialoguesButton(); });
  m.AddInt("ControllerType", [this](int t) { ControllerType(t); });
  m.Add("NotificationButton", [this] { NotificationButton(); });
  m.Add("NotificationFrequencyButtonForward", [this] { NotificationFrequencyButtonForward(); });
  m.Add("NotificationFrequencyButtonBackward", [this] { NotificationFrequencyButtonBackward(); });
  m.Add("NotificationRaceRemindersButton", [this] { NotificationRaceRemindersButton(); });
  m.Add("NotificationDailyRewardsButton", [this] { NotificationDailyRewardsButton(); });
  m.Add("NotificationShopOfferButton", [this] { NotificationShopOfferButton(); });
  m.Add("NotificationEventChallengeButton", [this] { NotificationEventChallengeButton(); });
}

// --- tabs ---

void MenuSettings::resetButtonStatesAndScreens() {
  settings::ResetTabs(sideBarButtonsObjects, settingScreens, sideBarUnselectedTextures);
}

// Whether a tab clicks depends on the tabs picked before it. Opening the page with 0 is silent,
// then 2 clicks and sets the flag, and a return to 0 clicks because the flag is now set.
void MenuSettings::settingType(int index) {
  settings::SelectTab(sideBarButtonsObjects, settingScreens, sideBarSelectedTextures, sideBarUnselectedTextures, index);
  // Opening the page selects the first tab with the flag still clear: that move has clicked
  // already. Coming back to the first tab from another one clicks.
  if (index != 0) {
    // Stays set until UIManager::ShowScreen clears it, so the silent first tab comes back with the
    // next screen shown.
    playSettingForceSound = true;
    UIManager::ClickSound();
  } else if (playSettingForceSound) {
    UIManager::ClickSound();
  }
}

// --- toggles and cycles: one row of the settings table each ---

void MenuSettings::PressSetting(const char* key, const Ref<Text>& label, bool forward) {
  // The result of Find is dereferenced at once, so every key passed in must have a row in the
  // settings table.
  settings::Press(ui_.engine().prefs(), *settings::Find(key), label, forward);
  UIManager::ClickSound();
}

// Both directions use the same key and label; only the last argument tells Press which way to
// step.
void MenuSettings::DifficultyButtonForward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, difficultyTypeText, true);
}
void MenuSettings::DifficultyButtonBackward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, difficultyTypeText, false);
}
// The one-button settings leave `forward` at its default of true, so repeated presses keep moving
// the same way through the row's values.
void MenuSettings::SpeedoMeterButton() { PressSetting(PrefKeys::PrefSettingsSpeedoMeter, speedoMeterText); }
void MenuSettings::MiniMapButton() { PressSetting(PrefKeys::PrefSettingsminiMap, miniMapText); }
void MenuSettings::LapTimerButton() { PressSetting(PrefKeys::PrefSettingsLapTimer, lapTimerText); }
void MenuSettings::PositionIndicatorButton() {
  PressSetting(PrefKeys::PrefSettingsPositionIndicator, positionIndicatorText);
}
void MenuSettings::VibrationButton() { PressSetting(PrefKeys::PrefSettingsVibration, vibrationText); }
void MenuSettings::AutoSpeedButton() { PressSetting(PrefKeys::PrefSettingsIsAutoSpeed, autoSpeedStatus); }
void MenuSettings::InGameDialoguesButton() { PressSetting(PrefKeys::PrefSettingsInGameDialogues, inGameDialoguesText); }

// --- volumes ---

void MenuSettings::AddSliderListeners() {
  settings::ListenToVolumes(ui_, {masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider});
}

// --- graphics quality ---

int MenuSettings::GetMaxAllowedQuality() { return settings::MaxAllowedQuality(ui_.engine()); }

// Shows a level, applies it to the engine and refreshes the steppers. The steppers read the level
// back from the store and not from `quality`, so the new level must be stored before this runs, or
// the buttons would reflect the old one.
void MenuSettings::UpdateQualityUI(int quality) {
  settings::ShowQuality({currentGrahicQualityText, antiAliasingStatus, shadowsStatus, particlesStatus,
                         anisotropicTexturesStatus, realTimeReflectionProbesStatus},
                        quality, settings::QualityShownAsPicked(ui_.engine().prefs()));
  // The renderer maps the engine's quality level onto its features; a level outside 0..3
  // changes nothing there.
  if (quality >= 0 && quality <= 3) ui_.engine().quality().SetQualityLevel(quality);
  UpdateQualityButtonsState();
}

// Takes no level on purpose: the stored level and the device's ceiling are all it needs to decide
// which stepper can still be used.
void MenuSettings::UpdateQualityButtonsState() {
  const int maximum = GetMaxAllowedQuality();
  settings::UpdateQualitySteppers(increaseQualityButton, decreaseQualityButton,
                                  settings::StoredQuality(ui_.engine().prefs(), maximum), maximum);
}

// Shared by both stepper buttons, with 1 for up and -1 for down. The click comes first, so it
// sounds even when the level does not move.
void MenuSettings::StepQuality(int step) {
  UIManager::ClickSound();
  // A negative result means there is no new level to show, and the labels, engine and buttons are
  // left as they are.
  const int level = settings::StepQuality(ui_.engine().prefs(), GetMaxAllowedQuality(), step);
  if (level >= 0) UpdateQualityUI(level);
}

void MenuSettings::IncreaseQuality() { StepQuality(1); }
void MenuSettings::DecreaseQuality() { StepQuality(-1); }

// --- control scheme ---

void MenuSettings::ControllerType(int controllerType) {
  // The stored number is a row index: RefreshControllerRows compares it with positions in
  // controllerTypeText. It is written before the refresh, which reads it back from the store.
  ui_.engine().prefs().SetInt(PrefKeys::PrefSettingsControllerType, controllerType);
  UIManager::ClickSound();
  RefreshControllerRows();
}

// Brings all rows in line with the stored choice. With 1 stored and three rows, row 1 turns green,
// reads "Selected" and its buttons stop responding, while rows 0 and 2 are white, read "Select"
// and can be pressed. A stored number beyond the last row leaves every row selectable.
void MenuSettings::RefreshControllerRows() {
  // With nothing stored yet, the first row counts as the chosen one.
  const int stored = ui_.engine().prefs().GetInt(PrefKeys::PrefSettingsControllerType, 0);
  // The text list sets how many rows are visited, so a button beyond its end is not updated.
  for (size_t j = 0; j < controllerTypeText.size(); ++j) {
    const bool selected = static_cast<int>(j) == stored;
    // The right and left buttons of a row share its index. Either list may be shorter than the
    // text list or have empty slots, hence the two checks before the call.
    for (const auto* row : {&controllerTypeRightButtons, &controllerTypeLeftButtons})
      if (j < row->size() && (*row)[j]) (*row)[j]->SetInteractable(!selected);
    if (Text* t = controllerTypeText[j].get()) {
      t->color = selected ? Color{0, 1, 0, 1} : Color{1, 1, 1, 1};
      t->SetText(selected ? "Selected" : "Select");
    }
  }
}

// --- notifications ---

bool MenuSettings::NotificationsOff() const {
  // Only the exact word "Off" counts. A missing key reads as "On", so the rows below the main
  // switch work until the player turns it off.
  return ui_.engine().prefs().GetString(PrefKeys::PrefNotification, "On") == "Off";
}

// The main switch, which also overwrites everything below it. From "On", the frequency and the
// four categories become "Off" and their buttons stop responding; the next press sets "Frequently"
// and four times "On", and the buttons respond again.
void MenuSettings::NotificationButton() {
  Prefs& p = ui_.engine().prefs();
  // With nothing stored the default is "On", so a first press switches notifications off. Any word
  // other than "On" leads to "On".
  const std::string next = p.GetString(PrefKeys::PrefNotification, "On") == "On" ? "Off" : "On";
  settings::SetLabel(notificationText, next);
  p.SetString(PrefKeys::PrefNotification, next);
  const bool on = next == "On";
  // The earlier frequency and category choices are not kept across an off-and-on.
  const std::string frequency = on ? "Frequently" : "Off";
  // The frequency has its own word for the switched-on state, so it cannot share this one.
  const std::string category = on ? "On" : "Off";
  settings::SetLabel(notificationFrequencyText, frequency);
  p.SetString(PrefKeys::PrefNotificationFrequency, frequency);
  // Pairing each key with its label lets one loop change both, so the page and the store cannot
  // disagree about a category.
  const std::pair<const char*, Ref<Text>> categories[] = {
      {PrefKeys::PrefNotificationRaceReminders, notificationRaceRemindersText},
      {PrefKeys::PrefNotificationDailyRewards, notificationDailyRewardsText},
      {PrefKeys::PrefNotificationShopOffer, notificationShopOfferText},
      {PrefKeys::PrefNotificationEventChallenge, notificationEventChallengeText}};
  for (const auto& [key, label] : categories) {
    settings::SetLabel(label, category);
    p.SetString(key, category);
  }
  for (const Ref<Button>& b : notificationsettingsButtons)
    if (b) b->SetInteractable(on);
  // One save after the loop covers all six values: the switch, the frequency and the four
  // categories.
  p.Save();
  UIManager::ClickSound();
}

// While notifications are off, a press returns before PressSetting, so it neither changes the
// frequency nor clicks. Otherwise the change is saved at once.
void MenuSettings::ToggleNotificationFrequency(const std::string& prefKey, const Ref<Text>& textElement, bool goForward) {
  if (NotificationsOff()) return;
  PressSetting(prefKey.c_str(), textElement, goForward);
  ui_.engine().prefs().Save();
}

void MenuSettings::NotificationFrequencyButtonForward() {
  ToggleNotificationFrequency(PrefKeys::PrefNotificationFrequency, notificationFrequencyText, true);
}
void MenuSettings::NotificationFrequencyButtonBackward() {
  ToggleNotificationFrequency(PrefKeys::PrefNotificationFrequency, notificationFrequencyText, false);
}

// The handlers can be called by name, so this check holds even where a button is still
// interactable. Without it a category could read "On" under a main switch that is "Off".
void MenuSettings::ToggleNotificationCategory(const char* prefKey, const Ref<Text>& textElement) {
  if (NotificationsOff()) return;
  PressSetting(prefKey, textElement);
}

void MenuSettings::NotificationRaceRemindersButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationRaceReminders, notificationRaceRemindersText);
}
void MenuSettings::NotificationDailyRewardsButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationDailyRewards, notificationDailyRewardsText);
}
void MenuSettings::NotificationShopOfferButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationShopOffer, notificationShopOfferText);
}
void MenuSettings::NotificationEventChallengeButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationEventChallenge, notificationEventChallengeText);
}

// --- the menu's first frame ---

void MenuSettings::CheckSettings() {
  Prefs& p = ui_.engine().prefs();
  // 1. Every word-valued setting's label, from the settings table.
  settings::ShowLabels(p, {{PrefKeys::PrefSettingsDifficultyLevel, difficultyTypeText},
                           {PrefKeys::PrefSettingsSpeedoMeter, speedoMeterText},
                           {PrefKeys::PrefSettingsminiMap, miniMapText},
                           {PrefKeys::PrefSettingsLapTimer, lapTimerText},
                           {PrefKeys::PrefSettingsPositionIndicator, positionIndicatorText},
                           {PrefKeys::PrefSettingsVibration, vibrationText},
                           {PrefKeys::PrefSettingsIsAutoSpeed, autoSpeedStatus},
                           {PrefKeys::PrefSettingsInGameDialogues, inGameDialoguesText},
                           {PrefKeys::PrefNotification, notificationText},
                           {PrefKeys::PrefNotificationFrequency, notificationFrequencyText},
                           {PrefKeys::PrefNotificationRaceReminders, notificationRaceRemindersText},
                           {PrefKeys::PrefNotificationDailyRewards, notificationDailyRewardsText},
                           {PrefKeys::PrefNotificationShopOffer, notificationShopOfferText},
                           {PrefKeys::PrefNotificationEventChallenge, notificationEventChallengeText}});
  // 2. Volumes, before the listeners exist: showing them writes nothing back.
  settings::ShowVolumes(p, {masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider});
  // 3. The quality, never above what the device allows: applied on every menu start, and a
  //    stored level above the ceiling is lowered and stored.
  const int maximum = GetMaxAllowedQuality();
  // The smaller of the two wins: a level of 3 on a device that allows 1 becomes 1, while a level
  // of 0 stays 0.
  const int quality = std::min(settings::StoredQuality(p, maximum), maximum);
  // Has to come before UpdateQualityUI, whose steppers read this key and would otherwise work from
  // the level before the cap.
  p.SetInt(PrefKeys::PrefGraphicsQuality, quality);
  UpdateQualityUI(quality);
  // 4. Notification buttons.
  const bool notificationsOn = p.GetString(PrefKeys::PrefNotification, "On") == "On";
  // Only the buttons are left to set here; the words beside them came with the labels in step 1.
  for (const Ref<Button>& b : notificationsettingsButtons)
    if (b) b->SetInteractable(notificationsOn);
  // 5. Control scheme: desktops without forced mobile controls drive by keys and pad.
  const bool desktop = !TouchControlsAutoHide::IsPhonePlatform(ui_.engine().device().platform);
  // Both conditions are needed. forceMobileController starts as true, so unless the scene clears
  // it the rows are shown on desktops too.
  const bool skipRows = !forceMobileController && desktop;
  // The rows and the note are opposites, so one replaces the other. Either may be missing from the
  // scene.
  if (controllerTypeRows) controllerTypeRows->SetActive(!skipRows);
  if (desktopControllerNote) desktopControllerNote->SetActive(skipRows);
  if (skipRows) {
    // Replaces whatever scheme was stored, on each menu start that gets here. The rows are hidden
    // in this case, so returning without refreshing them loses nothing.
    p.SetInt(PrefKeys::PrefSettingsControllerType, 4);
    return;
  }
  RefreshControllerRows();
}

}  // namespace brim
