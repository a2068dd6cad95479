/*
 * Runs a settings page that trades places with a pause page. At the start it shows the stored
 * preferences on the labels, sliders and quality rows, and then attaches the slider listeners.
 * Button presses arrive by name through the method table. A row press goes through PressSetting
 * and a quality step through StepQuality; both hand the preferences to the shared settings
 * helpers, redraw from there and play the click. The class keeps no copy of a setting, so the
 * preferences stay the one source.
 */
#include "race/SettingsScript.h"

#include <algorithm>

#include "presentation/SettingsOptions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/SettingsTable.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "race/LevelController.h"

namespace brim {

void SettingsScript::Describe(Fields& f) {
  f.Field("settingsPage", settingsPage);
  f.Field("pausePage", pausePage);
  f.Field("sideBarButtonsObjects", sideBarButtonsObjects);
  f.Field("settingScreens", settingScreens);
  f.Field("sideBarSelectedTextures", sideBarSelectedTextures);
  f.Field("sideBarUnselectedTextures", sideBarUnselectedTextures);
  f.Field("transmissionTypeText", transmissionTypeText);
  f.Field("speedoMeterText", speedoMeterText);
  f.Field("miniMapText", miniMapText);
  f.Field("lapTimerText", lapTimerText);
  f.Field("positionIndicatorText", positionIndicatorText);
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
}

// Only the two page moves are named here; the shared binder gets the table and this object for the
// rest.
void SettingsScript::Methods(MethodTable& m) {
  m.Add("NavigateToSettings", [this] { NavigateToSettings(); });
  m.Add("NavigateToPause", [this] { NavigateToPause(); });
  settings::BindSharedMethods(m, *this);
}

void SettingsScript::Start() {
  CheckSettings();
  AddSliderListeners();
}

void SettingsScript::CheckSettings() {
  const Prefs& p = engine().prefs();
  settings::ShowLabels(p, {{PrefKeys::PrefSettingsDifficultyLevel, transmissionTypeText},
                           {PrefKeys::PrefSettingsSpeedoMeter, speedoMeterText},
                           {PrefKeys::PrefSettingsminiMap, miniMapText},
                           {PrefKeys::PrefSettingsLapTimer, lapTimerText},
                           {PrefKeys::PrefSettingsPositionIndicator, positionIndicatorText}});
  // Set before the listeners are attached, so showing the stored values writes nothing back.
  settings::ShowVolumes(p, {masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider});
  const int maximum = GetMaxAllowedQuality();
  // A stored level above what is allowed is shown as the maximum: stored 5 with a maximum of 3
  // shows 3. The preferences are const here, so the stored 5 is left alone.
  UpdateQualityUI(std::min(settings::StoredQuality(p, maximum), maximum));
}

// The list is positional and must keep the order CheckSettings uses: master, music, effects.
void SettingsScript::AddSliderListeners() {
  settings::ListenToVolumes(*this, {masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider});
}

void SettingsScript::NavigateToSettings() {
  // Picks tab 0 before the page is shown, so it opens there whichever tab was left open.
  settingType(0);
  if (pausePage) pausePage->SetActive(false);
  if (settingsPage) settingsPage->SetActive(true);
  settings::PlayClick();
}

void SettingsScript::NavigateToPause() {
  if (pausePage) pausePage->SetActive(true);
  if (settingsPage) settingsPage->SetActive(false);
  settings::PlayClick();
}

// A missing page counts as not shown.
bool SettingsScript::settingsShown() const { return settingsPage && settingsPage->activeSelf(); }

// Unlike settingType, this passes no index and no selected textures, and plays no click.
void SettingsScript::resetButtonStatesAndScreens() {
  settings::ResetTabs(sideBarButtonsObjects, settingScreens, sideBarUnselectedTextures);
}

void SettingsScript::settingType(int TypeofSetting) {
  settings::SelectTab(sideBarButtonsObjects, settingScreens, sideBarSelectedTextures, sideBarUnselectedTextures,
                      TypeofSetting);
  settings::PlayClick();
}

// The key must have a row in the settings table, because the result of Find is dereferenced
// untested.
void SettingsScript::PressSetting(const char* key, const Ref<Text>& label, bool forward) {
  const settings::Setting& row = *settings::Find(key);
  // This has to come before the race is told: ApplyDifficultySettings is handed no value.
  settings::Press(engine().prefs(), row, label, forward);
  settings::PlayClick();
  // The race in progress takes the new difficulty at once; without one it waits for the next.
  if (row.effect == settings::Effect::RaceDifficulty && LevelController::Instance)
    LevelController::Instance->ApplyDifficultySettings();
}

// Despite its name, transmissionTypeText is the label of the difficulty row, here and in
// CheckSettings.
void SettingsScript::DifficultyButtonForward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, transmissionTypeText, true);
}
void SettingsScript::DifficultyButtonBackward() {
  PressSetting(PrefKeys::PrefSettingsDifficultyLevel, transmissionTypeText, false);
}
// These four rows have a single button each and leave the direction to the default argument.
void SettingsScript::SpeedoMeterButton() { PressSetting(PrefKeys::PrefSettingsSpeedoMeter, speedoMeterText); }
void SettingsScript::MiniMapButton() { PressSetting(PrefKeys::PrefSettingsminiMap, miniMapText); }
void SettingsScript::LapTimerButton() { PressSetting(PrefKeys::PrefSettingsLapTimer, lapTimerText); }
void SettingsScript::PositionIndicatorButton() {
  PressSetting(PrefKeys::PrefSettingsPositionIndicator, positionIndicatorText);
}

int SettingsScript::GetMaxAllowedQuality() { return settings::MaxAllowedQuality(engine()); }

void SettingsScript::UpdateQualityUI(int quality) {
  // The screen only: the level is applied when the main menu next loads.
  settings::ShowQuality({currentGrahicQualityText, antiAliasingStatus, shadowsStatus, particlesStatus,
                         anisotropicTexturesStatus, realTimeReflectionProbesStatus},
                        quality, settings::QualityShownAsPicked(engine().prefs()));
  // Refreshed with every redraw, so the steppers follow the level on show.
  UpdateQualityButtonsState();
}

// Reads the stored level anew instead of taking the one shown, so a new level must be in the
// preferences before UpdateQualityUI runs.
void SettingsScript::UpdateQualityButtonsState() {
  const int maximum = GetMaxAllowedQuality();
  settings::UpdateQualitySteppers(increaseQualityButton, decreaseQualityButton,
                                  settings::StoredQuality(engine().prefs(), maximum), maximum);
}

void SettingsScript::StepQuality(int step) {
  settings::PlayClick();
  const int level = settings::StepQuality(engine().prefs(), GetMaxAllowedQuality(), step);
  // A negative result leaves the labels and steppers as they were, though the click has already
  // played. Level 0 is a real level and is drawn.
  if (level >= 0) UpdateQualityUI(level);
}

void SettingsScript::IncreaseQuality() { StepQuality(1); }
void SettingsScript::DecreaseQuality() { StepQuality(-1); }

}  // namespace brim
