/*
 * Runs the driving lesson as a chain of steps: race button, steering, brake, camera button. Start
 * decides whether the lesson runs at all and hides the controls; after that Update polls the held
 * controls and moves the chain on, helped by a collision listener and a click listener. Each step
 * shows a control, fades in the shared blocker and text and, from steering on, sets timeScale to
 * 0; using the control sets it back to 1 and starts FadeOutElements. Fades that may run in a
 * frozen game therefore count unscaled time, while the delays between steps count game time.
 */
#include "presentation/TutorialController.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/DashboardButton.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {

void TutorialController::Describe(Fields& f) {
  f.Field("raceLobbyPlayerObjects", raceLobbyPlayerObjects);
  f.Field("tutorialText", tutorialText);
  f.Field("tutorialTexts", tutorialTexts);
  f.Field("blackBlocker", blackBlocker);
  f.Field("parentBlackBlockerOne", parentBlackBlockerOne);
  f.Field("parentBlackBlockerTwo", parentBlackBlockerTwo);
  f.Field("parentBlackBlockerThree", parentBlackBlockerThree);
  f.Field("parentBlackBlockerFour", parentBlackBlockerFour);
  f.Field("parentCameraButton", parentCameraButton);
  f.Field("raceButton", raceButton);
  f.Field("LeftButton", LeftButton);
  f.Field("RightButton", RightButton);
  f.Field("BreakButton", BreakButton);
  f.Field("carCameraButton", carCameraButton);
  f.Field("raceButtonDelay", raceButtonDelay);
  f.Field("requiredPressDuration", requiredPressDuration);
  f.Field("speedThreshold", speedThreshold);
  f.Field("carControllerSearchDelay", carControllerSearchDelay);
  f.Field("fadeDuration", fadeDuration);
  f.Field("cameraButtonDelay", cameraButtonDelay);
  f.Field("breakButtonAutoActivateDelay", breakButtonAutoActivateDelay);
}

namespace {

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// A missing entry costs only the instruction: the step still runs, with an empty text.
std::string TextAt(const std::vector<std::string>& texts, size_t i) {
  if (i < texts.size()) return texts[i];
  Log::Warning("[TutorialController] tutorialTexts has no entry {}; the step shows no instruction", i);
  return "";
}

template <class T>
Ref<T> FindOn(const Ref<GameObject>& o) {
  T* c = o ? o->GetComponentInChildren<T>(true) : nullptr;
  return c ? Ref<T>(c) : Ref<T>();
}

}  // namespace

// Game time, which stands still while timeScale is 0, so holds and delays measured with it leave
// out the frozen stretches.
float TutorialController::Now() const { return static_cast<float>(engine().time().time); }

GameObject* TutorialController::TextObject() const { return tutorialText ? tutorialText->gameObject() : nullptr; }

// The brake object's own active state serves as the record that the brake step has begun. Start
// hides the object and nothing here hides it again afterwards, so this stays true once
// ActivateBreakButton has run.
bool TutorialController::BrakeShown() const { return BreakButton && BreakButton->activeSelf(); }

void TutorialController::HideBlockerAndText() {
  Show(blackBlocker, false);
  if (GameObject* t = TextObject()) t->SetActive(false);
}

CanvasGroup* TutorialController::Group(const Ref<GameObject>& o) const {
  return o ? o->GetComponent<CanvasGroup>() : nullptr;
}

// Alpha skips an object without a group, so a control must pass through here before its first fade
// or it would not fade at all. A group already present is returned with its settings untouched.
CanvasGroup* TutorialController::GroupOrAdd(const Ref<GameObject>& o) {
  if (!o) return nullptr;
  if (CanvasGroup* g = o->GetComponent<CanvasGroup>()) return g;
  auto* g = o->AddComponent<CanvasGroup>();
  // The group only fades; taps and key presses still reach the control.
  g->blocksRaycasts = true;
  return g;
}

void TutorialController::Alpha(const Ref<GameObject>& o, float a) const {
  if (CanvasGroup* g = Group(o)) g->SetAlpha(a);
}

void TutorialController::Awake() { Log::Info("TutorialController created on " + gameObject()->name); }

