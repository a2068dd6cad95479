// The settings page of the menu: every player option, shown from the store and written back
// at once. Only the volumes and the graphics quality take effect here; the race and the
// services read the rest when they start.
#include <algorithm>

#include "presentation/SettingsOptions.h"
#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/SettingsTable.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "race/TouchControlsAutoHide.h"

namespace brim {

// The keys are plain strings, each spelled like its member, odd spellings such as
// currentGrahicQualityText included. The compiler checks none of them, so renaming a member leaves
// its key as it was, and whatever looks the field up by name depends on the key alone.
void UIManager::DescribeSettings(Fields& f) {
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
}

// Binds handler names to calls on this manager. The lambdas hold a bare this, so the table may
// only be used while the manager lives; the slider listeners below go through a Ref instead.
void UIManager::SettingsMethods(MethodTable& m) {
  // AddInt entries receive a number from the caller: here the tab index, and for ControllerType
  // the index of the scheme's row.
  m.AddInt("settingType", [this](int n) { settingType(n); });
  m.Add("resetButtonStatesAndScreens", [this] { resetButtonStatesAndScreens(); });
  m.Add("DifficultyButtonForward", [this] { DifficultyButtonForward(); });
  m.Add("DifficultyButtonBackward", [this] { DifficultyButtonBackward(); });
  m.Add("SpeedoMeterButton", [this] { SpeedoMeterButton(); });
  m.Add("MiniMapButton", [this] { MiniMapButton(); });
  m.Add("LapTimerButton", [this] { LapTimerButton(); });
  m.Add("PositionIndicatorButton", [this] { PositionIndicatorButton(); });
  m.Add("VibrationButton", [this] { VibrationButton(); });
  m.Add("AutoSpeedButton", [this] { AutoSpeedButton(); });
  m.Add("InGameDialoguesButton", [this] { InGameDialoguesButton(); });
  m.Add("IncreaseQuality", [this] { IncreaseQuality(); });
  m.Add("DecreaseQuality", [this] { DecreaseQuality(); });
  m.AddInt("ControllerType", [this](int t) { ControllerType(t); });
  m.Add("NotificationButton", [this] { NotificationButton(); });
  m.Add("NotificationFrequencyButtonForward", [this] { NotificationFrequencyButtonForward(); });
  m.Add("NotificationFrequencyButtonBackward", [this] { NotificationFrequencyButtonBackward(); });
  m.Add("NotificationRaceRemindersButton", [this] { NotificationRaceRemindersButton(); });
  m.Add("NotificationDailyRewardsButton", [this] { NotificationDailyRewardsButton(); });
  m.Add("NotificationShopOfferButton", [this] { NotificationShopOfferButton(); });
  m.Add("NotificationEventChallengeButton", [this] { NotificationEventChallengeButton(); });
  m.Add("CheckSettings", [this] { CheckSettings(); });
}

// --- tabs ---

void UIManager::resetButtonStatesAndScreens() {
  settings::ResetTabs(sideBarButtonsObjects, settingScreens, sideBarUnselectedTextures);
}

void UIManager::settingType(int index) {
  settings::SelectTab(sideBarButtonsObjects, settingScreens, sideBarSelectedTextures, sideBarUnselectedTextures, index);
  // Opening the page selects the first tab with the flag still clear: that move has clicked
  // already. Coming back to the first tab from another one clicks.
  if (index != 0) {
    // Nothing in this method clears the flag again. Opening the page with tab 0, then picking 2,
    // then 0 gives silence, a click and a click.
    playSettingForceSound = true;
    ClickSound();
  } else if (playSettingForceSound) {
    ClickSound();
  }
}

// --- toggles and cycles: one row of the settings table each ---

void UIManager::PressSetting(const char* key, const Ref<Text>& label, bool forward) {
  // Find's result is dereferenced unchecked, so the key must have a row in the settings table. A
  // new button therefore needs its row there before it is routed through here. The click comes
  // after the change and sounds for each press that gets this far.
  settings::Press(engine().prefs(), *settings::Find(key), label, forward);
  ClickSound();
}

// Forward and backward share one key and one label and differ only in the direction passed on, so
// both have to be changed together if the setting moves to another key.
void UIManager::DifficultyButtonForward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, difficultyTypeText, true);
}
void UIManager::DifficultyButtonBackward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, difficultyTypeText, false);
}
void UIManager::SpeedoMeterButton() { PressSetting(PrefKeys::PrefSettingsSpeedoMeter, speedoMeterText); }
void UIManager::MiniMapButton() { PressSetting(PrefKeys::PrefSettingsminiMap, miniMapText); }
void UIManager::LapTimerButton() { PressSetting(PrefKeys::PrefSettingsLapTimer, lapTimerText); }
void UIManager::PositionIndicatorButton() {
  PressSetting(PrefKeys::PrefSettingsPositionIndicator, positionIndicatorText);
}
void UIManager::VibrationButton() { PressSetting(PrefKeys::PrefSettingsVibration, vibrationText); }
void UIManager::AutoSpeedButton() { PressSetting(PrefKeys::PrefSettingsIsAutoSpeed, autoSpeedStatus); }
void UIManager::InGameDialoguesButton() { PressSetting(PrefKeys::PrefSettingsInGameDialogues, inGameDialoguesText); }

