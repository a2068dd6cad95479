#pragma once
// The first race as a lesson in the driving controls: with the controls hidden, it brings in
// the race button, the steering buttons, the brake and the camera button one at a time, each
// over a dark blocker with its instruction, and from the steering step on freezes the game
// until the player uses the control. The lesson counts as done once "Tutorial" is 1 (the
// sprint finish line or the menu sets it); this component never writes the profile.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collision.h"

namespace brim {

class CanvasGroup;
class CarController;
class ControllerButton;
class DashboardButton;
class Text;

class TutorialController : public Component {
  BRIM_COMPONENT(TutorialController)

 public:
  std::vector<Ref<GameObject>> raceLobbyPlayerObjects;
  Ref<Text> tutorialText;
  std::vector<std::string> tutorialTexts;  // 0 race button, 1 steering, 2 brake, 3 camera
  Ref<GameObject> blackBlocker;
  Ref<GameObject> parentBlackBlockerOne, parentBlackBlockerTwo, parentBlackBlockerThree, parentBlackBlockerFour;
  Ref<GameObject> parentCameraButton;
  Ref<GameObject> raceButton, LeftButton, RightButton, BreakButton, carCameraButton;

  float raceButtonDelay = 4.0f;
  float requiredPressDuration = 2.5f;
  float speedThreshold = 90.0f;
  float carControllerSearchDelay = 1.0f;
  float fadeDuration = 1.0f;
  float cameraButtonDelay = 3.0f;
  float breakButtonAutoActivateDelay = 6.0f;

  Ref<ControllerButton> raceButtonController, leftButtonController, rightButtonController, breakButtonController;
  Ref<DashboardButton> carCameraButtonController;
  Ref<CarController> carController;
  bool hasRaceButtonBeenPressed = false;
  bool hasSteeringBeenPressed = false;
  bool hasCameraButtonBeenPressed = false;
  bool isCountingPressDuration = false;
  bool isFadingOut = false;
  float raceButtonPressStartTime = 0.0f;
  float steeringPressTime = 0.0f;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Routine FindCarController();
  void HandleCollision(CarController* car, const Collision& collision);
  Routine ActivateRaceButton();
  void ActivateSteeringButtons();
  Routine FadeInSteeringElements();
  void ActivateBreakButton();
  Routine FadeInBreakButton();
  Routine ActivateCameraButton();
  Routine FadeInCameraButton();
  void OnCameraButtonClicked();
  Routine FadeOutElements();

  float Now() const;
  void HideBlockerAndText();
  CanvasGroup* Group(const Ref<GameObject>& o) const;  // null when it has none
  CanvasGroup* GroupOrAdd(const Ref<GameObject>& o);
  void Alpha(const Ref<GameObject>& o, float a) const;  // skips objects without a group
  GameObject* TextObject() const;
  bool BrakeShown() const;

  int collisionListener_ = 0;
  int cameraClickListener_ = 0;
  Ref<Component> cameraClickSource_;  // the UI button the click listener was added to
};

}  // namespace brim