// Each early return leaves raceButtonController empty. Update then stops at its first check in
// every frame, so no other flag is needed to keep the lesson off.
void TutorialController::Start() {
  Log::Info("TutorialController Start");
  Prefs& prefs = engine().prefs();
  if (CurrentCareerRace(prefs) != 0) {
    HideBlockerAndText();
    return;
  }
  // The table points at the fields instead of copying them. The first empty one ends Start, before
  // the lobby objects or the controls are hidden.
  const std::pair<const Ref<GameObject>*, const char*> controls[] = {
      {&raceButton, "Race Button is not assigned!"},
      {&LeftButton, "Left Button is not assigned!"},
      {&RightButton, "Right Button is not assigned!"},
      {&BreakButton, "Break Button is not assigned!"},
      {&carCameraButton, "Car Camera Button is not assigned!"},
  };
  for (const auto& [control, error] : controls) {
    if (!*control) {
      Log::Error(error);
      return;
    }
  }
  for (const Ref<GameObject>& o : raceLobbyPlayerObjects) Show(o, false);
  GroupOrAdd(raceButton);
  GroupOrAdd(blackBlocker);
  if (GameObject* t = TextObject()) GroupOrAdd(Ref<GameObject>(t));

  // Any value but 0 means the lesson is done. The lobby objects are already hidden by then, but
  // the driving controls stay as the scene set them.
  if (prefs.GetInt(PrefKeys::PrefTutorial, 0) != 0) {
    Log::Info("Tutorial mode not active");
    HideBlockerAndText();
    return;
  }
  Log::Info("Tutorial mode active");
  for (const Ref<GameObject>* c : {&raceButton, &LeftButton, &RightButton, &BreakButton, &carCameraButton}) Show(*c, false);
  HideBlockerAndText();

  StartCoroutine(ActivateRaceButton());

  raceButtonController = FindOn<ControllerButton>(raceButton);
  leftButtonController = FindOn<ControllerButton>(LeftButton);
  rightButtonController = FindOn<ControllerButton>(RightButton);
  breakButtonController = FindOn<ControllerButton>(BreakButton);
  carCameraButtonController = FindOn<DashboardButton>(carCameraButton);
  const std::pair<bool, const char*> found[] = {
      {static_cast<bool>(raceButtonController), "race"},
      {static_cast<bool>(leftButtonController), "left"},
      {static_cast<bool>(rightButtonController), "right"},
      {static_cast<bool>(breakButtonController), "brake"},
  };
  for (const auto& [ok, name] : found)
    if (!ok) Log::Error("The {} button has no ControllerButton component of the vehicle kit on it", name);
  if (!carCameraButtonController) Log::Error("The car camera button has no DashboardButton component of the vehicle kit on it");

  if (DashboardButton* d = carCameraButtonController.get()) {
    d->buttonType = DashboardButtonType::ChangeCamera;
    if (Button* b = d->button()) {
      // Kept together with the listener's number, so that OnDestroy can take the listener off the
      // very button it was added to.
      cameraClickSource_ = Ref<Component>(b);
      cameraClickListener_ = b->onClick.AddListener([this] { OnCameraButtonClicked(); });
    }
  }
  StartCoroutine(FindCarController());
  if (CarCamera* cam = CarCamera::Active(engine())) {
    cam->useWheelCamera = false;
    cam->useFixedCamera = false;
    cam->useCinematicCamera = false;
    cam->useTopCamera = false;
  }
}

void TutorialController::OnDestroy() {
  // The collision event is static and outlives this component, and its listener captures this, so
  // it must be removed here. A number of 0 means the search never found a car and nothing was
  // added.
  if (collisionListener_) CarController::onPlayerCollision.RemoveListener(collisionListener_);
  collisionListener_ = 0;
  // With no button remembered the cast gives null and nothing is removed.
  if (auto* b = dynamic_cast<Button*>(cameraClickSource_.get())) b->onClick.RemoveListener(cameraClickListener_);
}

Routine TutorialController::FindCarController() {
  Log::Info("Waiting to find car controller...");
  co_await Wait{carControllerSearchDelay};
  // The player's car first; any car the scene has otherwise.
  CarController* found = CarController::Player(engine());
  if (!found) found = engine().FindObjectOfType<CarController>();
  if (!found) {
    Log::Error("No car controller was found in the scene after " + fmt::format("{}", carControllerSearchDelay) +
               " s; the brake lesson comes by its time delay only");
    co_return;
  }
  carController = Ref<CarController>(found);
  Log::Info("Car controller found successfully!");
  collisionListener_ = CarController::onPlayerCollision.AddListener(
      [this](CarController* car, const Collision& c) { HandleCollision(car, c); });
}