// --- volumes ---

void UIManager::AddSliderListeners() {
  // Has to run after CheckSettings has put the stored volumes on the sliders, or showing them
  // would already reach these handlers. The listeners keep this Ref and ask it again at each
  // change, so a change that finds no manager is dropped.
  Ref<UIManager> self(this);
  // One helper for the three sliders: the member pointer says which handler a slider feeds. A
  // slider the scene does not provide is skipped, and its stored volume stays as it is.
  auto bind = [&](const Ref<Slider>& s, void (UIManager::*handler)(float)) {
    if (!s) return;
    s->onValueChanged.AddListener([self, handler](float v) {
      if (UIManager* me = self.get()) (me->*handler)(v);
    });
  };
  bind(masterVolumeSlider, &UIManager::OnMasterVolumeChanged);
  bind(musicVolumeSlider, &UIManager::OnMusicVolumeChanged);
  bind(sfxVolumeSlider, &UIManager::OnSfxVolumeChanged);
}

namespace {
void StoreVolume(Engine& e, const char* key, float value) {
  // The store is written first because ApplyVolumeSettings is handed no value and has to find the
  // new one there. Without a SoundManager the volume is still kept, just not applied now.
  e.prefs().SetFloat(key, value);
  if (SoundManager::Instance) SoundManager::Instance->ApplyVolumeSettings();
}
}  // namespace

void UIManager::OnMasterVolumeChanged(float value) { StoreVolume(engine(), PrefKeys::PrefSettingsMasterVolume, value); }
void UIManager::OnMusicVolumeChanged(float value) { StoreVolume(engine(), PrefKeys::PrefSettingsMusicVolume, value); }
void UIManager::OnSfxVolumeChanged(float value) { StoreVolume(engine(), PrefKeys::PrefSettingsSfxVolume, value); }

// --- graphics quality ---

int UIManager::GetMaxAllowedQuality() { return settings::MaxAllowedQuality(engine()); }

// The one path by which a quality level is shown, stored and applied; the two steppers and
// CheckSettings all end here. It does not limit the level to the device's ceiling, so callers must
// pass one that is already within it.
void UIManager::UpdateQualityUI(int quality) {
  settings::ShowQuality({currentGrahicQualityText, antiAliasingStatus, shadowsStatus, particlesStatus,
                         anisotropicTexturesStatus, realTimeReflectionProbesStatus},
                        quality, settings::QualityShownAsPicked(engine().prefs()));
  engine().prefs().SetInt(PrefKeys::PrefGraphicsQuality, quality);  // the press's one write
  // The renderer maps the engine's quality level onto its features; a level outside 0..3
  // changes nothing there.
  if (quality >= 0 && quality <= 3) engine().quality().SetQualityLevel(quality);
  // Comes after the write above, because the steppers are set from the stored level and not from
  // the argument. Called earlier, they would reflect the previous level.
  UpdateQualityButtonsState();
}

// Reads the level and the ceiling afresh, so it needs no argument and matches the limits that
// IncreaseQuality and DecreaseQuality test on the next press.
void UIManager::UpdateQualityButtonsState() {
  const int maximum = GetMaxAllowedQuality();
  settings::UpdateQualitySteppers(increaseQualityButton, decreaseQualityButton,
                                  settings::StoredQuality(engine().prefs(), maximum), maximum);
}

void UIManager::IncreaseQuality() {
  // The click comes before the limit is checked, so a press at the ceiling is still heard although
  // nothing changes.
  ClickSound();
  const int maximum = GetMaxAllowedQuality();
  const int s = settings::StoredQuality(engine().prefs(), maximum);
  // With a ceiling of 2 and a stored level of 1, the first press goes to 2; the next finds 2 < 2
  // false and writes nothing.
  if (s < maximum) {
    // Marked before UpdateQualityUI, which asks QualityShownAsPicked of the same prefs while it
    // draws the label. CheckSettings calls UpdateQualityUI without this mark, so applying a level
    // at menu start does not itself record a choice by the player.
    settings::MarkQualityChosen(engine().prefs());
    UpdateQualityUI(s + 1);
  }
}

