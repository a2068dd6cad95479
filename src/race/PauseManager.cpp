#include "race/PauseManager.h"

#include "race/SettingsScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "race/LevelController.h"

namespace brim {

namespace {
void Click() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}
}  // namespace

void PauseManager::Describe(Fields& f) {
  f.Field("pauseMenuUI", pauseMenuUI);
  f.Field("transitionController", transitionController);
  f.Field("pauseButton", pauseButton);
  f.Field("settingsScript", settingsScript);
}

void PauseManager::Methods(MethodTable& m) {
  m.Add("Pause", [this] { Pause(); });
  m.Add("Resume", [this] { Resume(); });
  m.Add("RestartGame", [this] { RestartGame(); });
  m.Add("QuitToMainMenu", [this] { QuitToMainMenu(); });
  m.Add("Back", [this] { Back(); });
}

void PauseManager::Start() { ShowPauseButton(); }

bool PauseManager::CanPause() const {
  return !leaving_ && LevelController::Instance && LevelController::Instance->isRacing();
}

void PauseManager::ShowPauseButton() {
  if (!pauseButton) return;
  const bool on = CanPause() && !paused_;
  if (pauseButton->activeSelf() != on) pauseButton->SetActive(on);
}

void PauseManager::Update() {
  const Input& in = engine().input();
  if ((in.GetKeyDown(Key::P) || in.GetPadButtonDown(PadButton::Start)) && !leaving_) {
    if (paused_) Resume();
    else Pause();
  }
  ShowPauseButton();
}

void PauseManager::Back() {
  if (leaving_) return;
  if (!paused_) {
    Pause();
  } else if (settingsScript && settingsScript->settingsShown()) {
    // As the settings page's own back button does.
    settingsScript->NavigateToPause();
  } else {
    Resume();
  }
}

void PauseManager::OnApplicationFocus(bool focus) {
  if (!focus && !paused_ && CanPause()) {
    Log::Info("[PauseManager] The game lost focus; pausing the race");
    Pause();
  }
}

void PauseManager::Pause() {
  if (paused_ || !CanPause()) return;
  paused_ = true;
  if (pauseMenuUI) pauseMenuUI->SetActive(true);
  if (settingsScript) {
    // Always open on the pause page, whatever was in view when the menu last closed.
    if (settingsScript->pausePage) settingsScript->pausePage->SetActive(true);
    if (settingsScript->settingsPage) settingsScript->settingsPage->SetActive(false);
  }
  // A tutorial step may hold the game at 0 already; resuming gives that back.
  scaleBeforePause_ = engine().time().timeScale;
  engine().time().timeScale = 0.0f;
  if (SoundManager::Instance) SoundManager::Instance->SetGamePaused(true);
  Log::Info("[PauseManager] Race paused");
  Click();
  ShowPauseButton();
}

void PauseManager::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (pauseMenuUI) pauseMenuUI->SetActive(false);
  engine().time().timeScale = scaleBeforePause_;
  if (SoundManager::Instance) SoundManager::Instance->SetGamePaused(false);
  Log::Info("[PauseManager] Race resumed");
  Click();
  ShowPauseButton();
}

void PauseManager::RestartGame() {
  if (leaving_) return;
  StartCoroutine(LeaveScene(true));
}

void PauseManager::QuitToMainMenu() {
  if (leaving_) return;
  StartCoroutine(LeaveScene(false));
}

Routine PauseManager::LeaveScene(bool restart) {
  leaving_ = true;
  if (SoundManager::Instance) SoundManager::Instance->SetGamePaused(false);
  // Normal time first, so the wait below runs even when called from the paused state.
  engine().time().timeScale = 1.0f;
  if (transitionController) transitionController->TransitionForSceneLoad();
  Click();
  co_await Wait{1.0f};
  if (restart) {
    // The race scene again; it replays the race stored under "level" from its lobby.
    engine().LoadScene(engine().activeScene().buildIndex());
  } else {
    engine().LoadScene("UI");
  }
}

}  // namespace brim
