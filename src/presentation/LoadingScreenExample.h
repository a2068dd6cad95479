#pragma once
// The boot scene's script: first-run profile, the choice of menu scene (the garage-only menu
// until the tutorial race is done), screen sleep off, the opening curtain after 1 s, the menu
// scene's load, and the closing curtain 13.5 s after the scene started.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace brim {

class LoadingScreen;
class TransitionController;

class LoadingScreenExample : public Component {
  BRIM_COMPONENT(LoadingScreenExample)

 public:
  static constexpr float CURTAIN_CLOSE_DELAY = 13.5f;

  Ref<TransitionController> transitionController;
  std::string SceneName = "UI";
  bool loadOnStart = false;
  bool loaded = false;
  float timer = 0.0f;
  // The loading-screen kit that builds the menu scene behind its progress bar; without one
  // the scene loads the plain way.
  Ref<LoadingScreen> loadingScreen;

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;

  void setInititialValue();

 private:
  Routine DelayedSceneExit();
};

}  // namespace brim
