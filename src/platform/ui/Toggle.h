#pragma once
// On/off switch: a click flips isOn; the graphic (a check mark) is shown only while on.
#include "platform/ui/Selectable.h"

namespace brim {

class Toggle : public Selectable {
  BRIM_COMPONENT(Toggle)

 public:
  Ref<Graphic> graphic;
  EventOf<bool> onValueChanged;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void OnEnable() override { SyncGraphic(); }

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData&) override;

 private:
  void SyncGraphic();
  bool isOn_ = true;
};

}  // namespace brim
