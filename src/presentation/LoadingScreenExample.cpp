/*
 * Boots the game on two separate clocks. Awake settles the profile values and the scene name, then
 * starts a coroutine that waits one second, runs the exit transition and, if loadOnStart is set,
 * loads the scene. Update meanwhile counts its own timer towards the load transition, whether or
 * not a load was asked for.
 */
#include "presentation/LoadingScreenExample.h"

#include "platform/engine/Engine.h"
#include "platform/services/LoadingScreen.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {

void LoadingScreenExample::Describe(Fields& f) {
  f.Field("transitionController", transitionController);
  f.Field("SceneName", SceneName);
  f.Field("loadOnStart", loadOnStart);
  f.Field("loaded", loaded);
  f.Field("timer", timer);
  f.Field("loadingScreen", loadingScreen);
}

void LoadingScreenExample::Awake() {
  // Has to come before Prepare and the coroutine, which both use SceneName: with PrefTutorial at 0
  // or missing, this call changes the name.
  setInititialValue();
  // The menu is built unseen during the wait, so it is there the moment the wait ends.
  if (loadOnStart)
    if (LoadingScreen* kit = loadingScreen.get()) kit->Prepare(SceneName);
  StartCoroutine(DelayedSceneExit());
  engine().screen().sleepTimeout = ScreenSettings::kNeverSleep;
}

void LoadingScreenExample::setInititialValue() {
  Prefs& p = engine().prefs();
  brim::setInititialValue(p);
  UpgradeCareerKeys(p);
  if (p.GetInt(PrefKeys::PrefTutorial, 0) == 0) SceneName = "UI Garage Only";
}

Routine LoadingScreenExample::DelayedSceneExit() {
  co_await Wait{1.0f};
  if (transitionController) transitionController->TransitionForSceneExit();
  if (!loadOnStart) co_return;
  if (LoadingScreen* kit = loadingScreen.get())
    kit->LoadScene(SceneName);
  else
    engine().LoadScene(SceneName);
}

void LoadingScreenExample::Update() {
  if (loaded) return;
  timer += engine().time().deltaTime;
  if (timer >= CURTAIN_CLOSE_DELAY) {
    if (transitionController) transitionController->TransitionForSceneLoad();
    loaded = true;
  }
}

}  // namespace brim
