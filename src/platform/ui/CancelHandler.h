#pragma once
// Where Escape, Backspace and gamepad B go. The event system delivers Cancel to one active
// handler: inside the topmost open modal when there is one, else among all handlers of the
// active canvases; of those, the deepest in the hierarchy (a page's handler before the
// canvas-wide one), and on a tie the one drawn on top. The scene binds onCancel to the
// screen's back operation (for example UIManager.NavigateBack), or a pop-up to its close.
//
// modal: while this object is active, focus stays inside its subtree and Cancel goes to a
// handler inside it (a pop-up). The topmost modal wins when several are open.
// padCancels = false: gamepad B does not reach this handler (it is the handbrake while
// driving); Escape and Backspace still do.
// Handlers under a faded-out (alpha 0) or click-through opacity group count as hidden.
#include "platform/engine/Component.h"
#include "platform/ui/UiKinds.h"

namespace brim {

class CancelHandler : public Component {
  BRIM_COMPONENT(CancelHandler)

 public:
  BRIM_UI_KIND(CancelHandler, UiKind::CancelHandler)
  Event onCancel;
  bool modal = false;
  bool padCancels = true;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // Does what a cancel press delivered here does.
  void Cancel() { onCancel.Invoke(); }
};

}  // namespace brim