void UIManager::DecreaseQuality() {
  ClickSound();
  const int maximum = GetMaxAllowedQuality();
  const int s = settings::StoredQuality(engine().prefs(), maximum);
  // Only the lower end is tested. The upper one needs no test, since CheckSettings has already
  // brought the stored level down to the ceiling and a step down cannot pass it.
  if (s > 0) {
    settings::MarkQualityChosen(engine().prefs());
    UpdateQualityUI(s - 1);
  }
}

// --- control scheme ---

void UIManager::ControllerType(int controllerType) {
  // Stored before the rows are refreshed, since RefreshControllerRows reads the choice back from
  // the prefs. The number is not checked: one without a matching row leaves all rows selectable.
  engine().prefs().SetInt(PrefKeys::PrefSettingsControllerType, controllerType);
  ClickSound();
  RefreshControllerRows();
}

void UIManager::RefreshControllerRows() {
  // With nothing stored the default 0 marks the first row as selected.
  const int stored = engine().prefs().GetInt(PrefKeys::PrefSettingsControllerType, 0);
  // The text list sets how many rows are handled. Its entries and those of the two button lists
  // belong together by index, so the three must be filled in the same order.
  for (size_t j = 0; j < controllerTypeText.size(); ++j) {
    const bool selected = static_cast<int>(j) == stored;
    // Both buttons of the selected row are disabled and those of the other rows enabled again, so
    // the current scheme cannot be picked twice. A shorter list or an empty slot is passed over.
    for (const auto* row : {&controllerTypeRightButtons, &controllerTypeLeftButtons})
      if (j < row->size() && (*row)[j]) (*row)[j]->SetInteractable(!selected);
    if (Text* t = controllerTypeText[j].get()) {
      // Green for the selected row, white for the rest. The colour is set on both branches because
      // a row selected earlier has to turn white again.
      t->color = selected ? Color{0, 1, 0, 1} : Color{1, 1, 1, 1};
      t->SetText(selected ? "Selected" : "Select");
    }
  }
}

// --- notifications ---

bool UIManager::NotificationsOff() const {
  // A missing entry counts as "On", so notifications are on until the player switches them off.
  // Only the exact word "Off" blocks the frequency and category buttons.
  return engine().prefs().GetString(PrefKeys::PrefNotification, "On") == "Off";
}

void UIManager::NotificationButton() {
  Prefs& p = engine().prefs();
  // Any stored word other than "On" becomes "On", so a press from an unexpected value switches
  // notifications on.
  const std::string next = p.GetString(PrefKeys::PrefNotification, "On") == "On" ? "Off" : "On";
  settings::SetLabel(notificationText, next);
  p.SetString(PrefKeys::PrefNotification, next);
  const bool on = next == "On";
  // The earlier frequency and category choices are not kept across an off-and-on.
  const std::string frequency = on ? "Frequently" : "Off";
  // The categories know "On" and "Off", while the frequency has its own word for being on, hence
  // two values. Switching on thus gives "Frequently" and four times "On".
  const std::string category = on ? "On" : "Off";
  settings::SetLabel(notificationFrequencyText, frequency);
  p.SetString(PrefKeys::PrefNotificationFrequency, frequency);
  // Pairs each category's key with its label so the loop cannot store one and show another. A new
  // category needs an entry here as well as in the list in CheckSettings.
  const std::pair<const char*, Ref<Text>> categories[] = {
      {PrefKeys::PrefNotificationRaceReminders, notificationRaceRemindersText},
      {PrefKeys::PrefNotificationDailyRewards, notificationDailyRewardsText},
      {PrefKeys::PrefNotificationShopOffer, notificationShopOfferText},
      {PrefKeys::PrefNotificationEventChallenge, notificationEventChallengeText}};
  for (const auto& [key, label] : categories) {
    settings::SetLabel(label, category);
    p.SetString(key, category);
  }
  // The dependent buttons follow the main switch. The NotificationsOff tests further down guard
  // the same rule in the handlers, for a press that arrives by another way.
  for (const Ref<Button>& b : notificationsettingsButtons)
    if (b) b->SetInteractable(on);
  // One save after all six writes: the switch, the frequency and the four categories.
  p.Save();
  ClickSound();
}

