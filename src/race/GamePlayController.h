#pragma once
// Runs the race scene from its first frame until the race starts: car spawn, level,
// lobby, loading wait, controller mode; and the results screen at the end.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/GamePlayModel.h"

namespace brim {

class TransitionController;

class GamePlayController : public Component {
  BRIM_COMPONENT(GamePlayController)
 public:
  // Set at creation; reset when this instance goes, so a later scene never reaches a dead one.
  static GamePlayController* Instance;

  Ref<GamePlayModel> gamePlayModel;
  Ref<TransitionController> transitionController;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int GetSelectedCarIndex();
  void InitializeCar();
  void InitializeLevel(int chapeterIndex);
  void ShowRaceLooby();
  void SetControllerTypeFromPrefs();
  void StartBtn();
  void HomeBtn();
  void ResetControllerSettings();
  void TimeTrailText();
  void ShowRaceFinishedUI();
};

}  // namespace brim
