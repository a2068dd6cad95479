#pragma once
// The garage's owner of which car is on display (the current car) and which one the player
// races with (the selected car, stored under "SelectedCarIndex"). Switches between cars,
// unlocks locked ones for credits or tokens once the career has gone far enough, and filters
// the car row between every car and the player's own.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class CarData;

class CarUpgradeManager : public Component {
  BRIM_COMPONENT(CarUpgradeManager)

 public:
  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  // Shows the stored selected car (first unlocked car when none is stored).
  void loadSelectedCar();
  // Car buttons: shows car `newIndex`; nothing when it is already on display.
  void SwitchCar(int newIndex);
  void SelectCurrentCar();
  void UnlockCurrentCar();
  // The my-cars tab: only unlocked cars in the row.
  void ShowSelectiveCars();
  // The all-cars tab.
  void ShowAllCars();
  // Store-key prefix of the car on display.
  std::string GetCurrentCarId() const;

  int currentCarIndex = 0;
  int selectedCarIndex = 0;
  int totalUnlockedCars = 0;
  bool isOnAllCars = true;
};

}  // namespace brim
