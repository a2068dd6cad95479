/*
 * Drives the on-screen controls the way a player would: a test writes pointer, key, pad or finger
 * state into the engine's Input, steps the engine, then reads held() on a ControllerButton or the
 * CarInputs that InputManager has combined. Input state stays as set until a test changes it, so a
 * press lasts over later steps until it is released. The camera tests start from a car with a
 * CarCamera aimed at it and check the mode cycle, the pose in several modes and the
 * DashboardButton actions. Both fixtures own their Engine, so objects and systems are not shared
 * between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/physics/MeshCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/ControllerSettings.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/InputManager.h"
#include "platform/vehicle/TrackBuilder.h"

namespace brim {
namespace {

// GoogleTest constructs a new fixture object for each test, so a key or pointer left down at the
// end of one test cannot leak into the next.
class ControlsFixture : public ::testing::Test {
 protected:
  Engine e;
  Input& in() { return e.input(); }
  // Places the button through its own rectPosition and rectSize, with no RectTransform or canvas.
  // The default rect spans x 100 to 220 and y 800 to 920, which is why the tests press at (150,
  // 850).
  ControllerButton* MakeButton(ControllerButtonType t, Rect r = {100, 800, 120, 120}) {
    GameObject* o = e.CreateObject("Button");
    auto* b = o->AddComponent<ControllerButton>();
    b->type = t;
    b->rectPosition = {r.x, r.y};
    b->rectSize = {r.w, r.h};
    return b;
  }
  // The pointer moves before its button goes down, and both happen ahead of the single step, so
  // the engine sees the press begin at this position. The pointer stays down until Release.
  void Press(glm::vec2 at) {
    in().SetPointer(at);
    in().SetPointerButton(true);
    e.Step(1 / 60.f);
  }
  void Release() {
    in().SetPointerButton(false);
    e.Step(1 / 60.f);
  }
  const CarInputs& inputs() { return e.System<InputManager>().inputs(); }
};

TEST_F(ControlsFixture, ButtonIsHeldWhileThePointerThatPressedItStaysDown) {
  ControllerButton* b = MakeButton(ControllerButtonType::Gas);
  e.Step(1 / 60.f);
  EXPECT_FALSE(b->held());
  Press({150, 850});
  EXPECT_TRUE(b->held());
  EXPECT_TRUE(b->heldByPointer());
  in().SetPointer({900, 100});  // sliding off keeps the press
  e.Step(1 / 60.f);
  EXPECT_TRUE(b->held());
  Release();
  EXPECT_FALSE(b->held());

  Press({10, 10});  // a press elsewhere never holds it
  EXPECT_FALSE(b->held());
  // The pointer is still down from the press at (10, 10). Moving it onto the button must not count
  // as a press: what matters is where the press began.
  in().SetPointer({150, 850});
  e.Step(1 / 60.f);
  EXPECT_FALSE(b->held());
  Release();
}

TEST_F(ControlsFixture, ButtonWithARectTransformUsesItsScreenRect) {
  // The button's own rect has no area, so a hit can only come from the RectTransform added next.
  ControllerButton* b = MakeButton(ControllerButtonType::Brake, {0, 0, 0, 0});
  auto* rt = b->gameObject()->AddComponent<RectTransform>();
  rt->sizeDelta = {100, 100};  // centred on the screen
  const Rect r = rt->screenRect();
  Press(r.center());
  EXPECT_TRUE(b->held());
  Release();
  // Five units outside the corner on both axes, so the press misses the rect.
  Press({r.x - 5, r.y - 5});
  EXPECT_FALSE(b->held());
  Release();
}

struct KeyCase {
  const char* name;
  ControllerButtonType type;
  std::string key;  // as authored
  Key press;
  bool held;
};
// Joins the engine helpers of ControlsFixture with GetParam(), so one test body runs for every row
// of the table below.
class ButtonKeyTest : public ControlsFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeyTest, ButtonIsHeldWhileItsBoundKeyIsDown) {
  const KeyCase& c = GetParam();
  ControllerButton* b = MakeButton(c.type);
  b->key = c.key;
  in().SetKey(c.press, true);
  e.Step(1 / 60.f);
  EXPECT_EQ(b->held(), c.held);
  // A hold that comes from a key must not be reported as a pointer hold.
  EXPECT_FALSE(b->heldByPointer());
  in().SetKey(c.press, false);
  e.Step(1 / 60.f);
  EXPECT_FALSE(b->held());
}

// The rows that expect false pin the limits of a binding: a button rebound to G no longer answers
// to Up, "None" leaves Gas without a key, and Right ignores the Left key. The lambda turns each
// row's name into the test name, so names must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(KeyCase{"GasDefaultUp", ControllerButtonType::Gas, "", Key::Up, true},
                      KeyCase{"GasDefaultW", ControllerButtonType::Gas, "", Key::W, true},
                      KeyCase{"BrakeDefault", ControllerButtonType::Brake, "", Key::Down, true},
                      KeyCase{"LeftDefault", ControllerButtonType::Left, "", Key::A, true},
                      KeyCase{"HandbrakeDefault", ControllerButtonType::Handbrake, "", Key::Space, true},
                      KeyCase{"BoostDefault", ControllerButtonType::Boost, "", Key::LeftShift, true},
                      KeyCase{"Rebound", ControllerButtonType::Gas, "G", Key::G, true},
                      KeyCase{"ReboundIgnoresDefault", ControllerButtonType::Gas, "G", Key::Up, false},
                      KeyCase{"NoKey", ControllerButtonType::Gas, "None", Key::Up, false},
                      KeyCase{"OtherButtonsKey", ControllerButtonType::Right, "", Key::Left, false}),
    [](const auto& info) { return std::string(info.param.name); });

// On a canvas the event system delivers presses, so an overlay above the button blocks it.
TEST_F(ControlsFixture, OnACanvasPressesComeThroughTheEventSystem) {
  // Fixes the screen size so that the blocker below, 1920 by 1080, covers all of it.
  e.screen().width = 1920;
  e.screen().height = 1080;
  GameObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  auto widget = [&](const char* name, Rect r) {
    GameObject* o = e.CreateObject(name, canvas);
    auto* rt = o->AddComponent<RectTransform>();
    // With anchors and pivot at zero, anchoredPosition is the offset of the rect's own corner from
    // the canvas corner, so r means the same here as it does in MakeButton.
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.0f);
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.w, r.h};
    o->AddComponent<UIImage>();
    return o;
  };
  auto* gas = widget("Gas", {100, 800, 120, 120})->AddComponent<ControllerButton>();
  e.Step(1 / 60.f);
  Press({150, 850});
  EXPECT_TRUE(gas->held());
  Release();
  EXPECT_FALSE(gas->held());
  GameObject* blocker = widget("Blocker", {0, 0, 1920, 1080});  // drawn above the button
  Press({150, 850});
  EXPECT_FALSE(gas->held());
  Release();
  // The pointer was released first, so the next press is a new one and can reach the button again.
  blocker->SetActive(false);
  Press({150, 850});
  EXPECT_TRUE(gas->held());
  Release();
}

TEST_F(ControlsFixture, ButtonIsHeldWhileItsPadButtonIsDown) {
  ControllerButton* b = MakeButton(ControllerButtonType::Handbrake);
  // The pad button is set once, before a pad is connected. Connecting the pad is then enough to
  // make the button held, so the connection gates the stored state and does not clear it.
  in().SetPadButton(PadButton::East, true);
  e.Step(1 / 60.f);
  EXPECT_FALSE(b->held());  // no pad connected
  in().SetPadConnected(true);
  e.Step(1 / 60.f);
  EXPECT_TRUE(b->held());
}

TEST_F(ControlsFixture, DisabledButtonIsNeverHeld) {
  ControllerButton* b = MakeButton(ControllerButtonType::Gas);
  Press({150, 850});
  ASSERT_TRUE(b->held());
  b->SetEnabled(false);
  // No step runs between disabling and this check, and the pointer is still down, so held() has to
  // drop at once. The key press that follows shows that the default key is ignored too.
  EXPECT_FALSE(b->held());
  in().SetKey(Key::Up, true);
  e.Step(1 / 60.f);
  EXPECT_FALSE(b->held());
}

TEST_F(ControlsFixture, FurtherFingersHoldTheButtonsUnderThemWhileThePointerHoldsAnother) {
  // The rects span x 1700 to 1800, 0 to 100 and 150 to 250, all with y 900 to 1000, so the finger
  // positions used below each fall inside exactly one button.
  ControllerButton* gas = MakeButton(ControllerButtonType::Gas, {1700, 900, 100, 100});
  ControllerButton* left = MakeButton(ControllerButtonType::Left, {0, 900, 100, 100});
  ControllerButton* right = MakeButton(ControllerButtonType::Right, {150, 900, 100, 100});
  Press({1750, 950});  // the first finger drives the pointer: gas
  in().SetExtraFinger(7, {50, 950});  // a second finger lands on left
  e.Step(1 / 60.f);
  EXPECT_TRUE(gas->held());
  EXPECT_TRUE(left->held());
  EXPECT_TRUE(left->heldByPointer());
  EXPECT_FALSE(right->held());
  EXPECT_FLOAT_EQ(inputs().throttle, 1.0f);
  EXPECT_FLOAT_EQ(inputs().steer, -1.0f);

  // An extra finger holds whatever lies under it now. This differs from the main pointer, which
  // keeps the button it first pressed after sliding off.
  in().SetExtraFinger(7, {200, 950});  // it slides across to right
  e.Step(1 / 60.f);
  EXPECT_FALSE(left->held());
  EXPECT_TRUE(right->held());
  EXPECT_FLOAT_EQ(inputs().steer, 1.0f);

  in().ReleaseExtraFinger(7);
  e.Step(1 / 60.f);
  EXPECT_FALSE(right->held());
  EXPECT_TRUE(gas->held());
  EXPECT_FLOAT_EQ(inputs().steer, 0.0f);

  // Finger 8 lands and is lifted again before any step, so left must not see it. ReleaseAll also
  // lifts the main pointer, which has held gas since the start.
  in().SetExtraFinger(8, {50, 950});
  in().ReleaseAll();  // focus lost: every finger counts as lifted
  e.Step(1 / 60.f);
  EXPECT_FALSE(left->held());
  EXPECT_FALSE(gas->held());
}

TEST_F(ControlsFixture, InputManagerCombinesKeyboardPadAndTheMobileControllersButtons) {
  ControllerButton* gas = MakeButton(ControllerButtonType::Gas, {0, 900, 100, 100});
  MakeButton(ControllerButtonType::Right, {1800, 900, 100, 100});
  auto& settings = e.System<ControllerSettings>();
  Press({50, 950});
  EXPECT_FLOAT_EQ(inputs().throttle, 1.0f);
  EXPECT_FLOAT_EQ(inputs().steer, 0.0f);

  // The switch takes effect where InputManager combines its sources, not in the button: gas stays
  // held while throttle falls to 0.
  settings.SetMobileController(false);  // buttons still report, but do not drive
  e.Step(1 / 60.f);
  EXPECT_TRUE(gas->held());
  EXPECT_FLOAT_EQ(inputs().throttle, 0.0f);
  Release();

  in().SetKey(Key::Left, true);  // the keyboard always drives
  in().SetKey(Key::Space, true);
  e.Step(1 / 60.f);
  EXPECT_FLOAT_EQ(inputs().steer, -1.0f);
  EXPECT_FLOAT_EQ(inputs().handbrake, 1.0f);
  // Clears the keys so that the pad is the only source left. The trigger value is then expected to
  // arrive unscaled, 0.6 in and 0.6 out.
  in().ReleaseAll();
  in().SetPadConnected(true);
  in().SetPadAxis(PadAxis::LeftTrigger, 0.6f);
  e.Step(1 / 60.f);
  EXPECT_FLOAT_EQ(inputs().brake, 0.6f);

  settings.SetMobileController(true);
  settings.SetMode(MobileControllerMode::SteeringWheel);
  e.System<InputManager>().SetAnalogSteer(0.4f);
  e.Step(1 / 60.f);
  EXPECT_FLOAT_EQ(inputs().steer, 0.4f);
}

TEST_F(ControlsFixture, PlayersCarDrivesFromTheOnScreenGasButton) {
  GameObject* ground = e.CreateObject("Ground");
  GeomMesh g = TrackBuilder::GroundGrid({-200, -200}, {200, 200}, 0.0f);
  ground->AddComponent<MeshCollider>()->SetMesh(g.positions, g.indices);
  GameObject* o = e.CreateObject("Player");
  auto* car = o->AddComponent<CarController>();
  car->isPlayer = true;
  EXPECT_EQ(CarController::Player(e), car);
  MakeButton(ControllerButtonType::Gas);
  // One second without input (30 frames of 1/30 s) before the press. Press leaves the pointer
  // down, so gas stays held through the next 60 frames, or 2 s.
  e.RunFrames(30, 1 / 30.f);
  Press({150, 850});
  e.RunFrames(60, 1 / 30.f);
  EXPECT_GT(car->forwardSpeed(), 30.0f);
}

class CameraFixture : public ::testing::Test {
 protected:
  Engine e;
  CarController* car = nullptr;
  CarCamera* cam = nullptr;
  // The car stands away from the origin, so a camera that ignored its target would fail the pose
  // checks.
  void SetUp() override {
    GameObject* c = e.CreateObject("Car");
    c->transform().localPosition = {10, 0, 20};
    car = c->AddComponent<CarController>();
    cam = e.CreateObject("Camera")->AddComponent<CarCamera>();
    cam->SetTarget(car);
  }
};

TEST_F(CameraFixture, ChangeCameraStepsThroughTheSwitchedOnModes) {
  // The mode is recorded before each change, so six entries show the full cycle of five and the
  // return to ThirdPerson. The sixth change leaves the camera on Wheel.
  std::vector<CameraMode> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(cam->mode);
    cam->ChangeCamera();
  }
  EXPECT_EQ(seen, (std::vector<CameraMode>{CameraMode::ThirdPerson, CameraMode::Wheel, CameraMode::Fixed,
                                           CameraMode::Cinematic, CameraMode::TopView, CameraMode::ThirdPerson}));
  // The current mode, Wheel, is itself switched off here. The next change has to skip Fixed and
  // Cinematic as well and land on TopView.
  cam->useWheelCamera = cam->useFixedCamera = cam->useCinematicCamera = false;
  cam->ChangeCamera();
  EXPECT_EQ(cam->mode, CameraMode::TopView);
  cam->ChangeCamera();
  EXPECT_EQ(cam->mode, CameraMode::ThirdPerson);
  cam->useTopCamera = false;  // all four off: third person only
  cam->ChangeCamera();
  EXPECT_EQ(cam->mode, CameraMode::ThirdPerson);
  // Written straight to the field, not through SetMode, so it is the step that has to notice the
  // switched-off mode.
  cam->mode = CameraMode::Fixed;  // switched off while in use: falls back
  e.Step(1 / 60.f);
  EXPECT_EQ(cam->mode, CameraMode::ThirdPerson);
}

TEST_F(CameraFixture, PoseFollowsTheCarInEachMode) {
  e.Step(1 / 60.f);
  const glm::vec3 carPos = car->transform().position();
  glm::vec3 p = cam->position();
  EXPECT_LT(p.z, carPos.z - 3.0f);  // behind a car that faces +Z
  EXPECT_GT(p.y, carPos.y + 1.0f);
  EXPECT_EQ(cam->transform().position(), p);
  const glm::vec3 look = cam->transform().forward();
  // A dot product above 0.95 means the view direction is within about 18 degrees of the line to
  // the car.
  EXPECT_GT(glm::dot(look, glm::normalize(carPos - p)), 0.95f);

  cam->SetMode(CameraMode::TopView);
  e.Step(1 / 60.f);
  EXPECT_NEAR(cam->position().x, carPos.x, 0.01f);
  EXPECT_GT(cam->position().y, carPos.y + 20.0f);
  EXPECT_LT(cam->transform().forward().y, -0.99f);

  cam->SetMode(CameraMode::Wheel);
  e.Step(1 / 60.f);
  EXPECT_GT(cam->position().z, carPos.z + 1.0f);  // at the front bumper
  EXPECT_GT(cam->transform().forward().z, 0.99f);
}

TEST_F(CameraFixture, ActiveCameraIsTheLatestEnabledOne) {
  EXPECT_EQ(CarCamera::Active(e), cam);
  CarCamera* second = e.CreateObject("Camera2")->AddComponent<CarCamera>();
  EXPECT_EQ(CarCamera::Active(e), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(CarCamera::Active(e), cam);
}

// The button type is left at its default, which changes the camera. Both listeners must fire on
// one press, and after the dashboard button is disabled the UI button still reaches the other
// listener while the mode stays on Wheel; a further change would have moved it to Fixed.
TEST_F(CameraFixture, DashboardButtonChangesTheCameraOnTheUiButtonsClick) {
  GameObject* o = e.CreateObject("CameraButton");
  auto* ui = o->AddComponent<Button>();
  auto* dash = o->AddComponent<DashboardButton>();
  int heard = 0, raised = 0;
  ui->onClick.AddListener([&] { ++heard; });  // another listener, as a lesson would add
  dash->onClick.AddListener([&] { ++raised; });
  ui->Press();
  EXPECT_EQ(cam->mode, CameraMode::Wheel);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(raised, 1);
  dash->SetEnabled(false);
  ui->Press();
  EXPECT_EQ(cam->mode, CameraMode::Wheel);
  EXPECT_EQ(heard, 2);
}

TEST_F(CameraFixture, DashboardButtonStartsAndStopsThePlayersEngine) {
  // The dashboard button is given no car, so the player flag is what leads it to this one.
  // Stopping comes first so that the start is checked from a stopped engine.
  car->isPlayer = true;
  auto* dash = e.CreateObject("EngineButton")->AddComponent<DashboardButton>();
  dash->buttonType = DashboardButtonType::StopEngine;
  dash->Click();
  EXPECT_FALSE(car->engineRunning());
  dash->buttonType = DashboardButtonType::StartEngine;
  dash->Click();
  EXPECT_TRUE(car->engineRunning());
}

}  // namespace
}  // namespace brim
