// The shipped menu scene, headless: the garage's controllers, the showroom and its models.
#include <gtest/gtest.h>

#include "app/App.h"
#include "garage/CarCatalogue.h"
#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "garage/RotateOnDrag.h"
#include "garage/ShowroomModel.h"
#include "menu/UIManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "profile/Profile.h"
#include "race/VehiclePosition.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Runs the registered menu scene instead of a garage built in code. Open is separate from SetUp,
// so a test can still change prefs before the scene reads them.
class Showroom : public ::testing::Test {
 protected:
  void SetUp() override {
    CarCatalogue::ResetShared(w.engine());
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    setInititialValue(w.prefs());
    // Written after the first-run values so that they cannot overwrite it.
    w.prefs().SetInt("Tutorial", 1);
  }
  void TearDown() override { CarCatalogue::ResetShared(w.engine()); }
  void Open() {
    ASSERT_TRUE(w.engine().LoadSceneNow(1)) << w.log().Dump();
    // The frames let the scene's components start before the tests use them.
    w.Frames(5);
    menu = w.engine().FindObjectOfType<UIManager>();
    cars = w.engine().FindObjectOfType<CarUpgradeManager>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(cars, nullptr);
  }
  TestWorld w;
  UIManager* menu = nullptr;
  CarUpgradeManager* cars = nullptr;
};

// Follows one visit from the menu into the garage and back. Model is created under a car's
// turntable slot only when that car is first shown, so its absence is as much a part of the check
// as its presence.
TEST_F(Showroom, TheMenuOpensWithTheSelectedCarOnTheTurntable) {
  Open();
  EXPECT_EQ(cars->carCount(), 10);
  EXPECT_EQ(cars->currentCarIndex, 2) << "first run stores car 2";
  GameObject* showroom = menu->pages.Garage.get();
  GameObject* background = w.engine().Find("Canvas/Background");
  ASSERT_NE(showroom, nullptr);
  ASSERT_NE(background, nullptr);
  EXPECT_FALSE(showroom->activeSelf());
  EXPECT_TRUE(background->activeSelf());

  menu->NavigateToGarage();
  // Gives the page change time to finish before the active flags are read.
  w.Run(0.5f);
  EXPECT_TRUE(showroom->activeInHierarchy());
  EXPECT_FALSE(background->activeSelf()) << "the flat backdrop would hide the set";
  GameObject* model = showroom->Find("Turntable/AlleyCat/Model");
  ASSERT_NE(model, nullptr) << "built from the car's own prefab";
  EXPECT_TRUE(model->activeInHierarchy());
  // The display copy drops the driving parts of the prefab but keeps its collider, body and
  // wheels.
  EXPECT_EQ(model->GetComponent<CarController>(), nullptr);
  EXPECT_EQ(model->GetComponent<VehiclePosition>(), nullptr);
  ASSERT_NE(model->GetComponent<BoxCollider>(), nullptr) << "the drag ray needs the body";
  EXPECT_EQ(model->GetComponent<Rigidbody>()->bodyType, BodyType::Kinematic);
  EXPECT_NE(model->Find("WheelFL"), nullptr);
  EXPECT_EQ(showroom->Find("Turntable/IronMule/Model"), nullptr) << "others are built when first shown";

  const float y = model->transform().position().y;
  w.Run(1.0f);
  EXPECT_NEAR(model->transform().position().y, y, 1e-4f) << "nothing falls or drives off the turntable";

  // Switching hides the old car's slot and builds the new car's model at once, with no frame in
  // between.
  cars->SwitchCar(0);
  EXPECT_FALSE(showroom->Find("Turntable/AlleyCat")->activeSelf());
  EXPECT_NE(showroom->Find("Turntable/IronMule/Model"), nullptr);

  menu->NavigateBack();
  w.Run(1.0f);
  EXPECT_FALSE(showroom->activeSelf());
  EXPECT_TRUE(background->activeSelf());
}

// D turns one way and A the other at the same speed. D is released before A goes down, so only one
// key acts in each step.
TEST_F(Showroom, KeysTurnTheCarWhileHeld) {
  Open();
  // The argument includes inactive objects, needed because the garage page is still hidden here.
  auto* table = w.engine().FindObjectOfType<RotateOnDrag>(true);
  ASSERT_NE(table, nullptr);
  menu->NavigateToGarage();
  w.Run(0.5f);
  w.engine().input().SetKey(Key::D, true);
  w.Frames(1);
  EXPECT_FLOAT_EQ(table->currentRotationSpeed, table->keyRotationSpeed);
  w.engine().input().SetKey(Key::D, false);
  w.engine().input().SetKey(Key::A, true);
  w.Frames(1);
  EXPECT_FLOAT_EQ(table->currentRotationSpeed, -table->keyRotationSpeed);
  w.engine().input().SetKey(Key::A, false);
  // The speed eases back over time instead of jumping, hence the long wait and the tolerance of
  // 0.5.
  w.Run(3.0f);
  EXPECT_NEAR(table->currentRotationSpeed, table->rotationSpeed, 0.5f) << "back to the idle spin";
}

}  // namespace
}  // namespace brim
