// Race start: placing the player's car, holding cars still, the countdown, the release by
// race type and the time-trial clock.
#include "race/LevelController.h"
#include "race/RaceSeed.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "presentation/SoundManager.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/PositionManager.h"
#include "race/PersonalBest.h"
#include "race/RaceRules.h"

namespace brim {

// StartLevel resets the race's state, puts the player's car on the spawn point, sets up the
// opponents and holds the cars, then starts the RaceCounter coroutine. That routine shows 3, 2, 1
// and GO and queues two later steps: FadeInControls, which brings up the controls, and
// StartRaceByType, which lets the cars go and, in a time trial, starts the clock. The steps share
// the LevelModel for cars, lights and time, and the GamePlayModel for the chosen car and the HUD.
// SpawnPlayer has to run before Freeze, because it fills the playerObj that Freeze and UnFreeze
// act on.
ClassInstance<LevelController> LevelController::Instance;

namespace {

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// A controller on the car object itself wins over one on a child. A null car gives null, so
// callers pass an unset Ref's get() without a check.
CarController* LevelController::CarControllerOf(GameObject* car) {
  if (!car) return nullptr;
  if (CarController* c = car->GetComponent<CarController>()) return c;
  return car->GetComponentInChildren<CarController>(true);
}

// Asks the GamePlayController first and searches the scene only when it has no model. Nothing is
// cached and the result can be null, so callers test it each time.
GamePlayModel* LevelController::Model() const {
  if (GamePlayController* gc = GamePlayController::Instance)
    if (GamePlayModel* m = gc->gamePlayModel.get()) return m;
  return engine().FindObjectOfType<GamePlayModel>(true);
}

// Without a model this is 0, the same answer as for the first level.
int LevelController::RaceIndex() const {
  GamePlayModel* m = Model();
  return m ? m->levelIndex : 0;
}

void LevelController::Describe(Fields& f) { f.Field("levelModel", levelModel); }

void LevelController::Methods(MethodTable& m) {
  m.Add("StartLevel", [this] { StartLevel(); });
  m.Add("StartRaceByType", [this] { StartRaceByType(); });
  m.AddFloat("AddTime", [this](float s) { AddTime(s); });
  m.Add("ApplyDifficultySettings", [this] { ApplyDifficultySettings(); });
  m.Add("SetLevelForAI", [this] { SetLevelForAI(); });
  m.Add("AdjustTimeTrialTimerForDifficulty", [this] { AdjustTimeTrialTimerForDifficulty(); });
  m.Add("LevelComplete", [this] { LevelComplete(); });
  m.Add("GameOver", [this] { GameOver(); });
  m.Add("OnTimeOver", [this] { OnTimeOver(); });
}

void LevelController::Awake() {
  Instance = this;
  // Every kind of race has its rule; a level that authors none gets the defaults.
  if (!gameObject()->GetComponent<RaceRules>()) gameObject()->AddComponent<RaceRules>();
}

RaceRules* LevelController::rules() const { return gameObject()->GetComponent<RaceRules>(); }

void LevelController::OnDestroy() {
  // Clears the pointer only while it still names this object; a newer controller that has already
  // registered itself in Awake stays registered.
  if (Instance == this) Instance = nullptr;
}

// --- start ---

void LevelController::StartLevel() {
  LevelModel* level = levelModel.get();
  // Leaves before any flag changes, so a failed start keeps the previous race's results readable.
  if (!level) {
    Log::Error("[LevelController] levelModel is not assigned; the race cannot start");
    return;
  }
  raceEnded_ = false;
  raceWon_ = false;
  goShown_ = false;
  releasedAt_ = -1.0;
  playerSeconds_ = -1.0f;
  newBestTime_ = newBestScore_ = false;
  if (GamePlayModel* m = Model()) {
    // The bests are read before the race can store new ones, so they stay the values to beat even
    // after this run improves on them.
    bestTimeBefore_ = PersonalBest::BestTime(engine().prefs(), m->chapterIndex, m->levelIndex);
    bestScoreBefore_ = PersonalBest::BestScore(engine().prefs(), m->chapterIndex, m->levelIndex);
  }
  SpawnPlayer();
  ApplyDifficultySettings();
  ApplyDriverStyles(engine().System<RaceSeed>().Next());
  if (RaceRules* r = rules()) r->OnStart();
  switch (level->leveltype) {
    case LevelModel::LevelType::Timetrial:
      Freeze(true, false);
      break;
    case LevelModel::LevelType::Elimination:
      Freeze(true, true);
      if (PositionManager::instance) {
        // Only marks the mode here. The eliminations themselves begin in FadeInControls, once the
        // controls are up.
        PositionManager::instance->isEliminationMode = true;
      } else {
        Log::Error("[LevelController] An elimination race needs a PositionManager; nobody will be eliminated");
      }
      break;
    default:
      // Every kind holds its cars until "GO": a car that rolls during the countdown starts
      // the race early.
      Freeze(true, true);
      break;
  }
  StartRaceCounter();
}

void LevelController::SpawnPlayer() {
  LevelModel* level = levelModel.get();
  if (!level) return;
  GamePlayModel* model = Model();
  // Overwrites whatever the level had in playerObj with the currently chosen car, or with an empty
  // Ref when there is no model.
  level->playerObj = model ? model->CurrentPlayerCar : Ref<GameObject>();
  GameObject* car = level->playerObj.get();
  GameObject* spawn = level->playerSpawnPoint.get();
  if (!car || !spawn) {
    Log::Error("Player object or spawn point is missing!");
    return;
  }
  // The car is moved before it is activated, so a car that was inactive first appears on the grid
  // and not at its old place.
  car->transform().SetPositionAndRotation(spawn->transform().position(), spawn->transform().rotation());
  car->SetActive(true);
  if (model) model->UpdateCarSpeed();
}

// The player only loses the engine, while opponents also have their controller disabled. Cars that
// are missing or have no controller are skipped.
void LevelController::Freeze(bool freezePlayer, bool freezeAI) {
  LevelModel* level = levelModel.get();
  if (!level) return;
  if (freezePlayer)
    if (CarController* c = CarControllerOf(level->playerObj.get())) c->StopEngine();
  if (freezeAI) {
    for (const Ref<GameObject>& ai : level->aiCars) {
      CarController* c = CarControllerOf(ai.get());
      if (!c) continue;
      c->StopEngine();
      c->SetEnabled(false);
    }
  }
}

void LevelController::UnFreeze(bool unfreezePlayer, bool unfreezeAI) {
  LevelModel* level = levelModel.get();
  if (!level) return;
  if (unfreezePlayer)
    if (CarController* c = CarControllerOf(level->playerObj.get())) c->StartEngine();
  if (unfreezeAI) {
    for (const Ref<GameObject>& ai : level->aiCars) {
      CarController* c = CarControllerOf(ai.get());
      if (!c) continue;
      // Undoes both halves of Freeze; starting the engine alone would leave the opponent's
      // controller disabled.
      c->SetEnabled(true);
      c->StartEngine();
    }
  }
}

void LevelController::StartRaceCounter() {
  // A second call replaces the running countdown, so two routines never count on the same label.
  if (countdown_) StopCoroutine(countdown_);
  countdown_ = StartCoroutine(RaceCounter());
}

Routine LevelController::RaceCounter() {
  // Ending here means GO never comes: goShown_ stays false and this routine never queues
  // StartRaceByType, so held cars are not released by it.
  if (!levelModel || !levelModel->racecouter) {
    Log::Error("Race counter text is missing!");
    co_return;
  }
  // Waits run on game time (a pause holds the countdown); the label's animations and the
  // delayed calls run on real time.
  co_await Wait{RaceIndex() == 0 ? 0.05f : 0.1f};
  if (SoundManager::Instance) SoundManager::Instance->PlayCountdownSound();

  TweenManager& tweens = engine().System<TweenManager>();
  // Sets the text at zero scale and grows it to 2 in half a second. The label is fetched anew on
  // each call because the level may have gone during the one-second waits.
  auto pop = [&](const std::string& text) {
    Text* label = levelModel ? levelModel->racecouter.get() : nullptr;
    if (!label) return;
    Transform& t = label->transform();
    t.localScale = glm::vec3(0.0f);
    label->SetText(text);
    tweens.Scale(t, 2.0f, 0.5f).SetEase(Ease::OutQuad).SetUpdate(true);
  };
  // With the 0.1 s lead-in, 3 shows at 0.1 s, 2 at 1.1 s, 1 at 2.1 s and GO at 3.1 s of game time.
  for (int n = 3; n >= 1; --n) {
    pop(std::to_string(n));
    co_await Wait{1.0f};
  }
  if (!levelModel || !levelModel->racecouter) co_return;
  pop("GO");
  // From here isRacing() is true, although most kinds of race hold their cars for about another
  // second.
  goShown_ = true;
  if (RaceRules* r = rules()) {
    r->OnGo();
    // A standing start runs from the lights, not from the release a second later.
    if (r->ReleasesAtGo()) releasedAt_ = engine().time().time;
  }

  // The delayed call keeps a Ref and tests it when it fires, since the label may be gone a second
  // later.
  Ref<Text> label = levelModel->racecouter;
  tweens
      .DelayedCall(
          1.0f,
          [this, label] {
            if (Text* l = label.get())
              engine().System<TweenManager>().Scale(l->transform(), 0.0f, 1.0f).SetUpdate(true);
            StartRaceByType();
          },
          true)
      .SetTarget(this);

  tweens.DelayedCall(0.01f, [this] { FadeInControls(); }, true).SetTarget(this);

  if (levelModel->greenLight) {
    levelModel->greenLight->SetActive(true);
    Ref<GameObject> green = levelModel->greenLight;
    tweens
        .DelayedCall(
            10.0f,
            [green] {
              if (green) green->SetActive(false);
            },
            true)
        .SetTarget(this);
  }
  Show(levelModel->redLight, false);
}

void LevelController::FadeInControls() {
  GamePlayModel* model = Model();
  if (!model) return;
  // Runs after the fade, or at once when there is no fade group. It looks the model up again
  // because half a second may have passed since the check above.
  auto controlsReady = [this] {
    GamePlayModel* m = Model();
    if (!m) return;
    if (m->raceCanvas)
      if (CanvasGroup* g = m->raceCanvas->GetComponent<CanvasGroup>()) {
        // Input stays off until the controls are fully visible.
        g->interactable = true;
        g->TouchTree();
      }
    Show(m->miniMap, true);
    if (levelModel && levelModel->leveltype == LevelModel::LevelType::Elimination && PositionManager::instance)
      PositionManager::instance->StartElimination();
  };
  CanvasGroup* group = model->raceCanvas ? model->raceCanvas->GetComponent<CanvasGroup>() : nullptr;
  if (!group) {
    // Without a fade group there is nothing to fade; the race still needs its mini map and
    // eliminations.
    controlsReady();
    return;
  }
  engine()
      .System<TweenManager>()
      .Fade(group, 1.0f, 0.5f)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .SetLink(this)
      .OnComplete(controlsReady);
}

void LevelController::StartRaceByType() {
  LevelModel* level = levelModel.get();
  if (!level) return;
  switch (level->leveltype) {
    case LevelModel::LevelType::Timetrial:
      SetupTimeTrialMode();
      break;
    case LevelModel::LevelType::Elimination:
      SetupEliminationMode();
      break;
    default:
      // A standing start released its cars at "GO", each at its own reaction.
      if (RaceRules* r = rules(); !r || !r->ReleasesAtGo()) UnFreeze(true, true);
      break;
  }
  // Keeps the time RaceCounter stored for a standing start; for other races this moment is the
  // release. playerRaceSeconds() is measured from it.
  if (releasedAt_ < 0.0) releasedAt_ = engine().time().time;
  if (level->leveltype == LevelModel::LevelType::Timetrial) {
    // Race against the best run so far, and keep this one in case it beats it.
    GhostCar* ghost = gameObject()->GetComponent<GhostCar>();
    // Reuses a ghost component that is already there, so starting the race again does not stack a
    // second one.
    if (!ghost) ghost = gameObject()->AddComponent<GhostCar>();
    GamePlayModel* m = Model();
    const std::string stored =
        m ? engine().prefs().GetString(PersonalBest::GhostKey(m->chapterIndex, m->levelIndex), "") : "";
    ghost->Begin(level->playerObj.get(), stored);
  }
  if (GamePlayModel* model = Model()) Show(model->audiolistnerTemp, false);
  if (SoundManager::Instance) {
    Log::Info("fading out music");
    SoundManager::Instance->FadeOutMusic();
  }
}

void LevelController::SetupTimeTrialMode() {
  LevelModel* level = levelModel.get();
  if (!level) return;
  Log::Info("setting up time trial mode");
  if (SoundManager::Instance) {
    Log::Info("fading out music");
    SoundManager::Instance->FadeOutMusic();
  }
  // Sets remainingTime, which has to be in place before the clock below starts counting it down.
  AdjustTimeTrialTimerForDifficulty();
  if (GamePlayController::Instance) GamePlayController::Instance->TimeTrailText();
  if (GamePlayModel* model = Model()) {
    Show(model->positionTextObj, false);
    Show(model->lapRaceTextObj, false);
  }
  // Must be set before the clock starts: TimeTrialClock loops only while the flag is true and
  // would otherwise end at once.
  level->isTimeRunning = true;
  // An old clock left running would take a second one off remainingTime every second, halving the
  // allowance.
  if (clock_) StopCoroutine(clock_);
  clock_ = StartCoroutine(TimeTrialClock());
  UnFreeze(true, true);
}

void LevelController::SetupEliminationMode() {
  if (GamePlayModel* model = Model())
    if (model->eliminationText) model->eliminationText->gameObject()->SetActive(true);
  UnFreeze(true, true);
}

// Ticks in whole seconds of game time. remainingTime goes down while completedtimetrial goes up,
// so time added through AddTime lengthens the allowance without changing the time driven.
Routine LevelController::TimeTrialClock() {
  while (levelModel && levelModel->isTimeRunning) {
    co_await Wait{1.0f};
    // Read again after the wait, because the level may have gone in the meantime.
    LevelModel* level = levelModel.get();
    // The finish clears the flag; a second that was cut short does not count.
    if (!level || !level->isTimeRunning) co_return;
    level->remainingTime -= 1.0f;
    level->completedtimetrial += 1.0f;
    if (level->remainingTime <= 0.0f) {
      level->remainingTime = 0.0f;
      // The flag is cleared before OnTimeOver runs, so the loop ends after this pass; the display
      // update below still shows 00:00.
      level->isTimeRunning = false;
      OnTimeOver();
    }
    UpdateTimerDisplay();
  }
}

// Uses the Text on the timer object, else one on its children. Does nothing when either model or
// the text is missing.
void LevelController::UpdateTimerDisplay() {
  GamePlayModel* model = Model();
  LevelModel* level = levelModel.get();
  if (!model || !level || !model->timeTrailTimerText) return;
  Text* text = model->timeTrailTimerText->GetComponent<Text>();
  if (!text) text = model->timeTrailTimerText->GetComponentInChildren<Text>(true);
  if (!text) return;
  const float remaining = std::max(level->remainingTime, 0.0f);
  // Both parts round down: 78 s shows as 01:18 and 59.9 s as 00:59. Minutes do not roll over into
  // hours, so 3725 s shows as 62:05.
  const int minutes = static_cast<int>(std::floor(remaining / 60.0f));
  const int seconds = static_cast<int>(std::floor(std::fmod(remaining, 60.0f)));
  text->SetText(fmt::format("{:02}:{:02}", minutes, seconds));
}

// A negative value takes time away. The sum is not clamped here: the display shows 00:00 for
// anything below zero, and the clock's next tick ends the trial.
void LevelController::AddTime(float extraSeconds) {
  LevelModel* level = levelModel.get();
  if (!level) return;
  level->remainingTime += extraSeconds;
  UpdateTimerDisplay();
}

}  // namespace brim
