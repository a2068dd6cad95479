// The auto-speed assist: off unless switched on, full throttle through the car's input
// override with the player's steering, the brake handing control back while it is held,
// and the on-screen throttle removed with the brake moved to its side.
#include "race/AutoSpeedController.h"

#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/InputManager.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// A race scene with a throttle button, a brake button and the player's car carrying the assist.
// Tests that switch the setting on store it before Make, so it is there when the assist starts.
struct AutoSpeed : ::testing::Test {
  TestWorld w;
  // Bound to w, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  Engine& e = w.engine();
  GameObject* gas = nullptr;
  GameObject* brake = nullptr;
  CarController* car = nullptr;
  AutoSpeedController* assist = nullptr;

  // Builds the scene in the order the assist needs: scene and tagged buttons first, then the car
  // controller, then the assist, and one frame to let it start. Without a controller, car stays
  // null and must not be used.
  void Make(const char* sceneName = "Race", bool withController = true) {
    RegisterGameComponents();
    e.RegisterScene({2, sceneName, "", [](Scene&) {}});
    ASSERT_TRUE(e.LoadSceneNow(2));
    e.System<InputManager>();
    gas = e.CreateObject("Gas");
    gas->tag = "Gas";
    gas->AddComponent<RectTransform>()->anchoredPosition = {-60, -60};
    brake = e.CreateObject("Brake");
    brake->tag = "Break";
    brake->AddComponent<RectTransform>()->anchoredPosition = {-290, -60};
    GameObject* o = e.CreateObject("Player Car");
    if (withController) {
      car = o->AddComponent<CarController>();
      car->isPlayer = true;
    }
    assist = o->AddComponent<AutoSpeedController>();
    w.Frames(1);
  }
  // Uses the analog trigger because a test needs a brake value between 0 and 1, which a key can't
  // give.
  void Brake(float v) {
    e.input().SetPadConnected(true);
    e.input().SetPadAxis(PadAxis::LeftTrigger, v);
  }
};

TEST_F(AutoSpeed, AbsentSettingLeavesTheCarAndTheThrottleButtonAlone) {
  Make();
  EXPECT_FALSE(assist->enabled());
  EXPECT_FALSE(assist->isAutoSpeedEnabled);
  EXPECT_TRUE(gas->activeSelf());
  EXPECT_FLOAT_EQ(brake->GetComponent<RectTransform>()->anchoredPosition.x, -290.0f);
  w.Frames(2);
  EXPECT_FALSE(car->inputOverridden());
}

TEST_F(AutoSpeed, OnItHoldsTheThrottleAndPassesTheSteeringThrough) {
  w.prefs().SetString("isAutoSpeed", "On");
  Make();
  EXPECT_FALSE(gas->activeSelf());
  // The brake moves 70 to the right, from -290 to -220, and keeps its height.
  EXPECT_EQ(brake->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(-220, -60));
  e.input().SetKey(Key::Right, true);
  w.Frames(2);
  ASSERT_TRUE(car->inputOverridden());
  EXPECT_FLOAT_EQ(assist->autoInputs.throttle, 1.0f);
  EXPECT_FLOAT_EQ(assist->autoInputs.steer, 1.0f);
  EXPECT_FLOAT_EQ(assist->autoInputs.brake, 0.0f);
}

TEST_F(AutoSpeed, ABrakeOfExactlyATenthKeepsTheOverride) {
  w.prefs().SetString("isAutoSpeed", "On");
  Make();
  // The limit itself does not count as braking: at 0.1 the override stays, and the value is still
  // passed on in autoInputs beside full throttle.
  Brake(0.1f);
  w.Frames(2);
  EXPECT_TRUE(car->inputOverridden());
  EXPECT_FALSE(assist->isBrakePressed);
  EXPECT_FLOAT_EQ(assist->autoInputs.throttle, 1.0f);
  EXPECT_FLOAT_EQ(assist->autoInputs.brake, 0.1f);
}

TEST_F(AutoSpeed, HoldingTheBrakeHandsControlBackUntilItIsReleased) {
  w.prefs().SetString("isAutoSpeed", "On");
  Make();
  w.Frames(1);
  ASSERT_TRUE(car->inputOverridden());
  Brake(1.0f);
  w.Frames(1);
  EXPECT_FALSE(car->inputOverridden());
  EXPECT_TRUE(assist->isBrakePressed);
  // Held on: the override stays released and the player's own inputs drive.
  // Released once, not every frame: an override set meanwhile is left alone.
  car->SetInputOverride({});
  // An assist that released the override on each braking frame would clear the one just set by the
  // test, and the check below would fail.
  w.Frames(3);
  EXPECT_TRUE(assist->isBrakePressed);
  EXPECT_TRUE(car->inputOverridden());
  // Takes the test's own override away, so the one found after the brake is let go can only come
  // from the assist.
  car->ReleaseInputOverride();
  Brake(0.0f);
  w.Frames(1);
  EXPECT_FALSE(assist->isBrakePressed);
  EXPECT_TRUE(car->inputOverridden());
  EXPECT_FLOAT_EQ(assist->autoInputs.throttle, 1.0f);
}

TEST_F(AutoSpeed, OffInTheMenuScenes) {
  w.prefs().SetString("isAutoSpeed", "On");
  // The setting is on here, so the scene name is what keeps the assist disabled and the throttle
  // button visible.
  Make("UI");
  EXPECT_FALSE(assist->enabled());
  EXPECT_TRUE(gas->activeSelf());
  w.Frames(2);
  EXPECT_FALSE(car->inputOverridden());
}

TEST_F(AutoSpeed, WithoutACarControllerItSaysSoAndStops) {
  w.prefs().SetString("isAutoSpeed", "On");
  // The setting is on and the scene is a race, which leaves the missing controller as the reason
  // for stopping.
  Make("Race", false);
  EXPECT_FALSE(assist->enabled());
  EXPECT_TRUE(w.log().Contains("AutoSpeedController requires the car controller"));
}

}  // namespace
}  // namespace brim
