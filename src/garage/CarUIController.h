#pragma once
// The garage's widgets for the car on display: name artwork and description, the five stat
// bars with their numbers, the pale upgrade-preview bars and texts of the tuning screens,
// the select button, the lock overlay, the car-button borders and the car row's arrows.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class CarUIController : public Component {
  BRIM_COMPONENT(CarUIController)

 public:
  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // The tuning area opened: each preview bar drops back to its stat bar.
  void resetUpgradeBars();
};

}  // namespace brim