// The event is shared by all cars, so the car is compared with the one found earlier. Bumps before
// the steering press are ignored, because the brake step must not overtake the steering step.
void TutorialController::HandleCollision(CarController* car, const Collision&) {
  const bool ours = car && car == carController.get();
  Log::Info("Collision detected - Car: {}, Steering Pressed: {}, Break Active: {}", ours, hasSteeringBeenPressed,
            BrakeShown());
  if (ours && hasSteeringBeenPressed && !BrakeShown()) {
    Log::Info("Car collision detected - activating break button");
    ActivateBreakButton();
  }
}

void TutorialController::Update() {
  Time& time = engine().time();
  if (!hasRaceButtonBeenPressed) {
    if (ControllerButton* b = raceButtonController.get()) {
      // Letting go clears the count, so the hold must be unbroken: two presses of 1.5 s do not add
      // up to a requiredPressDuration of 2.5 s. Clearing isFadingOut lets the next hold start its
      // own fade.
      if (!b->held()) {
        isCountingPressDuration = false;
        isFadingOut = false;
      } else if (!isCountingPressDuration) {
        isCountingPressDuration = true;
        raceButtonPressStartTime = Now();
        Log::Info("Started counting race button press duration");
      } else {
        const float held = Now() - raceButtonPressStartTime;
        // The blocker and text start to go after one second of holding, ahead of the step's end.
        // With the defaults that fade is over at about 2 s and steering comes at 2.5 s; a
        // requiredPressDuration below 1 + fadeDuration would let this fade run into the steering
        // fade-in, both writing the same alphas.
        if (held >= 1.0f && !isFadingOut) StartCoroutine(FadeOutElements());
        if (held >= requiredPressDuration) {
          Log::Info("Race button held for {} seconds - activating steering buttons", held);
          hasRaceButtonBeenPressed = true;
          ActivateSteeringButtons();
        }
      }
    }
    // Until the race button has been held long enough, none of the later steps is looked at.
    if (!hasRaceButtonBeenPressed) return;
  }

  // The freeze at the end of FadeInSteeringElements is the signal that the step is ready, so
  // steering during the fade-in does not count yet. A button still held when the freeze comes is
  // accepted in the next Update.
  if (!hasSteeringBeenPressed && time.timeScale == 0.0f &&
      ((leftButtonController && leftButtonController->held()) || (rightButtonController && rightButtonController->held()))) {
    Log::Info("Steering button pressed - fading out elements");
    StartCoroutine(FadeOutElements());
    time.timeScale = 1.0f;
    hasSteeringBeenPressed = true;
    steeringPressTime = Now();
  }

  if (BrakeShown() && breakButtonController && breakButtonController->held()) {
    Log::Info("Break button pressed - fading out elements");
    StartCoroutine(FadeOutElements());
    time.timeScale = 1.0f;
    StartCoroutine(ActivateCameraButton());
  }

  // With the car found, the brake step comes at the threshold speed or after the delay, whichever
  // is first; a collision can bring it sooner. With the defaults, steering pressed at 20 s brings
  // the brake by 26 s of game time even if the car never reaches 90.
  if (hasSteeringBeenPressed && !BrakeShown() && carController) {
    const float speed = carController->currentSpeed();
    Log::Info("Current speed: {}, Threshold: {}", speed, speedThreshold);
    if (speed >= speedThreshold) {
      Log::Info("Car speed reached {} - activating break button", speed);
      ActivateBreakButton();
    } else if (Now() - steeringPressTime >= breakButtonAutoActivateDelay) {
      Log::Info("Time delay reached - activating break button");
      ActivateBreakButton();
    }
  }
}

