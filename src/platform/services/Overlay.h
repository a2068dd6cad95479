#pragma once
// Full-screen overlays the services draw over the game (the sandbox store's confirmation,
// house ads). Built from a content template into the persistent scene, so a scene change
// under them does not take them away. Their root is a modal cancel handler: focus stays
// inside while they are up, Enter / Space / pad A press the focused button and Escape /
// Backspace / pad B go to `onCancel`.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"

namespace brim {

class Engine;
class GameObject;
class Text;
class Button;

class Overlay {
 public:
  // Null (and logged) when the template is missing or broken.
  static GameObject* Spawn(Engine& e, std::string_view resource, std::function<void()> onCancel);
  static Text* TextAt(GameObject* root, std::string_view path);
  static Button* ButtonAt(GameObject* root, std::string_view path);
};

}  // namespace brim
