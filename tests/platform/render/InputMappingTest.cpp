// SDL events into the engine's input: the key table against the vehicle kit's bindings, the
// pointer from mouse and touch, text into a focused field, focus changes, and hot-plugged pads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/render/KeyBindings.h"
#include "platform/render/SdlInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/InputManager.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Each test builds SDL events by hand, passes them straight to SdlInput::Handle and reads the
// effect further on, so no SDL event queue or real pad takes part. State comes out through the
// engine's Input, through the CarInputs that InputManager works out from it, or as front-end
// actions. Those actions leave by two routes: keys wait for TakeKeyActions, while pad buttons give
// theirs as Handle's return value. Running a frame with w.Frames(1) ends the current batch of key
// and wheel events, so checks on those must come before it and checks on components that act
// during a frame after it.
SDL_Event KeyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  // Only the scancode is filled in, not keysym.sym, so these tests cover lookup by physical key
  // position and not by the letter a keyboard layout gives.
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

SDL_Event PadButtonEvent(int instance, SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = instance;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

SDL_Event PadAxisEvent(int instance, SDL_GameControllerAxis a, int value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = instance;
  e.caxis.axis = static_cast<Uint8>(a);
  // SDL reports axes as signed 16-bit numbers, so callers must keep value within -32768 to 32767.
  e.caxis.value = static_cast<Sint16>(value);
  return e;
}

SDL_Event DeviceEvent(Uint32 type, int which) {
  SDL_Event e{};
  e.type = type;
  // The meaning of this number depends on the type: a device index when a pad is added, but an
  // instance id when it is removed. The same fake pad is therefore added as 0 and removed as 100.
  e.cdevice.which = which;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// Pads without hardware: device index i opens as instance 100 + i.
struct FakePads {
  std::vector<int> opened, closed;
  // The callbacks hold a pointer to this object, so it must stay where it is for as long as the
  // SdlInput using them. Opening the same device again gives the same id, which lets a second
  // report be recognised as the same pad.
  SdlInput::PadPort Port() {
    return {[this](int device) {
              opened.push_back(100 + device);
              return 100 + device;
            },
            [this](int id) { closed.push_back(id); }};
  }
};

class InputMappingTest : public ::testing::Test {
 protected:
  TestWorld w;
  FakePads pads;
  // Declared last because it is built from the two members above; it is also destroyed first,
  // while the engine and the pad callbacks still exist.
  SdlInput input{w.engine(), pads.Port()};
  Input& in() { return w.engine().input(); }
  // Refreshes the manager by hand, so a test sees the effect of an event without running a frame.
  // Some tests call it for the refresh alone. The result is a reference, so a caller that wants to
  // keep a state copies it.
  const CarInputs& car() {
    w.engine().System<InputManager>().Refresh();
    return w.engine().System<InputManager>().inputs();
  }
};

// The numbers are what the car should read while the key is held. Steer is signed, -1 for left and
// 1 for right; the others go from 0 to 1.
struct DriveCase {
  const char* name;
  SDL_Scancode scancode;
  float throttle, brake, steer, handbrake, boost;
};

TEST_F(InputMappingTest, DrivingKeysReachTheCarInputs) {
  const DriveCase cases[] = {
      {"up", SDL_SCANCODE_UP, 1, 0, 0, 0, 0},       {"w", SDL_SCANCODE_W, 1, 0, 0, 0, 0},
      {"down", SDL_SCANCODE_DOWN, 0, 1, 0, 0, 0},   {"s", SDL_SCANCODE_S, 0, 1, 0, 0, 0},
      {"left", SDL_SCANCODE_LEFT, 0, 0, -1, 0, 0},  {"a", SDL_SCANCODE_A, 0, 0, -1, 0, 0},
      {"right", SDL_SCANCODE_RIGHT, 0, 0, 1, 0, 0}, {"d", SDL_SCANCODE_D, 0, 0, 1, 0, 0},
      {"space", SDL_SCANCODE_SPACE, 0, 0, 0, 1, 0}, {"left shift", SDL_SCANCODE_LSHIFT, 0, 0, 0, 0, 1},
      {"right shift", SDL_SCANCODE_RSHIFT, 0, 0, 0, 0, 1},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    input.Handle(KeyEvent(c.scancode, true));
    CarInputs held = car();
    EXPECT_EQ(held.throttle, c.throttle);
    EXPECT_EQ(held.brake, c.brake);
    EXPECT_EQ(held.steer, c.steer);
    EXPECT_EQ(held.handbrake, c.handbrake);
    EXPECT_EQ(held.boost, c.boost);
    // The key must come up before the next row: W left down would still give throttle 1 when the
    // brake keys are tried.
    input.Handle(KeyEvent(c.scancode, false));
    CarInputs released = car();
    // None of these four goes below zero in the table, so one sum can check them all. Steer is
    // checked apart because its -1 could cancel a stuck 1 here.
    EXPECT_EQ(released.throttle + released.brake + released.handbrake + released.boost, 0.0f);
    EXPECT_EQ(released.steer, 0.0f);
  }
}

TEST_F(InputMappingTest, ControllerButtonsFollowTheTableKeysAndPadButtons) {
  // Each on-screen control's default key and pad button are in the table for the same purpose,
  // and holding them through SDL holds the control.
  struct Case {
    ControllerButtonType type;
    const char* purposeKey;  // what the table says the key is for
    // Kept apart from the key's purpose because the two tables word one control differently:
    // "throttle" for the key, "gas" for the pad button.
    const char* purposePad;
  };
  const Case cases[] = {
      {ControllerButtonType::Gas, "throttle", "gas"},
      {ControllerButtonType::Brake, "brake", "brake"},
      {ControllerButtonType::Left, "steer left", "steer left"},
      {ControllerButtonType::Right, "steer right", "steer right"},
      {ControllerButtonType::Handbrake, "handbrake", "handbrake"},
      {ControllerButtonType::Boost, "boost", "boost"},
  };
  // Opens the fake pad as instance 100, the id that the button events below must carry to be
  // accepted.
  input.Handle(DeviceEvent(SDL_CONTROLLERDEVICEADDED, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.purposeKey);
    auto* b = w.Create("Button")->AddComponent<ControllerButton>();
    b->type = c.type;
    const Key key = b->boundKey();
    EXPECT_STREQ(KeyBindings::PurposeOf(key), c.purposeKey);
    // Looks the table up backwards, from engine key to scancode. If several rows share a key, the
    // last one is used.
    const KeyBinding* row = nullptr;
    for (const KeyBinding& k : KeyBindings::Keys())
      if (k.key == key) row = &k;
    ASSERT_NE(row, nullptr);
    input.Handle(KeyEvent(row->scancode, true));
    // Called for its refresh; held() is checked only after the manager has taken in the new key
    // state.
    car();
    EXPECT_TRUE(b->held());
    input.Handle(KeyEvent(row->scancode, false));
    car();
    EXPECT_FALSE(b->held());

    const PadBinding* pad = nullptr;
    for (const PadBinding& p : KeyBindings::PadButtons())
      if (static_cast<int>(p.pad) == b->boundPadButton()) pad = &p;
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(pad->purpose, c.purposePad);
    input.Handle(PadButtonEvent(100, pad->button, true));
    car();
    EXPECT_TRUE(b->held());
    input.Handle(PadButtonEvent(100, pad->button, false));
    car();
    EXPECT_FALSE(b->held());
    // The button goes before the next one is made, so each row tests one control alone.
    w.engine().Destroy(b->gameObject());
    w.Frames(1);
  }
}

TEST_F(InputMappingTest, FrontEndKeysComeBackAsActionsOncePerPress) {
  struct Case {
    SDL_Scancode sc;
    FrontendAction action;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, FrontendAction::Back},       {SDL_SCANCODE_F12, FrontendAction::Screenshot},
      {SDL_SCANCODE_F3, FrontendAction::FrameOverlay},   {SDL_SCANCODE_F11, FrontendAction::Fullscreen},
      {SDL_SCANCODE_C, FrontendAction::Camera},
  };
  using Actions = std::vector<FrontendAction>;
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.sc));
    input.Handle(KeyEvent(c.sc, true));
    EXPECT_EQ(input.TakeKeyActions(), Actions{c.action});
    // The key stays down across this frame, so the next event is a repeat in a later frame and
    // must not count as a new press.
    w.Frames(1);
    input.Handle(KeyEvent(c.sc, true, /*repeat=*/true));
    EXPECT_EQ(input.TakeKeyActions(), Actions{}) << "held or repeating is still one press";
    input.Handle(KeyEvent(c.sc, false));
    EXPECT_EQ(input.TakeKeyActions(), Actions{});
    w.Frames(1);
    // Pressed and released between two looks still counts.
    input.Handle(KeyEvent(c.sc, true));
    input.Handle(KeyEvent(c.sc, false));
    EXPECT_EQ(input.TakeKeyActions(), Actions{c.action});
    w.Frames(1);
  }
  // An automation script holds keys through the engine's input, not SDL: that counts too.
  in().SetKey(Key::C, true);
  // The action is taken only after a frame has run, so a press must outlast the frame it was made
  // in.
  w.Frames(1);
  EXPECT_EQ(input.TakeKeyActions(), Actions{FrontendAction::Camera});
  // Taking the actions empties the list, so a second look at the same press finds nothing.
  EXPECT_EQ(input.TakeKeyActions(), Actions{});
  in().SetKey(Key::C, false);
  input.Handle(KeyEvent(SDL_SCANCODE_W, true));
  EXPECT_EQ(input.TakeKeyActions(), Actions{}) << "driving keys are the game's, not the front end's";
  // The keypad's Enter shares the engine key of the main Return, while a scancode with no engine
  // key gives Unknown.
  EXPECT_EQ(KeyBindings::KeyFor(SDL_SCANCODE_KP_ENTER), Key::Return);
  EXPECT_EQ(KeyBindings::KeyFor(SDL_SCANCODE_PRINTSCREEN), Key::Unknown);
  // Every engine key has a scancode, so scripts and bindings can name any of them.
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    bool found = false;
    // The walk covers 1 up to Count - 1, so a key added to the enum before Count but given no row
    // in the table fails here under its own name.
    for (const KeyBinding& b : KeyBindings::Keys()) found |= static_cast<int>(b.key) == k;
    EXPECT_TRUE(found) << KeyName(static_cast<Key>(k));
  }
}

