#pragma once
// The rules of one race: start (spawn, freeze, countdown, release by type, time-trial
// clock), opponent difficulty, and the end (finish, game over, time over).
#include <cstdint>
#include <string>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/LevelModel.h"
#include "race/RacePayout.h"

namespace brim {

class AIDriver;
class RaceRules;
class CarController;
class GamePlayModel;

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
  static ClassInstance<LevelController> Instance;  // owned by the engine; see ClassInstance.h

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
  // Gives each opponent a skill and a temperament drawn from `seed` (the same seed, the same
  // field) for the stored difficulty.
  void ApplyDriverStyles(std::uint32_t seed);
  // The seed this race's opponents were drawn from.
  std::uint32_t raceSeed() const { return raceSeed_; }
  // --- end ---
  void LevelComplete();
  void FinishLine();
  void GameOver();
  void OnTimeOver();
  void ApplyBlackAndWhiteEffect();

  // --- helpers other race code may use ---
  // The car controller on a car object, or on one of its children.
  static CarController* CarControllerOf(GameObject* car);
  // Opponent top-speed factor for a "DifficultyLevel" text: Easy 0.7, Hard 1.4, else 1.
  static float OpponentSpeedMultiplier(const std::string& difficulty);
  // An opponent's AI driver: on the car, else its descendants, else its ancestors (logged).
  static AIDriver* FindAIDriver(GameObject* car, int index);
  // Logs the object's name indented by two spaces per depth, then its children, depth first.
  static void LogObjectTree(GameObject* o, int depth);
  // The race scene's configuration (through GamePlayController::Instance).
  GamePlayModel* Model() const;
  // The player's standing from its VehiclePosition; 0 when the standings never ran.
  int PlayerPosition() const;
  // Whether this race has ended (finish, game over or time over) since it started.
  bool raceEnded() const { return raceEnded_; }
  // The rule of this race's kind (on the same object; made at creation when not authored).
  RaceRules* rules() const;
  // Seconds from the release to the player's finish; < 0 until the player finishes.
  float playerRaceSeconds() const { return playerSeconds_; }
  // The player's bests as they stood before this race (< 0 / 0: none), and whether this
  // race set new ones.
  float bestTimeBefore() const { return bestTimeBefore_; }
  int bestScoreBefore() const { return bestScoreBefore_; }
  bool newBestTime() const { return newBestTime_; }
  bool newBestScore() const { return newBestScore_; }
  // Whether the race that ended was won (the win heading shows); false while it runs.
  bool raceWon() const { return raceWon_; }
  // From "GO" until the race ends (finish, elimination, time over): the stretch in which the
  // race can be paused.
  bool isRacing() const { return goShown_ && !raceEnded_; }

  // What the race paid, worked out and saved at its end (the finish, the player's
  // elimination or time over) together with the career advance of a win, so a game closed
  // during the finish camera keeps both. The results screen shows it.
  struct Settlement {
    RacePay pay;
    int place = 0;         // the place paid for (0 for a time trial)
    bool settled = false;  // worked out and applied to the profile
    bool saved = false;    // and written to the profile's file in one commit
  };
  const Settlement& settlement() const { return settlement_; }
  // Works out and applies this race's payout and, when `won`, the career advance, and saves
  // them in one commit. Once per race; later calls change nothing.
  void SettleRace(bool won);
  // The place an opponent race pays for: the player's, else (no standings ever ran) last.
  int PayingPlace() const;

 private:
  int RaceIndex() const;
  Routine RaceCounter();
  Routine TimeTrialClock();
  void FadeInControls();
  // Hides the driving controls and opens the results screen.
  void ShowResults();
  void AdvanceCareerLogged();
  // Claims the race end for the first end event; later ones are logged and ignored.
  bool ClaimRaceEnd(const char* what);
  bool raceEnded_ = false;
  bool raceWon_ = false;
  Settlement settlement_;
  double releasedAt_ = -1.0;
  float bestTimeBefore_ = -1.0f;
  int bestScoreBefore_ = 0;
  bool newBestTime_ = false, newBestScore_ = false;
  void RecordBests(bool counts);
  float playerSeconds_ = -1.0f;
  std::uint32_t raceSeed_ = 0;
  RoutineHandle countdown_;
  RoutineHandle clock_;
  bool goShown_ = false;
};

}  // namespace brim
