#pragma once
// The main menu's controller, one per menu scene ("UI" and "UI Garage Only"): the operations
// the scene's buttons bind to, forwarding to the parts that do the work:
//   MenuNavigator            the screens on a stack (each screen a small object)
//   UIManagerNavigation.cpp  the moves behind the curtain, back, the quit question, first frame
//   UIManagerHeader.cpp      currency and XP header, player name
//   UIManagerCareer.cpp      chapter and race buttons, race start, quick race
//   UIManagerSettings.cpp    the settings page
// The scene paths the menu refers to are listed in content/README.md ("Menu scenes").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "profile/Wallet.h"

namespace brim {

class Button;
class CarUIController;
class CarUpgradeManager;
class InputField;
class MenuNavigator;
class PopUpController;
class ScrollRect;
class Slider;
class Text;
class TransitionController;
class UIImage;

// The screen in view. Stored values; never renumber.
enum class SceneState : int32_t {
  Landing = 0,
  Career = 1,
  LevelSelection = 2,
  Settings = 3,
  Garage = 4,
  Shop = 5,
  tunning = 6,
  engine = 7,
  nitro = 8,
  tires = 9,
  suspension = 10,
  brakes = 11,
  achievements = 12,
};
// The state the last back operation left; same members and values.
enum class PreviousSceneState : int32_t {
  Landing = 0,
  Career = 1,
  LevelSelection = 2,
  Settings = 3,
  Garage = 4,
  Shop = 5,
  tunning = 6,
  engine = 7,
  nitro = 8,
  tires = 9,
  suspension = 10,
  brakes = 11,
  achievements = 12,
};
const char* SceneStateName(SceneState s);

class UIManager : public Component {
  BRIM_COMPONENT(UIManager)

 public:
  // --- screens and navigation ---
  bool isGarageOnlyScene = false;
  Ref<TransitionController> transitionController;
  float loadingScreenObjectsDelay = 0.05f;
  SceneState currentSceneState = SceneState::Landing;
  PreviousSceneState PreviouscurrentSceneState = PreviousSceneState::Landing;

  Ref<GameObject> landingPage, careerPage, settingsPage, GaragePage, ShopPage, AchivementsPage;
  Ref<GameObject> chapterSelectionScreen;
  std::vector<Ref<GameObject>> levelSelectionScreens;
  std::vector<Ref<ScrollRect>> scrollRects;
  Ref<GameObject> Garage;
  Ref<GameObject> sparkelParticles;
  Ref<GameObject> CarSelectionScroller;
  Ref<GameObject> SideDetailObject;
  Ref<GameObject> TunningUpgradeBar, EngineUpgradeBar, NitroUpgradeBar, TiresUpgradeBar, SuspensionUpgradeBar,
      BrakesUpgradeBar;
  Ref<Text> GarageTitleText;
  std::string GarageTitle, TunningTitle, EngineTitle, NitroTitle, TiresTitle, SuspensionTitle, BrakesTitle;
  std::vector<Ref<GameObject>> middleBarImages;
  std::string selectedTextures, unselectedTextures;
  Ref<CarUpgradeManager> carUpgradeManagerScript;
  Ref<CarUIController> carUIControllerScript;
  bool playSettingForceSound = false;
  // Asked on Cancel from the landing page: whether to leave the game.
  Ref<GameObject> quitConfirmPanel;

  // --- currency and XP header ---
  static constexpr int MaxXP = 5000;
  static constexpr const char* CreditsTitle = "Credits: ";
  static constexpr const char* TokensTitle = "Tokens: ";
  static constexpr int initialCredits = Wallet::initialCredits;
  static constexpr int initialTokens = Wallet::initialTokens;
  static constexpr int initialXp = Wallet::initialXp;
  float incrementDuration = 1.0f;
  Ref<Text> creditsText, tokensText, xpText;
  Ref<UIImage> xpFilledImage;
  Ref<Text> nameText;
  Ref<InputField> userName;
  int currentCredits = 0, currentTokens = 0;
  float currentXp = 0.0f;
  int targetCredits = 0, targetTokens = 0;
  float targetXp = 0.0f;

