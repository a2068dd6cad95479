// The moves between screens (on the navigator's stack, behind the curtain), back, the quit
// question, the first frame.
#include "menu/UIManager.h"

#include "menu/MenuNavigator.h"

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
// The numbers must equal the SceneState values, because SceneStateName compares against them.
// Describe uses the same table for currentSceneState and PreviouscurrentSceneState, so both enums
// have to keep this numbering. A new screen needs a row here.
const std::vector<EnumName> kStateNames = {
    {"Landing", 0}, {"Career", 1},  {"LevelSelection", 2}, {"Settings", 3},    {"Garage", 4},
    {"Shop", 5},    {"tunning", 6}, {"engine", 7},         {"nitro", 8},       {"tires", 9},
    {"suspension", 10}, {"brakes", 11}, {"achievements", 12}};

// Skips a reference that is not set, so a scene can leave out pages it does not use.
void SetOn(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// A state without a row gives "?" rather than null, so the result can be printed directly.
const char* SceneStateName(SceneState s) {
  for (auto& n : kStateNames)
    if (n.value == static_cast<int>(s)) return n.name;
  return "?";
}

// Binds the fields to the names scene files use for them. The strings must keep their exact
// spelling, odd ones included; renaming a member is harmless only while its string stays the same.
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

// The names that scene buttons bind to, so these strings must stay as they are too. OpenLevel and
// StartRace go through AddInt because they need a number from the button; the others take no
// argument.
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

// Constructor and destructor are defined here because the header only forward-declares
// MenuNavigator, and unique_ptr needs the complete type to delete it.
UIManager::UIManager() : navigator_(std::make_unique<MenuNavigator>(*this)) {}
UIManager::~UIManager() = default;

// Returns a copy, so callers cannot change the navigator's stack through it.
std::vector<SceneState> UIManager::ScreenStack() const { return navigator_->states(); }

void UIManager::ClickSound() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

// --- the first frame ---

void UIManager::Start() {
  if (SoundManager::Instance) SoundManager::Instance->FadeInMusic();
  // The store is prepared before InitializeUI, which reads progress and settings from it.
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
  // The stored name is put in before the listener is attached, and without notifying, so filling
  // the field does not count as an edit by the player.
  if (userName) {
    userName->SetTextWithoutNotify(engine().prefs().GetString(PrefKeys::PrefUserName, "Player"));
    userName->onEndEdit.AddListener([this](const std::string&) { OnUsernameEndEdit(); });
  }
  // The garage-only scene leaves here, so the tutorial value below is written only by the full
  // menu.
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

// The short wait lets Start finish before the first move. The selective car list is asked for
// after the garage move has been started.
Routine UIManager::DelayedNavigateToGarage() {
  co_await Wait{0.01f};
  NavigateToGarage();
  if (carUpgradeManagerScript) carUpgradeManagerScript->ShowSelectiveCars();
}

// --- public moves ---

void UIManager::NavigateToLanding() {
  // This move has no check for the screen already in view, unlike the page moves below it.
  ClickSound();
  StartMove(SceneState::Landing);
}

// Pressing the button of the page already in view does nothing: no click, no curtain and no new
// move. The other page moves below use the same check.
void UIManager::NavigateToCareer() {
  if (currentSceneState == SceneState::Career) return;
  ClickSound();
  StartMove(SceneState::Career);
}

void UIManager::NavigateToSettings() {
  if (currentSceneState == SceneState::Settings) return;
  ClickSound();
  StartMove(SceneState::Settings);
}

void UIManager::NavigateToGarage() {
  if (currentSceneState == SceneState::Garage) return;
  ClickSound();
  StartMove(SceneState::Garage);
}

void UIManager::NavigateToShop() {
  if (currentSceneState == SceneState::Shop) return;
  ClickSound();
  StartMove(SceneState::Shop);
}

void UIManager::NavigateToAchivements() {
  if (currentSceneState == SceneState::achievements) return;
  ClickSound();
  StartMove(SceneState::achievements);
}

// The number travels with the move to the navigator. There is no check for the current screen,
// since another number may be asked for while a level screen is in view.
void UIManager::OpenLevel(int levelNumber) {
  ClickSound();
  StartMove(SceneState::LevelSelection, levelNumber);
}

void UIManager::OpenTuning() { OpenUpgrade(SceneState::tunning); }
void UIManager::OpenEngine() { OpenUpgrade(SceneState::engine); }
void UIManager::OpenNitro() { OpenUpgrade(SceneState::nitro); }
void UIManager::OpenTires() { OpenUpgrade(SceneState::tires); }
void UIManager::OpenSuspension() { OpenUpgrade(SceneState::suspension); }
void UIManager::OpenBrakes() { OpenUpgrade(SceneState::brakes); }

// Shared by the six upgrade buttons; they differ only in the screen they pass.
void UIManager::OpenUpgrade(SceneState screen) {
  ClickSound();
  StartMove(screen);
}

void UIManager::NavigateBack() {
  ClickSound();
  // The landing page is the bottom of the stack, so the press clicks but goes nowhere.
  if (navigator_->top() == SceneState::Landing) return;
  PreviouscurrentSceneState = static_cast<PreviousSceneState>(currentSceneState);
  // The target is taken now: a second press during the curtain goes to the same screen.
  const SceneState from = navigator_->top();
  const SceneState target = navigator_->BackTarget();
  // Back forwards to the move that shows the screen below, which clicks too; leaving the
  // garage or the shop goes straight to the landing page.
  if (from != SceneState::Garage && from != SceneState::Shop) ClickSound();
  // The argument comes from the navigator, so a screen that was opened with a number is shown with
  // that number again.
  StartMove(target, navigator_->ArgOf(target), true);
}

// Works only in the garage-only scene. Story progress is written before QuickRace, because the
// race is picked from the same store. A value of 1 is the one CheckLevelProgress reads as a single
// open race.
void UIManager::startRaceFromGarageUI() {
  if (!isGarageOnlyScene) return;
  engine().prefs().SetInt(PrefKeys::PrefStoryProgress, 1);
  QuickRace();
}

// The open question is tested first: the landing page is still the current state beneath it, so
// the second test would otherwise ask again instead of closing it.
void UIManager::OnCancel() {
  if (quitConfirmPanel && quitConfirmPanel->activeSelf()) {
    CancelQuit();
    return;
  }
  if (currentSceneState == SceneState::Landing || (isGarageOnlyScene && currentSceneState == SceneState::Garage)) {
    AskQuit();
    return;
  }
  NavigateBack();
}

// In a scene without a confirmation panel there is nothing to ask with, so the game is told to
// quit at once.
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

void UIManager::StartMove(SceneState screen, int arg, bool back) { StartCoroutine(MoveRoutine(screen, arg, back)); }

// Every screen change runs through here. The curtain is started first and the pages are swapped
// loadingScreenObjectsDelay seconds later, 0.05 by default, so that the swap happens behind it.
Routine UIManager::MoveRoutine(SceneState screen, int arg, bool back) {
  // Moves to the garage in the garage-only scene swap pages without a curtain or delay, as does
  // every move when no transitionController is set.
  const bool curtain = transitionController && !(screen == SceneState::Garage && isGarageOnlyScene);
  if (curtain) {
    transitionController->Transition();
    co_await Wait{loadingScreenObjectsDelay};
  }
  navigator_->Go(screen, arg, back);
  // The state is taken from the stack, not from the requested screen, so it agrees with the top of
  // ScreenStack after the move.
  currentSceneState = navigator_->top();
}

// The order matters: the state is set first because HandlePostLoadingScreen reads it, and hiding
// comes before showing or the new page would be switched off again.
void UIManager::ShowScreen(SceneState state, GameObject* panel, bool showChapterScreen) {
  currentSceneState = state;
  HideAllScreens();
  HandlePostLoadingScreen(panel, showChapterScreen);
}

// Gives each screen the same starting point, whatever was open before. Garage and quitConfirmPanel
// are not in the list, so a page change leaves them as they are. A new page must be added here, or
// it stays visible under the next one.
void UIManager::HideAllScreens() {
  for (const Ref<GameObject>* o :
       {&landingPage, &careerPage, &settingsPage, &GaragePage, &ShopPage, &AchivementsPage, &chapterSelectionScreen,
        &TunningUpgradeBar, &EngineUpgradeBar, &NitroUpgradeBar, &TiresUpgradeBar, &SuspensionUpgradeBar,
        &BrakesUpgradeBar, &SideDetailObject, &CarSelectionScroller})
    SetOn(*o, false);
  playSettingForceSound = false;
  for (auto& s : levelSelectionScreens) SetOn(s, false);
  // Puts the lists back to their start, so a page does not open where it was last scrolled to.
  for (auto& r : scrollRects)
    if (r) r->SetHorizontalNormalizedPosition(0.0f);
}

// Switches on the parents and side parts a screen needs, then the screen's own panel. It relies on
// HideAllScreens having run just before.
void UIManager::HandlePostLoadingScreen(GameObject* newScreen, bool showChapterScreen) {
  if (showChapterScreen) {
    SetOn(careerPage, true);
    // The career page also holds the level screens, so the chapter list is shown for Career only
    // and stays off for LevelSelection.
    SetOn(chapterSelectionScreen, currentSceneState == SceneState::Career);
  }
  const int s = static_cast<int>(currentSceneState);
  // The test depends on the enum's order: engine (7) to brakes (11) are the upgrades shown with
  // the side details, and tunning (6) falls outside and has its own branch. A state inserted
  // between them would be treated as an upgrade.
  if (s >= static_cast<int>(SceneState::engine) && s <= static_cast<int>(SceneState::brakes)) {
    SetOn(GaragePage, true);
    SetOn(TunningUpgradeBar, false);
    SetOn(SideDetailObject, true);
  } else if (currentSceneState == SceneState::tunning) {
    SetOn(GaragePage, true);
    SetOn(CarSelectionScroller, false);
    SetOn(SideDetailObject, false);
  }
  // Comes last so that the panel wins over the switches above; a null panel is allowed and leaves
  // just the shared parts on.
  if (newScreen) newScreen->SetActive(true);
}

// Marks one tab as selected, with black text, and leaves the others alone. To move the selection,
// call ResetMiddleBarVisual first; called afterwards it would wipe the mark. An index outside the
// list or an empty slot is ignored.
void UIManager::UpdateMiddleBarVisual(int index) {
  if (index < 0 || static_cast<size_t>(index) >= middleBarImages.size()) return;
  GameObject* tab = middleBarImages[static_cast<size_t>(index)].get();
  if (!tab) return;
  if (auto* img = tab->GetComponent<UIImage>()) img->SetSprite(selectedTextures);
  // The label is looked for on the tab's first child only, so that child must stay first in the
  // scene.
  if (!tab->children().empty())
    if (auto* label = tab->children().front()->GetComponent<Text>()) label->SetColor({0, 0, 0, 1});
}

// Returns every tab to the unselected picture with white text, skipping empty slots.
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
