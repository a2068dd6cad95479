#pragma once
// Head-up display of the player's position among the cars still racing and of the lap.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class PositionManager;
class VehiclePosition;
class LapSystem;

class UIPositionManager : public Component {
  BRIM_COMPONENT(UIPositionManager)
 public:
  Ref<GameObject> _playerCar;
  Ref<PositionManager> _positionManager;
  Ref<VehiclePosition> _vehiclePosition;
  Ref<LapSystem> _lapSystem;

  void Start() override;
  void Update() override;

 private:
  void FindReferences();
};

}  // namespace brim
