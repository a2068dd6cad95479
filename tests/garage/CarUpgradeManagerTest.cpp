// Selection, unlocking, the car-row filters and the turntable.
#include "garage/CarUpgradeManager.h"

#include <gtest/gtest.h>

#include "garage/CarDataManager.h"
#include "garage/GarageFixture.h"
#include "menu/UIManager.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/ScrollRect.h"

namespace brim {
namespace {

using Garage = GarageFixture;

// The stored index wins when it lies inside the list, even for a locked car: car 2 is locked in
// the default set and is still opened. Without a key, or with an index outside the list, the first
// unlocked car is taken, and just the bad index logs a warning.
TEST_F(Garage, OpensOnTheStoredCarOrTheFirstUnlockedOne) {
  struct Case {
    const char* name;
    bool store;
    int stored;
    bool firstLocked;
    int want;
    bool warns;
  } cases[] = {
      {"first launch stores car 2", true, 2, false, 2, false},
      {"absent key: first unlocked", false, 0, true, 1, false},
      {"stored past the catalogue", true, 9, true, 1, true},
      {"stored negative", true, -3, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store outlives a Build, so each case clears it. Otherwise the index or lock flags of the
    // case before would decide the outcome.
    w.prefs().DeleteAll();
    // An absent key is a case of its own and differs from a stored 0, so nothing is written for
    // it.
    if (c.store) w.prefs().SetInt("SelectedCarIndex", c.stored);
    auto cars = DefaultCars();
    cars[0].locked = c.firstLocked;
    cars[0].cost = 100;
    // Cleared before Build, so a warning found below belongs to this case.
    w.log().Clear();
    Build(cars);
    EXPECT_EQ(manager->currentCarIndex, c.want);
    EXPECT_EQ(manager->selectedCarIndex, c.want);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(modelShown(i), i == c.want) << i;
    EXPECT_TRUE(borders[c.want]->activeSelf());
    // The fixture's ids are single letters in list order, so index 2 is car C.
    EXPECT_EQ(manager->GetCurrentCarId(), std::string(1, static_cast<char>('A' + c.want)));
    EXPECT_EQ(w.log().Contains(LogLevel::Warning, "Stored SelectedCarIndex"), c.warns) << w.log().Dump();
  }
}

TEST_F(Garage, SwitchingShowsTheCarAndItsModelAtItsHeight) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  Build();
  // Moves the hidden model away from its height, so the check of 0.2 below shows that switching
  // sets the position and does not just reveal the model.
  models[2]->transform().SetPosition({0, 5, 0});  // knocked off its spot while hidden
  manager->SwitchCar(2);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(modelShown(0));
  EXPECT_TRUE(modelShown(2));
  EXPECT_FLOAT_EQ(models[2]->transform().position().y, 0.2f);
  EXPECT_TRUE(borders[2]->activeSelf());
  EXPECT_FALSE(borders[0]->activeSelf());
  EXPECT_TRUE(lockOverlay->activeSelf()) << "car C is locked";
  EXPECT_FALSE(selectButton->activeSelf());
  EXPECT_EQ(ui->carDetailsText->text(), "About C");
  EXPECT_EQ(ui->carNameImage->sprite, "carname/C");

  ClearAudio();
  manager->SwitchCar(2);
  EXPECT_EQ(clicks(), 0) << "the car on display again: nothing, not even a click";
  // The fixture has four cars, so 7 lies outside the list. The car on display stays as it was.
  manager->SwitchCar(7);
  EXPECT_EQ(manager->currentCarIndex, 2) << "a button index outside the list is ignored";
}

// Looking at a car and choosing it are separate steps. SwitchCar changes what is on display and
// turns the button text to Select; the stored index changes when SelectCurrentCar is called.
TEST_F(Garage, SelectingStoresFlushesAndMarksTheButton) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  Build();
  Text* label = selectButton->children().front()->GetComponent<Text>();
  EXPECT_EQ(label->text(), "Selected");
  manager->SwitchCar(1);
  EXPECT_EQ(label->text(), "Select");
  ClearAudio();
  manager->SelectCurrentCar();
  EXPECT_EQ(w.prefs().GetInt("SelectedCarIndex", -1), 1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Info, "Car B selected!"));
  EXPECT_EQ(label->text(), "Selected");
  EXPECT_EQ(clicks(), 1);
  // Repeating the choice is ignored before the click sound, so the count stays at 1.
  manager->SelectCurrentCar();
  EXPECT_EQ(clicks(), 1) << "already selected";
}

