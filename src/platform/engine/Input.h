#pragma once
// Input state for one frame. The app (SDL events) and tests (direct calls, automation
// scripts) feed it; components read it. Edge flags (down/up this frame) clear at frame end.
#include <glm/glm.hpp>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brim {

enum class Key {
  Unknown = 0,
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftCtrl, RightCtrl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, End, Delete,
  Count
};

enum class PadButton {
  South, East, West, North, LeftShoulder, RightShoulder, Start, Back,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

const char* KeyName(Key k);
Key KeyFromName(std::string_view name);  // "Space", "LeftShift", "A", "F12"; Unknown if none

// One keyboard event of a frame: a key press (key set, text empty) or typed text (key
// Unknown). Menus and text fields read these in order, so a press and a release inside one
// frame still count, and held keys repeat at the system's rate.
struct KeyboardEvent {
  Key key = Key::Unknown;
  bool repeat = false;  // the system's auto-repeat of a held key
  std::string text;     // UTF-8
};

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  // --- feeding (app, tests) ---
  void SetKey(Key k, bool down);
  void SetPointer(glm::vec2 screenPos);
  void SetPointerButton(bool down);
  // Fingers on the screen besides the one that drives the pointer (a touch screen's second,
  // third ... touch), by finger id. The on-screen driving controls take them, so steering,
  // gas and brake work at once; menus follow the pointer alone.
  void SetExtraFinger(long long fingerId, glm::vec2 screenPos);
  void ReleaseExtraFinger(long long fingerId);
  const std::vector<glm::vec2>& extraFingers() const { return extraPositions_; }
  void SetPadConnected(bool on) { padConnected_ = on; }
  void SetPadButton(PadButton b, bool down);
  void SetPadAxis(PadAxis a, float v);
  // A key press event without changing what is held: the system's auto-repeat of a held
  // key, or a synthetic press. SetKey adds the press of a key going down by itself.
  void PressKey(Key k, bool repeat = false);
  // Text the player typed (already composed by the system's keyboard layout and IME).
  void TypeText(std::string utf8);
  // Mouse wheel travel in notches: +y away from the player (scroll up), +x to the right.
  void AddScroll(glm::vec2 notches) { scroll_ += notches; }
  // Called by the engine after the frame: clears this-frame edges.
  void EndFrame();
  void ReleaseAll();

  // --- reading ---
  bool GetKey(Key k) const { return keys_[idx(k)].held; }
  bool GetKeyDown(Key k) const { return keys_[idx(k)].down; }
  bool GetKeyUp(Key k) const { return keys_[idx(k)].up; }
  // This frame's key presses and typed text, in the order they came.
  const std::vector<KeyboardEvent>& keyEvents() const { return events_; }
  glm::vec2 scrollDelta() const { return scroll_; }
  // Pointer 0 is the mouse or the primary touch.
  bool GetMouseButton(int button = 0) const { return button == 0 && pointer_.held; }
  bool GetMouseButtonDown(int button = 0) const { return button == 0 && pointer_.down; }
  bool GetMouseButtonUp(int button = 0) const { return button == 0 && pointer_.up; }
  glm::vec2 mousePosition() const { return pointerPos_; }
  // Whether a pointer (mouse or touch) ever reported in; a run without one (headless, keys
  // and pad only) has nothing to hover or hit.
  bool pointerSeen() const { return pointerSeen_; }
  int touchCount() const { return pointer_.held || pointer_.up ? 1 : 0; }
  Touch GetTouch(int index) const;
  bool padConnected() const { return padConnected_; }
  bool GetPadButton(PadButton b) const { return pad_[static_cast<int>(b)].held; }
  bool GetPadButtonDown(PadButton b) const { return pad_[static_cast<int>(b)].down; }
  bool GetPadButtonUp(PadButton b) const { return pad_[static_cast<int>(b)].up; }
  float GetPadAxis(PadAxis a) const { return axes_[static_cast<int>(a)]; }
  // "Horizontal": left/right arrows, A/D, left stick X. "Vertical": up/down, W/S, stick Y.
  float GetAxis(std::string_view name) const;

 private:
  struct Btn {
    bool held = false, down = false, up = false;
    void Set(bool on) {
      if (on && !held) down = true;
      if (!on && held) up = true;
      held = on;
    }
  };
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  std::array<Btn, static_cast<size_t>(Key::Count)> keys_{};
  std::array<Btn, static_cast<size_t>(PadButton::Count)> pad_{};
  std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
  Btn pointer_;
  glm::vec2 pointerPos_{0.0f};
  glm::vec2 pointerPrev_{0.0f};
  bool pointerSeen_ = false;
  std::vector<std::pair<long long, glm::vec2>> extra_;
  std::vector<glm::vec2> extraPositions_;
  std::vector<KeyboardEvent> events_;
  glm::vec2 scroll_{0.0f};
  bool padConnected_ = false;
};

}  // namespace brim
