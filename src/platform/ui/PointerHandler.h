#pragma once
// Implemented by components that react to the pointer. The event system sends a press to
// the nearest object, from the one hit upwards, whose handler takes presses, and a drag to
// the nearest whose handler takes drags; they may be different (a button inside a scroll
// view). Once a drag begins on a different handler, the press is cancelled without a click.
#include "platform/ui/PointerEventData.h"

namespace brim {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  // False: dragging starts with the press instead of after the pointer travels a little.
  virtual bool UseDragThreshold() const { return true; }

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Press and release on the same handler, with no drag taking it over in between.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace brim