// Prices are tested at their edges: 500 credits buy car C and 499 do not, 300 tokens buy car D and
// 299 do not. A large balance in the other currency never helps, and a refusal leaves both
// balances untouched.
TEST_F(Garage, UnlockingPaysInTheCarsCurrencyOrExplains) {
  struct Case {
    const char* name;
    int car;
    int credits, tokens, progress;
    bool unlocks;
    int creditsAfter, tokensAfter;
    const char* title;
    const char* message;
  } cases[] = {
      {"exact credits", 2, 500, 0, 0, true, 0, 0, nullptr, nullptr},
      {"tokens car refused though credits would do", 3, 5000, 299, 0, false, 5000, 299, "Not Enough Funds!",
       "You need <color=#FFD700>300</color> <color=#FF5555>Tokens</color> to unlock this beast. Earn more by "
       "completing races, achievements, or purchasing from the shop."},
      {"exact tokens", 3, 0, 300, 0, true, 0, 0, nullptr, nullptr},
      {"credits short", 2, 499, 9999, 0, false, 499, 9999, "Not Enough Funds!",
       "You need <color=#FFD700>500</color> <color=#FF5555>Credits</color> to unlock this beast. Earn more by "
       "completing races, achievements, or purchasing from the shop."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unlock is written to the store, so without this a car bought in one case would already be
    // open in a later one. The balances must also be set before Build.
    w.prefs().DeleteAll();
    w.prefs().SetInt("SelectedCarIndex", 0);
    w.prefs().SetInt("credits", c.credits);
    w.prefs().SetInt("token", c.tokens);
    w.prefs().SetInt("storyProgress", c.progress);
    Build();
    manager->SwitchCar(c.car);
    ClearAudio();
    manager->UnlockCurrentCar();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(!car(c.car).isLocked, c.unlocks);
    EXPECT_EQ(credits(), c.creditsAfter);
    EXPECT_EQ(tokens(), c.tokensAfter);
    const std::string id(1, static_cast<char>('A' + c.car));
    // The default of -1 stands for a key that was never written. A refused car must read 1, so the
    // lock flag has to be stored for cars that stay locked too.
    EXPECT_EQ(w.prefs().GetInt(id + "IsLocked", -1), c.unlocks ? 0 : 1);
    if (c.unlocks) {
      EXPECT_TRUE(selectButton->activeSelf());
      EXPECT_FALSE(lockOverlay->activeSelf());
      EXPECT_EQ(w.prefs().GetInt("SelectedCarIndex", -1), 0) << "unlocking does not select";
      EXPECT_EQ(manager->selectedCarIndex, 0);
    } else {
      EXPECT_EQ(popUpTitle(), c.title);
      EXPECT_EQ(popUpMessage(), c.message);
    }
  }
}

TEST_F(Garage, AStageTooLowNamesTheChapterAndRace) {
  // The stage splits into tens and units: the tens pick the chapter name by index and the units
  // are the race. Stage 23 gives index 2, Docklands, and race 3; stage 10 gives index 1, Neon, and
  // race 0.
  struct Case {
    int stage;
    const char* chapter;
    const char* race;
  } cases[] = {{23, "Docklands", "3"}, {10, "Neon", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    w.prefs().DeleteAll();
    w.prefs().SetInt("credits", 100000);
    // One stage short of what the car needs, with far more credits than it costs, so the stage
    // alone can be the reason for the refusal.
    w.prefs().SetInt("storyProgress", c.stage - 1);
    auto cars = DefaultCars();
    cars[2].stage = c.stage;
    Build(cars);
    manager->SwitchCar(2);
    manager->UnlockCurrentCar();
    EXPECT_TRUE(car(2).isLocked);
    EXPECT_EQ(credits(), 100000);
    EXPECT_EQ(popUpTitle(), "Car Locked!");
    EXPECT_EQ(popUpMessage(),
              std::string("This beast isn’t ready to hit the streets yet! You can unlock it by completing "
                          "<color=#FF5555> Chapter </color> <color=#FFD700>") +
                  c.chapter + "</color><color=#FF5555>  Race </color> <color=#FFD700>" + c.race +
                  "</color>.  Keep pushing through the races and come back when you've reached its unlock stage. "
                  "Stay in the fast lane.");
  }
}

// The chapter list may carry its own "CHAPTER n:" head; the message says "Chapter" once.
TEST_F(Garage, AChapterNameWithItsOwnWordIsNotNamedTwice) {
  // The leading word is dropped in either letter case together with the spaces after it. It must
  // be a whole word, so Chaptered Docks stays as it is, and a name that is just CHAPTER is kept
  // because nothing would be left to show.
  struct Case {
    const char* listed;
    const char* shown;
  } cases[] = {{"CHAPTER 3: DOCKLANDS", "3: DOCKLANDS"}, {"Chapter  3", "3"}, {"Docklands", "Docklands"},
               {"Chaptered Docks", "Chaptered Docks"}, {"CHAPTER", "CHAPTER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    w.prefs().DeleteAll();
    w.prefs().SetInt("storyProgress", 0);
    auto cars = DefaultCars();
    cars[2].stage = 23;
    Build(cars);
    // Set after Build and still in time, because the message is put together when the unlock is
    // refused. Index 2 is the chapter of stage 23.
    manager->chaptersNames[2] = c.listed;
    manager->SwitchCar(2);
    manager->UnlockCurrentCar();
    EXPECT_NE(popUpMessage().find(std::string("Chapter </color> <color=#FFD700>") + c.shown + "</color>"),
              std::string::npos)
        << popUpMessage();
  }
}

TEST_F(Garage, MyCarsRowIsFixedForFourOrFiveCarsAndScrollsOtherwise) {
  // Four or five unlocked cars get a fixed row: scrolling and both arrows are off and a left inset
  // is applied, 275 for four and 147 for five. The counts on either side, 3 and 6, keep the
  // scrolling row with no inset.
  struct Case {
    int unlocked;
    bool fixed;
    float inset;
  } cases[] = {{3, false, 0.0f}, {4, true, 275.0f}, {5, true, 147.0f}, {6, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlocked);
    w.prefs().DeleteAll();
    std::vector<CarSpec> cars;
    // Cars before the unlocked count are open and the rest are locked, so the visible buttons
    // below must be exactly the first ones.
    for (int i = 0; i < 7; ++i) cars.push_back({std::string(1, static_cast<char>('A' + i)), i >= c.unlocked, 100});
    Build(cars);
    auto* layout = manager->carsHorizontalLayoutGroup.get();
    ClearAudio();
    manager->ShowSelectiveCars();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(manager->totalUnlockedCars, c.unlocked);
    EXPECT_FALSE(manager->isOnAllCars);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(carButtons[i]->activeSelf(), i < c.unlocked) << i;
    EXPECT_EQ(row->enabled(), !c.fixed);
    EXPECT_EQ(leftArrow->activeSelf(), !c.fixed);
    EXPECT_EQ(rightArrow->activeSelf(), !c.fixed);
    EXPECT_FLOAT_EQ(layout->padding.left, c.inset);
    manager->ShowSelectiveCars();
    EXPECT_EQ(clicks(), 1) << "already on my cars";

    // Going back must undo all that the fixed row changed: scrolling, arrows, hidden buttons and
    // the inset, which returns to 4 and not to 0.
    manager->ShowAllCars();
    EXPECT_TRUE(manager->isOnAllCars);
    EXPECT_TRUE(row->enabled());
    EXPECT_TRUE(leftArrow->activeSelf() && rightArrow->activeSelf());
    EXPECT_FLOAT_EQ(layout->padding.left, 4.0f);
    for (GameObject* b : carButtons) EXPECT_TRUE(b->activeSelf());
  }
}

TEST_F(Garage, ShoulderButtonsAndKeysWalkTheRowSkippingOthersCarsInMyCars) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  Build();
  // Holds the key for one frame and releases it for one, so that two calls in a row count as two
  // separate presses and not as one long hold.
  auto press = [&](Key k) {
    w.engine().input().SetKey(k, true);
    w.Frames(1);
    w.engine().input().SetKey(k, false);
    w.Frames(1);
  };
  press(Key::E);
  EXPECT_EQ(manager->currentCarIndex, 1);
  press(Key::Q);
  // The first of the two presses goes from car 1 back to 0, the second wraps round to car 3.
  press(Key::Q);
  EXPECT_EQ(manager->currentCarIndex, 3) << "wraps to the last car";
  manager->SwitchCar(0);
  manager->ShowSelectiveCars();
  // Going back from car A, the walk wraps to D and passes over D and C, which are locked, until it
  // reaches B at index 1.
  press(Key::Q);
  EXPECT_EQ(manager->currentCarIndex, 1) << "my cars holds A and B only";
}

// The turntable: drag on the model, a press over the interface, the idle spin.
TEST_F(Garage, DragTurnsTheCarUnlessThePressStartsOverTheInterface) {
  Build();
  Input& in = w.engine().input();
  const glm::vec2 centre{960, 540};
  // Presses in one frame and moves in the next, so the whole distance falls into a single frame.
  // The button is left down; the caller must call release before starting another drag.
  auto drag = [&](float dx) {
    in.SetPointer(centre);
    in.SetPointerButton(true);
    w.Frames(1);
    in.SetPointer(centre + glm::vec2(dx, 0));
    w.Frames(1);
  };
  auto release = [&] {
    in.SetPointerButton(false);
    w.Frames(1);
  };

  drag(4.0f);
  EXPECT_TRUE(turntable->isDragging);
  EXPECT_FLOAT_EQ(turntable->currentRotationSpeed, 800.0f) << "4 px in one frame x 200";
  release();
  EXPECT_FALSE(turntable->isDragging);
  // One frame after the release the speed is already falling but has not yet dropped to the idle
  // 50. It eases down over the following frames, which the 3 s run lets finish.
  const float afterRelease = turntable->currentRotationSpeed;
  EXPECT_LT(afterRelease, 800.0f);
  EXPECT_GT(afterRelease, 50.0f);
  w.Run(3.0f);
  EXPECT_NEAR(turntable->currentRotationSpeed, 50.0f, 0.5f) << "settles back to the idle spin";

  overlayButton->SetActive(true);
  // Sets the speed to 0 first. A drag of 40 px that got through would give 40 * 200 = 8000, far
  // above the limit of 51 checked below.
  turntable->ResetPosition();
  drag(40.0f);
  EXPECT_FALSE(turntable->isDragging);
  EXPECT_TRUE(turntable->wasOverUI);
  EXPECT_LT(turntable->currentRotationSpeed, 51.0f) << "a press on a button never turns the car";
  release();

  overlayButton->SetActive(false);
  in.SetPointer({40, 1000});  // empty floor beside the car
  in.SetPointerButton(true);
  w.Frames(1);
  EXPECT_FALSE(turntable->isDragging) << "the ray misses the model";
  release();
}

TEST_F(Garage, ResetPositionFacesTheStartAndStops) {
  Build();
  turntable->startingPosition = 30.0f;
  // Lets the idle spin carry the car away from its start, so that the reset has an angle to
  // correct.
  w.Run(1.0f);
  turntable->ResetPosition();
  EXPECT_FLOAT_EQ(turntable->currentRotationSpeed, 0.0f);
  EXPECT_NEAR(turntable->transform().localEulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(Garage, UnlockAndUpgradeAreReadBackByTheNextGarage) {
  w.prefs().SetInt("SelectedCarIndex", 0);
  w.prefs().SetInt("credits", 1000);
  Build();
  manager->SwitchCar(2);
  manager->UnlockCurrentCar();
  // The order matters: the engine screen is opened, index 1 of its kits is previewed, and the
  // button then buys what is previewed.
  ui->updateDetailContainer(0);
  details->UpdateEngine(1);
  details->UpgradeButton();
  // Stops here if the purchase failed, since the checks after the second Build would then say
  // nothing about loading.
  ASSERT_EQ(car(2).topSpeed.currentLevel, 2);

  // A new run: fresh catalogue entries, same store.
  Build();
  manager->SwitchCar(2);
  EXPECT_FALSE(car(2).isLocked);
  EXPECT_EQ(car(2).topSpeed.currentLevel, 2);
  EXPECT_EQ(car(2).acceleration.currentMinValueLevel, 2);
  // The unlock cost 500 and the upgrade 100, which leaves 400. Reading them back must not charge
  // for them again.
  EXPECT_EQ(credits(), 1000 - 500 - 100);
}

}  // namespace
}  // namespace brim
