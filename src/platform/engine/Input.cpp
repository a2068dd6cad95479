/*
 * Keeps the state of keys, pointer, extra fingers and pad between the calls that feed it and the
 * code that reads it. Feeding calls update held states and raise down/up edges through Btn::Set,
 * and presses and text also queue as events. Held states, positions and axes outlast the frame;
 * edges, events and scroll last until EndFrame, which therefore has to run after the frame's
 * readers and before new input is fed.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <cmath>

namespace brim {
namespace {
constexpr const char* kKeyNames[] = {
    "Unknown", "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Home", "End", "Delete"};
// Checks the count only: names must also stay in the order of Key, because KeyName and KeyFromName
// use the enum value as index.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));
constexpr float kDeadZone = 0.15f;
}  // namespace

const char* KeyName(Key k) { return kKeyNames[static_cast<size_t>(k)]; }

Key KeyFromName(std::string_view name) {
  auto lower = [](std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
  };
  std::string n = lower(name);
  // Aliases missing from the table; "shift" means the left key alone.
  if (n == "enter") return Key::Return;
  if (n == "esc") return Key::Escape;
  if (n == "shift") return Key::LeftShift;
  if (n == "del") return Key::Delete;
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
    if (lower(kKeyNames[i]) == n) return static_cast<Key>(i);
  return Key::Unknown;
}

void Input::SetKey(Key k, bool down) {
  if (k == Key::Unknown) return;
  // Must run before Set, which overwrites held: a second SetKey(k, true) without a release queues
  // no event.
  if (down && !keys_[idx(k)].held) events_.push_back({k, false, {}});
  keys_[idx(k)].Set(down);
}
void Input::PressKey(Key k, bool repeat) {
  if (k != Key::Unknown) events_.push_back({k, repeat, {}});
}
void Input::TypeText(std::string utf8) {
  if (!utf8.empty()) events_.push_back({Key::Unknown, false, std::move(utf8)});
}
void Input::SetPointer(glm::vec2 p) {
  pointerPos_ = p;
  pointerSeen_ = true;
}

void Input::SetExtraFinger(long long fingerId, glm::vec2 p) {
  auto it = std::find_if(extra_.begin(), extra_.end(), [&](const auto& f) { return f.first == fingerId; });
  if (it == extra_.end()) extra_.emplace_back(fingerId, p);
  else it->second = p;
  // Rebuilt from extra_ on each change so both lists keep the same order.
  extraPositions_.clear();
  for (auto& f : extra_) extraPositions_.push_back(f.second);
}

void Input::ReleaseExtraFinger(long long fingerId) {
  std::erase_if(extra_, [&](const auto& f) { return f.first == fingerId; });
  extraPositions_.clear();
  for (auto& f : extra_) extraPositions_.push_back(f.second);
}
void Input::SetPointerButton(bool down) {
  pointer_.Set(down);
  pointerSeen_ = true;
}
void Input::SetPadButton(PadButton b, bool down) { pad_[static_cast<int>(b)].Set(down); }
void Input::SetPadAxis(PadAxis a, float v) { axes_[static_cast<int>(a)] = std::clamp(v, -1.0f, 1.0f); }

void Input::EndFrame() {
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& b : pad_) b.down = b.up = false;
  pointer_.down = pointer_.up = false;
  // Sets the baseline for GetTouch, which reports Moved when the position differs from the one at
  // the last frame end.
  pointerPrev_ = pointerPos_;
  events_.clear();
  scroll_ = glm::vec2(0.0f);
}

void Input::ReleaseAll() {
  // Going through Set gives whatever was held an up edge, so readers see the release until
  // EndFrame.
  for (auto& k : keys_) k.Set(false);
  for (auto& b : pad_) b.Set(false);
  pointer_.Set(false);
  axes_.fill(0.0f);
  extra_.clear();
  extraPositions_.clear();
}

Touch Input::GetTouch(int) const {
  Touch t;
  t.position = pointerPos_;
  // Edges outrank movement: a finger that lands and moves in one frame reports Began.
  if (pointer_.down) t.phase = Touch::Phase::Began;
  else if (pointer_.up) t.phase = Touch::Phase::Ended;
  else if (pointerPos_ != pointerPrev_) t.phase = Touch::Phase::Moved;
  else t.phase = Touch::Phase::Stationary;
  return t;
}

float Input::GetAxis(std::string_view name) const {
  float v = 0.0f;
  float stick = 0.0f;
  if (name == "Horizontal") {
    if (GetKey(Key::Left) || GetKey(Key::A)) v -= 1.0f;
    if (GetKey(Key::Right) || GetKey(Key::D)) v += 1.0f;
    stick = GetPadAxis(PadAxis::LeftX);
  } else if (name == "Vertical") {
    if (GetKey(Key::Down) || GetKey(Key::S)) v -= 1.0f;
    if (GetKey(Key::Up) || GetKey(Key::W)) v += 1.0f;
    stick = -GetPadAxis(PadAxis::LeftY);  // stick up reads negative on pads
  } else {
    return 0.0f;
  }
  // Keys and stick add up: D with the stick at 0.5 makes 1.5, clamped to 1, while A with it gives
  // -0.5. A stick at 0.1 is ignored.
  if (std::fabs(stick) > kDeadZone) v += stick;
  return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace brim
