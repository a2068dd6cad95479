// The achievements page on the shipped menu: opening it shows the profile's progress.
#include "menu/AchievementsBoard.h"

#include <gtest/gtest.h>

#include "garage/CarCatalogue.h"
#include "menu/AchivementsController.h"
#include "menu/MenuWorld.h"
#include "platform/ui/Text.h"

namespace brim::menutest {
namespace {

std::string Count(Engine& e, const std::string& card) {
  GameObject* o = e.Find("Canvas/AchievementsPage/Grid/" + card + "/Count");
  return o ? o->GetComponent<Text>()->text() : "<hidden>";
}

TEST(AchievementsPage, OpeningItShowsTheProfilesProgress) {
  MenuWorld m;
  const std::vector<std::string> ids = CarCatalogue::Shared(m.w.engine()).carIds();
  ASSERT_GE(ids.size(), 2u);
  Prefs& p = m.w.prefs();
  p.SetInt("storyProgress", 4);  // three races won
  p.SetInt("CurrentDay", 2);
  p.SetInt(ids[0] + "TopSpeedLevels", 3);
  p.SetInt(ids[1] + "BrakingLevel", 2);
  m.ui->NavigateToAchivements();
  m.Settle();
  EXPECT_EQ(Count(m.e(), "RacesWon"), "3/10");
  EXPECT_EQ(Count(m.e(), "UpgradesInstalled"), "3/20");
  EXPECT_EQ(Count(m.e(), "DailyRewards"), "2/7");
  EXPECT_EQ(Count(m.e(), "CarsUnlocked"), std::to_string(AchievementsBoard::CarsUnlocked(m.w.engine())) + "/10");

  // Progress past a display's steps stays at its end; the store is only read.
  m.ui->NavigateBack();
  m.Settle();
  p.SetInt("CurrentDay", 30);
  const size_t keys = p.pendingWrites();
  m.ui->NavigateToAchivements();
  m.Settle();
  EXPECT_EQ(Count(m.e(), "DailyRewards"), "7/7");
  EXPECT_EQ(p.pendingWrites(), keys);
}

}  // namespace
}  // namespace brim::menutest