Routine TutorialController::ActivateRaceButton() {
  Log::Info("Waiting to activate race button...");
  co_await Wait{raceButtonDelay};
  Show(raceButton, true);
  Show(blackBlocker, true);
  if (GameObject* t = TextObject()) t->SetActive(true);
  Ref<GameObject> text(TextObject());
  // The objects have just been made active, so their alpha goes to 0 before the loop, or they
  // could show at full strength before fading in.
  for (const Ref<GameObject>* o : {&raceButton, &blackBlocker, &text}) Alpha(*o, 0.0f);
  float elapsed = 0.0f;
  while (true) {
    // This fade counts game time, unlike the later ones: the lesson has not frozen the game yet,
    // and a pause holds the fade.
    elapsed += engine().time().deltaTime;
    const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
    for (const Ref<GameObject>* o : {&raceButton, &blackBlocker, &text}) Alpha(*o, t);
    if (elapsed >= fadeDuration) break;
    co_await NextFrame{};
  }
  for (const Ref<GameObject>* o : {&raceButton, &blackBlocker, &text}) Alpha(*o, 1.0f);
  if (tutorialText) tutorialText->SetText(TextAt(tutorialTexts, 0));
  Log::Info("Race button activated with fade-in");
}

// The blocker and text need no activating here: FadeOutElements left them active at zero alpha.
// The blocker only moves to this step's parent and gets faded up again.
void TutorialController::ActivateSteeringButtons() {
  Log::Info("Starting to activate steering buttons");
  Show(LeftButton, true);
  Show(RightButton, true);
  if (blackBlocker && parentBlackBlockerTwo) blackBlocker->SetParent(parentBlackBlockerTwo.get());
  if (tutorialText) tutorialText->SetText(TextAt(tutorialTexts, 1));
  StartCoroutine(FadeInSteeringElements());
  Log::Info("Steering buttons activated");
}

// The race button dims from 1 to 0.3 while the new controls appear: halfway through, at t = 0.5,
// they stand at 0.5 and the race button at 0.65. The game keeps running during the fade.
Routine TutorialController::FadeInSteeringElements() {
  Ref<GameObject> text(TextObject());
  GroupOrAdd(LeftButton);
  GroupOrAdd(RightButton);
  for (const Ref<GameObject>* o : {&blackBlocker, &text, &LeftButton, &RightButton}) Alpha(*o, 0.0f);
  float elapsed = 0.0f;
  while (true) {
    elapsed += engine().time().unscaledDeltaTime;
    const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
    for (const Ref<GameObject>* o : {&blackBlocker, &text, &LeftButton, &RightButton}) Alpha(*o, t);
    Alpha(raceButton, 1.0f - 0.7f * t);
    if (elapsed >= fadeDuration) break;
    co_await NextFrame{};
  }
  for (const Ref<GameObject>* o : {&blackBlocker, &text, &LeftButton, &RightButton}) Alpha(*o, 1.0f);
  Alpha(raceButton, 0.3f);
  // Freezing comes last, once everything is fully visible. Update accepts a steering press only in
  // this state, so without this line the lesson would stop at this step.
  engine().time().timeScale = 0.0f;
}

// Speed, delay and collision can all ask for this step. Showing the button makes BrakeShown true
// at once, so a second request returns here and the fade starts only once.
void TutorialController::ActivateBreakButton() {
  if (BrakeShown()) return;
  Log::Info("Activating break button");
  Show(BreakButton, true);
  if (blackBlocker && parentBlackBlockerThree) blackBlocker->SetParent(parentBlackBlockerThree.get());
  if (tutorialText) tutorialText->SetText(TextAt(tutorialTexts, 2));
  StartCoroutine(FadeInBreakButton());
}

Routine TutorialController::FadeInBreakButton() {
  Ref<GameObject> text(TextObject());
  for (const Ref<GameObject>* o : {&BreakButton, &raceButton, &LeftButton, &RightButton}) GroupOrAdd(*o);
  for (const Ref<GameObject>* o : {&BreakButton, &blackBlocker, &text}) Alpha(*o, 0.0f);
  float elapsed = 0.0f;
  while (true) {
    elapsed += engine().time().unscaledDeltaTime;
    const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
    for (const Ref<GameObject>* o : {&BreakButton, &blackBlocker, &text}) Alpha(*o, t);
    Alpha(raceButton, 0.3f);
    Alpha(LeftButton, 1.0f - 0.7f * t);
    Alpha(RightButton, 1.0f - 0.7f * t);
    if (elapsed >= fadeDuration) break;
    co_await NextFrame{};
  }
  for (const Ref<GameObject>* o : {&BreakButton, &blackBlocker, &text}) Alpha(*o, 1.0f);
  for (const Ref<GameObject>* o : {&raceButton, &LeftButton, &RightButton}) Alpha(*o, 0.3f);
  engine().time().timeScale = 0.0f;
}

