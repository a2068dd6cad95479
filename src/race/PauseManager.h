#pragma once
// The race's pause menu: pause (time stands still), resume, restart the race, quit to the
// main menu. P and the gamepad's Start pause and resume; so does the back key (Escape), which
// the scene routes here through its cancel handler; the window losing focus pauses a running
// race. Pausing is offered from "GO" until the race ends, never in the
// lobby, the countdown or the finish.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class SettingsScript;
class TransitionController;

class PauseManager : public Component {
  BRIM_COMPONENT(PauseManager)
 public:
  Ref<GameObject> pauseMenuUI;
  Ref<TransitionController> transitionController;  // may be unset
  Ref<GameObject> pauseButton;                      // shown while the race can be paused
  Ref<SettingsScript> settingsScript;               // the back key leaves its page first

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;

  void Pause();
  void Resume();
  void RestartGame();
  void QuitToMainMenu();
  // The back key: pauses a running race; while paused, leaves the settings page for the pause
  // page, else resumes. Outside a race it does nothing.
  void Back();

  bool isPaused() const { return paused_; }
  // The race is between "GO" and its end, and not already leaving the scene.
  bool CanPause() const;

 private:
  Routine LeaveScene(bool restart);
  void ShowPauseButton();
  bool paused_ = false;
  bool leaving_ = false;
  float scaleBeforePause_ = 1.0f;
};

}  // namespace brim
