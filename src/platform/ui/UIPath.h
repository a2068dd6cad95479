#pragma once
// Reaching widgets the way a player (or an automation script) does: by path and by
// pointer. Taps go through the real pointer path, so a widget covered by another one, or
// one that is not interactable, does not receive them.
#include <glm/glm.hpp>

#include <string>
#include <string_view>

#include "platform/engine/Engine.h"

namespace brim {

class UIPath {
 public:
  // Active object by path, "Canvas/Lobby/StartButton" (null when missing or inactive).
  static GameObject* Find(Engine& e, std::string_view path) { return e.Find(path); }
  template <class T>
  static T* Get(Engine& e, std::string_view path) {
    GameObject* o = Find(e, path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Centre of the object's rect in screen pixels; false when it has no place on a canvas.
  static bool ScreenCenter(const GameObject* o, glm::vec2* out);
  // Presses at a screen point, steps a frame, releases, steps a frame. Returns the object
  // whose widget took the click, or null when nothing did.
  static GameObject* ClickAt(Engine& e, glm::vec2 screenPos, float dt = 1.0f / 60.0f);
  // ClickAt the centre of the widget at `path`; null when missing or the click went
  // elsewhere (a covering widget got it: compare with the object to tell).
  static GameObject* Tap(Engine& e, std::string_view path, float dt = 1.0f / 60.0f);
  // Presses at `from`, moves to `to` in `steps` frames, releases.
  static void Drag(Engine& e, glm::vec2 from, glm::vec2 to, int steps = 10, float dt = 1.0f / 60.0f);
  // Plain text (tags removed) of the first label on the object or below it; "" if none.
  static std::string TextOf(Engine& e, std::string_view path);
};

}  // namespace brim
