#include "garage/CarUpgradeManager.h"

namespace brim {

void CarUpgradeManager::Describe(Fields&) {}

void CarUpgradeManager::Methods(MethodTable& m) {
  m.AddInt("SwitchCar", [this](int i) { SwitchCar(i); });
  m.Add("SelectCurrentCar", [this] { SelectCurrentCar(); });
  m.Add("UnlockCurrentCar", [this] { UnlockCurrentCar(); });
  m.Add("ShowSelectiveCars", [this] { ShowSelectiveCars(); });
  m.Add("ShowAllCars", [this] { ShowAllCars(); });
}

void CarUpgradeManager::loadSelectedCar() {}
void CarUpgradeManager::SwitchCar(int) {}
void CarUpgradeManager::SelectCurrentCar() {}
void CarUpgradeManager::UnlockCurrentCar() {}
void CarUpgradeManager::ShowSelectiveCars() {}
void CarUpgradeManager::ShowAllCars() {}
std::string CarUpgradeManager::GetCurrentCarId() const { return {}; }

}  // namespace brim
