#pragma once
// What a race pays: the purse divided by the place (halves to even), experience by the
// place, both scaled by the difficulty the race was run at. One table for the results
// screen, the race cards and the tools.
#include <string>

#include "race/LevelModel.h"

namespace brim {

struct RacePay {
  int credits = 0;
  int tokens = 0;
  int xp = 0;
  bool operator==(const RacePay&) const = default;
};

struct RacePayout {
  // Purse factor for a "DifficultyLevel" text: Easy 0.8, Hard 1.4, anything else 1.
  static float DifficultyFactor(const std::string& difficulty);
  // An opponent race: credits and tokens = purse × factor / place, experience by the place
  // (100, 75, 50, 25, then 0). A place below 1 pays nothing.
  static RacePay ForPlace(int cash, int tokens, int place, const std::string& difficulty);
  // A time trial: the whole purse × factor and 100 experience when won, nothing when lost.
  static RacePay ForTimeTrial(int cash, int tokens, bool won, const std::string& difficulty);
  // Either of the two by the level's kind; `place` is ignored for a time trial.
  static RacePay ForLevel(const LevelModel& level, int place, bool won, const std::string& difficulty);
  static constexpr int kTimeTrialXp = 100;
};

}  // namespace brim
