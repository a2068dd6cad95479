/*
 * Translates SDL's keyboard and controller codes into the program's own keys, buttons and axes,
 * and tells which frontend action or purpose belongs to each. Two constant tables hold the
 * bindings, and the lookups scan them from the top, so a new binding needs just a new row. An
 * event takes two steps: the SDL code becomes a Key or PadButton, which then gives the action.
 * Nothing here changes at run time, so the calls can come in any order.
 */
#include "platform/render/KeyBindings.h"

#include <algorithm>

namespace brim {
namespace {

using A = FrontendAction;

// Driving keys first: the vehicle kit reads arrows or WASD for throttle, brake and steering,
// Space for the handbrake and Shift for boost.
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_UP, Key::Up, A::None, "throttle"},
    {SDL_SCANCODE_W, Key::W, A::None, "throttle"},
    {SDL_SCANCODE_DOWN, Key::Down, A::None, "brake"},
    {SDL_SCANCODE_S, Key::S, A::None, "brake"},
    {SDL_SCANCODE_LEFT, Key::Left, A::None, "steer left"},
    {SDL_SCANCODE_A, Key::A, A::None, "steer left"},
    {SDL_SCANCODE_RIGHT, Key::Right, A::None, "steer right"},
    {SDL_SCANCODE_D, Key::D, A::None, "steer right"},
    {SDL_SCANCODE_SPACE, Key::Space, A::None, "handbrake"},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift, A::None, "boost"},
    {SDL_SCANCODE_RSHIFT, Key::RightShift, A::None, "boost"},
    {SDL_SCANCODE_C, Key::C, A::Camera, "change camera"},
    {SDL_SCANCODE_ESCAPE, Key::Escape, A::Back, "back; pause and resume in a race (quits where the screen has no way back)"},
    {SDL_SCANCODE_F12, Key::F12, A::Screenshot, "screenshot"},
    {SDL_SCANCODE_F3, Key::F3, A::FrameOverlay, "frame-time overlay"},
    {SDL_SCANCODE_F11, Key::F11, A::Fullscreen, "fullscreen"},
    {SDL_SCANCODE_RETURN, Key::Return, A::None, "press the focused button"},
    {SDL_SCANCODE_KP_ENTER, Key::Return, A::None, "confirm"},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace, A::None, "back, or delete while typing"},
    {SDL_SCANCODE_DELETE, Key::Delete, A::None, "delete while typing"},
    {SDL_SCANCODE_HOME, Key::Home, A::None, "start of the text"},
    {SDL_SCANCODE_END, Key::End, A::None, "end of the text"},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
    {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_B, Key::B}, {SDL_SCANCODE_E, Key::E}, {SDL_SCANCODE_F, Key::F}, {SDL_SCANCODE_G, Key::G},
    {SDL_SCANCODE_H, Key::H}, {SDL_SCANCODE_I, Key::I}, {SDL_SCANCODE_J, Key::J}, {SDL_SCANCODE_K, Key::K},
    {SDL_SCANCODE_L, Key::L}, {SDL_SCANCODE_M, Key::M}, {SDL_SCANCODE_N, Key::N}, {SDL_SCANCODE_O, Key::O},
    {SDL_SCANCODE_P, Key::P, A::None, "pause and resume in a race"}, {SDL_SCANCODE_Q, Key::Q}, {SDL_SCANCODE_R, Key::R, A::None, "rescue a stuck or overturned car in a race"}, {SDL_SCANCODE_T, Key::T},
    {SDL_SCANCODE_U, Key::U}, {SDL_SCANCODE_V, Key::V}, {SDL_SCANCODE_X, Key::X}, {SDL_SCANCODE_Y, Key::Y},
    {SDL_SCANCODE_Z, Key::Z},
    {SDL_SCANCODE_0, Key::Num0}, {SDL_SCANCODE_1, Key::Num1}, {SDL_SCANCODE_2, Key::Num2},
    {SDL_SCANCODE_3, Key::Num3}, {SDL_SCANCODE_4, Key::Num4}, {SDL_SCANCODE_5, Key::Num5},
    {SDL_SCANCODE_6, Key::Num6}, {SDL_SCANCODE_7, Key::Num7}, {SDL_SCANCODE_8, Key::Num8},
    {SDL_SCANCODE_9, Key::Num9},
    {SDL_SCANCODE_F1, Key::F1}, {SDL_SCANCODE_F2, Key::F2}, {SDL_SCANCODE_F4, Key::F4},
    {SDL_SCANCODE_F5, Key::F5}, {SDL_SCANCODE_F6, Key::F6}, {SDL_SCANCODE_F7, Key::F7},
    {SDL_SCANCODE_F8, Key::F8}, {SDL_SCANCODE_F9, Key::F9}, {SDL_SCANCODE_F10, Key::F10},
};

