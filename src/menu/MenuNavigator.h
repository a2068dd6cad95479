#pragma once
// The menu's screens on a stack. Each screen is a small object with Enter (shown, or shown
// again when the screen above it is popped), Leave (taken off the stack) and Back (a chance to
// handle back itself). The stack always holds the path from the landing page to the screen in
// view, so back (Escape, pad B, the back button) pops one screen from any depth. The curtain
// between moves is the caller's (UIManager runs it, then applies the move).
#include <memory>
#include <utility>
#include <vector>

#include "menu/UIManager.h"

namespace brim {

class MenuScreen {
 public:
  explicit MenuScreen(UIManager& ui) : ui_(ui) {}
  virtual ~MenuScreen() = default;
  virtual SceneState state() const = 0;
  // The screen this one stands on; the landing page names itself.
  virtual SceneState below() const { return SceneState::Landing; }
  // `arg` is the chapter of a race list, 0 elsewhere.
  virtual void Enter(int arg) = 0;
  // Taken off the stack on the way to `next`; `back` when back asked for it.
  virtual void Leave(SceneState /*next*/, bool /*back*/) {}
  // True when the screen handled back itself; false lets the navigator pop it.
  virtual bool Back() { return false; }

 protected:
  UIManager& ui_;
};

class MenuNavigator {
 public:
  // Starts on the landing page, as the scene is authored (nothing entered yet).
  explicit MenuNavigator(UIManager& ui);

  SceneState top() const { return stack_.back().first; }
  std::vector<SceneState> states() const;

  void Push(SceneState s, int arg = 0);
  // Leaves the top and shows the one under it again; false when only the landing page is left.
  bool Pop();
  void Replace(SceneState s, int arg = 0);
  // Shows `s` in its place: pops (leaving) down to what `s` stands on, puts the missing part
  // of its path under it without showing that, then shows `s`. A screen already on top is
  // shown again (a race list with another chapter, say).
  void Go(SceneState s, int arg = 0, bool back = false);
  // Back from the top: the screen's own answer, else a pop. False at the landing page.
  bool Back();
  // Where back would go; the top itself at the landing page.
  SceneState BackTarget() const;
  // The argument `s` was shown with (its chapter), 0 when `s` is not on the stack.
  int ArgOf(SceneState s) const;

 private:
  MenuScreen& screen(SceneState s) const;
  std::vector<SceneState> PathTo(SceneState s) const;
  std::vector<std::unique_ptr<MenuScreen>> screens_;
  std::vector<std::pair<SceneState, int>> stack_;
};

}  // namespace brim
