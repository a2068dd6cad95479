#pragma once
// Turns pointer input into widget events, once a frame before physics (engine system:
// engine.System<UIEventSystem>(); a canvas creates it when it is enabled).
//
// Hit testing: root canvases from the highest sortingOrder down; inside a canvas, later
// siblings are above earlier ones and children above their parent. The topmost graphic with
// raycastTarget whose rect holds the pointer is hit. Inactive objects, disabled components,
// subtrees under an opacity group that does not block raycasts, and parts clipped by a
// RectMask2D are never hit. Positions are screen pixels, origin top-left, y down.
//
// The engine's input has no text events: the app queues typed text, backspace and enter
// here, and they go to the focused input field.
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/PointerEventData.h"

namespace brim {

class Canvas;
class Graphic;
class Selectable;

class UIEventSystem : public EngineSystem {
 public:
  explicit UIEventSystem(Engine& engine) : engine_(engine) {}

  void EarlyUpdate() override;

  // Topmost raycast target under a screen point, or null.
  Graphic* RaycastGraphic(glm::vec2 screenPos) const;
  GameObject* HitTest(glm::vec2 screenPos) const;
  bool IsPointerOverUI() const { return HitTest(engine_.input().mousePosition()) != nullptr; }
  // Root canvases, topmost first.
  std::vector<Canvas*> Canvases() const;

  // Selection is keyboard focus: a press selects the pressed widget (if interactable) and
  // deselects the previous one.
  Selectable* selected() const { return selected_.get(); }
  void SetSelected(Selectable* s);

  // --- text input, fed by the app ---
  void PushText(std::string utf8);
  void PushBackspace();
  void PushSubmit();

  // Pointer travel (screen pixels) before a press turns into a drag.
  float dragThreshold = 10.0f;
  bool dragging() const { return dragging_; }
  // The last object whose handler took a click, and how many clicks were delivered.
  GameObject* lastClicked() const { return lastClicked_.get(); }
  long clickCount() const { return clickCount_; }

  void RegisterCanvas(Canvas* c);
  void UnregisterCanvas(Canvas* c);

 private:
  struct TextEvent {
    enum class Kind { Text, Backspace, Submit } kind;
    std::string text;
  };
  void DeliverText();
  void PointerDown(glm::vec2 pos);
  void PointerMove(glm::vec2 pos);
  void PointerUp(glm::vec2 pos);
  PointerEventData EventAt(glm::vec2 pos);
  // Nearest component from `o` upwards that takes presses (or drags).
  static Component* FindHandler(GameObject* o, bool drag);

  Engine& engine_;
  std::vector<Ref<Canvas>> canvases_;
  long nextCanvasOrder_ = 0;
  Ref<Selectable> selected_;
  std::vector<TextEvent> text_;

  bool pointerActive_ = false;  // a press that began this system's tracking
  Ref<Component> press_;
  Ref<Component> drag_;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  glm::vec2 pressPos_{0.0f};
  glm::vec2 lastPos_{0.0f};
  Ref<GameObject> lastClicked_;
  long clickCount_ = 0;
};

}  // namespace brim
