#pragma once
// The tuning area's five component screens (Engine, Nitro, Tires, Suspension, Brakes). Each
// lists the component's five kits, one per ladder level; choosing one shows its name,
// description, install state, price and a preview of what it changes, and the purchase
// button buys the kit that comes next in sequence, for credits.
//
// Kit index k stands for ladder level k + 1: kit 0 comes with every car, kit currentLevel is
// the next one to buy.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "garage/CarData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class Button;

class CarUIController;
class CarUpgradeManager;
class PopUpController;
class Text;
class UIImage;

class UpgradeTextDetails : public Component {
  BRIM_COMPONENT(UpgradeTextDetails)

 public:
  using Kits = std::vector<std::string>;
  static constexpr glm::vec2 kCurrencyIconSize{44.0f, 44.0f};

  Ref<CarUIController> carUIController;
  Ref<CarUpgradeManager> carUpgradeManager;
  Ref<PopUpController> popUpController;
  Ref<Text> UpgradeTtile, DescriptionTtile, creditsRequiredToUnlock, installStatusText;
  Ref<UIImage> installStatusImage;
  std::string installStatusBG, uninstallStatusBG;
  Ref<Text> titleOfUpgradeText, secondTitleOfUpgradeText;
  std::vector<Ref<GameObject>> engineBorders, nitroBorders, tiresBorders, offRoadBorders, breakBorders;
  Ref<UIImage> currencyImage;
  std::string creditsTextures, tokensTextures;
  std::vector<Ref<GameObject>> objectsToDisableIfUpgradeUnlocked;
  // The buy button of the purchase area: with the keys or a pad in use, a kit that can be
  // bought hands it the focus, so Enter on a kit and Enter again installs it.
  Ref<Button> installButton;
  Kits EngineUpgradeTitles, NitroUpgradeTitles, TiresUpgradeTitles, SuspensionUpgradeTitles, BrakesUpgradeTitles;
  Kits EngineUpgradeDescriptions, NitroUpgradeDescriptions, TiresUpgradeDescriptions, SuspensionUpgradeDescriptions,
      BrakeUpgradeDescriptions;

  int currentOpenTuning = 0;
  int currentOpenUpgrade = 0;
  int currentMaxLevel = 0;
  std::shared_ptr<CarData> data;
  std::string popUpMsg, popUpTitle;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;

  // Opens screen `updateType` (a tuning index) on kit `number`, the installed one.
  void updateText(int number, int updateType);
  void UpdateEngine(int number);
  void UpdateNitro(int number);
  void UpdateTires(int number);
  void UpdateSuspension(int number);
  void UpdateBrakes(int number);
  void UpgradeButton();
  void AssignData(std::shared_ptr<CarData> currentCarData) { data = std::move(currentCarData); }

  // Null (with a log line) for a bad index or when no car is assigned.
  CarData::CarComponent* GetUpgradeComponent(int tuningIndex);
  // Null for a bad index.
  const Kits* GetUpgradeTitles(int tuningIndex) const;
  const Kits* GetUpgradeDescriptions(int tuningIndex) const;

 private:
  struct Screen {
    int tuning;              // this screen's tuning index
    const char* firstName;   // stat names shown
    const char* secondName;
    int second;              // tuning index of the second component
    const char* firstUnit;
    const char* secondUnit;
  };
  void Show(const Screen& s, int n);
  std::vector<Ref<GameObject>>* Borders(int tuningIndex);
  void SetPurchaseState(bool purchasable);
  void ShowUpgradeLockedPopUp(int level, const Kits& titles);
  void ShowNotEnoughFundsPopUp(int price);
  static void PlayClick();
};

}  // namespace brim
