// The menu's first frame and the moves between screens (on the navigator's stack, behind the
// curtain); the jobs themselves are the parts'.
#include "menu/UIManager.h"

#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "menu/MenuNavigator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {

// Built on the first call and returned by reference from then on. The numbers must match the
// SceneState values, since both the scene fields and SceneStateName go by this table; a new screen
// needs a row here as well.
const std::vector<EnumName>& SceneStateNames() {
  static const std::vector<EnumName> names = {
      {"Landing", 0}, {"Career", 1},  {"LevelSelection", 2}, {"Settings", 3},    {"Garage", 4},
      {"Shop", 5},    {"tunning", 6}, {"engine", 7},         {"nitro", 8},       {"tires", 9},
      {"suspension", 10}, {"brakes", 11}, {"achievements", 12}};
  return names;
}

// A value without a row gives "?" and not null, so the result can go straight into a message.
const char* SceneStateName(SceneState s) {
  for (auto& n : SceneStateNames())
    if (n.value == static_cast<int>(s)) return n.name;
  return "?";
}

void UIManager::Describe(Fields& f) {
  f.Field("isGarageOnlyScene", isGarageOnlyScene);
  f.Field("transitionController", transitionController);
  f.Field("loadingScreenObjectsDelay", loadingScreenObjectsDelay);
  f.Enum("currentSceneState", currentSceneState, SceneStateNames());
  f.Enum("PreviouscurrentSceneState", PreviouscurrentSceneState, SceneStateNames());
  f.Field("carUpgradeManagerScript", carUpgradeManagerScript);
  f.Field("carUIControllerScript", carUIControllerScript);
  // The parts describe themselves into the same Fields, so their names sit beside the menu's own
  // and must not clash with them.
  pages.Describe(f);
  header.Describe(f);
  nameField.Describe(f);
  career.Describe(f);
  raceLauncher.Describe(f);
  menuSettings.Describe(f);
  quitDialog.Describe(f);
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
  m.Add("OnUsernameEndEdit", [this] { OnUsernameEndEdit(); });
  m.Add("setInititialValue", [this] { setInititialValue(); });
  m.Add("CheckSettings", [this] { CheckSettings(); });
  career.Methods(m);
  raceLauncher.Methods(m);
  menuSettings.Methods(m);
  quitDialog.Methods(m);
}

UIManager::UIManager() : navigator_(std::make_unique<MenuNavigator>(*this)) {}
// Defined here, where MenuNavigator is a complete type, because destroying the navigator needs its
// full definition.
UIManager::~UIManager() = default;

std::vector<SceneState> UIManager::ScreenStack() const { return navigator_->states(); }

void UIManager::ClickSound() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

void UIManager::setInititialValue() {
  // The brim:: prefix picks the free function; the bare name would find this method and call it
  // again without end.
  brim::setInititialValue(engine().prefs());
  UpgradeCareerKeys(engine().prefs());
}

void UIManager::CheckSettings() {
  nameField.Show();
  menuSettings.CheckSettings();
}

// --- the first frame ---

void UIManager::Start() {
  if (SoundManager::Instance) SoundManager::Instance->FadeInMusic();
  // Comes before the header, career and settings steps, so that they read a store whose first
  // values are set and whose career keys are upgraded.
  setInititialValue();
  // The garage names the chapter a locked car waits for; the names are the menu's.
  if (carUpgradeManagerScript) carUpgradeManagerScript->chaptersNames = career.chaptersNames;
  header.Start();
  career.CheckProgress();
  CheckSettings();
  menuSettings.AddSliderListeners();
  if (transitionController) {
    transitionController->TransitionForSceneExit();
  } else {
    Log::Error("UIManager: transitionController is not set; the menu opens without its curtain");
  }
  nameField.Start();
  // This scene has the garage as its home screen. It returns early, so the tutorial value below is
  // written only by the full menu.
  if (isGarageOnlyScene) {
    StartCoroutine(DelayedNavigateToGarage());
    return;
  }
  engine().prefs().SetInt(PrefKeys::PrefTutorial, 1);
}

void UIManager::OnDestroy() { header.Stop(); }