  // --- career and race selection ---
  static constexpr float MIN_AD_DISPLAY_INTERVAL = 180.0f;
  static constexpr const char* LAST_AD_TIME_KEY = "LastAdDisplayTime";
  // A race start never waits longer than this (real time) for the interstitial's callback.
  float adCallbackTimeout = 30.0f;
  std::vector<Ref<Button>> chapterSelectionScreensButtons;
  std::vector<Ref<Button>> levelSelectionScreensButtons;
  Ref<Text> chapterStoryText;
  std::string chaptersMainTitle;
  std::vector<std::string> chaptersNames;
  Ref<Text> chapterStoryProgressText;
  Ref<PopUpController> popUpController;

  UIManager();
  ~UIManager() override;
  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void OnDestroy() override;

  // --- navigation (bound to buttons) ---
  void NavigateToLanding();
  void NavigateToCareer();
  void NavigateToSettings();
  void NavigateToGarage();
  void NavigateToShop();
  void NavigateToAchivements();
  void OpenLevel(int levelNumber);
  void OpenTuning();
  void OpenEngine();
  void OpenNitro();
  void OpenTires();
  void OpenSuspension();
  void OpenBrakes();
  void NavigateBack();
  void startRaceFromGarageUI();
  // Escape, Backspace, pad B: back, except where there is no back to go to (the landing
  // page, the garage-only menu's garage), which asks whether to leave the game.
  void OnCancel();
  void AskQuit();
  void ConfirmQuit();
  void CancelQuit();
  // The screens from the landing page up to the one in view (its top is currentSceneState).
  std::vector<SceneState> ScreenStack() const;

  // --- used by the screens (MenuNavigator.cpp) ---
  void ShowScreen(SceneState state, GameObject* panel, bool showChapterScreen);
  void UpdateMiddleBarVisual(int index);
  void ResetMiddleBarVisual();
  void UpdateCareerScreenContent();
  void UpdateLevelScreenContent(int levelNumber);

  // --- header ---
  // Changes the money through the wallet; the header hears it and counts to the new amounts.
  void UpdateCurrencies(int credits, int tokens);
  void OnUsernameEndEdit();
  void setInititialValue();
  static std::string FormatCurrency(int value);

  // --- career ---
  void StartRace(int levelNumber);
  void QuickRace();
  void FreeRom();
  void Events();
  bool CanShowAd() const;

  // --- settings page (UIManagerSettings.cpp) ---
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
  void CheckSettings();
  void AddSliderListeners();

 private:
  std::unique_ptr<MenuNavigator> navigator_;
  void ClickSound();
  void OpenUpgrade(SceneState screen);
  void StartMove(SceneState screen, int arg = 0, bool back = false);
  Routine MoveRoutine(SceneState screen, int arg, bool back);
  void HideAllScreens();
  void HandlePostLoadingScreen(GameObject* newScreen, bool showChapterScreen);
  void InitializeUI();
  Routine DelayedNavigateToGarage();

  void ListenToWallet();
  void OnWalletChanged();
  int walletListener_ = 0;
  void ShowCredits(int value, bool abbreviated);
  void ShowTokens(int value, bool abbreviated);
  void ShowXp(float value);
  void expCheck();
  Routine DelayedAnimationStart();
  Routine AnimateCurrencies();
  Routine AnimateXP(float target);

  void CheckChapterProgress();
  void CheckLevelProgress();
  static void SetButtonState(Button* button, bool interactable);
  Routine RaceStartRoutine(int levelNumber, bool quick);
  // A race start has closed the curtain for the race scene.
  bool raceCurtainAsked_ = false;

  // --- settings page ---
  void DescribeSettings(Fields& f);
  void SettingsMethods(MethodTable& m);
  void OnMasterVolumeChanged(float value);
  void OnMusicVolumeChanged(float value);
  void OnSfxVolumeChanged(float value);
  void PressSetting(const char* key, const Ref<Text>& label, bool forward = true);
  void ToggleNotificationFrequency(const std::string& prefKey, const Ref<Text>& textElement, bool goForward);
  int GetMaxAllowedQuality();
  void UpdateQualityUI(int quality);
  void UpdateQualityButtonsState();
  void RefreshControllerRows();
  void ToggleNotificationCategory(const char* prefKey, const Ref<Text>& textElement);
  bool NotificationsOff() const;
};

}  // namespace brim
