/*
 * Turns saved progress into the counts that the achievement displays show. OnEnable runs Refresh,
 * which works out each count anew and hands it to an AchivementsController, where it is clamped
 * and drawn. The counting methods keep no state between calls, so Refresh can be repeated without
 * counts adding up.
 */
#include "menu/AchievementsBoard.h"

#include <algorithm>

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "garage/CarDataManager.h"
#include "menu/AchivementsController.h"
#include "platform/engine/Engine.h"
#include "profile/PrefKeys.h"

namespace brim {

void AchievementsBoard::Describe(Fields& f) {
  f.Field("racesWon", racesWon);
  f.Field("carsUnlocked", carsUnlocked);
  f.Field("upgradesInstalled", upgradesInstalled);
  f.Field("dailyRewardsClaimed", dailyRewardsClaimed);
}

void AchievementsBoard::Methods(MethodTable& m) { m.Add("Refresh", [this] { Refresh(); }); }

void AchievementsBoard::OnEnable() { Refresh(); }

// A stored progress of 4 gives 3 wins. A missing key reads as 1 and gives 0, and the max keeps
// lower values from going negative.
int AchievementsBoard::RacesWon(const Prefs& p) {
  // "storyProgress" counts the races open to the player: the first comes free, each win
  // opens the next.
  return std::max(p.GetInt(PrefKeys::PrefStoryProgress, 1) - 1, 0);
}

int AchievementsBoard::UpgradesInstalled(Engine& engine) {
  const Prefs& p = engine.prefs();
  int total = 0;
  // Sums the levels above the first for each car, locked or not: levels 3, 1, 2, 1, 1 add 2 + 0 +
  // 1 + 0 + 0 = 3.
  for (const std::string& id : CarCatalogue::Shared(engine).carIds())
    for (const char* suffix : {PrefKeys::PrefTopSpeedLevel, PrefKeys::PrefAccelerationLevel, PrefKeys::PrefHandlingLevel,
                               PrefKeys::PrefOffRoadLevel, PrefKeys::PrefBrakingLevel})
      total += std::max(p.GetInt(CarDataManager::Key(id, suffix), 1) - 1, 0);  // level 1 is stock
  return total;
}

int AchievementsBoard::CarsUnlocked(Engine& engine) {
  int n = 0;
  // Null catalogue entries are skipped, not counted as unlocked.
  for (const auto& car : CarCatalogue::Shared(engine).carData())
    if (car && !car->isLocked) ++n;
  return n;
}

void AchievementsBoard::Refresh() {
  Prefs& p = engine().prefs();
  // Each display is optional, so a page may leave some of them unset.
  if (racesWon) racesWon->UpdateProgress(RacesWon(p));
  if (carsUnlocked) carsUnlocked->UpdateProgress(CarsUnlocked(engine()));
  if (upgradesInstalled) upgradesInstalled->UpdateProgress(UpgradesInstalled(engine()));
  if (dailyRewardsClaimed) dailyRewardsClaimed->UpdateProgress(p.GetInt(PrefKeys::PrefCurrentDay, 0));
}

}  // namespace brim
