#pragma once
// The main menu's controller, one per menu scene ("UI" and "UI Garage Only"). It keeps the
// operations the scene's buttons bind to and hands each job to its own part:
//   MenuNavigator   the screens on a stack (each screen a small object)
//   MenuPages       the page objects and how one screen is shown among them
//   MenuHeader      the currency and XP header, listening to the wallet
//   NameField       the player's name
//   CareerScreens   chapter and race buttons, career texts, free roam and events notices
//   RaceLauncher    race start (advert, curtain, scene load) and quick race
//   MenuSettings    the settings page
//   QuitDialog      the question whether to leave the game
// What is left here: the first frame and the moves behind the curtain.
// The scene paths the menu refers to are listed in content/README.md ("Menu scenes").
#include <memory>
#include <string>
#include <vector>

#include "menu/CareerScreens.h"
#include "menu/MenuHeader.h"
#include "menu/MenuPages.h"
#include "menu/MenuSettings.h"
#include "menu/NameField.h"
#include "menu/QuitDialog.h"
#include "menu/RaceLauncher.h"
#include "menu/SceneState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "profile/Wallet.h"

namespace brim {

class CarUIController;
class CarUpgradeManager;
class MenuNavigator;
class TransitionController;

class UIManager : public Component {
  BRIM_COMPONENT(UIManager)

 public:
  bool isGarageOnlyScene = false;
  Ref<TransitionController> transitionController;
  float loadingScreenObjectsDelay = 0.05f;
  SceneState currentSceneState = SceneState::Landing;
  PreviousSceneState PreviouscurrentSceneState = PreviousSceneState::Landing;
  Ref<CarUpgradeManager> carUpgradeManagerScript;
  Ref<CarUIController> carUIControllerScript;

  static constexpr int MaxXP = MenuHeader::MaxXP;
  static constexpr int initialCredits = Wallet::initialCredits;
  static constexpr int initialTokens = Wallet::initialTokens;
  static constexpr int initialXp = Wallet::initialXp;

  // The parts; each describes its own fields of this component, so scene files name them here.
  MenuPages pages;
  MenuHeader header{*this};
  NameField nameField{*this};
  CareerScreens career{*this, pages};
  RaceLauncher raceLauncher{*this};
  MenuSettings menuSettings{*this};
  QuitDialog quitDialog{*this};

  UIManager();
  ~UIManager() override;
  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void OnDestroy() override;

  // --- screen moves ---
  void NavigateToLanding();
  void NavigateToCareer();
  void NavigateToSettings();
  void NavigateToGarage();
  void NavigateToShop();
  void NavigateToAchivements();
  void OpenLevel(int levelNumber);
  void OpenTuning() { OpenUpgrade(SceneState::tunning); }
  void OpenEngine() { OpenUpgrade(SceneState::engine); }
  void OpenNitro() { OpenUpgrade(SceneState::nitro); }
  void OpenTires() { OpenUpgrade(SceneState::tires); }
  void OpenSuspension() { OpenUpgrade(SceneState::suspension); }
  void OpenBrakes() { OpenUpgrade(SceneState::brakes); }
  void NavigateBack();
  void startRaceFromGarageUI();
  // Escape, Backspace, pad B: back, except where there is no back to go to (the landing
  // page, the garage-only menu's garage), which asks whether to leave the game.
  void OnCancel();
  void AskQuit() { quitDialog.AskQuit(); }
  void ConfirmQuit() { quitDialog.ConfirmQuit(); }
  void CancelQuit() { quitDialog.CancelQuit(); }
  // The screens from the landing page up to the one in view (its top is currentSceneState).
  std::vector<SceneState> ScreenStack() const;
  // Used by the screens (MenuNavigator.cpp): every page hidden, then `panel` shown as `state`.
  void ShowScreen(SceneState state, GameObject* panel, bool showChapterScreen);
  static void ClickSound();

  // --- header and name ---
  // Changes the money through the wallet; the header hears it and counts to the new amounts.
  void UpdateCurrencies(int credits, int tokens) { Wallet::Of(engine()).Add(credits, tokens); }
  void OnUsernameEndEdit() { nameField.OnUsernameEndEdit(); }
  void setInititialValue();
  static std::string FormatCurrency(int value) { return MenuHeader::FormatCurrency(value); }

  // --- career and race start ---
  void StartRace(int levelNumber) { raceLauncher.StartRace(levelNumber); }
  void QuickRace() { raceLauncher.QuickRace(); }
  bool CanShowAd() const { return raceLauncher.CanShowAd(); }
  void FreeRom() { career.FreeRom(); }
  void Events() { career.Events(); }

  // --- settings page ---
  void settingType(int index) { menuSettings.settingType(index); }
  void resetButtonStatesAndScreens() { menuSettings.resetButtonStatesAndScreens(); }
  void DifficultyButtonForward() { menuSettings.DifficultyButtonForward(); }
  void DifficultyButtonBackward() { menuSettings.DifficultyButtonBackward(); }
  void SpeedoMeterButton() { menuSettings.SpeedoMeterButton(); }
  void MiniMapButton() { menuSettings.MiniMapButton(); }
  void LapTimerButton() { menuSettings.LapTimerButton(); }
  void PositionIndicatorButton() { menuSettings.PositionIndicatorButton(); }
  void VibrationButton() { menuSettings.VibrationButton(); }
  void AutoSpeedButton() { menuSettings.AutoSpeedButton(); }
  void InGameDialoguesButton() { menuSettings.InGameDialoguesButton(); }
  void IncreaseQuality() { menuSettings.IncreaseQuality(); }
  void DecreaseQuality() { menuSettings.DecreaseQuality(); }
  void ControllerType(int controllerType) { menuSettings.ControllerType(controllerType); }
  void NotificationButton() { menuSettings.NotificationButton(); }
  void NotificationFrequencyButtonForward() { menuSettings.NotificationFrequencyButtonForward(); }
  void NotificationFrequencyButtonBackward() { menuSettings.NotificationFrequencyButtonBackward(); }
  void NotificationRaceRemindersButton() { menuSettings.NotificationRaceRemindersButton(); }
  void NotificationDailyRewardsButton() { menuSettings.NotificationDailyRewardsButton(); }
  void NotificationShopOfferButton() { menuSettings.NotificationShopOfferButton(); }
  void NotificationEventChallengeButton() { menuSettings.NotificationEventChallengeButton(); }
  // The player's name and every setting's label, slider and button, from the store.
  void CheckSettings();

 private:
  std::unique_ptr<MenuNavigator> navigator_;
  void OpenUpgrade(SceneState screen);
  void NavigateTo(SceneState screen);
  void StartMove(SceneState screen, int arg = 0, bool back = false);
  Routine MoveRoutine(SceneState screen, int arg, bool back);
  Routine DelayedNavigateToGarage();
};

}  // namespace brim