TEST_F(InputMappingTest, MouseAndTheFirstFingerDriveThePointer) {
  // Touch positions arrive as fractions of the window and need its size to become pixels; mouse
  // positions are pixels already.
  input.SetWindowSize(800, 600);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 120;
  e.button.y = 45;
  input.Handle(e);
  EXPECT_TRUE(in().GetMouseButtonDown());
  EXPECT_EQ(in().mousePosition(), glm::vec2(120, 45));
  e.type = SDL_MOUSEBUTTONUP;
  input.Handle(e);
  EXPECT_FALSE(in().GetMouseButton());
  w.Frames(1);

  // The right button is not the pointer.
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input.Handle(e);
  EXPECT_FALSE(in().GetMouseButton());

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  input.Handle(f);
  EXPECT_TRUE(in().GetMouseButton());
  // 0.5 of 800 is 400 and 0.25 of 600 is 150.
  EXPECT_EQ(in().mousePosition(), glm::vec2(400, 150));
  // SDL's mouse copy of the touch is not counted again.
  SDL_Event copy{};
  copy.type = SDL_MOUSEMOTION;
  // This id marks mouse events that SDL makes from touches. The position (1, 1) is far from the
  // finger, so a copy that got through would show.
  copy.motion.which = SDL_TOUCH_MOUSEID;
  copy.motion.x = 1;
  copy.motion.y = 1;
  input.Handle(copy);
  EXPECT_EQ(in().mousePosition(), glm::vec2(400, 150));
  // A second finger does not steal the pointer; lifting the first releases it.
  SDL_Event second = f;
  second.tfinger.fingerId = 8;
  // If this finger were followed, the pointer would jump to x = 720, which is 0.9 of 800.
  second.tfinger.x = 0.9f;
  input.Handle(second);
  EXPECT_EQ(in().mousePosition(), glm::vec2(400, 150));
  f.type = SDL_FINGERUP;
  // The lift carries a position of its own, and the pointer takes it before resting: 0.25 of 800
  // is 200. Finger 8 is still down at this point, yet it does not take over the press.
  f.tfinger.x = 0.25f;
  input.Handle(f);
  EXPECT_FALSE(in().GetMouseButton());
  EXPECT_EQ(in().mousePosition(), glm::vec2(200, 150));
}

