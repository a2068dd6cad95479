#pragma once
// The garage's widgets for the car on display: name artwork and description, the five stat
// bars with their numbers, the pale upgrade-preview bars and texts of the tuning screens,
// the select button, the lock overlay, the car-button borders and the car row's arrows.
//
// Every stat and preview label must hold a number (its authored text included): each
// animation starts from what the labels show, so a switch mid-animation carries on from
// where the bars and numbers stand.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Fields.h"

namespace brim {

class Button;
class CarData;
class ScrollRect;
class Text;
class TweenAnimation;
class UIImage;
class UpgradeTextDetails;

class CarUIController : public Component {
  BRIM_COMPONENT(CarUIController)

 public:
  // Length of the stat and preview animations, seconds of game time.
  static constexpr float kAnimationSeconds = 0.5f;
  static constexpr float kTopSpeedScale = 350.0f;
  static constexpr float kStatScale = 10.0f;

  bool isGarageOnlyScene = false;
  Ref<UpgradeTextDetails> upgradeDetailsTexts;
  Ref<ScrollRect> carSelectionScroll;
  Ref<Button> PreviousScrollButton, NextScrollButton;
  Ref<UIImage> carNameImage;
  Ref<Text> carDetailsText;
  Ref<TweenAnimation> UpgradeButtonAnimation;
  Ref<GameObject> SelectCarButton;
  std::string ButtonselectedTextures, ButtonNonselectedTextures;
  Ref<GameObject> lockOverlay;
  Ref<Text> unlockCostText;
  std::vector<Ref<GameObject>> SelectedButtonBorder;
  Ref<UIImage> topSpeedBar, brakingBar, handlingBar, accelerationBar, offRoadCapabilityBar;
  Ref<UIImage> upgradetopSpeedBar, upgradebrakingBar, upgradehandlingBar, upgradeaccelerationBar,
      upgradeoffRoadCapabilityBar;
  Ref<Text> topSpeedText, brakingText, handlingText, accelerationText, offRoadCapabilityText;
  Ref<Text> amountToUpgradeTunningText, shownAmountToUpgradeTunningText;
  Ref<Text> secondAmountToUpgradeTunningText, secondShownAmountToUpgradeTunningText;
  Ref<GameObject> secondUpgradeTextsObject;

  float currentPosition = 0.0f;
  int currentUpgradeWorkingOn = 0;
  bool canAnimateWhiteBars = false;
  std::shared_ptr<CarData> currentDataToWorkOn;
  std::string previousStateText;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;

  void UpdateCarUI(const std::shared_ptr<CarData>& data);
  // Also writes the price into unlockCostText while the car is locked.
  void UpdateUnlockUI(bool isLocked, int unlockCost = 0);
  // "Select" or "Selected".
  void UpdateCarSelectionState(const std::string& state);
  void UpdateButtonBorder(int number);
  void UpdateScrollToSelectedCar(int number);
  void moveScrollerToNextPosition();
  void moveScrollerToPreviousPosition();
  void ScrollValueCheck();
  // Opens the component screen of tuning index `number` on its installed kit.
  void updateDetailContainer(int number);
  void AnimateBarsAndValues(const std::shared_ptr<CarData>& data, bool animatewhiteBars);
  void UpgradeAnimateBarsAndTexts(int number, float difference, float difference2, const std::string& typeText,
                                  const std::string& typeText2);
  // The tuning area opened: each preview bar drops back to its stat bar.
  void resetUpgradeBars();

  // Number formats of the labels.
  static std::string FormatStat(float shown, float target);     // "0" above 9.99, else "0.0"
  static std::string FormatPreview(float number, int tuningIndex);  // "0" above 5 or for top speed, else "0.##"
  // The preview line of a figure's change: "+12 KM/H", "-0.3 M/S ²", "No change" when it
  // rounds to nothing, and whether the car gets better or worse by it.
  struct PreviewLine {
    std::string text;
    enum class Tone { Better, Worse, Same } tone;
  };
  static PreviewLine DescribeChange(float delta, int tuningIndex, const std::string& unit);
  static Color ToneColor(PreviewLine::Tone tone);
  // A label's text read as a number; 0 when it is not one.
  static float ReadNumber(const Text* label);
  // Stat bar fill and shown number of tuning index i for a car.
  static float BarFill(const CarData& data, int tuningIndex);
  static float ShownNumber(const CarData& data, int tuningIndex);

  // By tuning index (0 top speed, 1 acceleration, 2 handling, 3 stability, 4 brakes).
  UIImage* StatBar(int tuningIndex) const;
  UIImage* PreviewBar(int tuningIndex) const;
  Text* StatText(int tuningIndex) const;

 private:
  Routine StatAnimation(std::shared_ptr<CarData> data);
  Routine PreviewAnimation(std::shared_ptr<CarData> data, int number, float difference, float difference2,
                           std::string typeText, std::string typeText2);
  void ShowPreviewTexts(int w, int pair, float first, float second, bool withPair, const std::string& typeText,
                        const std::string& typeText2);
  static void PlayClick();

  RoutineHandle statRoutine_, previewRoutine_;
};

}  // namespace brim
