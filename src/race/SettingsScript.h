#pragma once
// The race scene's settings screen, beside the pause page of the pause menu: difficulty
// (taken by the running race at once), the race-screen elements (read when the next race
// starts), the three volumes (heard at once) and the graphics quality (stored here, applied
// when the main menu next loads).
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class Button;
class Slider;
class Text;

class SettingsScript : public Component {
  BRIM_COMPONENT(SettingsScript)
 public:
  enum class GraphicsQuality : int { Low = 0, Medium = 1, High = 2, Ultra = 3 };
  static constexpr float GB_TO_MB = 1024.0f;

  Ref<GameObject> settingsPage, pausePage;
  std::vector<Ref<GameObject>> sideBarButtonsObjects, settingScreens;
  std::string sideBarSelectedTextures = "button", sideBarUnselectedTextures = "frame";
  Ref<Text> transmissionTypeText;
  Ref<Text> speedoMeterText, miniMapText, lapTimerText, positionIndicatorText;
  Ref<Slider> masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider;
  Ref<Button> increaseQualityButton, decreaseQualityButton;
  Ref<Text> currentGrahicQualityText, antiAliasingStatus, shadowsStatus, particlesStatus, anisotropicTexturesStatus,
      realTimeReflectionProbesStatus;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;

  void NavigateToSettings();
  void NavigateToPause();
  void settingType(int TypeofSetting);
  void resetButtonStatesAndScreens();
  void DifficultyButtonForward();
  void DifficultyButtonBackward();
  void SpeedoMeterButton();
  void MiniMapButton();
  void LapTimerButton();
  void PositionIndicatorButton();
  void IncreaseQuality();
  void DecreaseQuality();

  // The settings page is the one in view (the pause menu's back key returns from it).
  bool settingsShown() const;

 private:
  void CheckSettings();
  void AddSliderListeners();
  void StepQuality(int step);
  void PressSetting(const char* key, const Ref<Text>& label, bool forward = true);
  int GetMaxAllowedQuality();
  void UpdateQualityUI(int quality);
  void UpdateQualityButtonsState();
  void StoreVolume(const char* key, float value);
};

}  // namespace brim
