/*
 * Writes the player's rank and lap to the race texts on every frame. It only reads: the rank comes
 * from VehiclePosition, where PositionManager stores it, and the lap from LapSystem.
 * FindReferences collects these sources at start, and Update calls it again while there is no
 * player car.
 */
#include "race/UIPositionManager.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "race/GamePlayModel.h"
#include "race/LapSystem.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"

namespace brim {

void UIPositionManager::Start() { FindReferences(); }

// Fills only the references that are still empty, so calling it again keeps what was found before.
void UIPositionManager::FindReferences() {
  GamePlayModel* model = PositionManager::RaceModel(engine());
  if (!_playerCar && model) _playerCar = model->CurrentPlayerCar;
  if (!_positionManager) _positionManager = engine().FindObjectOfType<PositionManager>();
  if (GameObject* car = _playerCar.get()) {
    if (!_vehiclePosition) _vehiclePosition = car->GetComponent<VehiclePosition>();
    if (!_lapSystem) _lapSystem = car->GetComponent<LapSystem>();
  }
}

void UIPositionManager::Update() {
  // A display that started before the player's car existed picks it up once it does.
  if (!_playerCar) FindReferences();
  GamePlayModel* model = PositionManager::RaceModel(engine());
  if (!model) return;
  // The total shrinks with each knockout: third of eight cars reads 3/8, and 3/7 once one is out.
  if (model->positionText && _vehiclePosition && _positionManager)
    model->positionText->SetText(
        fmt::format("{}/{}", _vehiclePosition->currentPosition, _positionManager->cars.size()));
  if (model->lapRaceText && _lapSystem)
    model->lapRaceText->SetText(fmt::format("{}/{}", _lapSystem->currentLap, _lapSystem->totalLaps));
}

}  // namespace brim