TEST_F(InputMappingTest, TypingGoesToTheFocusedField) {
  GameObject* canvas = w.Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* field = w.Create("Name", canvas)->AddComponent<InputField>();
  w.Frames(1);
  w.engine().System<UIEventSystem>().SetSelected(field);
  EXPECT_FALSE(field->isFocused()) << "the focus alone starts no edit";
  field->ActivateInputField();
  ASSERT_TRUE(field->isFocused());

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The last two bytes are one UTF-8 character, so the field gets four characters in five bytes.
  // Two deletions must leave "An"; deleting byte by byte would leave "Ana".
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "Ana\xC3\xAF");
  input.Handle(t);
  input.Handle(KeyEvent(SDL_SCANCODE_BACKSPACE, true));
  // Editing keys act on repeats, unlike the front-end keys, which count one press however long
  // they are held.
  input.Handle(KeyEvent(SDL_SCANCODE_BACKSPACE, true, /*repeat=*/true));  // held: deletes again
  input.Handle(KeyEvent(SDL_SCANCODE_BACKSPACE, false));
  w.Frames(1);
  EXPECT_EQ(field->text(), "An");
  std::string ended;
  // The listener writes to a local by reference, so the edit has to end inside this test, which
  // Return brings about.
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  input.Handle(KeyEvent(SDL_SCANCODE_RETURN, true));
  w.Frames(1);
  EXPECT_EQ(ended, "An");
  EXPECT_FALSE(field->isFocused());
}

