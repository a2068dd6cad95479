#pragma once
// The garage's owner of which car is on display (the current car) and which one the player
// races with (the selected car, stored under "SelectedCarIndex"). Switches between cars,
// unlocks locked ones for credits or tokens once the career has gone far enough, and filters
// the car row between every car and the player's own.
//
// The car list is the run-wide catalogue, named by `carIds` (every catalogue car, in
// catalogue order, when the scene lists none), so the race drives the very entries upgraded
// here. `carObjects` and `carsButtonObjects` follow the same order.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace brim {

class CarData;
class CarUIController;
class HorizontalLayoutGroup;
class PopUpController;
class RotateOnDrag;
class ScrollRect;
class Text;
class UIImage;

class CarUpgradeManager : public Component {
  BRIM_COMPONENT(CarUpgradeManager)

 public:
  // Native size of the cars' name artwork.
  static constexpr glm::vec2 kNamePlateSize{500.0f, 96.0f};

  Ref<RotateOnDrag> rotationScript;
  // The career's chapter names, for the "reach chapter N" message; the menu hands them over.
  std::vector<std::string> chaptersNames;
  Ref<PopUpController> popUpController;
  Ref<CarUIController> uiController;
  std::vector<std::shared_ptr<CarData>> carData;
  std::vector<std::string> carIds;
  std::vector<Ref<GameObject>> carObjects;
  Ref<UIImage> myCarsButtonImage, allCarsButtonImage;
  std::string ButtonselectedTextures, ButtonNonselectedTextures;
  Ref<ScrollRect> carsScrollRect;
  Ref<GameObject> scrollButtonLeft, scrollButtonRight;
  Ref<HorizontalLayoutGroup> carsHorizontalLayoutGroup;
  std::vector<Ref<GameObject>> carsButtonObjects;
  int currentCarIndex = 0;
  int selectedCarIndex = 0;
  std::vector<float> initialYPositions;
  int totalUnlockedCars = 0;
  bool isOnAllCars = true;
  Ref<Text> myCarsButtonText, allCarsButtonText;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // Shows the stored selected car (the first unlocked car when none is stored).
  void loadSelectedCar();
  // Car buttons: shows car `newIndex`; nothing when it is already on display.
  void SwitchCar(int newIndex);
  void SelectCurrentCar();
  void UnlockCurrentCar();
  // The my-cars tab: only unlocked cars in the row.
  void ShowSelectiveCars();
  // The all-cars tab.
  void ShowAllCars();
  // Store-key prefix of the car on display; "" when there is none.
  std::string GetCurrentCarId() const;

  // The previous / next car of the row as the active filter shows it, wrapping (keyboard
  // and gamepad).
  void SwitchToNeighbour(int step);
  int carCount() const { return static_cast<int>(carData.size()); }
  // First entry not locked in memory; 0 when every car is locked.
  int FirstUnlockedIndex() const;

  // The exact pop-up texts.
  static std::string StageRequirementMessage(const std::string& chapterName, int requiredStage);
  static std::string InsufficientFundsMessage(int amount, const std::string& currencyWord);
  // A chapter's name as the stage message puts it after its own word "Chapter": a leading
  // "Chapter " (any case) of the name is dropped, "CHAPTER 1: HARBOR NIGHTS" gives "1: HARBOR NIGHTS".
  static std::string ChapterNameAfterWord(const std::string& name);

 private:
  void LoadAndShowCurrentCar();
  void ShowModel(int index, bool on);
  void Unlock(int creditChange, int tokenChange);
  void ShowPopUp(const std::string& message, const std::string& title);
  void UpdateButtonUI(bool allCars);
  // "SelectedCarIndex" as stored; a value outside the car list falls back to the first
  // unlocked car (with a warning once) instead of reading past the lists.
  int StoredSelectedIndex(int absentDefault);
  bool warnedBadIndex_ = false;
};

}  // namespace brim
