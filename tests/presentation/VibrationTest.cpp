// Collision haptics of the player's car: strength from the impulse and the other body's mass,
// the class by where the car was hit, the repeating pulses while a hard contact lasts, the
// setting, the plain controller's four classes, and the rumble reaching a gamepad.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Haptics.h"
#include "platform/vehicle/CarController.h"
#include "presentation/EnhancedVibrationController.h"
#include "presentation/VibrationController.h"
#include "profile/PrefKeys.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using K = HapticKind;

struct VibrationTest : ::testing::Test {
  TestWorld w;
  GameObject* carObj = nullptr;
  CarController* car = nullptr;
  EnhancedVibrationController* vib = nullptr;
  // What the contact looks like now, as the repeating pulses read it.
  Collision live;

  void SetUp() override {
    carObj = w.Create("Player Car");
    car = carObj->AddComponent<CarController>();
    car->isPlayer = true;
    vib = carObj->AddComponent<EnhancedVibrationController>();
    vib->contactSource = [this](const Collision&) { return live; };
    w.Frames(1);
    w.Run(1.0f);  // well past the first pulse's cooldown
  }
  std::vector<K>& played() { return w.engine().System<Haptics>().backend_as<RecordingHaptics>()->played; }
  // A hit of strength `s` before the multiplier, at `local` in the car's frame.
  static Collision Hit(float s, glm::vec3 local = {0, 0, 0}, float relSpeed = 0.0f) {
    Collision c;
    c.impulse = {0, 0, s * 10000.0f};
    c.contacts.push_back(ContactPoint{});
    c.contacts[0].point = local;
    c.contactCount = 1;
    c.relativeVelocity = {relSpeed, 0, 0};
    return c;
  }
  void Raise(const Collision& c) { CarController::onPlayerCollision.Invoke(car, c); }
};

