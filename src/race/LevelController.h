#pragma once
// The rules of one race: start (spawn, freeze, countdown, release by type, time-trial
// clock), opponent difficulty, and the end (finish, game over, time over).
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/LevelModel.h"

namespace brim {

class LevelController : public Component {
  BRIM_COMPONENT(LevelController)
 public:
  // Keeps an opponent's authored top speed so difficulty never compounds.
  class FloatHolder : public Component {
    BRIM_COMPONENT(FloatHolder)
   public:
    float originalMaxSpeed = 0.0f;
    void Describe(Fields& f) override { f.Field("originalMaxSpeed", originalMaxSpeed); }
  };

  // Set at creation; reset when this instance goes, so a later scene never reaches a dead one.
  static LevelController* Instance;

  Ref<LevelModel> levelModel;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void OnDestroy() override;

  // --- start ---
  void StartLevel();
  void SpawnPlayer();
  void Freeze(bool freezePlayer, bool freezeAI);
  void UnFreeze(bool unfreezePlayer, bool unfreezeAI);
  void StartRaceCounter();
  void StartRaceByType();
  void SetupTimeTrialMode();
  void SetupEliminationMode();
  void UpdateTimerDisplay();
  void AddTime(float extraSeconds);
  // --- difficulty ---
  void ApplyDifficultySettings();
  void SetLevelForAI();
  float CalculateAdjustedTimeForDifficulty();
  void AdjustTimeTrialTimerForDifficulty();
  // --- end ---
  void LevelComplete();
  void FinishLine();
  void GameOver();
  void OnTimeOver();
  void ApplyBlackAndWhiteEffect();
};

}  // namespace brim
