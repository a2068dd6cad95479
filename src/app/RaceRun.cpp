/*
 * Carries one race through its stages from outside the engine, with BeforeFrame feeding input and
 * AfterFrame watching the outcome. Both poll the race singletons every frame and latch what they
 * find in fields where a flag or -1 means "not yet", since the scene, car and panels may appear at
 * different times. A run ends in one of three ways: the results panel leads to Finish,
 * stopAfterRelease ends it soon after "GO", or the time limit sets exit code 4. Only Finish fills
 * report_, so Print has nothing to show after the other two. Nothing resets the latches, so each
 * race needs its own RaceRun.
 */
#include "app/RaceRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "garage/CarCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIPath.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarController.h"
#include "profile/PrefKeys.h"
#include "race/GamePlayController.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"

namespace brim {
namespace {

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. The peak belongs to the whole
// process: in a run of several races it also covers the earlier ones.
double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Null until a race scene has set up its controller, so callers test it on every frame rather than
// keep the pointer.
GamePlayModel* Model() {
  GamePlayController* g = GamePlayController::Instance;
  return g ? g->gamePlayModel.get() : nullptr;
}

bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

std::string TextOf(const Ref<Text>& t) { return t ? t->plainText() : std::string(); }

// The lobby's start button: the button whose click is bound to the driver's StartBtn.
Button* FindStartButton(GameObject* lobby) {
  if (!lobby) return nullptr;
  for (Button* b : lobby->GetComponentsInChildren<Button>())
    for (auto& bind : b->onClick.bindings)
      if (bind.method == "StartBtn") return b;
  return nullptr;
}

}  // namespace

// The wall clock starts here, at construction, while simulated time is counted from the first
// BeforeFrame.
RaceRun::RaceRun(Settings s) : s_(std::move(s)), wallStart_(std::chrono::steady_clock::now()) {
  if (s_.autopilot && s_.autopilotPressesStart) s_.start = true;
}

void RaceRun::BeforeFrame(Engine& e) {
  if (done_) return;
  // Taken once, before this race can pay anything out. Finish subtracts these balances from the
  // stored ones to get the rewards, so a later snapshot would hide part of them.
  if (!snapshotTaken_) {
    t0_ = e.time().unscaledTime;
    credits0_ = e.prefs().GetInt(PrefKeys::PrefCredits, 0);
    tokens0_ = e.prefs().GetInt(PrefKeys::PrefTokens, 0);
    xp0_ = e.prefs().GetInt(PrefKeys::PrefXp, 0);
    snapshotTaken_ = true;
  }
  if (s_.start && !pressed_) PressStart(e);
  if (s_.autopilot && !autopilotOn_) EngageAutopilot(e);
}

// Makes one click over several frames, so that the engine runs a frame with the button down and
// another with it up. Phase 0 finds the button and presses, phase 1 releases, and phase 2 checks
// whether the click landed. Until pressed_ is set, BeforeFrame keeps calling this.
void RaceRun::PressStart(Engine& e) {
  GamePlayModel* m = Model();
  if (!m) return;
  if (pressPhase_ == 1) {
    e.input().SetPointerButton(false);
    pressPhase_ = 2;
    return;
  }
  if (pressPhase_ == 2) {
    // A press the opening curtain swallowed is made again.
    const long clicks = e.System<UIEventSystem>().clickCount();
    // The click counter tells whether the press was taken: with 3 clicks before it, a count of 4
    // ends the job. A count still at 3 leaves pressed_ false, and the code below may press again
    // in this same call.
    pressed_ = clicks != clicksBefore_;
    pressPhase_ = 0;
    if (pressed_) return;
  }
  if (!Shown(m->raceLobbyUI)) {
    // Race 0 has no lobby: it starts by itself.
    if (m->loadingTimeCounter > 0 || (LevelController::Instance && m->levelIndex == 0)) pressed_ = true;
    return;
  }
  if (auto* es = e.FindSystem<UIEventSystem>(); es && es->inputHeld()) return;  // the lobby still opening
  Button* b = FindStartButton(m->raceLobbyUI.get());
  glm::vec2 p;
  // p has no value until ScreenCenter succeeds, so this test must stay ahead of SetPointer. A
  // missing or hidden button only delays the press to a later frame.
  if (!b || !b->gameObject()->activeInHierarchy() || !UIPath::ScreenCenter(b->gameObject(), &p)) return;
  // Read before the button goes down, or the click itself would be part of the baseline and phase
  // 2 would see no change.
  clicksBefore_ = e.System<UIEventSystem>().clickCount();
  e.input().SetPointer(p);
  e.input().SetPointerButton(true);
  pressPhase_ = 1;
}

// Returns without effect until the level, an active player car and the "GO" text are all there;
// BeforeFrame repeats the call until autopilotOn_ is set.
void RaceRun::EngageAutopilot(Engine&) {
  GamePlayModel* m = Model();
  LevelController* lc = LevelController::Instance;
  if (!m || !lc || !lc->levelModel) return;
  GameObject* car = m->CurrentPlayerCar.get();
  if (!car || !car->activeInHierarchy()) return;
  Text* counter = lc->levelModel->racecouter.get();
  if (!counter || counter->text() != "GO") return;
  auto* cc = car->GetComponent<CarController>();
  auto* ai = car->GetComponent<AIDriver>();
  // A driver already on the car is reused, so the car does not end up with two of them steering.
  if (!ai) ai = car->AddComponent<AIDriver>();
  // The driver takes over the car's own top speed, so the autopilot races with the limit of the
  // car the garage sent out.
  if (cc) ai->maxSpeed = cc->maxSpeed;
  ai->SetEnabled(true);
  autopilotOn_ = true;
  Log::Info("Autopilot engaged on {}", car->name);
}

// Race times and places are recorded before the results panel is looked at, because Finish reads
// them. The time limit comes last and is not reached while the panel shows.
void RaceRun::AfterFrame(Engine& e) {
  if (done_) return;
  GamePlayModel* m = Model();
  if (LevelController* lc = LevelController::Instance) {
    GameObject* car = m ? m->CurrentPlayerCar.get() : nullptr;
    CarController* cc = car ? car->GetComponent<CarController>() : nullptr;
    // The clock starts on the first frame in which the level is racing and the player's engine
    // runs. The test for a negative value keeps that first time.
    if (raceStart_ < 0 && lc->isRacing() && cc && cc->engineRunning()) raceStart_ = e.time().time;
    if (raceStart_ >= 0 && PositionManager::instance) {
      for (auto& c : PositionManager::instance->allCars) {
        GameObject* o = c.get();
        auto* vp = o ? o->GetComponent<VehiclePosition>() : nullptr;
        if (!vp || vp->status != VehiclePosition::kCompleted) continue;
        // A car can still read as completed on later frames; the name check keeps its first time
        // only. Released at 12.0 and completed at 95.5, it is stored with 83.5.
        const bool known = std::any_of(finishes_.begin(), finishes_.end(), [&](auto& f) { return f.first == o->name; });
        if (!known) finishes_.emplace_back(o->name, e.time().time - raceStart_);
      }
    }
    // The place is read in the same frame as the end is first seen, and the latch keeps later
    // changes in the standings out of the report.
    if (raceStart_ >= 0 && raceEnd_ < 0 && lc->raceEnded()) {
      raceEnd_ = e.time().time;
      finishPlace_ = lc->PlayerPosition();
    }
  }
  if (m && Shown(m->raceFinishedUi)) {
    // The results texts are written in the frame the panel shows; read them a frame later.
    if (++resultsFrames_ >= 2) Finish(e);
    return;
  }
  if (s_.stopAfterRelease && LevelController::Instance && LevelController::Instance->levelModel) {
    Text* counter = LevelController::Instance->levelModel->racecouter.get();
    if (releasedAt_ < 0 && counter && counter->text() == "GO") releasedAt_ = e.time().unscaledTime;
    // "GO" shows a second before the release itself.
    if (releasedAt_ >= 0 && e.time().unscaledTime >= releasedAt_ + 2.5) {
      int running = 0, cars = 0;
      for (CarController* c : e.FindObjectsOfType<CarController>()) {
        ++cars;
        if (c->engineRunning() && c->isActiveAndEnabled()) ++running;
      }
      LevelModel* lm = LevelController::Instance->levelModel.get();
      Log::Info("Race {} ({}) released: {} of {} cars running", s_.race, LevelModel::LevelTypeName(lm->leveltype), running, cars);
      // Ends without Finish, so report_ stays null and the exit code stays 0.
      done_ = true;
      return;
    }
  }
  // Counted from this run's first frame, not from the engine's start: with t0_ at 40 and a limit
  // of 1800, the run gives up once unscaled time reaches 1840.
  if (e.time().unscaledTime - t0_ >= s_.maxSimulatedSeconds) {
    // Goes to standard error, which leaves standard output to the report.
    std::fprintf(stderr, "brimvolt: race %d did not reach its results after %.0f simulated seconds; still waiting for %s\n",
                 s_.race, s_.maxSimulatedSeconds, Waiting(e).c_str());
    exitCode_ = 4;
    done_ = true;
  }
}

// Tests the stages in the order a race passes through them and names the first one not yet
// reached, so the order of these checks matters.
std::string RaceRun::Waiting(Engine& e) const {
  GamePlayModel* m = Model();
  if (!m) return "the race scene (no race driver)";
  if (!LevelController::Instance) return "the level (no level controller)";
  if (Shown(m->raceLobbyUI)) return "the lobby's start button";
  // Race 0 is left out because it starts without the lobby and its loading wait.
  if (m->loadingTimeCounter < 100 && m->levelIndex != 0) return "the loading wait";
  GameObject* car = m->CurrentPlayerCar.get();
  auto* lm = LevelController::Instance->levelModel.get();
  if (lm && lm->racecouter && lm->racecouter->text() != "GO") return "the countdown";
  if (!car) return "the player's car";
  std::string what = "the player's car to finish";
  if (auto* vp = car->GetComponent<VehiclePosition>())
    what += " (lap " + std::to_string(vp->lapsCompleted) + "/" + std::to_string(vp->totalLaps) + ", next checkpoint " +
            std::to_string(vp->nextCheckpointIndex) + ", status " + vp->status + ")";
  if (auto* cc = car->GetComponent<CarController>())
    what += ", speed " + std::to_string(static_cast<int>(cc->currentSpeed())) + " km/h";
  (void)e;
  return what;
}

// Needs a live GamePlayModel, which AfterFrame has checked before calling. The level controller
// may be absent, and its fields then get defaults. The report is built in a local value and stored
// at the end. Print reads these keys by name and type, so a change here has to be matched there.
void RaceRun::Finish(Engine& e) {
  done_ = true;
  GamePlayModel* m = Model();
  LevelController* lc = LevelController::Instance;
  LevelModel* lm = lc ? lc->levelModel.get() : nullptr;
  nlohmann::json r;
  r["race"] = s_.race;
  r["type"] = lm ? LevelModel::LevelTypeName(lm->leveltype) : "unknown";
  bool tt = lm && lm->leveltype == LevelModel::LevelType::Timetrial;
  // The verdict is read from the heading on screen, and time trials have their own heading object.
  bool win = tt ? Shown(m->successHeadingTT) : Shown(m->successHeadingAi);
  r["heading"] = win ? "win" : "lose";
  nlohmann::json rows = nlohmann::json::array();
  if (!tt) {
    for (size_t k = 0; k < m->finishedPlayerNameTxts.size(); ++k) {
      std::string name = TextOf(m->finishedPlayerNameTxts[k]);
      // An empty slot is skipped without renumbering: if slot 0 is blank, the name in slot 1 is
      // still reported at position 2.
      if (name.empty()) continue;
      nlohmann::json row;
      row["position"] = static_cast<int>(k + 1);
      row["name"] = name;
      // The text columns are separate lists that may be shorter than the names, so each index is
      // checked on its own.
      row["car"] = k < m->finishedPlayerVehicleTxts.size() ? TextOf(m->finishedPlayerVehicleTxts[k]) : "";
      row["status"] = k < m->finishedPlayerStatusTxts.size() ? TextOf(m->finishedPlayerStatusTxts[k]) : "";
      row["points"] = k < m->finishedaiPlayerPoints.size() ? TextOf(m->finishedaiPlayerPoints[k]) : "";
      rows.push_back(row);
    }
    if (rows.empty() && PositionManager::instance) {
      // The plain race kinds show no result rows; report the final standings instead.
      std::vector<GameObject*> cars;
      for (auto& c : PositionManager::instance->allCars)
        if (c) cars.push_back(c.get());
      std::sort(cars.begin(), cars.end(), [](GameObject* a, GameObject* b) {
        auto* va = a->GetComponent<VehiclePosition>();
        auto* vb = b->GetComponent<VehiclePosition>();
        // Cars without a VehiclePosition count as 99 and sort behind the placed ones.
        return (va ? va->currentPosition : 99) < (vb ? vb->currentPosition : 99);
      });
      for (GameObject* c : cars) {
        auto* vp = c->GetComponent<VehiclePosition>();
        nlohmann::json row;
        row["position"] = vp ? vp->currentPosition : 0;
        row["name"] = std::to_string(vp ? vp->currentPosition : 0) + " . " +
                      (c->tag == "Player" ? e.prefs().GetString(PrefKeys::PrefUserName, "Player")
                                          : GamePlayController::DriverPart(c->name));
        row["car"] = GamePlayController::CarPart(c->name);
        row["status"] = vp ? vp->status : "";
        row["points"] = "";  // not paid in these race kinds
        rows.push_back(row);
      }
    }
  } else {
    nlohmann::json row;
    row["position"] = 1;
    row["name"] = e.prefs().GetString(PrefKeys::PrefUserName, "Player");
    // The "time" key is what makes Print choose the time trial layout; these rows carry no car,
    // status or points.
    row["time"] = TextOf(m->finishedtimeTextTT);
    rows.push_back(row);
  }
  r["results"] = rows;
  r["seed"] = lc ? lc->raceSeed() : 0;
  r["difficulty"] = e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium");
  // The player's own race: time from the release to the end, and the place it ended in (a
  // time trial: 1 when beaten, else 0).
  const bool finished = raceEnd_ >= 0 && raceStart_ >= 0;
  // Rounded to hundredths: 83.456 becomes 8345.6, then 8346, then 83.46. Without both a start and
  // an end the time is 0.
  r["time_s"] = finished ? std::round((raceEnd_ - raceStart_) * 100.0) / 100.0 : 0.0;
  r["place"] = tt ? (win ? 1 : 0) : finishPlace_;
  nlohmann::json finishes = nlohmann::json::array();
  // Listed in the order the finishes were noticed; cars completing in the same frame follow the
  // order of allCars.
  for (auto& [name, t] : finishes_) finishes.push_back({{"name", name}, {"time_s", std::round(t * 100.0) / 100.0}});
  r["finishes"] = finishes;
  // Each computer driver's skill and temperament, as the seed drew them.
  nlohmann::json drivers = nlohmann::json::array();
  if (lm)
    for (const Ref<GameObject>& car : lm->aiCars) {
      AIDriver* ai = car ? LevelController::FindAIDriver(car.get(), 0) : nullptr;
      if (!ai) continue;
      // Multiplying by a double literal widens the float before rounding, so 0.85f is reported as
      // 0.85 and not with its stray float digits.
      auto r3 = [](float v) { return std::round(v * 1000.0) / 1000.0; };
      drivers.push_back({{"name", car->name}, {"cornerPace", r3(ai->style.cornerPace)},
                         {"brakePoint", r3(ai->style.brakePoint)}, {"mistakesPerMin", r3(ai->style.mistakes)},
                         {"defending", r3(ai->style.defending)}, {"mistakesMade", ai->mistakesMade()}});
    }
  r["drivers"] = drivers;
  // The car the garage sent out, and the top speed it raced with.
  nlohmann::json car;
  const int carIndex = m ? m->spawnedCarIndex : -1;
  car["index"] = carIndex;
  if (const CarCatalogue::Car* entry = CarCatalogue::Shared(e).At(carIndex)) {
    car["id"] = entry->id;
    car["name"] = entry->displayName;
  } else {
    // The keys are set even without a catalogue entry, because Print reads the name and leaves out
    // the car line when it is empty.
    car["id"] = "";
    car["name"] = "";
  }
  GameObject* playerCar = m ? m->CurrentPlayerCar.get() : nullptr;
  CarController* controller = playerCar ? playerCar->GetComponent<CarController>() : nullptr;
  car["topSpeed"] = controller ? std::round(controller->maxSpeed * 10.0) / 10.0 : 0.0;
  nlohmann::json levels = nlohmann::json::array();
  if (const CarCatalogue::Car* entry = CarCatalogue::Shared(e).At(carIndex); entry && entry->data)
    for (int t = 0; t < CarData::kTuningCount; ++t) levels.push_back(entry->data->GetComponentByTuningIndex(t)->currentLevel);
  car["levels"] = levels;
  r["car"] = car;
  // The difference is net, so a balance that fell during the run comes out negative.
  auto gained = [&](const char* key, int before) {
    return static_cast<long long>(e.prefs().GetInt(key, 0)) - before;  // wide: no wrap near the limits
  };
  r["rewards"] = {{"credits", gained(PrefKeys::PrefCredits, credits0_)},
                  {"tokens", gained(PrefKeys::PrefTokens, tokens0_)},
                  {"xp", gained(PrefKeys::PrefXp, xp0_)}};
  // These are the stored values as they stand after the race, unlike the differences in "rewards".
  r["progress"] = {{"level", e.prefs().GetInt(PrefKeys::PrefLevel, 0)},
                   {"chapter", e.prefs().GetInt(PrefKeys::PrefChapter, 0)},
                   {"chapterProgress", e.prefs().GetInt(PrefKeys::PrefChapterProgress, 0)},
                   {"storyProgress", e.prefs().GetInt(PrefKeys::PrefStoryProgress, 0)},
                   {"Tutorial", e.prefs().GetInt(PrefKeys::PrefTutorial, 0)},
                   {"credits", e.prefs().GetInt(PrefKeys::PrefCredits, 0)},
                   {"token", e.prefs().GetInt(PrefKeys::PrefTokens, 0)},
                   {"Xp", e.prefs().GetInt(PrefKeys::PrefXp, 0)}};
  r["simulated_s"] = std::round((e.time().unscaledTime - t0_) * 100.0) / 100.0;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  r["wall_s"] = std::round(wall * 1000.0) / 1000.0;
  r["peak_rss_mb"] = std::round(PeakRssMb() * 10.0) / 10.0;
  report_ = r;
}

// Does nothing when no report was asked for or none was gathered. Any non-empty form other than
// "json" prints as text.
void RaceRun::Print() const {
  if (report_.is_null() || s_.report.empty()) return;
  if (s_.report == "json") {
    std::printf("%s\n", report_.dump().c_str());
    return;
  }
  // Through a const reference, operator[] cannot add a missing key, so every key read below
  // without a contains() check must have been set by Finish.
  const auto& r = report_;
  std::printf("Race %d (%s): %s\n", r["race"].get<int>(), r["type"].get<std::string>().c_str(),
              r["heading"].get<std::string>() == "win" ? "WIN" : "LOSE");
  if (r.contains("car") && !r["car"]["name"].get<std::string>().empty())
    std::printf("  car: %s, top speed %.1f km/h\n", r["car"]["name"].get<std::string>().c_str(),
                r["car"]["topSpeed"].get<double>());
  for (auto& row : r["results"]) {
    if (row.contains("time"))
      std::printf("  %s  time %s\n", row["name"].get<std::string>().c_str(), row["time"].get<std::string>().c_str());
    else
      std::printf("  %-28s %-22s %-11s %s\n", row["name"].get<std::string>().c_str(), row["car"].get<std::string>().c_str(),
                  row["status"].get<std::string>().c_str(), row["points"].get<std::string>().c_str());
  }
  std::printf("  rewards: %lld credits, %lld tokens, %lld xp\n", r["rewards"]["credits"].get<long long>(),
              r["rewards"]["tokens"].get<long long>(), r["rewards"]["xp"].get<long long>());
  std::printf("  seed %u, %s, race time %.2f s, place %d\n", r["seed"].get<unsigned>(),
              r["difficulty"].get<std::string>().c_str(), r["time_s"].get<double>(), r["place"].get<int>());
  for (auto& d : r["drivers"])
    std::printf("  %-28s corner pace %.3f, braking point %.3f, %.2f mistakes/min (%d made), defending %.2f\n",
                d["name"].get<std::string>().c_str(), d["cornerPace"].get<double>(), d["brakePoint"].get<double>(),
                d["mistakesPerMin"].get<double>(), d["mistakesMade"].get<int>(), d["defending"].get<double>());
  std::printf("  progress: storyProgress %d, Tutorial %d\n", r["progress"]["storyProgress"].get<int>(),
              r["progress"]["Tutorial"].get<int>());
  std::printf("  simulated %.1f s in %.2f s wall, peak %.1f MB\n", r["simulated_s"].get<double>(), r["wall_s"].get<double>(),
              r["peak_rss_mb"].get<double>());
}

}  // namespace brim
