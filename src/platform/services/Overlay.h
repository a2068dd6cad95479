#pragma once
// Full-screen overlays the services draw over the game (the sandbox store's confirmation,
// house ads). Built from a content template into the persistent scene, so a scene change
// under them does not take them away; keyboard and gamepad work them like the menus do.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

class Engine;
class GameObject;
class Text;
class Button;

class Overlay {
 public:
  // Null (and logged) when the template is missing or broken.
  static GameObject* Spawn(Engine& e, std::string_view resource);
  static Text* TextAt(GameObject* root, std::string_view path);
  static Button* ButtonAt(GameObject* root, std::string_view path);
};

// Keyboard and gamepad over a row of buttons: left/right move the focus, Enter, Space or
// gamepad A press the focused one, Escape, Backspace or gamepad B take `cancel`.
class OverlayKeys {
 public:
  std::vector<Ref<Button>> row;
  Ref<Button> cancel;
  int focus = 0;
  // Reads this frame's input; presses at most one button.
  void Update(Engine& e);
  Button* focused() const;
};

}  // namespace brim
