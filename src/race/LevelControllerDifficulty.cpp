// Opponent difficulty and the time-trial allowance. Opponents keep their authored top speed
// in a FloatHolder on the car, so applying the difficulty again never compounds.
#include <random>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/AIDriver.h"
#include "profile/PrefKeys.h"
#include "race/LevelController.h"

namespace brim {

namespace {

// Reads the stored difficulty, "Medium" when none is set, and turns it into opponent top speeds
// and the time-trial allowance. Separately, ApplyDriverStyles draws each opponent's driving style
// from a seed. SetLevelForAI sets the lap at which opponents stop and then applies the speeds; the
// time-trial half writes remainingTime, which the race clock counts down. The work on opponents
// goes through FindAIDriver, so a car without a driver is skipped and the rest are still set up.
std::string Difficulty(Engine& e) { return e.prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium"); }

}  // namespace

// The match is exact and case-sensitive, so "easy", "Medium" and unknown texts all give 1.
float LevelController::OpponentSpeedMultiplier(const std::string& difficulty) {
  if (difficulty == "Easy") return 0.7f;
  if (difficulty == "Hard") return 1.4f;
  return 1.0f;
}

// Takes the nearest driver: the car itself, then its children, then upwards from its parent. The
// index is used only in the log lines.
AIDriver* LevelController::FindAIDriver(GameObject* car, int index) {
  if (!car) return nullptr;
  if (AIDriver* d = car->GetComponent<AIDriver>()) return d;
  if (AIDriver* d = car->GetComponentInChildren<AIDriver>(true)) {
    Log::Info("Found AI driver on a child object of AI car {}: {}", index, car->name);
    return d;
  }
  if (GameObject* parent = car->parent())
    if (AIDriver* d = parent->GetComponentInParent<AIDriver>()) {
      Log::Info("Found AI driver on a parent object of AI car {}: {}", index, car->name);
      return d;
    }
  return nullptr;
}

void LevelController::LogObjectTree(GameObject* o, int depth) {
  if (!o) return;
  // depth must not be negative: the cast to size_t would turn it into an enormous string length.
  Log::Info("{}{}", std::string(static_cast<size_t>(2 * depth), ' '), o->name);
  for (GameObject* child : o->children()) LogObjectTree(child, depth + 1);
}

void LevelController::ApplyDifficultySettings() {
  LevelModel* level = levelModel.get();
  if (!level || level->aiCars.empty()) return;
  const float m = OpponentSpeedMultiplier(Difficulty(engine()));
  for (size_t k = 0; k < level->aiCars.size(); ++k) {
    const int i = static_cast<int>(k);
    GameObject* car = level->aiCars[k].get();
    if (!car) {
      Log::Warning("AI car at index {0} is null, skipping adjustment", i);
      continue;
    }
    Log::Info("Processing AI car {0}: {1}", i, car->name);
    AIDriver* driver = FindAIDriver(car, i);
    if (!driver) {
      Log::Warning("AI car at index {} ({}) has no AI driver on itself, its children or its parents; skipping it", i,
                   car->name);
      Log::Warning("Hierarchy of problematic AI car:");
      LogObjectTree(car, 0);
      continue;
    }
    FloatHolder* holder = car->GetComponent<FloatHolder>();
    if (!holder) {
      holder = car->AddComponent<FloatHolder>();
      // Must be stored before maxSpeed is changed below, while the driver still has its authored
      // value.
      holder->originalMaxSpeed = driver->maxSpeed;
      Log::Info("Created new FloatHolder for {0} with original speed: {1}", car->name, holder->originalMaxSpeed);
    } else {
      Log::Info("Using existing FloatHolder for {0} with original speed: {1}", car->name, holder->originalMaxSpeed);
    }
    const float previous = driver->maxSpeed;
    driver->speedLimit = true;
    // Scales the authored speed, not the current one. An opponent authored at 150 gets 210 on
    // Hard, and 105 if Easy is applied afterwards, not 147. A maxSpeed set elsewhere after the
    // first call is overwritten here.
    driver->maxSpeed = m * holder->originalMaxSpeed;
    Log::Info("AI car {0} ({1}) speed adjusted - Previous: {2}, Original: {3}, Modified: {4}", i, car->name, previous,
              holder->originalMaxSpeed, driver->maxSpeed);
  }
  Log::Info("Completed applying difficulty settings to all AI cars");
}

void LevelController::SetLevelForAI() {
  LevelModel* level = levelModel.get();
  Log::Info("Setting up {0} AI cars for the race", level ? level->aiCars.size() : 0);
  if (!level) {
    Log::Error("AI cars array is null in levelModel");
    return;
  }
  for (size_t k = 0; k < level->aiCars.size(); ++k) {
    const int i = static_cast<int>(k);
    GameObject* car = level->aiCars[k].get();
    if (!car) {
      Log::Warning("AI car at index {0} is null, skipping setup", i);
      continue;
    }
    Log::Info("Setting up AI car {0}: {1}", i, car->name);
    if (AIDriver* driver = FindAIDriver(car, i)) {
      // Opponents stop after the level's own lap count, so totalLaps has to be final before this
      // call.
      driver->stopAfterLap = true;
      driver->stopLap = level->totalLaps;
      Log::Info("Configured AI car {0} ({1}) with stopAfterLap={2}, stopLap={3}", i, car->name, driver->stopAfterLap,
                driver->stopLap);
    } else {
      Log::Error("AI car at index {} ({}) has no AI driver on itself or its children", i, car->name);
    }
  }
  ApplyDifficultySettings();
}

void LevelController::ApplyDriverStyles(std::uint32_t seed) {
  raceSeed_ = seed;
  LevelModel* level = levelModel.get();
  if (!level) return;
  // One generator serves the whole field in slot order, so adding, removing or reordering a draw
  // changes the styles of the opponents that follow.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (size_t k = 0; k < level->aiCars.size(); ++k) {
    GameObject* car = level->aiCars[k].get();
    AIDriver* driver = car ? FindAIDriver(car, static_cast<int>(k)) : nullptr;
    // Drawn for every slot, so one missing car leaves the others' draws alone.
    const float skill = u(rng) + u(rng) - 1.0f;  // -1..1, most drivers near the middle
    const float nerve = u(rng), temper = u(rng), cover = u(rng);
    const std::uint32_t own = static_cast<std::uint32_t>(rng());
    if (!driver) continue;
    DriverStyle& st = driver->style;
    st.cornerPace = 1.0f + 0.05f * skill;
    // Skill weighs 0.6 and nerve, stretched to -1..1, weighs 0.4, which keeps the result within
    // 0.92..1.08. With skill 0.5 and nerve 0.75: 0.3 + 0.2 = 0.5, so the braking point is 1.04.
    st.brakePoint = 1.0f + 0.08f * (0.6f * skill + 0.4f * (2.0f * nerve - 1.0f));
    // A higher temper raises the rate and skill lowers it, between 0.15 and 2.25. Temper 0.5 with
    // skill 0.5 gives 0.9 x 0.75 = 0.675.
    st.mistakes = (0.3f + 1.2f * temper) * (1.0f - 0.5f * skill);
    st.defending = cover;
    // A drawn 0 becomes 1, so a style's seed is never zero.
    st.seed = own ? own : 1u;
    Log::Info("AI car {} ({}): skill {:+.2f}, corner pace {:.3f}, braking point {:.3f}, {:.2f} mistakes/min, defending {:.2f}",
              k, car->name, skill, st.cornerPace, st.brakePoint, st.mistakes, st.defending);
  }
}

// timeTrialTimer is in minutes and the result in seconds: one minute gives 78 on Easy, 60 on
// Medium and 42 on Hard. Without a level it counts as one minute.
float LevelController::CalculateAdjustedTimeForDifficulty() {
  LevelModel* level = levelModel.get();
  // Double arithmetic keeps 60 x 1.3 at exactly 78 before the clock floors it.
  double t = (level ? level->timeTrialTimer : 1.0) * 60.0;
  const std::string d = Difficulty(engine());
  if (d == "Easy") {
    t *= 1.3;
    Log::Info("Easy difficulty: Adjusting time trial timer by 30% to {0:.1f} minutes", t / 60.0);
  } else if (d == "Hard") {
    t *= 0.7;
    Log::Info("Hard difficulty: Adjusting time trial timer by 30% to {0:.1f} minutes", t / 60.0);
  } else {
    Log::Info("Medium difficulty: Keeping default time trial timer at {0:.1f} minutes", t / 60.0);
  }
  return static_cast<float>(t);
}

void LevelController::AdjustTimeTrialTimerForDifficulty() {
  LevelModel* level = levelModel.get();
  if (!level) return;
  // Replaces the remaining time instead of scaling it, so repeated calls do not compound, but time
  // added earlier through AddTime is lost.
  level->remainingTime = CalculateAdjustedTimeForDifficulty();
  UpdateTimerDisplay();
}

}  // namespace brim