Routine TutorialController::ActivateCameraButton() {
  co_await Wait{cameraButtonDelay};
  // Several of these can be waiting, since Update starts one in each frame the brake is held. The
  // first to wake shows the button and the others end here.
  if (carCameraButton && carCameraButton->activeSelf()) co_return;
  Log::Info("Activating camera button");
  Show(carCameraButton, true);
  Show(blackBlocker, true);
  if (blackBlocker && parentBlackBlockerFour) blackBlocker->SetParent(parentBlackBlockerFour.get());
  if (carCameraButton && parentCameraButton) carCameraButton->SetParent(parentCameraButton.get());
  if (GameObject* t = TextObject()) t->SetActive(true);
  if (tutorialText) tutorialText->SetText(TextAt(tutorialTexts, 3));
  StartCoroutine(FadeInCameraButton());
  // This step freezes the game at once, not after its fade as steering and brake do;
  // FadeInCameraButton still advances because it counts unscaled time. The click on the camera
  // button sets the game going again.
  engine().time().timeScale = 0.0f;
}

Routine TutorialController::FadeInCameraButton() {
  Ref<GameObject> text(TextObject());
  GroupOrAdd(carCameraButton);
  for (const Ref<GameObject>* o : {&carCameraButton, &blackBlocker, &text}) Alpha(*o, 0.0f);
  float elapsed = 0.0f;
  while (true) {
    elapsed += engine().time().unscaledDeltaTime;
    const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
    for (const Ref<GameObject>* o : {&carCameraButton, &blackBlocker, &text}) Alpha(*o, t);
    for (const Ref<GameObject>* o : {&raceButton, &LeftButton, &RightButton, &BreakButton}) Alpha(*o, 0.3f);
    if (elapsed >= fadeDuration) break;
    co_await NextFrame{};
  }
}

// The listener stays on the button after the lesson, so the flag keeps later clicks from changing
// timeScale or starting another fade.
void TutorialController::OnCameraButtonClicked() {
  if (hasCameraButtonBeenPressed) return;
  Log::Info("Camera button clicked - fading out elements");
  hasCameraButtonBeenPressed = true;
  engine().time().timeScale = 1.0f;
  StartCoroutine(FadeOutElements());
}

// Ends every step. The blocker and text fade from the blocker's current alpha a0, so a fade that
// begins on a half-visible blocker does not jump: from 0.8 they pass 0.4 halfway. The controls
// meanwhile rise from the dimmed 0.3 to 1, passing 0.65.
Routine TutorialController::FadeOutElements() {
  // Read only by the race step in Update, which clears it on release, so one hold starts one fade.
  isFadingOut = true;
  Ref<GameObject> text(TextObject());
  const CanvasGroup* blocker = Group(blackBlocker);
  const float a0 = blocker ? blocker->alpha : 1.0f;
  float elapsed = 0.0f;
  while (true) {
    elapsed += engine().time().unscaledDeltaTime;
    const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
    Alpha(blackBlocker, a0 * (1.0f - t));
    Alpha(text, a0 * (1.0f - t));
    for (const Ref<GameObject>* o : {&raceButton, &LeftButton, &RightButton, &BreakButton}) Alpha(*o, 0.3f + 0.7f * t);
    Alpha(carCameraButton, 1.0f);
    if (elapsed >= fadeDuration) break;
    co_await NextFrame{};
  }
  Alpha(blackBlocker, 0.0f);
  Alpha(text, 0.0f);
  // The blocker returns to its first parent only at zero alpha, so the move is not seen.
  if (blackBlocker && parentBlackBlockerOne) blackBlocker->SetParent(parentBlackBlockerOne.get());
  for (const Ref<GameObject>* o : {&raceButton, &LeftButton, &RightButton, &BreakButton, &carCameraButton}) Alpha(*o, 1.0f);
}

}  // namespace brim
