#pragma once
// Turns pointer, keyboard and gamepad input into widget events, once a frame before physics
// (engine system: engine.System<UIEventSystem>(); a canvas creates it when it is enabled).
//
// Hit testing: root canvases from the highest sortingOrder down; inside a canvas, later
// siblings are above earlier ones and children above their parent. The topmost graphic with
// raycastTarget whose rect holds the pointer is hit. Inactive objects, disabled components,
// subtrees under an opacity group that does not block raycasts, and parts clipped by a
// RectMask2D are never hit. Positions are screen pixels, origin top-left, y down.
//
// Focus (selection) and the keys, read from the engine's Input each frame:
// - Arrow keys, d-pad and left stick move the focus between available selectables (see
//   Selectable for neighbours and availability); a focused slider steps its value instead.
//   The d-pad and stick repeat after repeatDelay, every repeatInterval (real time).
// - Enter, Space and pad A submit: a click on the focused widget by the same path a tap
//   takes (an input field starts editing instead). Key auto-repeats do not submit again.
// - Escape, Backspace and pad B cancel: see CancelHandler for where it goes. Nothing to take
//   it: onUnhandledCancel (Escape and pad Back only; the app quits on it).
// - While an input field is being edited it takes typed text and its editing keys (left,
//   right, home, end, backspace, delete, Enter ends the edit, Escape cancels it); up and
//   down end the edit and move on. Pad A on a field opens its pad picker (InputField): the
//   d-pad's up and down step through the choices, A keeps one, B cancels.
// - The first move, submit or cancel key shows the focus (focusVisible); a pointer press
//   hides it again. While it is shown, focus lands on the screen's first widget whenever
//   nothing has it, the focused widget disappears, a new screen (the innermost cancel
//   handler) appears, or a modal opens; closing the modal gives it back where it was.
//   While it is hidden, a widget that disappears simply loses the focus.
// - A pop-up or menu that opens (a modal) takes the focus on its default widget and shows
//   it, whatever opened it, so Enter presses its default button at once. Any key or pad
//   button (not typed text) shows the focus: a pause menu opened with the pad's Start shows
//   where the focus is.
// - When a modal with nothing to focus closes (a dialogue), the focus comes back hidden and
//   the next move or press only shows it, and a run of quick presses that goes on from the
//   dialogue (each within dialogueGuard of the one before) is eaten: the presses that
//   tapped through the dialogue do not go on to press the screen behind it.
// - While something holds the input (a curtain moving over the screen), presses, moves,
//   clicks and typing go nowhere; a key or button held when the hold ends presses nothing.
// - Moving the pointer over a button highlights it and moves the focus there; the wheel
//   scrolls the scroll view under the pointer. A focused item of a scroll view is scrolled
//   into sight.
#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Selectable.h"

namespace brim {

class Canvas;
class CancelHandler;
class Graphic;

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
  // Whether the focus is drawn (keys or pad in use) and the widget that shows it.
  bool focusVisible() const { return keyboardMode_; }
  Selectable* focusShown() const;
  Selectable* hovered() const { return hovered_.get(); }

  // --- what the keys do, callable directly (automation, tests) ---
  // Moves the focus; with nothing focused, lands on the first widget. Returns whether the
  // focus moved or the focused widget used the move.
  bool Move(MoveDirection d);
  // Presses the focused widget. Returns whether a widget took it.
  bool Submit();
  enum class CancelSource { Escape, Backspace, Pad, PadBack };
  // Delivers Cancel; returns the handler that took it, or null.
  CancelHandler* Cancel(CancelSource from = CancelSource::Escape);
  std::function<void(CancelSource)> onUnhandledCancel;

  // Where the focus goes from `from` in direction `d` (null: nowhere), and where it lands
  // when a screen appears.
  Selectable* FindNeighbour(Selectable* from, MoveDirection d) const;
  Selectable* FirstSelectable() const;
  // The widgets the focus can reach now, in drawing order.
  std::vector<Selectable*> NavigableSelectables() const;
  // The handler Cancel would go to now, and the topmost open modal.
  CancelHandler* CancelTarget(bool fromPad = false) const;
  CancelHandler* ActiveModal() const;

  // While any live holder holds the input, presses, moves and clicks go nowhere (see above).
  // A holder that is destroyed lets go by itself.
  void HoldInput(Component* by);
  void ReleaseInput(Component* by);
  bool inputHeld() const;

  // --- text input (the engine's Input carries it; these feed it) ---
  void PushText(std::string utf8);
  void PushBackspace();
  void PushSubmit();

  // Pointer travel (screen pixels) before a press turns into a drag.
  float dragThreshold = 10.0f;
  float repeatDelay = 0.4f;
  // Seconds (real time) a press must follow the last one to count after a dialogue closed.
  float dialogueGuard = 0.4f;
  float repeatInterval = 0.12f;
  // Stick deflection that counts as a direction press.
  float stickThreshold = 0.5f;
  bool dragging() const { return dragging_; }
  // The last object whose handler took a click, and how many clicks were delivered.
  GameObject* lastClicked() const { return lastClicked_.get(); }
  long clickCount() const { return clickCount_; }

  void RegisterCanvas(Canvas* c);
  void UnregisterCanvas(Canvas* c);

  // What the focus can reach this frame (built on demand; internal).
  struct Scan;

 private:
  Scan ScanUi() const;
  // Something drawn above catches the pointer at the widget's centre: a tap would not reach
  // it, so neither do the keys.
  bool Covered(const Scan& s, const Selectable* sel) const;
  bool CoveredAt(const Scan& s, const Selectable* sel, const Rect& screen, long end) const;
  void KeyEvents();
  void PadInput();
  void Wheel();
  void Hover();
  void KeepFocus();
  void ShowFocusForKeys();
  void Land(const Scan& s);
  void Focus(Selectable* s);
  bool EditKey(const KeyboardEvent& ev);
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
  Ref<Selectable> hovered_;
  bool keyboardMode_ = false;
  Ref<CancelHandler> screen_;
  Ref<CancelHandler> modal_;
  bool modalHadItems_ = false;
  bool modalLanded_ = false;
  Ref<Selectable> beforeModal_;
  // The next move or press only shows the focus.
  bool revealFirst_ = false;
  bool padSubmit_ = false;  // the submit in progress came from the pad
  double guardUntil_ = -1.0;
  bool Guarded();
  // The first one that took the focus while it was hidden only shows it.
  bool Reveal(const Scan& s);
  mutable std::vector<Ref<Component>> holds_;
  glm::vec2 lastHoverPos_{-1.0f};
  long hoverGeneration_ = -1;
  // What KeepFocus last looked at.
  struct Seen {
    long generation = -1;
    const Selectable* selected = nullptr;
    bool keyboard = false;
    bool reveal = false;
    int width = 0, height = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen focusSeen_;
  struct Repeat {
    bool held = false;
    double next = 0.0;
  };
  Repeat repeat_[4];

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
