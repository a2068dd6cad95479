// Stat bars, numbers, preview bars and texts, and the car row's positions.
#include "garage/CarUIController.h"

#include <gtest/gtest.h>

#include "garage/GarageFixture.h"
#include "platform/ui/ScrollRect.h"

namespace brim {
namespace {

using StatBars = GarageFixture;

// Stats of ten and more are shown whole, smaller ones with one decimal. A value is not switched to
// the whole form by its own rounding: 9.99 becomes 10.0, not 10. Halves round up, so 104.5 gives
// 105 and 3.25 gives 3.3.
TEST(CarUIFormats, NumbersKeepDecimalsOnlyBelowTen) {
  struct Case {
    float shown, target;
    const char* want;
  } cases[] = {{200.0f, 200.0f, "200"}, {7.5f, 7.5f, "7.5"}, {9.99f, 9.99f, "10.0"}, {4.0f, 4.0f, "4.0"},
               {10.0f, 10.0f, "10"},    {104.5f, 200.0f, "105"}, {3.25f, 4.0f, "3.3"}};
  for (const Case& c : cases) EXPECT_EQ(CarUIController::FormatStat(c.shown, c.target), c.want) << c.shown;

  // The tuning number affects the decimals. In these cases 0 and 2 give whole numbers, 4.6
  // becoming 5, while 1 and 3 keep up to two decimals without trailing zeros: 0.3 stays 0.3 and
  // 0.125 becomes 0.13.
  struct Preview {
    float number;
    int tuning;
    const char* want;
  } previews[] = {{12.0f, 0, "12"}, {0.3f, 1, "0.3"}, {-0.25f, 1, "-0.25"}, {4.6f, 0, "5"},
                  {5.5f, 2, "6"},   {0.0f, 2, "0"},   {0.125f, 3, "0.13"}};
  for (const Preview& p : previews)
    EXPECT_EQ(CarUIController::FormatPreview(p.number, p.tuning), p.want) << p.number;
}

// Top speed fills its bar as a share of 350, the other stats as a share of 10. Acceleration is
// turned round because a shorter time is better: 4.0 gives 1 - 4 / 10 = 0.6. With nothing
// previewed, a preview bar stands level with its stat bar.
TEST_F(StatBars, ShowTheCarsFiguresOnTheirScales) {
  Build();
  struct Case {
    UIImage* bar;
    UIImage* preview;
    Text* label;
    float fill;
    const char* number;
  } cases[] = {
      {ui->topSpeedBar.get(), ui->upgradetopSpeedBar.get(), ui->topSpeedText.get(), 200.0f / 350.0f, "200"},
      {ui->handlingBar.get(), ui->upgradehandlingBar.get(), ui->handlingText.get(), 0.75f, "7.5"},
      {ui->accelerationBar.get(), ui->upgradeaccelerationBar.get(), ui->accelerationText.get(), 0.6f, "4.0"},
      {ui->offRoadCapabilityBar.get(), ui->upgradeoffRoadCapabilityBar.get(), ui->offRoadCapabilityText.get(), 0.6f,
       "6.0"},
      {ui->brakingBar.get(), ui->upgradebrakingBar.get(), ui->brakingText.get(), 0.999f, "10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_NEAR(c.bar->fillAmount(), c.fill, 1e-5f);
    EXPECT_NEAR(c.preview->fillAmount(), c.fill, 1e-5f);
    EXPECT_EQ(c.label->text(), c.number);
  }
}

TEST_F(StatBars, ANewAnimationStartsFromWhereTheOldOneStands) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  Build();
  auto& car1 = *manager->carData[1];
  // Changed before the switch, so the animation takes 350 as its target.
  car1.topSpeed.valuesPerLevel[0] = 330.0f;  // 350 with its bonus: a full bar
  manager->SwitchCar(1);
  w.Run(0.25f);
  const float halfway = ui->topSpeedBar->fillAmount();
  // Half of the 0.5 s animation has passed: 200 + 150 * 0.5 = 275, and 275 / 350 is about 0.79.
  // The tolerance covers the frame steps.
  EXPECT_NEAR(halfway, (200.0f + 150.0f * 0.5f) / 350.0f, 0.02f);
  const std::string halfwayNumber = ui->topSpeedText->text();
  EXPECT_NEAR(std::stof(halfwayNumber), 275.0f, 6.0f);

  manager->SwitchCar(0);  // back before the first one finishes
  // After a single frame the bar must have moved down slightly from where it stood. A jump to 350
  // or 200 before animating would miss the 0.05 tolerance.
  w.Frames(1);
  EXPECT_NEAR(ui->topSpeedBar->fillAmount(), halfway, 0.05f) << "starts from the half-animated bar";
  EXPECT_LT(ui->topSpeedBar->fillAmount(), halfway);
  // The new animation has its own full 0.5 s. With the frame above, about 0.47 s have gone here,
  // and the further 0.1 s below takes it past the end.
  w.Run(0.45f);
  EXPECT_GT(ui->topSpeedBar->fillAmount(), 200.0f / 350.0f) << "still on its way 0.47 s in";
  w.Run(0.1f);
  EXPECT_NEAR(ui->topSpeedBar->fillAmount(), 200.0f / 350.0f, 1e-5f);
  EXPECT_EQ(ui->topSpeedText->text(), "200");
}

// The first text is the stat the screen upgrades and the second its paired stat. The engine raises
// top speed and shortens acceleration; nitro does the same pair the other way round.
TEST_F(StatBars, PreviewTextsCarryUnitsAndSigns) {
  Build();
  struct Case {
    int screen;
    const char* installed;
    const char* first;
    const char* second;
  } cases[] = {{0, "No change", "+12 KM/H", "-0.3 M/S ²"},
               {1, "No change", "-0.25 M/S ²", "+5 KM/H"},
               {2, "No change", "+0.3", "+0.2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ui->updateDetailContainer(c.screen);
    Settle();
    EXPECT_EQ(ui->shownAmountToUpgradeTunningText->text(), c.installed) << "the installed kit previews no change";
    switch (c.screen) {
      case 0: details->UpdateEngine(1); break;
      case 1: details->UpdateNitro(1); break;
      default: details->UpdateTires(1); break;
    }
    Settle();
    EXPECT_EQ(ui->shownAmountToUpgradeTunningText->text(), c.first);
    EXPECT_EQ(ui->secondShownAmountToUpgradeTunningText->text(), c.second);
  }
}

// Covers the text and the tone of a change together. Under tuning 1 a negative change counts as
// better, elsewhere a positive one does. A change that rounds to nothing is shown as no change:
// 0.2 under tuning 0 would be written as 0, so it gets neither sign nor unit.
TEST(PreviewLine, SignUnitAndToneFollowTheChange) {
  using Tone = CarUIController::PreviewLine::Tone;
  struct Case {
    float delta;
    int tuning;
    const char* unit;
    const char* text;
    Tone tone;
  } cases[] = {
      {12.0f, 0, "KM/H", "+12 KM/H", Tone::Better},
      {-7.0f, 0, "KM/H", "-7 KM/H", Tone::Worse},
      {-0.3f, 1, "M/S ²", "-0.3 M/S ²", Tone::Better},  // less time is quicker
      {0.4f, 1, "M/S ²", "+0.4 M/S ²", Tone::Worse},
      {-0.0f, 1, "M/S ²", "No change", Tone::Same},
      {0.2f, 0, "KM/H", "No change", Tone::Same},  // rounds to nothing
      {-0.001f, 2, "", "No change", Tone::Same},
      {0.25f, 3, "", "+0.25", Tone::Better},
      {-0.5f, 4, "", "-0.5", Tone::Worse},
  };
  for (const Case& c : cases) {
    const CarUIController::PreviewLine line = CarUIController::DescribeChange(c.delta, c.tuning, c.unit);
    EXPECT_EQ(line.text, c.text) << c.delta << " on " << c.tuning;
    EXPECT_EQ(line.tone, c.tone) << c.delta << " on " << c.tuning;
  }
  EXPECT_NE(CarUIController::ToneColor(Tone::Worse), CarUIController::ToneColor(Tone::Better));
}

TEST_F(StatBars, EnginePreviewMovesItsOwnAndThePairedBar) {
  Build();
  ui->updateDetailContainer(0);
  Settle();
  details->UpdateEngine(2);
  w.Run(0.25f);
  const float mid = ui->upgradetopSpeedBar->fillAmount();
  EXPECT_GT(mid, 200.0f / 350.0f);
  // The full preview is 204 from the level table plus a bonus of 20, so 224 / 350 = 0.64. Halfway
  // through, the bar must lie between that and its start at 200 / 350, about 0.57.
  EXPECT_LT(mid, (204.0f + 20.0f) / 350.0f);
  Settle();
  EXPECT_NEAR(ui->upgradetopSpeedBar->fillAmount(), (204.0f + 20.0f) / 350.0f, 1e-5f);
  // The paired stat moves through its bonus: 4.5 - 1.1 = 3.4, and on the reversed scale 1 - 0.34 =
  // 0.66.
  EXPECT_NEAR(ui->upgradeaccelerationBar->fillAmount(), 1.0f - (4.5f - 1.1f) / 10.0f, 1e-5f);
  EXPECT_NEAR(ui->upgradehandlingBar->fillAmount(), 0.75f, 1e-5f) << "other previews stay";
  EXPECT_NEAR(ui->topSpeedBar->fillAmount(), 200.0f / 350.0f, 1e-5f) << "the stat bar itself stays";

  // No frames are run after this call, so the bars must return at once and not through an
  // animation.
  ui->resetUpgradeBars();
  EXPECT_NEAR(ui->upgradetopSpeedBar->fillAmount(), 200.0f / 350.0f, 1e-5f);
  EXPECT_NEAR(ui->upgradeaccelerationBar->fillAmount(), 0.6f, 1e-5f);
}

TEST_F(StatBars, BrakesScreenHidesTheSecondPreview) {
  Build();
  ui->updateDetailContainer(4);
  EXPECT_FALSE(ui->secondUpgradeTextsObject->activeSelf());
}

TEST_F(StatBars, RowPositionsAndArrows) {
  Build();
  // Car 7 puts the row at 0.7, while car 3 goes to the left end and car 12 to the right end. At an
  // end the arrow that points past it is switched off.
  struct Jump {
    int car;
    float want;
    bool prevOff, nextOff;
  } jumps[] = {{7, 0.7f, false, false}, {3, 0.0f, true, false}, {12, 1.0f, false, true}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.car);
    previous->SetInteractable(true);
    next->SetInteractable(true);
    ui->UpdateScrollToSelectedCar(j.car);
    EXPECT_NEAR(row->horizontalNormalizedPosition(), j.want, 1e-4f);
    EXPECT_EQ(!previous->interactable, j.prevOff);
    EXPECT_EQ(!next->interactable, j.nextOff);
  }
  // The wanted values equal the start moved by 0.1, rounded to the nearest tenth and kept within 0
  // to 1. So 0.34 forward is 0.44 and lands on 0.4, and 0.12 back is 0.02 and lands on 0, where
  // the previous arrow goes off.
  struct Step {
    float from;
    bool forward;
    float want;
    bool prevOn, nextOn;
  } steps[] = {{0.34f, true, 0.4f, true, true},
               {0.5f, false, 0.4f, true, true},
               {0.95f, true, 1.0f, true, false},
               {0.15f, false, 0.1f, true, true},
               {0.12f, false, 0.0f, false, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.from);
    // Both arrows are switched on again so that their state afterwards comes from this step and
    // not from the last one.
    previous->SetInteractable(true);
    next->SetInteractable(true);
    row->SetHorizontalNormalizedPosition(s.from);
    ClearAudio();
    s.forward ? ui->moveScrollerToNextPosition() : ui->moveScrollerToPreviousPosition();
    EXPECT_EQ(clicks(), 1);
    // currentPosition holds where the row stood before the step, not where it ended.
    EXPECT_NEAR(ui->currentPosition, s.from, 1e-4f);
    EXPECT_NEAR(row->horizontalNormalizedPosition(), s.want, 1e-4f);
    EXPECT_EQ(previous->interactable, s.prevOn);
    EXPECT_EQ(next->interactable, s.nextOn);
  }
  // A row moved without the arrows updates them through ScrollValueCheck. 0.97 is close enough to
  // the right end to switch off the next arrow.
  row->SetHorizontalNormalizedPosition(0.97f);
  ui->ScrollValueCheck();
  EXPECT_TRUE(previous->interactable);
  EXPECT_FALSE(next->interactable);
}

TEST_F(StatBars, SelectButtonStateAndGarageOnlyScene) {
  Build();
  Text* label = selectButton->children().front()->GetComponent<Text>();
  ui->UpdateCarSelectionState("Select");
  EXPECT_EQ(label->text(), "Select");
  EXPECT_EQ(selectButton->GetComponent<UIImage>()->sprite, "unselected");
  EXPECT_EQ(label->color, (Color{1, 1, 1, 1}));
  ui->UpdateCarSelectionState("Selected");
  EXPECT_EQ(selectButton->GetComponent<UIImage>()->sprite, "selected");
  EXPECT_EQ(label->color, (Color{0, 0, 0, 1}));

  // The label reads Selected at this point. With the flag set, a call asking for Select must leave
  // it alone.
  ui->isGarageOnlyScene = true;
  ui->UpdateCarSelectionState("Select");
  EXPECT_EQ(label->text(), "Selected") << "the garage-only scene keeps the authored state";
}

}  // namespace
}  // namespace brim
