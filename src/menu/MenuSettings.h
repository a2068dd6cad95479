#pragma once
// The menu's settings page: every player option shown from the store and written back at once
// through the settings table (one write per press). Only the volumes and the graphics quality
// take effect here; the race and the services read the rest when they start.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace brim {

class Button;
class Slider;
class Text;
class UIManager;

class MenuSettings {
 public:
  enum class GraphicsQuality : int32_t { Low = 0, Medium = 1, High = 2, Ultra = 3 };
  static constexpr float GB_TO_MB = 1024.0f;
  std::vector<Ref<GameObject>> sideBarButtonsObjects, settingScreens;
  std::string sideBarSelectedTextures = "button", sideBarUnselectedTextures = "frame";
  Ref<Text> difficultyTypeText, speedoMeterText, miniMapText, lapTimerText, positionIndicatorText, vibrationText,
      autoSpeedStatus, inGameDialoguesText;
  Ref<Slider> masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider;
  Ref<Button> increaseQualityButton, decreaseQualityButton;
  Ref<Text> currentGrahicQualityText, antiAliasingStatus, shadowsStatus, particlesStatus, anisotropicTexturesStatus,
      realTimeReflectionProbesStatus;
  std::vector<Ref<Text>> controllerTypeText;
  std::vector<Ref<Button>> controllerTypeRightButtons, controllerTypeLeftButtons;
  Ref<Text> notificationText, notificationFrequencyText, notificationRaceRemindersText, notificationDailyRewardsText,
      notificationShopOfferText, notificationEventChallengeText;
  std::vector<Ref<Button>> notificationsettingsButtons;
  bool forceMobileController = true;
  // Optional: where the desktop skips the control-scheme rows, they give way to a note.
  Ref<GameObject> controllerTypeRows, desktopControllerNote;
  // Set once a tab other than the first was picked: coming back to the first one clicks.
  bool playSettingForceSound = false;

  explicit MenuSettings(UIManager& ui) : ui_(ui) {}
  void Describe(Fields& f);
  void Methods(MethodTable& m);

  void settingType(int index);
  void resetButtonStatesAndScreens();
  void DifficultyButtonForward();
  void DifficultyButtonBackward();
  void SpeedoMeterButton();
  void MiniMapButton();
  void LapTimerButton();
  void PositionIndicatorButton();
  void VibrationButton();
  void AutoSpeedButton();
  void InGameDialoguesButton();
  void IncreaseQuality();
  void DecreaseQuality();
  void ControllerType(int controllerType);
  void NotificationButton();
  void NotificationFrequencyButtonForward();
  void NotificationFrequencyButtonBackward();
  void NotificationRaceRemindersButton();
  void NotificationDailyRewardsButton();
  void NotificationShopOfferButton();
  void NotificationEventChallengeButton();
  // Every label, slider and button from the store (the menu's first frame).
  void CheckSettings();
  void AddSliderListeners();

 private:
  void PressSetting(const char* key, const Ref<Text>& label, bool forward = true);
  void ToggleNotificationFrequency(const std::string& prefKey, const Ref<Text>& textElement, bool goForward);
  int GetMaxAllowedQuality();
  void UpdateQualityUI(int quality);
  void UpdateQualityButtonsState();
  void StepQuality(int step);
  void RefreshControllerRows();
  void ToggleNotificationCategory(const char* prefKey, const Ref<Text>& textElement);
  bool NotificationsOff() const;

  UIManager& ui_;
};

}  // namespace brim
