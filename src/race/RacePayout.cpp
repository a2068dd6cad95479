/*
 * The level's kind picks the place path or the time trial path; both scale credits and tokens
 * through one rounding helper, while experience isn't touched by the difficulty.
 */
#include "race/RacePayout.h"

#include <cmath>

#include "race/GamePlayController.h"

namespace brim {

namespace {

int Scaled(int purse, float factor, int place) {
  // The place must be 1 or more. A purse of 1000 at factor 1.4 for place 3 gives 466.67, so 467 is
  // paid.
  const double v = static_cast<double>(purse) * static_cast<double>(factor) / static_cast<double>(place);
  return static_cast<int>(GamePlayController::RoundHalfEven(v));
}

}  // namespace

float RacePayout::DifficultyFactor(const std::string& difficulty) {
  if (difficulty == "Easy") return 0.8f;
  if (difficulty == "Hard") return 1.4f;
  return 1.0f;
}

RacePay RacePayout::ForPlace(int cash, int tokens, int place, const std::string& difficulty) {
  // Keeps place 0, which stands for a player without a position, from reaching the division in
  // Scaled.
  if (place < 1) return {};
  const float f = DifficultyFactor(difficulty);
  return {Scaled(cash, f, place), Scaled(tokens, f, place), GamePlayController::PointsForPosition(place)};
}

RacePay RacePayout::ForTimeTrial(int cash, int tokens, bool won, const std::string& difficulty) {
  if (!won) return {};
  const float f = DifficultyFactor(difficulty);
  return {Scaled(cash, f, 1), Scaled(tokens, f, 1), kTimeTrialXp};
}

RacePay RacePayout::ForLevel(const LevelModel& level, int place, bool won, const std::string& difficulty) {
  if (level.leveltype == LevelModel::LevelType::Timetrial) return ForTimeTrial(level.cash, level.tokens, won, difficulty);
  return ForPlace(level.cash, level.tokens, place, difficulty);
}

}  // namespace brim