TEST_F(InputMappingTest, KeyRepeatsAndTheWheelReachTheEngine) {
  input.Handle(KeyEvent(SDL_SCANCODE_DOWN, true));
  input.Handle(KeyEvent(SDL_SCANCODE_DOWN, true, /*repeat=*/true));
  input.Handle(KeyEvent(SDL_SCANCODE_HOME, true));
  // Stops the test here if the count is wrong, since the checks below index into the list. Repeats
  // get entries of their own, in order of arrival.
  ASSERT_EQ(in().keyEvents().size(), 3u);
  EXPECT_FALSE(in().keyEvents()[0].repeat);
  EXPECT_TRUE(in().keyEvents()[1].repeat);
  EXPECT_EQ(in().keyEvents()[2].key, Key::Home);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  input.Handle(wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports it the other way
  wheel.wheel.y = 1;
  input.Handle(wheel);
  // Wheel steps add up within a frame, and a flipped step counts with its sign turned: 2 - 1 = 1.
  EXPECT_EQ(in().scrollDelta(), glm::vec2(0, 1));
  w.Frames(1);
  // The list holds events and not key state, so it empties even though Down and Home were never
  // released.
  EXPECT_TRUE(in().keyEvents().empty());
  EXPECT_EQ(in().scrollDelta(), glm::vec2(0));
}

class FocusProbe : public Component {
 public:
  // Keeps each call in order, so a doubled report shows as well as a missing one.
  std::vector<bool> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

TEST_F(InputMappingTest, FocusChangesReachComponentsOnceAndLosingFocusReleasesKeys) {
  auto* probe = w.Create("Probe")->AddComponent<FocusProbe>();
  input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // repeated by some window managers
  input.Handle(KeyEvent(SDL_SCANCODE_W, true));
  // Makes sure the key really is down first; otherwise the release check below would pass without
  // proving anything.
  ASSERT_TRUE(in().GetKey(Key::W));
  input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(in().GetKey(Key::W));  // its key-up will go to the other window
  // Had the repeated gain been passed on, this would read true, true, false.
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));

  EXPECT_FALSE(input.quitRequested());
  input.Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(input.quitRequested());
}