void UIManager::ToggleNotificationFrequency(const std::string& prefKey, const Ref<Text>& textElement, bool goForward) {
  // While notifications are off the press ends here, with no change, no click and no save.
  // Otherwise the frequency could leave "Off" while the main switch still says so.
  if (NotificationsOff()) return;
  PressSetting(prefKey.c_str(), textElement, goForward);
  engine().prefs().Save();
}

void UIManager::NotificationFrequencyButtonForward() {
  ToggleNotificationFrequency(PrefKeys::PrefNotificationFrequency, notificationFrequencyText, true);
}
void UIManager::NotificationFrequencyButtonBackward() {
  ToggleNotificationFrequency(PrefKeys::PrefNotificationFrequency, notificationFrequencyText, false);
}

void UIManager::ToggleNotificationCategory(const char* prefKey, const Ref<Text>& textElement) {
  // The same rule as for the frequency: a category cannot be switched on by itself while the main
  // switch is off. Only NotificationButton brings the categories back.
  if (NotificationsOff()) return;
  PressSetting(prefKey, textElement);
}

void UIManager::NotificationRaceRemindersButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationRaceReminders, notificationRaceRemindersText);
}
void UIManager::NotificationDailyRewardsButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationDailyRewards, notificationDailyRewardsText);
}
void UIManager::NotificationShopOfferButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationShopOffer, notificationShopOfferText);
}
void UIManager::NotificationEventChallengeButton() {
  ToggleNotificationCategory(PrefKeys::PrefNotificationEventChallenge, notificationEventChallengeText);
}

// --- the menu's first frame ---

void UIManager::CheckSettings() {
  // Brings the whole page in line with the store, and also writes: the quality is stored again,
  // and so is the control scheme on some devices. It belongs before AddSliderListeners; the
  // numbered steps below say what depends on that.
  Prefs& p = engine().prefs();
  // 1. The player's name, in the header and in its field.
  const std::string name = p.GetString(PrefKeys::PrefUserName, "Player");
  if (nameText) nameText->SetText(name);
  // Set without notifying, so that showing the stored name is not taken for an edit by the player.
  if (userName) userName->SetTextWithoutNotify(name);
  // 2. Every word-valued setting's label, from the settings table.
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
  // 3. Volumes, before the listeners exist: showing them writes nothing back.
  if (masterVolumeSlider) masterVolumeSlider->SetValue(settings::StoredVolume(p, PrefKeys::PrefSettingsMasterVolume));
  if (musicVolumeSlider) musicVolumeSlider->SetValue(settings::StoredVolume(p, PrefKeys::PrefSettingsMusicVolume));
  if (sfxVolumeSlider) sfxVolumeSlider->SetValue(settings::StoredVolume(p, PrefKeys::PrefSettingsSfxVolume));
  // 4. The quality, never above what the device allows: applied on every menu start, and a
  //    stored level above the ceiling is lowered and stored.
  const int maximum = GetMaxAllowedQuality();
  // A stored 3 with a ceiling of 2 is shown, stored and applied as 2, and the steppers then start
  // from 2. A stored 1 stays 1 but is still applied to the engine.
  UpdateQualityUI(std::min(settings::StoredQuality(p, maximum), maximum));
  // 5. Notification buttons.
  const bool notificationsOn = p.GetString(PrefKeys::PrefNotification, "On") == "On";
  // Gives the buttons the state NotificationButton would have left them in, since the scene's own
  // state knows nothing of the stored choice.
  for (const Ref<Button>& b : notificationsettingsButtons)
    if (b) b->SetInteractable(notificationsOn);
  // 6. Control scheme: desktops without forced mobile controls drive by keys and pad.
  const bool desktop = !TouchControlsAutoHide::IsPhonePlatform(engine().device().platform);
  // A phone shows the rows, and so does a desktop with forceMobileController set; only a desktop
  // without it skips them.
  const bool skipRows = !forceMobileController && desktop;
  // The rows and the note are opposites: exactly one of the two is meant to be visible, so both
  // are set in each case.
  if (controllerTypeRows) controllerTypeRows->SetActive(!skipRows);
  if (desktopControllerNote) desktopControllerNote->SetActive(skipRows);
  if (skipRows) {
    // Replaces whatever scheme was stored, each time this runs on such a device. The early return
    // leaves out RefreshControllerRows, whose rows have just been hidden.
    p.SetInt(PrefKeys::PrefSettingsControllerType, 4);
    return;
  }
  RefreshControllerRows();
}

}  // namespace brim
