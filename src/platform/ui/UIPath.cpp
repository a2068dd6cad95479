#include "platform/ui/UIPath.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

bool UIPath::ScreenCenter(const GameObject* o, glm::vec2* out) {
  if (!o) return false;
  Canvas* c = RectTransform::RootCanvasOf(o);
  if (!c) return false;
  RectFrame f = RectTransform::FrameOf(o);
  *out = c->CanvasToScreen(f.ToCanvas(f.local().center()));
  return true;
}

GameObject* UIPath::ClickAt(Engine& e, glm::vec2 screenPos, float dt) {
  auto& es = e.System<UIEventSystem>();
  // lastClicked keeps its value from earlier clicks, so only a changed count proves that this
  // press was taken.
  long before = es.clickCount();
  e.input().SetPointer(screenPos);
  e.input().SetPointerButton(true);
  e.Step(dt);
  e.input().SetPointerButton(false);
  e.Step(dt);
  return es.clickCount() != before ? es.lastClicked() : nullptr;
}

GameObject* UIPath::Tap(Engine& e, std::string_view path, float dt) {
  // As a player would: once the screen takes input. An opening curtain holds it a moment,
  // and one that starts while the tap is on its way swallows it: tap again once it is open.
  auto& es = e.System<UIEventSystem>();
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (int i = 0; i < 600 && es.inputHeld(); ++i) e.Step(dt);
    glm::vec2 p;
    if (!ScreenCenter(Find(e, path), &p)) return nullptr;
    if (GameObject* hit = ClickAt(e, p, dt)) return hit;
    if (!es.inputHeld()) return nullptr;
  }
  return nullptr;
}

void UIPath::Drag(Engine& e, glm::vec2 from, glm::vec2 to, int steps, float dt) {
  // At least one move is made, which also keeps the division below from being by zero. From 0 to
  // 100 in 4 steps the pointer visits 25, 50, 75 and 100.
  steps = std::max(steps, 1);
  e.input().SetPointer(from);
  e.input().SetPointerButton(true);
  e.Step(dt);
  for (int i = 1; i <= steps; ++i) {
    e.input().SetPointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    e.Step(dt);
  }
  e.input().SetPointerButton(false);
  e.Step(dt);
}

std::string UIPath::TextOf(Engine& e, std::string_view path) {
  GameObject* o = Find(e, path);
  Text* t = o ? o->GetComponentInChildren<Text>() : nullptr;
  return t ? t->plainText() : std::string();
}

}  // namespace brim
