#pragma once
// A tween set up in a scene file. It builds its tween when it wakes (playing when autoPlay,
// else paused at the start) and offers the play controls to code and to event bindings:
//
//   {"type": "TweenAnimation", "id": "ScaleIn", "animationType": "Scale", "endValue": [0,0,0],
//    "isFrom": true, "duration": 0.3, "ease": "OutBack", "autoPlay": false, "autoKill": false}
//   button onClick: [{"target": "PopUp", "method": "DOPlayById", "arg": "ScaleIn"}]
//
// The DO... controls act on every TweenAnimation of this object, like a pop-up that rewinds
// its animations and then plays the one called "In". Fade and AnchorPos animate the first
// component of this object that offers opacity or an anchored position (TweenTargets.h).
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenCore.h"

namespace brim {

class TweenAnimation : public Component {
  BRIM_COMPONENT(TweenAnimation)

 public:
  enum class AnimationType { Move, LocalMove, Scale, Rotate, Fade, AnchorPos, LocalRotate };

  std::string id;
  AnimationType animationType = AnimationType::Scale;
  // Move, LocalMove, Scale: position or scale. Rotate, LocalRotate: euler degrees.
  // AnchorPos: x and y.
  glm::vec3 endValue{1.0f};
  // Fade: the opacity. Scale with uniformScale: the scale on every axis.
  float endFloat = 1.0f;
  bool uniformScale = false;
  float duration = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1 = endless
  LoopType loopType = LoopType::Restart;
  bool isFrom = false;
  bool isRelative = false;
  bool autoPlay = true;
  bool autoKill = true;
  bool ignoreTimeScale = false;
  Event onStart;
  Event onComplete;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;

  // The tween of this component (inactive before Awake, after a kill, or once an autoKill
  // tween has completed).
  Tween tween() const { return tween_; }
  // Builds the tween again from the fields, replacing the old one. False (logged) when the
  // animated value cannot be found on this object.
  bool CreateTween();

  // --- every TweenAnimation of this object ---
  void DOPlay();
  void DOPause();
  void DOPlayForward();
  void DOPlayBackwards();
  // Back to the start, newest component first, so the first one's start value wins where
  // several animate the same value.
  void DORewind();
  void DORestart();
  void DOComplete();
  void DOKill();

  // --- the TweenAnimations of this object with the given id ---
  void DOPlayById(const std::string& id);
  void DOPauseById(const std::string& id);
  void DORewindById(const std::string& id);
  void DORestartById(const std::string& id);
  void DOPlayForwardById(const std::string& id);
  void DOPlayBackwardsById(const std::string& id);
  void DOKillById(const std::string& id);

  // --- the same over an object and its children (inactive ones included); return how
  // many animations were reached ---
  static int PlayById(GameObject* root, const std::string& id);
  static int RewindById(GameObject* root, const std::string& id);
  static int RestartById(GameObject* root, const std::string& id);
  static int KillById(GameObject* root, const std::string& id);

  static const std::vector<EnumName>& AnimationTypeNames();
  static const std::vector<EnumName>& LoopTypeNames();

 private:
  std::vector<TweenAnimation*> Siblings() const;

  Tween tween_;
};

}  // namespace brim
