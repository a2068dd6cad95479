// Race end: the heading, the end rewards (time-trial experience, career progress), the slow
// motion or freeze, the controls' fade and the way to the results screen.
#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneView.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "profile/Wallet.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/PersonalBest.h"
#include "race/RaceRules.h"
#include "race/VehiclePosition.h"

namespace brim {

namespace {

// At this scale one game second lasts 20 real seconds. Timers that run during the slow motion
// therefore have to use real time.
constexpr float kSlowMotionScale = 0.05f;
// Real seconds: the world moves on by only about 0.35 s of game time meanwhile.
constexpr float kSlowMotionSeconds = 7.0f;
constexpr float kControlsFadeSeconds = 0.5f;
constexpr float kBlackAndWhiteSeconds = 2.0f;

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// Sets both objects each time, so a heading left visible earlier cannot stay next to its opposite.
void Heading(const Ref<GameObject>& shown, const Ref<GameObject>& hidden) {
  Show(shown, true);
  Show(hidden, false);
}

// Gives null when the model, the canvas or its group is missing. Callers then take their path
// without a fade.
CanvasGroup* FadeGroup(GamePlayModel* model) {
  return model && model->raceCanvas ? model->raceCanvas->GetComponent<CanvasGroup>() : nullptr;
}

// The lookup filters on the camera object and on its active children, depth first.
void CollectFilters(GameObject* o, std::vector<ColorLookup*>& out) {
  for (ColorLookup* c : o->GetComponents<ColorLookup>()) out.push_back(c);
  // Inactive children are skipped together with everything below them. The order of the result
  // matters, because ApplyBlackAndWhiteEffect picks a filter by its index.
  for (GameObject* child : o->children())
    if (child->activeSelf()) CollectFilters(child, out);
}

}  // namespace

int LevelController::PlayerPosition() const {
  GameObject* car = levelModel ? levelModel->playerObj.get() : nullptr;
  // The model's car is the fallback for a level whose playerObj was never filled.
  if (!car)
    if (GamePlayModel* m = Model()) car = m->CurrentPlayerCar.get();
  if (!car) return 0;
  VehiclePosition* vp = car->GetComponent<VehiclePosition>();
  if (!vp) vp = car->GetComponentInChildren<VehiclePosition>(true);
  return vp ? vp->currentPosition : 0;
}

void LevelController::ShowResults() {
  // Hidden outright, since some callers arrive here without having faded the controls.
  if (GamePlayModel* model = Model()) Show(model->raceCanvas, false);
  if (GamePlayController::Instance) {
    GamePlayController::Instance->ShowRaceFinishedUI();
  } else {
    Log::Error("[LevelController] No GamePlayController in the race scene; the results cannot be shown");
  }
}

bool LevelController::ClaimRaceEnd(const char* what) {
  if (raceEnded_) {
    // A finish line stays live behind the results; the race was decided at its first end.
    Log::Info("[LevelController] {} after the race has ended; ignored", what);
    return false;
  }
  raceEnded_ = true;
  return true;
}

void LevelController::AdvanceCareerLogged() {
  Log::Info("trying to add prefs");
  Prefs& prefs = engine().prefs();
  const int r = CurrentCareerRace(prefs);
  const int u = prefs.GetInt(PrefKeys::PrefStoryProgress, 0);
  Log::Info(r + 1 < u ? "next race already unlocked" : "next race unlocked");
  // Also counts the win for the chapters when the next race was open already.
  AdvanceCareer(prefs);
  // Saved at once: a close before the next scene change must not lose the race.
  prefs.Save();
}

int LevelController::PayingPlace() const {
  const int p = PlayerPosition();
  if (p > 0) return p;
  // No standings ever ran: pay as for last place rather than divide by zero.
  size_t cars = 0;
  if (PositionManager* pm = PositionManager::instance) cars = std::max(pm->allCars.size(), pm->cars.size());
  const size_t opponents = levelModel ? levelModel->aiCars.size() : 0;
  const int last = static_cast<int>(std::max({cars, opponents + 1, size_t{1}}));
  Log::Warning("[GamePlayController] The player has no race position; paying the rewards of last place ({})", last);
  return last;
}

void LevelController::SettleRace(bool won) {
  if (settlement_.settled) return;
  LevelModel* level = levelModel.get();
  if (!level) return;
  Prefs& prefs = engine().prefs();
  const std::string difficulty = prefs.GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
  Settlement s;
  if (level->leveltype == LevelModel::LevelType::Timetrial) {
    s.pay = RacePayout::ForTimeTrial(level->cash, level->tokens, won, difficulty);
  } else {
    s.place = PayingPlace();
    s.pay = RacePayout::ForPlace(level->cash, level->tokens, s.place, difficulty);
    Log::Info("playerPoints: {}", s.pay.xp);
  }
  auto apply = [&] {
    Wallet::Of(engine()).Add(s.pay.credits, s.pay.tokens, s.pay.xp);
    if (won) AdvanceCareerLogged();
  };
  {
    // The payout and the unlock it goes with reach the file together or not at all.
    Prefs::Transaction commit(prefs);
    apply();
    s.saved = commit.Commit();
  }
  if (!s.saved) {
    // The group was undone; the race still counts in this session, queued for the next save.
    Log::Error("[LevelController] The race's payout could not be saved; it is kept for the next save");
    apply();
  }
  s.settled = true;
  settlement_ = s;
}

void LevelController::LevelComplete() {
  LevelModel* level = levelModel.get();
  if (!level) return;
  if (!ClaimRaceEnd("A finish")) return;
  GamePlayModel* model = Model();
  if (releasedAt_ >= 0.0) playerSeconds_ = static_cast<float>(engine().time().time - releasedAt_);
  RaceRules* r = rules();
  if (level->leveltype == LevelModel::LevelType::Timetrial) {
    RecordBests(level->isTimeRunning);
    if (level->isTimeRunning) {
      if (model) Heading(model->successHeadingTT, model->loseHeadingTT);
      raceWon_ = true;
    }
    // The experience, the purse and the unlock of a won trial; a trial that ran out pays nothing.
    SettleRace(raceWon_);
    level->isTimeRunning = false;
  } else {
    // A car that completed its last lap in this very step has no finishing place yet: rank
    // it now, so the heading reads the same order as the list and the payout.
    GameObject* car = level->playerObj ? level->playerObj.get() : (model ? model->CurrentPlayerCar.get() : nullptr);
    VehiclePosition* vp = car ? car->GetComponentInChildren<VehiclePosition>(true) : nullptr;
    if (vp && vp->status == VehiclePosition::kCompleted && vp->finishPlace == 0 && PositionManager::instance)
      PositionManager::instance->UpdatePositions();
    // The kind's rule has the last word on the order (a drift race ranks by score).
    const int ranked = r ? r->Rank() : 0;
    const int p = ranked > 0 ? ranked : PlayerPosition();
    Log::Info("player pos is {}", p);
    const bool won = r ? r->PlayerWins(p) : p <= 3;
    RecordBests(true);
    if (!won) {
      if (model) Heading(model->loseHeadingAi, model->successHeadingAi);
    } else {
      if (model) Heading(model->successHeadingAi, model->loseHeadingAi);
      raceWon_ = true;
    }
    SettleRace(raceWon_);
  }
  FinishLine();
}

// A finish that counts keeps the player's best time (and drift score) for this race; a new
// best time of a trial keeps its run as the ghost.
void LevelController::RecordBests(bool counts) {
  GhostCar* ghost = gameObject()->GetComponent<GhostCar>();
  if (ghost) ghost->Stop();
  GamePlayModel* m = Model();
  if (!counts || !m) return;
  Prefs& prefs = engine().prefs();
  newBestTime_ = playerSeconds_ > 0.0f && PersonalBest::RecordTime(prefs, m->chapterIndex, m->levelIndex, playerSeconds_);
  if (newBestTime_ && ghost)
    prefs.SetString(PersonalBest::GhostKey(m->chapterIndex, m->levelIndex), ghost->Recording());
  if (RaceRules* r = rules(); r && levelModel && levelModel->leveltype == LevelModel::LevelType::DriftChallenge)
    newBestScore_ = PersonalBest::RecordScore(prefs, m->chapterIndex, m->levelIndex, static_cast<int>(r->playerScore()));
}

void LevelController::FinishLine() {
  raceEnded_ = true;
  LevelModel* level = levelModel.get();
  if (!level) return;
  GamePlayModel* model = Model();
  Show(level->finishLineCam, true);
  level->isTimeRunning = false;

  TweenManager& tweens = engine().System<TweenManager>();
  if (CanvasGroup* group = FadeGroup(model)) {
    tweens.Fade(group, 0.0f, kControlsFadeSeconds)
        .SetEase(Ease::Linear)
        .SetUpdate(true)
        .SetLink(this)
        .OnComplete([this] {
          if (GamePlayModel* m = Model()) {
            Show(m->raceCanvas, false);
            Show(m->miniMap, false);
          }
        });
  } else if (model) {
    // Nothing to fade: the controls simply go.
    Show(model->raceCanvas, false);
    Show(model->miniMap, false);
  }

  engine().time().timeScale = kSlowMotionScale;
  tweens
      .DelayedCall(
          kSlowMotionSeconds,
          [this] {
            if (levelModel) Show(levelModel->finishLineCam, false);
            engine().time().timeScale = 1.0f;
            if (GamePlayController::Instance) GamePlayController::Instance->ShowRaceFinishedUI();
            if (SoundManager::Instance) SoundManager::Instance->FadeInMusic();
            Log::Info("Race completed!");
          },
          true)
      .SetTarget(this);
}

void LevelController::GameOver() {
  if (!ClaimRaceEnd("A game over")) return;
  Log::Info("Player Eliminated! Game Over.");
  Freeze(true, true);
  // The kind's order stands for a lost race too (a rush car out of time ranks behind those
  // still in; a chase's target ahead of the player).
  if (RaceRules* r = rules()) r->Rank();
  SettleRace(false);
  GamePlayModel* model = Model();
  if (model) Heading(model->loseHeadingAi, model->successHeadingAi);
  TweenManager& tweens = engine().System<TweenManager>();
  if (CanvasGroup* group = FadeGroup(model)) {
    tweens.Fade(group, 0.0f, kControlsFadeSeconds).SetEase(Ease::Linear).SetLink(this).OnComplete([this] {
      ShowResults();
    });
  } else {
    // No fade to wait for: keep the same half second before the results.
    tweens.DelayedCall(kControlsFadeSeconds, [this] { ShowResults(); }).SetTarget(this);
  }
}

void LevelController::OnTimeOver() {
  if (!ClaimRaceEnd("Time over")) return;
  Log::Info("Time's Up!!!");
  Freeze(true, false);
  SettleRace(false);
  if (GamePlayModel* model = Model()) Heading(model->loseHeadingTT, model->successHeadingTT);
  ApplyBlackAndWhiteEffect();
}

// Fades the race picture to black and white and then opens the results. Both branches reach
// ShowResults after two seconds, so a missing camera, filter or texture costs only the effect.
void LevelController::ApplyBlackAndWhiteEffect() {
  GamePlayModel* model = Model();
  LevelModel* level = levelModel.get();
  TweenManager& tweens = engine().System<TweenManager>();

  std::vector<ColorLookup*> filters;
  if (model && model->raceCamera) CollectFilters(model->raceCamera.get(), filters);
  if (filters.size() >= 2 && level && !level->lutTextureBW.empty()) {
    // The second filter in lookup order is the one changed, hence the test for at least two. The
    // first keeps its texture and blend.
    ColorLookup* lut = filters[1];
    lut->lookupTexture = level->lutTextureBW;
    // Reset before the tween starts, so the new texture comes in gradually from zero.
    lut->blend = 0.0f;
    Ref<ColorLookup> ref(lut);
    tweens
        .To(
            lut, [ref] { return ref ? ref->blend : 1.0f; },
            [ref](float b) {
              if (ref) ref->blend = b;
            },
            1.0f, kBlackAndWhiteSeconds)
        .SetEase(Ease::InOutQuad)
        .SetLink(this)
        .OnComplete([this] { ShowResults(); });
  } else {
    if (!model || !model->raceCamera) {
      Log::Warning("[LevelController] No race camera to fade to black and white; showing the results without it");
    } else {
      Log::Warning("Required LUT components or texture not found.");
    }
    // The picture cannot fade, but the player still gets the results after the same wait.
    tweens.DelayedCall(kBlackAndWhiteSeconds, [this] { ShowResults(); }).SetTarget(this);
  }

  // The controls are gone after half a second, well before the results. No completion step is
  // needed, as ShowResults hides the canvas.
  if (CanvasGroup* group = FadeGroup(model))
    tweens.Fade(group, 0.0f, kControlsFadeSeconds).SetEase(Ease::Linear).SetLink(this);
}

}  // namespace brim
