#pragma once
// On a desktop with the on-screen controls switched off (control scheme 4), the touch
// controls stay out of the picture while the player drives with keyboard or gamepad, and
// come back (and drive) as soon as one of them is touched or clicked; driving by keys again
// hides them. Phones keep them as they are, and so does the first race's lesson.
#include "platform/engine/Component.h"

namespace brim {

class CanvasGroup;

class TouchControlsAutoHide : public Component {
  BRIM_COMPONENT(TouchControlsAutoHide)
 public:
  Ref<CanvasGroup> controls;  // the group over the drive buttons; this object's when unset

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  bool active() const { return active_; }
  bool hidden() const { return hidden_; }
  // Phones and tablets keep their touch controls whatever the scheme.
  static bool IsPhonePlatform(const std::string& platform);

 private:
  void SetHidden(bool hidden);
  bool active_ = false;
  bool hidden_ = false;
};

}  // namespace brim
