#pragma once
// Feeds the achievements page from the player's profile each time the page opens: races
// won, cars unlocked, upgrades installed, daily rewards claimed. It only reads the store;
// achievements keep no values of their own.
#include "platform/engine/Component.h"

namespace brim {

class AchivementsController;
class Engine;
class Prefs;

class AchievementsBoard : public Component {
  BRIM_COMPONENT(AchievementsBoard)
 public:
  Ref<AchivementsController> racesWon, carsUnlocked, upgradesInstalled, dailyRewardsClaimed;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void OnEnable() override;

  void Refresh();

  // The counts, from the store (and the car catalogue for the cars).
  static int RacesWon(const Prefs& p);
  static int UpgradesInstalled(Engine& engine);
  static int CarsUnlocked(Engine& engine);
};

}  // namespace brim
