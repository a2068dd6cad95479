#include "services/PopUpController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/TweenAnimation.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"

namespace brim {

namespace {
constexpr const char* kAnimationsMissing = "PopUpController: ScaleAnimation or FadeAnimation component is missing!";
}

void PopUpController::Describe(Fields& f) {
  f.Field("blocker", blocker);
  f.Field("scaleAnimation", scaleAnimation);
  f.Field("fadeAnimation", fadeAnimation);
  f.Field("popUpText", popUpText);
  f.Field("popupTitle", popupTitle);
  f.Field("band", band);
  f.Field("errorColor", errorColor);
  f.Field("successColor", successColor);
}

void PopUpController::Methods(MethodTable& m) { m.Add("HidePopUp", [this] { HidePopUp(); }); }

void PopUpController::ShowPopUp(const std::string& message, const std::string& title, Tone tone) {
  if (!popUpText || !popupTitle || !blocker) {
    Log::Error("PopUpController: One or more UI elements are not assigned!");
    return;
  }
  popUpText->SetText(message);
  popupTitle->SetText(title);
  tone_ = tone;
  if (UIImage* b = band.get()) b->SetColor(tone == Tone::Success ? successColor : errorColor);

  blocker->SetActive(true);
  Log::Info("Showing popup with title: {} and message: {}", title, message);
  // Activating the root also wakes the animation components the first time round, so
  // their tweens exist before they are rewound below.
  if (GameObject* root = blocker->parent()) root->SetActive(true);

  if (!scaleAnimation || !fadeAnimation) {
    // The box still shows, only without its entrance.
    Log::Warning(kAnimationsMissing);
    return;
  }
  // Rewind first: a box shown again while (or after) entering starts its entrance over,
  // and a completed tween would not play again without it.
  scaleAnimation->DORewind();
  fadeAnimation->DORewind();
  scaleAnimation->DOPlayById("ScaleIn");
  fadeAnimation->DOPlayById("FadeIn");
  Log::Info("Playing popup show animation");
}

void PopUpController::HidePopUp() {
  if (!scaleAnimation || !fadeAnimation) {
    Log::Warning(kAnimationsMissing);
    return;
  }
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
  scaleAnimation->DOPlayById("ScaleOut");
  fadeAnimation->DOPlayById("FadeOut");
  // Input is released at once; the root stays up so the exit tweens can carry the box away.
  if (blocker) blocker->SetActive(false);
  Log::Info("Playing popup hide animation");
}

}  // namespace brim