TEST_F(InputMappingTest, PadsPlugInAndOutAndOnlyOpenPadsCount) {
  EXPECT_FALSE(in().padConnected());
  input.Handle(DeviceEvent(SDL_CONTROLLERDEVICEADDED, 0));
  // The second opening returns 100 again, so it is closed once and the count stays at 1 with the
  // pad still usable.
  input.Handle(DeviceEvent(SDL_CONTROLLERDEVICEADDED, 0));  // reported twice at start-up
  EXPECT_TRUE(in().padConnected());
  EXPECT_EQ(input.padCount(), 1);
  EXPECT_EQ(pads.closed, std::vector<int>{100});  // the extra reference is dropped

  struct AxisCase {
    SDL_GameControllerAxis axis;
    int raw;
    PadAxis pad;
    float value;
  };
  const AxisCase axes[] = {
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, PadAxis::RightTrigger, 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, PadAxis::LeftTrigger, 0.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, PadAxis::LeftX, -1.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, 16384, PadAxis::LeftY, 0.5f},
  };
  for (const AxisCase& a : axes) {
    input.Handle(PadAxisEvent(100, a.axis, a.raw));
    // The tolerance allows for scaling by 32767 or by 32768: 16384 gives about 0.500015 with the
    // first and exactly 0.5 with the second.
    EXPECT_NEAR(in().GetPadAxis(a.pad), a.value, 1e-3f) << static_cast<int>(a.pad);
  }
  // The loop left the right trigger and the left stick at their ends, and the car reads both: full
  // throttle and full left.
  EXPECT_EQ(car().throttle, 1.0f);
  EXPECT_EQ(car().steer, -1.0f);

  // A controller that is not open (a joystick SDL cannot map) is ignored.
  input.Handle(PadButtonEvent(555, SDL_CONTROLLER_BUTTON_B, true));
  EXPECT_FALSE(in().GetPadButton(PadButton::East));
  // The same button from the open pad does register, which shows that the id alone made the
  // difference.
  input.Handle(PadButtonEvent(100, SDL_CONTROLLER_BUTTON_B, true));
  EXPECT_TRUE(in().GetPadButton(PadButton::East));
  EXPECT_EQ(input.Handle(PadButtonEvent(100, SDL_CONTROLLER_BUTTON_BACK, true)), FrontendAction::Back);
  EXPECT_EQ(input.Handle(PadButtonEvent(100, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true)), FrontendAction::Camera);

  // B and the right trigger are still held here. No release events follow an unplugged pad, so
  // removal itself must clear them, or the car would keep throttle 1.
  input.Handle(DeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 100));
  EXPECT_FALSE(in().padConnected());
  EXPECT_FALSE(in().GetPadButton(PadButton::East));
  EXPECT_EQ(in().GetPadAxis(PadAxis::RightTrigger), 0.0f);
  EXPECT_EQ(car().throttle, 0.0f);
}

}  // namespace
}  // namespace brim
