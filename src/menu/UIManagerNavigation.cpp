// Screen states, the move routines with their curtain step and swap, back, the first frame.
#include "menu/UIManager.h"

#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
const std::vector<EnumName> kStateNames = {
    {"Landing", 0}, {"Career", 1},  {"LevelSelection", 2}, {"Settings", 3},    {"Garage", 4},
    {"Shop", 5},    {"tunning", 6}, {"engine", 7},         {"nitro", 8},       {"tires", 9},
    {"suspension", 10}, {"brakes", 11}, {"achievements", 12}};

void SetOn(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

const char* SceneStateName(SceneState s) {
  for (auto& n : kStateNames)
    if (n.value == static_cast<int>(s)) return n.name;
  return "?";
}

void UIManager::Describe(Fields& f) {
  f.Field("isGarageOnlyScene", isGarageOnlyScene);
  f.Field("transitionController", transitionController);
  f.Field("loadingScreenObjectsDelay", loadingScreenObjectsDelay);
  f.Enum("currentSceneState", currentSceneState, kStateNames);
  f.Enum("PreviouscurrentSceneState", PreviouscurrentSceneState, kStateNames);
  f.Field("landingPage", landingPage);
  f.Field("careerPage", careerPage);
  f.Field("settingsPage", settingsPage);
  f.Field("GaragePage", GaragePage);
  f.Field("ShopPage", ShopPage);
  f.Field("AchivementsPage", AchivementsPage);
  f.Field("chapterSelectionScreen", chapterSelectionScreen);
  f.Field("levelSelectionScreens", levelSelectionScreens);
  f.Field("scrollRects", scrollRects);
  f.Field("Garage", Garage);
  f.Field("sparkelParticles", sparkelParticles);
  f.Field("CarSelectionScroller", CarSelectionScroller);
  f.Field("SideDetailObject", SideDetailObject);
  f.Field("TunningUpgradeBar", TunningUpgradeBar);
  f.Field("EngineUpgradeBar", EngineUpgradeBar);
  f.Field("NitroUpgradeBar", NitroUpgradeBar);
  f.Field("TiresUpgradeBar", TiresUpgradeBar);
  f.Field("SuspensionUpgradeBar", SuspensionUpgradeBar);
  f.Field("BrakesUpgradeBar", BrakesUpgradeBar);
  f.Field("GarageTitleText", GarageTitleText);
  f.Field("GarageTitle", GarageTitle);
  f.Field("TunningTitle", TunningTitle);
  f.Field("EngineTitle", EngineTitle);
  f.Field("NitroTitle", NitroTitle);
  f.Field("TiresTitle", TiresTitle);
  f.Field("SuspensionTitle", SuspensionTitle);
  f.Field("BrakesTitle", BrakesTitle);
  f.Field("middleBarImages", middleBarImages);
  f.Field("selectedTextures", selectedTextures);
  f.Field("unselectedTextures", unselectedTextures);
  f.Field("carUpgradeManagerScript", carUpgradeManagerScript);
  f.Field("carUIControllerScript", carUIControllerScript);
  f.Field("playSettingForceSound", playSettingForceSound);
  f.Field("quitConfirmPanel", quitConfirmPanel);
  // header
  f.Field("incrementDuration", incrementDuration);
  f.Field("creditsText", creditsText);
  f.Field("tokensText", tokensText);
  f.Field("xpText", xpText);
  f.Field("xpFilledImage", xpFilledImage);
  f.Field("nameText", nameText);
  f.Field("userName", userName);
  // career
  f.Field("adCallbackTimeout", adCallbackTimeout);
  f.Field("chapterSelectionScreensButtons", chapterSelectionScreensButtons);
  f.Field("levelSelectionScreensButtons", levelSelectionScreensButtons);
  f.Field("chapterStoryText", chapterStoryText);
  f.Field("chaptersMainTitle", chaptersMainTitle);
  f.Field("chaptersNames", chaptersNames);
  f.Field("chapterStoryProgressText", chapterStoryProgressText);
  f.Field("popUpController", popUpController);
  DescribeSettings(f);
}

void UIManager::Methods(MethodTable& m) {
  m.Add("NavigateToLanding", [this] { NavigateToLanding(); });
  m.Add("NavigateToCareer", [this] { NavigateToCareer(); });
  m.Add("NavigateToSettings", [this] { NavigateToSettings(); });
  m.Add("NavigateToGarage", [this] { NavigateToGarage(); });
  m.Add("NavigateToShop", [this] { NavigateToShop(); });
  m.Add("NavigateToAchivements", [this] { NavigateToAchivements(); });
  m.AddInt("OpenLevel", [this](int n) { OpenLevel(n); });
  m.Add("OpenTuning", [this] { OpenTuning(); });
  m.Add("OpenEngine", [this] { OpenEngine(); });
  m.Add("OpenNitro", [this] { OpenNitro(); });
  m.Add("OpenTires", [this] { OpenTires(); });
  m.Add("OpenSuspension", [this] { OpenSuspension(); });
  m.Add("OpenBrakes", [this] { OpenBrakes(); });
  m.Add("NavigateBack", [this] { NavigateBack(); });
  m.Add("startRaceFromGarageUI", [this] { startRaceFromGarageUI(); });
  m.Add("OnCancel", [this] { OnCancel(); });
  m.Add("AskQuit", [this] { AskQuit(); });
  m.Add("ConfirmQuit", [this] { ConfirmQuit(); });
  m.Add("CancelQuit", [this] { CancelQuit(); });
  m.Add("OnUsernameEndEdit", [this] { OnUsernameEndEdit(); });
  m.Add("setInititialValue", [this] { setInititialValue(); });
  m.AddInt("StartRace", [this](int n) { StartRace(n); });
  m.Add("QuickRace", [this] { QuickRace(); });
  m.Add("FreeRom", [this] { FreeRom(); });
  m.Add("Events", [this] { Events(); });
  SettingsMethods(m);
}

void UIManager::ClickSound() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

// --- the first frame ---

void UIManager::Start() {
  if (SoundManager::Instance) SoundManager::Instance->FadeInMusic();
  setInititialValue();
  ListenToWallet();
  // The garage names the chapter a locked car waits for; the names are the menu's.
  if (carUpgradeManagerScript) carUpgradeManagerScript->chaptersNames = chaptersNames;
  InitializeUI();
  AddSliderListeners();
  if (transitionController) {
    transitionController->TransitionForSceneExit();
  } else {
    Log::Error("UIManager: transitionController is not set; the menu opens without its curtain");
  }
  if (userName) {
    userName->SetTextWithoutNotify(engine().prefs().GetString(PrefKeys::PrefUserName, "Player"));
    userName->onEndEdit.AddListener([this](const std::string&) { OnUsernameEndEdit(); });
  }
  if (isGarageOnlyScene) {
    StartCoroutine(DelayedNavigateToGarage());
    return;
  }
  engine().prefs().SetInt(PrefKeys::PrefTutorial, 1);
}

void UIManager::InitializeUI() {
  StartCoroutine(DelayedAnimationStart());
  CheckChapterProgress();
  CheckLevelProgress();
  CheckSettings();
}

Routine UIManager::DelayedNavigateToGarage() {
  co_await Wait{0.01f};
  NavigateToGarage();
  if (carUpgradeManagerScript) carUpgradeManagerScript->ShowSelectiveCars();
}

// --- public moves ---

void UIManager::NavigateToLanding() {
  ClickSound();
  StartMove(Move::Landing);
}

void UIManager::NavigateToCareer() {
  if (currentSceneState == SceneState::Career) return;
  ClickSound();
  StartMove(Move::Career);
}

void UIManager::NavigateToSettings() {
  if (currentSceneState == SceneState::Settings) return;
  ClickSound();
  StartMove(Move::Settings);
}

void UIManager::NavigateToGarage() {
  if (currentSceneState == SceneState::Garage) return;
  ClickSound();
  StartMove(Move::Garage);
}

void UIManager::NavigateToShop() {
  if (currentSceneState == SceneState::Shop) return;
  ClickSound();
  StartMove(Move::Shop);
}

void UIManager::NavigateToAchivements() {
  if (currentSceneState == SceneState::achievements) return;
  ClickSound();
  StartMove(Move::achievements);
}

void UIManager::OpenLevel(int levelNumber) {
  ClickSound();
  StartMove(Move::LevelSelection, levelNumber);
}

void UIManager::OpenTuning() {
  ClickSound();
  StartMove(Move::tunning);
}
void UIManager::OpenEngine() {
  ClickSound();
  StartMove(Move::engine);
}
void UIManager::OpenNitro() {
  ClickSound();
  StartMove(Move::nitro);
}
void UIManager::OpenTires() {
  ClickSound();
  StartMove(Move::tires);
}
void UIManager::OpenSuspension() {
  ClickSound();
  StartMove(Move::suspension);
}
void UIManager::OpenBrakes() {
  ClickSound();
  StartMove(Move::brakes);
}

void UIManager::NavigateBack() {
  ClickSound();
  auto leave = [this](PreviousSceneState p) { PreviouscurrentSceneState = p; };
  switch (currentSceneState) {
    case SceneState::Landing: return;
    case SceneState::Career: leave(PreviousSceneState::Career); NavigateToLanding(); return;
    case SceneState::LevelSelection: leave(PreviousSceneState::LevelSelection); NavigateToCareer(); return;
    case SceneState::Settings: leave(PreviousSceneState::Settings); NavigateToLanding(); return;
    case SceneState::Garage: leave(PreviousSceneState::Garage); StartMove(Move::GarageExit); return;
    case SceneState::Shop: leave(PreviousSceneState::Shop); StartMove(Move::ShopExit); return;
    case SceneState::tunning: leave(PreviousSceneState::tunning); NavigateToGarage(); return;
    case SceneState::engine:
    case SceneState::nitro:
    case SceneState::tires:
    case SceneState::suspension:
    case SceneState::brakes:
      leave(static_cast<PreviousSceneState>(currentSceneState));
      OpenTuning();
      return;
    case SceneState::achievements: leave(PreviousSceneState::achievements); NavigateToLanding(); return;
  }
}

void UIManager::startRaceFromGarageUI() {
  if (!isGarageOnlyScene) return;
  engine().prefs().SetInt(PrefKeys::PrefStoryProgress, 1);
  QuickRace();
}

void UIManager::OnCancel() {
  if (currentSceneState == SceneState::Landing || (isGarageOnlyScene && currentSceneState == SceneState::Garage)) {
    AskQuit();
    return;
  }
  NavigateBack();
}

void UIManager::AskQuit() {
  if (!quitConfirmPanel) {
    engine().RequestQuit();
    return;
  }
  ClickSound();
  quitConfirmPanel->SetActive(true);
}

void UIManager::ConfirmQuit() {
  ClickSound();
  engine().RequestQuit();
}

void UIManager::CancelQuit() {
  ClickSound();
  SetOn(quitConfirmPanel, false);
}

// --- the move routine ---

void UIManager::StartMove(Move move, int chapter) {
  StartCoroutine(MoveRoutine(move, chapter));
}

Routine UIManager::MoveRoutine(Move move, int chapter) {
  const bool curtain = transitionController && !(move == Move::Garage && isGarageOnlyScene);
  if (curtain) {
    transitionController->Transition();
    co_await Wait{loadingScreenObjectsDelay};
  }
  Swap(move, chapter);
}

void UIManager::SwapToComponent(SceneState state, const Ref<GameObject>& panel, const std::string& title) {
  currentSceneState = state;
  HideAllScreens();
  HandlePostLoadingScreen(panel.get(), false);
  if (GarageTitleText) GarageTitleText->SetText(title);
}

void UIManager::Swap(Move move, int chapter) {
  switch (move) {
    case Move::Landing:
      ResetMiddleBarVisual();
      currentSceneState = SceneState::Landing;
      HideAllScreens();
      HandlePostLoadingScreen(landingPage.get(), false);
      break;
    case Move::Career:
      checkPreviousState();
      ResetMiddleBarVisual();
      currentSceneState = SceneState::Career;
      UpdateCareerScreenContent();
      HideAllScreens();
      HandlePostLoadingScreen(careerPage.get(), true);
      break;
    case Move::Settings:
      checkPreviousState();
      ResetMiddleBarVisual();
      settingType(0);
      currentSceneState = SceneState::Settings;
      UpdateMiddleBarVisual(4);
      HideAllScreens();
      HandlePostLoadingScreen(settingsPage.get(), false);
      break;
    case Move::Garage:
      if (CarUpgradeManager* cars = carUpgradeManagerScript.get()) {
        cars->ShowAllCars();
        cars->loadSelectedCar();
      }
      ResetMiddleBarVisual();
      UpdateMiddleBarVisual(1);
      currentSceneState = SceneState::Garage;
      HideAllScreens();
      HandlePostLoadingScreen(GaragePage.get(), false);
      SetOn(sparkelParticles, false);
      SetOn(Garage, true);
      SetOn(CarSelectionScroller, true);
      SetOn(TunningUpgradeBar, false);
      if (GarageTitleText) GarageTitleText->SetText(GarageTitle);
      break;
    case Move::Shop:
      checkPreviousState();
      ResetMiddleBarVisual();
      UpdateMiddleBarVisual(3);
      currentSceneState = SceneState::Shop;
      HideAllScreens();
      HandlePostLoadingScreen(ShopPage.get(), false);
      break;
    case Move::achievements:
      checkPreviousState();
      ResetMiddleBarVisual();
      UpdateMiddleBarVisual(2);
      currentSceneState = SceneState::achievements;
      HideAllScreens();
      HandlePostLoadingScreen(AchivementsPage.get(), false);
      break;
    case Move::LevelSelection: {
      currentSceneState = SceneState::LevelSelection;
      UpdateLevelScreenContent(chapter);
      HideAllScreens();
      GameObject* list = chapter >= 0 && static_cast<size_t>(chapter) < levelSelectionScreens.size()
                             ? levelSelectionScreens[static_cast<size_t>(chapter)].get()
                             : nullptr;
      if (!list) Log::Warning("UIManager: no race list for chapter {}", chapter);
      HandlePostLoadingScreen(list, true);
      break;
    }
    case Move::tunning:
      SwapToComponent(SceneState::tunning, TunningUpgradeBar, TunningTitle);
      if (carUIControllerScript) carUIControllerScript->resetUpgradeBars();
      break;
    case Move::engine: SwapToComponent(SceneState::engine, EngineUpgradeBar, EngineTitle); break;
    case Move::nitro: SwapToComponent(SceneState::nitro, NitroUpgradeBar, NitroTitle); break;
    case Move::tires: SwapToComponent(SceneState::tires, TiresUpgradeBar, TiresTitle); break;
    case Move::suspension: SwapToComponent(SceneState::suspension, SuspensionUpgradeBar, SuspensionTitle); break;
    case Move::brakes: SwapToComponent(SceneState::brakes, BrakesUpgradeBar, BrakesTitle); break;
    case Move::GarageExit:
      ResetMiddleBarVisual();
      currentSceneState = SceneState::Landing;
      HideAllScreens();
      HandlePostLoadingScreen(landingPage.get(), false);
      SetOn(Garage, false);
      SetOn(sparkelParticles, true);
      break;
    case Move::ShopExit:
      ResetMiddleBarVisual();
      currentSceneState = SceneState::Landing;
      HideAllScreens();
      HandlePostLoadingScreen(landingPage.get(), false);
      SetOn(ShopPage, false);
      SetOn(sparkelParticles, true);
      break;
  }
}

void UIManager::HideAllScreens() {
  for (const Ref<GameObject>* o :
       {&landingPage, &careerPage, &settingsPage, &GaragePage, &ShopPage, &AchivementsPage, &chapterSelectionScreen,
        &TunningUpgradeBar, &EngineUpgradeBar, &NitroUpgradeBar, &TiresUpgradeBar, &SuspensionUpgradeBar,
        &BrakesUpgradeBar, &SideDetailObject, &CarSelectionScroller})
    SetOn(*o, false);
  playSettingForceSound = false;
  for (auto& s : levelSelectionScreens) SetOn(s, false);
  for (auto& r : scrollRects)
    if (r) r->SetHorizontalNormalizedPosition(0.0f);
}

void UIManager::HandlePostLoadingScreen(GameObject* newScreen, bool showChapterScreen) {
  if (showChapterScreen) {
    SetOn(careerPage, true);
    SetOn(chapterSelectionScreen, currentSceneState == SceneState::Career);
  }
  const int s = static_cast<int>(currentSceneState);
  if (s >= static_cast<int>(SceneState::engine) && s <= static_cast<int>(SceneState::brakes)) {
    SetOn(GaragePage, true);
    SetOn(TunningUpgradeBar, false);
    SetOn(SideDetailObject, true);
  } else if (currentSceneState == SceneState::tunning) {
    SetOn(GaragePage, true);
    SetOn(CarSelectionScroller, false);
    SetOn(SideDetailObject, false);
  }
  if (newScreen) newScreen->SetActive(true);
}

void UIManager::checkPreviousState() {
  const int s = static_cast<int>(currentSceneState);
  if (currentSceneState == SceneState::Garage ||
      (s >= static_cast<int>(SceneState::tunning) && s <= static_cast<int>(SceneState::brakes))) {
    SetOn(Garage, false);
    SetOn(sparkelParticles, true);
  }
}

void UIManager::UpdateMiddleBarVisual(int index) {
  if (index < 0 || static_cast<size_t>(index) >= middleBarImages.size()) return;
  GameObject* tab = middleBarImages[static_cast<size_t>(index)].get();
  if (!tab) return;
  if (auto* img = tab->GetComponent<UIImage>()) img->SetSprite(selectedTextures);
  if (!tab->children().empty())
    if (auto* label = tab->children().front()->GetComponent<Text>()) label->SetColor({0, 0, 0, 1});
}

void UIManager::ResetMiddleBarVisual() {
  for (auto& ref : middleBarImages) {
    GameObject* tab = ref.get();
    if (!tab) continue;
    if (auto* img = tab->GetComponent<UIImage>()) img->SetSprite(unselectedTextures);
    if (!tab->children().empty())
      if (auto* label = tab->children().front()->GetComponent<Text>()) label->SetColor({1, 1, 1, 1});
  }
}

}  // namespace brim