Routine UIManager::DelayedNavigateToGarage() {
  co_await Wait{0.01f};
  NavigateToGarage();
  if (carUpgradeManagerScript) carUpgradeManagerScript->ShowSelectiveCars();
}

// --- public moves ---

void UIManager::NavigateTo(SceneState screen) {
  // A press for the screen already in view does nothing, not even click. Landing, chapter and
  // upgrade moves do not pass through here, so they click and start a move every time.
  if (currentSceneState == screen) return;
  ClickSound();
  StartMove(screen);
}

void UIManager::NavigateToLanding() {
  ClickSound();
  StartMove(SceneState::Landing);
}

void UIManager::NavigateToCareer() { NavigateTo(SceneState::Career); }
void UIManager::NavigateToSettings() { NavigateTo(SceneState::Settings); }
void UIManager::NavigateToGarage() { NavigateTo(SceneState::Garage); }
void UIManager::NavigateToShop() { NavigateTo(SceneState::Shop); }
void UIManager::NavigateToAchivements() { NavigateTo(SceneState::achievements); }

void UIManager::OpenLevel(int levelNumber) {
  ClickSound();
  StartMove(SceneState::LevelSelection, levelNumber);
}

void UIManager::OpenUpgrade(SceneState screen) {
  ClickSound();
  StartMove(screen);
}

void UIManager::NavigateBack() {
  ClickSound();
  // The landing page is the bottom of the stack, so there is nothing to go back to; the press has
  // clicked by now all the same.
  if (navigator_->top() == SceneState::Landing) return;
  PreviouscurrentSceneState = currentSceneState;
  // The target is taken now: a second press during the curtain goes to the same screen.
  const SceneState from = navigator_->top();
  const SceneState target = navigator_->BackTarget();
  // Back forwards to the move that shows the screen below, which clicks too; leaving the
  // garage or the shop goes straight to the landing page.
  if (from != SceneState::Garage && from != SceneState::Shop) ClickSound();
  // A back press carries no argument of its own, so the one for the target screen comes from the
  // navigator.
  StartMove(target, navigator_->ArgOf(target), true);
}

// Does nothing outside the garage-only scene. RaceLauncher leaves the advert out of a quick race
// started from this scene.
void UIManager::startRaceFromGarageUI() {
  if (!isGarageOnlyScene) return;
  engine().prefs().SetInt(PrefKeys::PrefStoryProgress, 1);
  QuickRace();
}

void UIManager::OnCancel() {
  // The open question is checked first, so a second cancel closes it and does not ask again or
  // leave the screen behind it.
  if (quitDialog.open()) {
    CancelQuit();
    return;
  }
  // These are the two home screens: landing in the full menu, the garage in the garage-only scene.
  // Back has nowhere to go from either, so the player is asked about quitting.
  if (currentSceneState == SceneState::Landing || (isGarageOnlyScene && currentSceneState == SceneState::Garage)) {
    AskQuit();
    return;
  }
  NavigateBack();
}

// --- the move routine ---

void UIManager::StartMove(SceneState screen, int arg, bool back) { StartCoroutine(MoveRoutine(screen, arg, back)); }

// Starts the curtain, waits loadingScreenObjectsDelay for it to cover the screen, and only then
// swaps the pages. Without a transitionController, or for the garage in the garage-only scene, the
// swap comes with no wait.
Routine UIManager::MoveRoutine(SceneState screen, int arg, bool back) {
  const bool curtain = transitionController && !(screen == SceneState::Garage && isGarageOnlyScene);
  if (curtain) {
    transitionController->Transition();
    co_await Wait{loadingScreenObjectsDelay};
  }
  navigator_->Go(screen, arg, back);
  // Read back from the navigator and not copied from `screen`, so the state agrees with the stack
  // whatever Go did with the request.
  currentSceneState = navigator_->top();
}

// Records the state and shows the page in one step. Clearing the flag here is what makes the first
// settings tab open without a second click.
void UIManager::ShowScreen(SceneState state, GameObject* panel, bool showChapterScreen) {
  currentSceneState = state;
  menuSettings.playSettingForceSound = false;
  pages.Show(state, panel, showChapterScreen);
}

}  // namespace brim
