#pragma once
// The race scene's mini-map camera: stays above the player's car at its own height and turns
// with the car, so the map always points the way the car drives. It follows after the frame's
// updates, once the car has moved. Race scene only: it needs the race driver's player car.
#include "platform/engine/Component.h"

namespace brim {

class miniCameraScript : public Component {
  BRIM_COMPONENT(miniCameraScript)

 public:
  void LateUpdate() override;

 private:
  bool warned_ = false;  // the missing car is reported once, not every frame
};

}  // namespace brim