TEST_F(VibrationTest, ImpactClassAndStrengthPickTheHaptic) {
  vib->enableContinuousVibration = false;
  struct Case {
    const char* name;
    float before;  // strength before the 1.5 multiplier
    glm::vec3 at;
    K expect;
  };
  const float ahead = 1.0f, behind = -1.0f;
  const Case cases[] = {
      {"frontal just above light", 2.01f / 1.5f, {0, 0, ahead}, K::MediumImpact},
      {"frontal heavy", 6.0f / 1.5f, {0, 0, ahead}, K::HeavyImpact},
      {"frontal rigid", 9.0f / 1.5f, {0, 0, ahead}, K::RigidImpact},
      {"frontal super heavy", 11.0f / 1.5f, {0, 0, ahead}, K::Failure},
      {"rear light", 3.0f / 1.5f, {0, 0, behind}, K::LightImpact},
      {"rear medium", 6.0f / 1.5f, {0, 0, behind}, K::MediumImpact},
      {"rear super heavy", 11.0f / 1.5f, {0, 0, behind}, K::HeavyImpact},
      {"side left medium", 3.0f / 1.5f, {-0.9f, 0, 0}, K::MediumImpact},
      {"side right rigid", 9.0f / 1.5f, {0.9f, 0, 0.2f}, K::RigidImpact},
      {"centre is generic", 3.0f / 1.5f, {0.2f, 0, 0.2f}, K::LightImpact},
      {"generic medium", 6.0f / 1.5f, {0, 0, 0}, K::MediumImpact},
      {"generic heavy", 9.0f / 1.5f, {0, 0, 0}, K::HeavyImpact},
      {"generic rigid", 11.0f / 1.5f, {0, 0, 0}, K::RigidImpact},
      {"soft ahead is generic", 1.5f / 1.5f, {0, 0, ahead}, K::SoftImpact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    played().clear();
    Raise(Hit(c.before, c.at));
    EXPECT_EQ(played(), std::vector<K>{c.expect});
  }
}

TEST_F(VibrationTest, ExactlyTwoIsGenericSoftAndJustAboveAheadIsFrontalMedium) {
  vib->enableContinuousVibration = false;
  vib->impactIntensityMultiplier = 2.0f;
  Raise(Hit(1.0f, {0, 0, 1.0f}));  // 2.0 exactly
  Raise(Hit(1.0001f, {0, 0, 1.0f}));
  EXPECT_EQ(played(), (std::vector<K>{K::SoftImpact, K::MediumImpact}));
}

TEST_F(VibrationTest, DirectionSwitchesChangeTheClass) {
  vib->enableContinuousVibration = false;
  vib->differentiateFrontalImpacts = false;
  Raise(Hit(3.0f / 1.5f, {0.9f, 0, 1.0f}));  // ahead and to the side
  Raise(Hit(3.0f / 1.5f, {0.1f, 0, 1.0f}));  // ahead only
  vib->useDirectionalImpact = false;
  Raise(Hit(3.0f / 1.5f, {0, 0, -1.0f}));
  EXPECT_EQ(played(), (std::vector<K>{K::MediumImpact, K::LightImpact, K::LightImpact}));
}

TEST_F(VibrationTest, OtherBodysMassScalesTheStrength) {
  vib->enableContinuousVibration = false;
  Rigidbody* body = w.Create("Crate")->AddComponent<Rigidbody>();
  struct Case {
    Rigidbody* rb;
    float mass;
    float expect;
  };
  const Case cases[] = {{body, 1000.0f, 6.0f}, {body, 500.0f, 3.0f}, {nullptr, 0.0f, 6.0f}};
  for (const Case& c : cases) {
    Collision hit = Hit(4.0f);
    hit.rigidbody = c.rb;
    hit.otherMass = c.mass;
    EXPECT_FLOAT_EQ(EnhancedVibrationController::ImpactStrength(hit, 1.5f), c.expect) << c.mass;
  }
  Collision half = Hit(4.0f);  // 6.0, heavy; against 500 kg 3.0, light
  half.rigidbody = body;
  half.otherMass = 500.0f;
  Raise(half);
  EXPECT_EQ(played(), std::vector<K>{K::LightImpact});
}

TEST_F(VibrationTest, NothingBeforeTheStartOrForAnotherCar) {
  car->StopEngine();  // held at the start line
  Raise(Hit(6.0f));
  car->StartEngine();
  car->SetEnabled(false);
  Raise(Hit(6.0f));
  car->SetEnabled(true);
  GameObject* other = w.Create("Other");
  auto* otherCar = other->AddComponent<CarController>();
  CarController::onPlayerCollision.Invoke(otherCar, Hit(6.0f));
  Raise(Hit(0.0f));
  EXPECT_TRUE(played().empty());
  Raise(Hit(6.0f));
  EXPECT_FALSE(played().empty());
}

// A hard contact that goes on gives a pulse at once, then one per cooldown, soft or light by
// the contact measure, until the contact is gone.
TEST_F(VibrationTest, RepeatingPulsesFollowTheContactUntilItEnds) {
  live = Hit(2.0f, {}, 30.0f);  // measure 3: soft pulses
  Raise(Hit(2.0f, {0, 0, 0}, 30.0f));
  EXPECT_EQ(played(), (std::vector<K>{K::LightImpact, K::SoftImpact})) << "the first pulse follows the hit at once";
  EXPECT_TRUE(vib->isInContinuousContact);
  played().clear();
  Raise(Hit(2.0f));  // a new hit while pulsing: its haptic, no second routine
  EXPECT_EQ(played(), std::vector<K>{K::LightImpact});
  played().clear();
  w.Run(0.5f);
  const auto soft = std::count(played().begin(), played().end(), K::SoftImpact);
  EXPECT_GE(soft, 3);
  EXPECT_LE(soft, 5) << "at most one per cooldown";
  live.relativeVelocity = {60, 0, 0};  // measure 6: light
  played().clear();
  w.Run(0.25f);
  EXPECT_FALSE(played().empty());
  for (K k : played()) EXPECT_EQ(k, K::LightImpact);
  live.contactCount = 0;  // the car came off the wall
  w.Run(0.25f);
  EXPECT_FALSE(vib->isInContinuousContact);
  EXPECT_FALSE(vib->pulseRoutine());
  played().clear();
  w.Run(0.5f);
  EXPECT_TRUE(played().empty());
}

TEST_F(VibrationTest, SettingOffPlaysNothingAndEndsThePulses) {
  live = Hit(2.0f, {}, 30.0f);
  Raise(Hit(2.0f, {}, 30.0f));
  ASSERT_TRUE(vib->isInContinuousContact);
  w.prefs().SetString(PrefKeys::PrefSettingsVibration, "Off");
  played().clear();
  w.Run(0.3f);
  EXPECT_FALSE(vib->isInContinuousContact) << "ended at its next step";
  Raise(Hit(6.0f, {0, 0, 1.0f}, 30.0f));
  EXPECT_TRUE(played().empty());
  w.prefs().SetString(PrefKeys::PrefSettingsVibration, "On");
  Raise(Hit(6.0f, {0, 0, 1.0f}));
  EXPECT_FALSE(played().empty()) << "read anew at every use";
}

TEST_F(VibrationTest, DisablingStopsThePulses) {
  live = Hit(2.0f, {}, 30.0f);
  Raise(Hit(2.0f, {}, 30.0f));
  vib->SetEnabled(false);
  EXPECT_FALSE(vib->isInContinuousContact);
  played().clear();
  w.Run(0.3f);
  Raise(Hit(6.0f));
  EXPECT_TRUE(played().empty());
}

TEST_F(VibrationTest, PlainControllerHasFourClassesAndIgnoresTheSetting) {
  vib->SetEnabled(false);
  auto* plain = carObj->AddComponent<VibrationController>();
  w.Frames(1);
  w.prefs().SetString(PrefKeys::PrefSettingsVibration, "Off");
  const std::pair<float, K> cases[] = {
      {9.0f, K::HeavyImpact}, {6.0f, K::MediumImpact}, {3.0f, K::LightImpact}, {2.0f, K::SoftImpact}};
  for (auto [s, k] : cases) {
    played().clear();
    Raise(Hit(s, {0, 0, 1.0f}));
    EXPECT_EQ(played(), std::vector<K>{k}) << s;
  }
  played().clear();
  Raise(Hit(0.0f));
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(plain->carController.get(), car);
}

// The pulses follow the physics world's own contact: a car pressed along a wall keeps
// pulsing, and they stop once it comes off the wall.
TEST(VibrationOnPhysics, PulsesLastAsLongAsTheRealContact) {
  TestWorld w;
  GameObject* wall = w.Create("Wall");
  wall->transform().localPosition = {0, 0, 3};
  wall->AddComponent<BoxCollider>()->size = {40, 4, 1};
  GameObject* carObj = w.Create("Player Car");
  auto* body = carObj->AddComponent<Rigidbody>();
  body->mass = 1000.0f;
  body->useGravity = false;
  carObj->AddComponent<BoxCollider>()->size = {2, 1, 4};
  auto* car = carObj->AddComponent<CarController>();
  car->isPlayer = true;
  auto* vib = carObj->AddComponent<EnhancedVibrationController>();
  w.Run(1.0f);
  auto& played = w.engine().System<Haptics>().backend_as<RecordingHaptics>()->played;
  // Into the wall at 20 m/s, then scraping along it at 30 m/s (measure 3: soft pulses).
  body->SetVelocity({0, 0, 20});
  ASSERT_TRUE(w.engine().RunUntil([&] { return !played.empty(); }, 1.0f)) << "the hit is felt";
  ASSERT_TRUE(vib->isInContinuousContact);
  for (int i = 0; i < 30; ++i) {
    body->SetVelocity({30, 0, 2});
    w.Frames(1);
  }
  EXPECT_TRUE(vib->isInContinuousContact) << "still pressed along the wall";
  EXPECT_GE(std::count(played.begin(), played.end(), K::SoftImpact), 3);
  body->Teleport({0, 0, -10}, glm::quat(1, 0, 0, 0));
  body->SetVelocity({0, 0, 0});
  w.Run(0.3f);
  EXPECT_FALSE(vib->isInContinuousContact) << "off the wall, the pulses end";
  played.clear();
  w.Run(0.5f);
  EXPECT_TRUE(played.empty());
}

// The desktop: a hard hit of the player's car rumbles the gamepad (SDL's virtual game
// controller here) while "Vibration" is on, and not at all once it is off.
TEST(VibrationOnGamepad, HardHitRumblesThePadOnlyWithVibrationOn) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  struct Pad {
    int rumbles = 0;
  } pad;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  desc.userdata = &pad;
  desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
    if (low || high) ++static_cast<Pad*>(user)->rumbles;
    return 0;
  };
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_GameController* controller = SDL_GameControllerOpen(device);
  ASSERT_NE(controller, nullptr) << SDL_GetError();
  {
    TestWorld w;
    w.engine().System<Haptics>().UseSdlRumble();
    GameObject* carObj = w.Create("Player Car");
    auto* car = carObj->AddComponent<CarController>();
    car->isPlayer = true;
    carObj->AddComponent<EnhancedVibrationController>()->enableContinuousVibration = false;
    w.Frames(1);
    Collision hit;
    hit.impulse = {0, 0, 60000.0f};  // strength 9: a heavy generic hit
    CarController::onPlayerCollision.Invoke(car, hit);
    EXPECT_EQ(pad.rumbles, 1);
    w.prefs().SetString(PrefKeys::PrefSettingsVibration, "Off");
    CarController::onPlayerCollision.Invoke(car, hit);
    EXPECT_EQ(pad.rumbles, 1);
  }
  SDL_GameControllerClose(controller);
  SDL_JoystickDetachVirtual(device);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace brim
