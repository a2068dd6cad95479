#pragma once
// The sliding curtain: a yellow and a blue pair of panels that meet in the middle and part
// again. In-scene curtain (close, pause, open), scene-load curtain (close, then announce) and
// opening curtain (open from closed). Everything runs on game time. While the opening
// curtain moves the screen takes no input: a screen coming into view takes none until it is
// open.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace brim {

class TransitionController : public Component {
  BRIM_COMPONENT(TransitionController)
 public:
  Ref<RectTransform> yellowImage1, yellowImage2;
  float yellowMoveSpeed = 5.0f;
  float yellowStartOffset = 1000.0f;
  Ref<RectTransform> blueImage1, blueImage2;
  float blueMoveSpeed = 5.0f;
  float blueStartOffset = 1000.0f;
  float blueImagesDelay = 0.3f;
  float waitBeforeReturn = 0.1f;
  float returnDelay = 0.3f;
  Ref<GameObject> ForceCurtains;
  bool isTransitioning = false;
  glm::vec2 yellow1StartPos{0.0f}, yellow2StartPos{0.0f}, blue1StartPos{0.0f}, blue2StartPos{0.0f};
  Event OnTransitionComplete;
  bool yellowTransitionComplete = false;
  bool blueTransitionComplete = false;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void OnDisable() override;

  void Transition();
  void TransitionForSceneLoad();
  void TransitionForSceneExit();

 private:
  struct Pair {
    Ref<RectTransform> left, right;
    float offset, speed;
    glm::vec2 leftStart, rightStart;
  };
  Pair Yellow() const { return {yellowImage1, yellowImage2, yellowStartOffset, yellowMoveSpeed, yellow1StartPos, yellow2StartPos}; }
  Pair Blue() const { return {blueImage1, blueImage2, blueStartOffset, blueMoveSpeed, blue1StartPos, blue2StartPos}; }
  Routine Slide(Pair p, bool closing);

  Routine MoveYellowImages();
  Routine MoveBlueImages();
  Routine ReturnBlueImages();
  Routine ReturnYellowImages();
  Routine MoveYellowImagesForSceneLoad();
  Routine MoveBlueImagesForSceneLoad();
  void CheckBothTransitionsComplete();
  void HoldInput(bool on);
  Routine ReturnBlueImagesForSceneExit();
  Routine ReturnYellowImagesForSceneExit();
};

}  // namespace brim