// The kit's pad defaults: A gas, X brake, B handbrake, LB boost, d-pad steering; triggers and
// the left stick are analog. In menus the UI event system reads the same buttons: A presses,
// B goes back, d-pad and stick move the focus.
constexpr PadBinding kPad[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::South, A::None, "gas"},
    {SDL_CONTROLLER_BUTTON_B, PadButton::East, A::None, "handbrake"},
    {SDL_CONTROLLER_BUTTON_X, PadButton::West, A::None, "brake"},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::North, A::None, "rescue a stuck or overturned car in a race"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder, A::None, "boost"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder, A::Camera, "change camera"},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start, A::None, "pause and resume in a race"},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back, A::Back, "back (quits where the screen has no way back)"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft, A::None, "steer left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight, A::None, "steer right"},
};

}  // namespace

// The spans view constant tables that last as long as the program, so callers may keep them.
std::span<const KeyBinding> KeyBindings::Keys() { return kKeys; }
std::span<const PadBinding> KeyBindings::PadButtons() { return kPad; }

// Scancodes name a key's position, not its letter, so the WASD block stays in place on other
// keyboard layouts. Several scancodes may give one Key: Return and the keypad's Enter both become
// Key::Return. A scancode without a row gives Key::Unknown.
Key KeyBindings::KeyFor(SDL_Scancode scancode) {
  for (const KeyBinding& b : kKeys)
    if (b.scancode == scancode) return b.key;
  return Key::Unknown;
}

// Rows without an action are passed over rather than ending the search, so a key listed twice gets
// its action from whichever row has one. The driving keys give None, as they have a purpose text
// but no frontend action.
FrontendAction KeyBindings::ActionFor(Key key) {
  for (const KeyBinding& b : kKeys)
    if (b.key == key && b.action != A::None) return b.action;
  return A::None;
}

// The first row wins here, so for Key::Return the text is "press the focused button", not the
// keypad row's "confirm". An unlisted key gives an empty string, never null.
const char* KeyBindings::PurposeOf(Key key) {
  for (const KeyBinding& b : kKeys)
    if (b.key == key) return b.purpose;
  return "";
}

// Empty for buttons without a row, such as the stick clicks, so callers must check before using
// the result.
std::optional<PadButton> KeyBindings::PadButtonFor(SDL_GameControllerButton button) {
  for (const PadBinding& b : kPad)
    if (b.button == button) return b.pad;
  return std::nullopt;
}

// Unlike the key version this stops at the first row for the button, even if its action is None.
// That is enough while each button has a single row; a second one would be ignored.
FrontendAction KeyBindings::ActionFor(PadButton button) {
  for (const PadBinding& b : kPad)
    if (b.pad == button) return b.action;
  return A::None;
}

// Empty for SDL's invalid-axis marker and for any other value outside the six listed axes.
std::optional<PadAxis> KeyBindings::PadAxisFor(SDL_GameControllerAxis axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

// For a stick, -32768 gives -1, 32767 gives 1 and -16384 gives -0.5. Triggers are one-sided, so a
// negative reading becomes 0. No dead zone is applied: a stick slightly off centre yields a small
// non-zero value.
float KeyBindings::AxisValue(PadAxis axis, int raw) {
  // SDL's range is -32768..32767; dividing by the larger side keeps full deflection at 1.
  const float v = static_cast<float>(raw) / (raw < 0 ? 32768.0f : 32767.0f);
  if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) return std::clamp(v, 0.0f, 1.0f);
  return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace brim
