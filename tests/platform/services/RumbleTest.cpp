// Haptics on the desktop reach a game controller as rumble: checked against SDL's virtual
// game controller on the dummy drivers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/services/Haptics.h"
#include "platform/services/SdlRumbleHaptics.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// One rumble call as the virtual pad received it, with both motor strengths from 0 to 65535.
// Stopping the motors shows up here as well, as an entry with zeros, so a test that counts pulses
// has to leave such entries out.
struct Motors {
  Uint16 low, high;
};

// SDL calls this through desc.Rumble, and userdata is the fixture's `calls` set in SetUp.
// Returning 0 tells SDL that the rumble was accepted.
int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<std::vector<Motors>*>(userdata)->push_back({low, high});
  return 0;
}

class RumbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    // Clears the whole description first, so the callbacks not set below stay null.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    desc.userdata = &calls;
    desc.Rumble = &RecordRumble;
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
  }
  // Runs even when SetUp skipped or failed, hence the two guards. The pad is closed before its
  // device is detached, and the device goes while `calls`, which RecordRumble writes to, still
  // exists.
  void TearDown() override {
    if (pad) SDL_GameControllerClose(pad);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // Kept out of SetUp so that a test can have a pad attached but not open.
  void Open() {
    ASSERT_TRUE(SDL_IsGameController(device));
    pad = SDL_GameControllerOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
  }
  // Scales 0..1 to the motor range, rounding to nearest: 0.5 gives 32767.5 + 0.5 = 32768, and 1.0
  // gives 65535.5, cut to 65535.
  static Uint16 Motor(float v) { return static_cast<Uint16>(v * 65535.0f + 0.5f); }

  std::vector<Motors> calls;
  int device = -1;
  SDL_GameController* pad = nullptr;
};

TEST_F(RumbleTest, EachKindRumblesTheOpenControllerWithItsOwnStrengths) {
  Open();
  SdlRumbleHaptics h;
  // Failure is left out: it is a double pulse and has its own test below.
  const HapticKind kinds[] = {HapticKind::SoftImpact, HapticKind::LightImpact, HapticKind::MediumImpact,
                              HapticKind::HeavyImpact, HapticKind::RigidImpact};
  std::vector<std::pair<Uint16, Uint16>> seen;
  for (HapticKind k : kinds) {
    SCOPED_TRACE(HapticKindName(k));
    calls.clear();
    h.Play(k, 0.0);
    ASSERT_EQ(calls.size(), 1u);
    const RumblePulse p = SdlRumbleHaptics::PatternFor(k).front();
    EXPECT_EQ(calls[0].low, Motor(p.low));
    EXPECT_EQ(calls[0].high, Motor(p.high));
    // Two kinds may share one motor's strength, but not both.
    for (auto& s : seen) EXPECT_FALSE(s.first == calls[0].low && s.second == calls[0].high) << "kinds feel alike";
    seen.push_back({calls[0].low, calls[0].high});
  }
}

TEST_F(RumbleTest, FailureIsADoublePulseOnRealTime) {
  Open();
  Engine e;
  Haptics& h = e.System<Haptics>();
  h.UseSdlRumble();
  // Counts entries with either motor running, so stops do not count as pulses.
  auto pulses = [&] {
    return std::count_if(calls.begin(), calls.end(), [](const Motors& m) { return m.low > 0 || m.high > 0; });
  };
  h.Play(HapticKind::Failure);
  EXPECT_EQ(pulses(), 1) << "the first pulse at once";
  e.time().timeScale = 0.0f;  // a frozen game still feels it
  // 9 frames are 0.15 s, inside the gap; the 12 below bring it to 0.35 s, by when the second pulse
  // must have begun.
  for (int i = 0; i < 9; ++i) e.Step(1.0f / 60.0f);
  EXPECT_EQ(pulses(), 1) << "the gap";
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().low, 0) << "motors stopped between the pulses";
  for (int i = 0; i < 12; ++i) e.Step(1.0f / 60.0f);
  EXPECT_EQ(pulses(), 2) << "the second pulse";
}

// SetUp has attached the pad, but Open is not called, and only an open controller may rumble.
TEST_F(RumbleTest, WithoutAnOpenControllerNothingHappens) {
  SdlRumbleHaptics h;
  h.Play(HapticKind::HeavyImpact, 0.0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(SdlRumbleHaptics::ActiveController(), nullptr);
}

TEST(HapticsTest, AnUnconfiguredEngineRecordsAndNeverReachesADevice) {
  TestWorld w;
  Haptics& h = w.engine().System<Haptics>();
  h.Play(HapticKind::RigidImpact);
  ASSERT_NE(h.backend_as<RecordingHaptics>(), nullptr);
  EXPECT_EQ(h.backend_as<RecordingHaptics>()->played, std::vector<HapticKind>{HapticKind::RigidImpact});
  SdlRumbleHaptics sdl;
  sdl.Play(HapticKind::HeavyImpact, 0.0);  // the subsystem is not up: a no-op, no crash
}

}  // namespace
}  // namespace brim
