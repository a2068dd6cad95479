// The five component screens and the purchase in sequence.
#include "garage/UpgradeTextDetails.h"

#include <gtest/gtest.h>

#include "garage/GarageFixture.h"

namespace brim {
namespace {

using Tuning = GarageFixture;

// Levels count from 1 and kits from 0. A new car is at level 1, so kit 0 is installed and
// currentMaxLevel is 0.
TEST_F(Tuning, OpeningAScreenShowsTheInstalledKitAndClicksTwice) {
  Build();
  ui->updateDetailContainer(0);
  EXPECT_EQ(clicks(), 2) << "once for the container, once for the kit";
  EXPECT_EQ(details->currentOpenTuning, 0);
  EXPECT_EQ(details->currentOpenUpgrade, 0);
  EXPECT_EQ(details->currentMaxLevel, 0);
  EXPECT_EQ(details->UpgradeTtile->text(), "Engine kit 1");
  EXPECT_EQ(details->DescriptionTtile->text(), "Engine about 1");
  EXPECT_EQ(details->titleOfUpgradeText->text(), "Top Speed");
  EXPECT_EQ(details->secondTitleOfUpgradeText->text(), "Acceleration");
  EXPECT_EQ(details->installStatusText->text(), "Installed");
  EXPECT_FALSE(purchaseBlock->activeSelf());
  // Exactly one border is lit, that of the open kit.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(details->engineBorders[k]->activeSelf(), k == 0) << k;
}

// Level 3 means kits up to index 2 are owned. Kit 3 then costs entry 3 of the cost ladder, 300,
// and kit 4 costs 400; only the last kit shows the tokens icon.
TEST_F(Tuning, KitsAboveBelowAndAtTheInstalledOne) {
  Build();
  car(0).handling.currentLevel = 3;  // kits 0..2 installed
  ui->updateDetailContainer(2);
  struct Case {
    int kit;
    const char* status;
    bool purchasable;
    const char* price;
    const char* icon;
  } cases[] = {{1, "Installed", false, "", "icon/credits"},
               {2, "Installed", false, "", "icon/credits"},
               {3, "Not Installed", true, "300", "icon/credits"},
               {4, "Not Installed", true, "400", "icon/tokens"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kit);
    // Blanked before each case, so an empty price proves that an installed kit writes none, not
    // that an old one was left over.
    details->creditsRequiredToUnlock->SetText("");
    details->UpdateTires(c.kit);
    EXPECT_EQ(details->installStatusText->text(), c.status);
    EXPECT_EQ(purchaseBlock->activeSelf(), c.purchasable);
    EXPECT_EQ(details->creditsRequiredToUnlock->text(), c.price);
    EXPECT_EQ(details->currencyImage->sprite, c.icon);
    EXPECT_EQ(details->installStatusImage->sprite, c.purchasable ? "notInstalled" : "installed");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(details->tiresBorders[k]->activeSelf(), k == c.kit) << k;
    EXPECT_FALSE(details->engineBorders[0]->activeSelf()) << "one border over all five screens";
  }
}

// A purchase succeeds only for the kit right after the newest installed one, with enough credits.
// At level 2 the newest is kit 1, so kit 2 sells for 200, while kit 3 is refused with a message
// naming "Engine kit 3" as the one to install first.
TEST_F(Tuning, PurchaseInSequenceOrExplain) {
  struct Case {
    const char* name;
    int screen;
    int installedLevel;  // the component's currentLevel before
    int kit;
    int credits;
    bool buys;
    // Null in the cases that buy, where title and message are not read.
    const char* title;
    const char* message;
  } cases[] = {
      {"exact price", 0, 1, 1, 100, true, nullptr, nullptr},
      {"kit 3 over kit 1", 0, 2, 3, 10000, false, "Upgrade Locked!",
       "You must install <color=#FFD700>Engine kit 3</color> Kit before upgrading to <color=#FF5555>Engine kit "
       "4</color> Kit. Upgrade in sequence to maximize performance!"},
      {"kit 2 over kit 1", 0, 2, 2, 200, true, nullptr, nullptr},
      {"short of credits", 4, 1, 1, 99, false, "Not Enough Funds!",
       "You need <color=#FFD700>100</color> <color=#FF5555>Credits</color> to unlock this upgrade. Earn more by "
       "completing races, achievements, or purchasing from the shop."},
      {"fifth kit charges credits", 3, 4, 4, 400, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, so levels and credits saved by an earlier purchase do
    // not carry over.
    w.prefs().DeleteAll();
    w.prefs().SetInt("SelectedCarIndex", 0);
    w.prefs().SetInt("credits", c.credits);
    w.prefs().SetInt("token", 0);
    Build();
    // Taken after Build, since the reference points into the car data of the current garage.
    CarData::CarComponent& comp = *car(0).GetComponentByTuningIndex(c.screen);
    comp.currentLevel = c.installedLevel;
    ui->updateDetailContainer(c.screen);
    // Takes a kit index, so level 2 is passed as 1.
    details->updateText(c.installedLevel - 1, c.screen);
    switch (c.screen) {
      case 0: details->UpdateEngine(c.kit); break;
      case 3: details->UpdateSuspension(c.kit); break;
      default: details->UpdateBrakes(c.kit); break;
    }
    // Cleared so that the completion message can only come from the purchase below.
    w.log().Clear();
    details->UpgradeButton();
    // Uses the level from the case, because comp.currentLevel has already moved on after a
    // purchase. The fifth kit starts at level 4 and costs entry 4, 400, which leaves 0 credits.
    const int price = comp.upgradeCosts[c.installedLevel];
    if (c.buys) {
      EXPECT_EQ(comp.currentLevel, c.installedLevel + 1);
      EXPECT_EQ(credits(), c.credits - price);
      EXPECT_EQ(tokens(), 0) << "the tokens icon of the last kit still charges credits";
      EXPECT_TRUE(w.log().Contains(LogLevel::Info, "purchase completed"));
      EXPECT_EQ(details->currentMaxLevel, c.installedLevel) << "the screen reopens on the new kit";
      EXPECT_EQ(details->installStatusText->text(), "Installed");
    } else {
      EXPECT_EQ(comp.currentLevel, c.installedLevel);
      EXPECT_EQ(credits(), c.credits);
      EXPECT_EQ(details->popUpTitle, c.title);
      EXPECT_EQ(details->popUpMsg, c.message);
      EXPECT_EQ(popUpMessage(), c.message);
      // The stored level may be absent or still 1 after a refusal, but nothing else.
      EXPECT_FALSE(w.prefs().HasKey("ATopSpeedLevels") && w.prefs().GetInt("ATopSpeedLevels") != 1);
    }
  }
}

// A stat has its own level and a separate bonus level that other kits raise. The engine kit lifts
// top speed's level and acceleration's bonus, and both are stored; the brake kit lifts braking's
// level and leaves the other stats alone.
TEST_F(Tuning, EngineLiftsTheAccelerationBonusBrakesLiftOnlyThemselves) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  w.prefs().SetInt("credits", 1000);
  Build();
  ui->updateDetailContainer(0);
  details->UpdateEngine(1);
  details->UpgradeButton();
  const CarData& a = car(0);
  EXPECT_EQ(a.topSpeed.currentLevel, 2);
  EXPECT_EQ(a.acceleration.currentMinValueLevel, 2);
  EXPECT_EQ(a.acceleration.currentLevel, 1);
  EXPECT_EQ(w.prefs().GetInt("ATopSpeedLevels", 0), 2);
  EXPECT_EQ(w.prefs().GetInt("AAccelerationMinValueLevel", 0), 2);

  ui->updateDetailContainer(4);
  details->UpdateBrakes(1);
  details->UpgradeButton();
  EXPECT_EQ(a.braking.currentLevel, 2);
  EXPECT_EQ(a.braking.currentMinValueLevel, 1);
  EXPECT_EQ(a.topSpeed.currentLevel, 2);
  EXPECT_EQ(a.topSpeed.currentMinValueLevel, 1);
  EXPECT_EQ(a.handling.currentMinValueLevel, 1);
  EXPECT_EQ(a.offRoadCapability.currentMinValueLevel, 1);
  EXPECT_EQ(w.prefs().GetInt("ABrakingLevel", 0), 2);

  // The stat bars follow the new figures; the preview bars land with them.
  Settle();
  // Level 2 gives 192 and bonus level 1 adds 20, so the bar stands at 212 / 350, about 0.606.
  EXPECT_NEAR(ui->topSpeedBar->fillAmount(), (192.0f + 20.0f) / 350.0f, 1e-5f);
  EXPECT_NEAR(ui->upgradetopSpeedBar->fillAmount(), (192.0f + 20.0f) / 350.0f, 1e-5f);
  // Lower is better here, so the bar is inverted: 4.5 at level 1 less 0.8 for bonus level 2 is
  // 3.7, which fills 1 - 0.37 = 0.63.
  EXPECT_NEAR(ui->accelerationBar->fillAmount(), 1.0f - (4.5f - 0.8f) / 10.0f, 1e-5f);
}

// Bad lookups return null, and GetUpgradeComponent also logs an error, so callers have to check
// the result.
TEST_F(Tuning, LookupsRejectBadIndicesAndMissingData) {
  Build();
  details->data = nullptr;
  EXPECT_EQ(details->GetUpgradeComponent(0), nullptr);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Car data is not initialized."));
  // Put back so that the next lookups fail on the index and not on the missing data.
  details->data = manager->carData[0];
  EXPECT_EQ(details->GetUpgradeComponent(5), nullptr);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Invalid tuning index: 5"));
  // Comparing addresses shows that the lookup returns the car's own component, so a purchase
  // changes the live data.
  EXPECT_EQ(details->GetUpgradeComponent(4), &car(0).braking);
  EXPECT_EQ(details->GetUpgradeTitles(-1), nullptr);
  EXPECT_EQ(details->GetUpgradeTitles(2), &details->TiresUpgradeTitles);

  // Set directly to reach the button with an index no screen has; it must log and return without
  // using the null component.
  details->currentOpenTuning = 7;
  details->UpgradeButton();
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Invalid component or titles for tuning index: 7"));
}

}  // namespace
}  // namespace brim
