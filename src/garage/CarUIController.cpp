/*
 * Keeps the garage's widgets in step with one car and animates its figures. UpdateCarUI stores the
 * car that the price label, the detail texts and the upgrade preview read later, so it has to run
 * before them. The stat and preview animations are two separate coroutines with a handle each, and
 * a new run stops the earlier one of its kind. Bars and labels are addressed by tuning index, and
 * both animations start from what the widgets show. The scroll methods work on the car row's
 * position, from 0 at its start to 1 at its end.
 */
#include "garage/CarUIController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "garage/CarData.h"
#include "garage/UpgradeTextDetails.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TweenAnimation.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"

namespace brim {

namespace {
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBetter{0.486f, 1.0f, 0.608f, 1};  // #7CFF9B
constexpr Color kWorse{1.0f, 0.42f, 0.42f, 1};     // #FF6B6B
constexpr Color kSame{0.78f, 0.8f, 0.84f, 1};
// Tuning index of each component's partner (engine <-> nitro, tires <-> suspension).
constexpr int kPair[CarData::kTuningCount] = {1, 0, 3, 2, -1};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Half away from zero, as the labels' number formats round.
std::string Fixed(float v, int decimals) {
  // The value is rounded before printing because printf alone would turn an exact 2.5 into "2" at
  // no decimals; here it becomes "3".
  const double scale = std::pow(10.0, decimals);
  double r = std::round(static_cast<double>(v) * scale) / scale;
  if (r == 0.0) r = 0.0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}

// A widget left unassigned is skipped here and in SetLabel, so the animations can run over every
// index without testing each one.
void SetFill(UIImage* bar, float fill) {
  if (bar) bar->SetFillAmount(fill);
}
void SetLabel(Text* label, const std::string& s) {
  if (label) label->SetText(s);
}
}  // namespace

void CarUIController::Describe(Fields& f) {
  f.Field("isGarageOnlyScene", isGarageOnlyScene);
  f.Field("upgradeDetailsTexts", upgradeDetailsTexts);
  f.Field("carSelectionScroll", carSelectionScroll);
  f.Field("PreviousScrollButton", PreviousScrollButton);
  f.Field("NextScrollButton", NextScrollButton);
  f.Field("carNameImage", carNameImage);
  f.Field("carDetailsText", carDetailsText);
  f.Field("UpgradeButtonAnimation", UpgradeButtonAnimation);
  f.Field("SelectCarButton", SelectCarButton);
  f.Field("ButtonselectedTextures", ButtonselectedTextures);
  f.Field("ButtonNonselectedTextures", ButtonNonselectedTextures);
  f.Field("lockOverlay", lockOverlay);
  f.Field("unlockCostText", unlockCostText);
  f.Field("SelectedButtonBorder", SelectedButtonBorder);
  f.Field("topSpeedBar", topSpeedBar);
  f.Field("brakingBar", brakingBar);
  f.Field("handlingBar", handlingBar);
  f.Field("accelerationBar", accelerationBar);
  f.Field("offRoadCapabilityBar", offRoadCapabilityBar);
  f.Field("upgradetopSpeedBar", upgradetopSpeedBar);
  f.Field("upgradebrakingBar", upgradebrakingBar);
  f.Field("upgradehandlingBar", upgradehandlingBar);
  f.Field("upgradeaccelerationBar", upgradeaccelerationBar);
  f.Field("upgradeoffRoadCapabilityBar", upgradeoffRoadCapabilityBar);
  f.Field("topSpeedText", topSpeedText);
  f.Field("brakingText", brakingText);
  f.Field("handlingText", handlingText);
  f.Field("accelerationText", accelerationText);
  f.Field("offRoadCapabilityText", offRoadCapabilityText);
  f.Field("amountToUpgradeTunningText", amountToUpgradeTunningText);
  f.Field("shownAmountToUpgradeTunningText", shownAmountToUpgradeTunningText);
  f.Field("secondAmountToUpgradeTunningText", secondAmountToUpgradeTunningText);
  f.Field("secondShownAmountToUpgradeTunningText", secondShownAmountToUpgradeTunningText);
  f.Field("secondUpgradeTextsObject", secondUpgradeTextsObject);
}

void CarUIController::Methods(MethodTable& m) {
  m.AddInt("updateDetailContainer", [this](int n) { updateDetailContainer(n); });
  m.Add("moveScrollerToNextPosition", [this] { moveScrollerToNextPosition(); });
  m.Add("moveScrollerToPreviousPosition", [this] { moveScrollerToPreviousPosition(); });
  m.Add("ScrollValueCheck", [this] { ScrollValueCheck(); });
  m.Add("resetUpgradeBars", [this] { resetUpgradeBars(); });
}

void CarUIController::PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

// The case order is the tuning index order shared with PreviewBar, StatText and
// GetComponentByTuningIndex; a change in one has to be made in all. An index outside 0 to 4 gives
// null.
UIImage* CarUIController::StatBar(int i) const {
  switch (i) {
    case 0: return topSpeedBar.get();
    case 1: return accelerationBar.get();
    case 2: return handlingBar.get();
    case 3: return offRoadCapabilityBar.get();
    case 4: return brakingBar.get();
    default: return nullptr;
  }
}

UIImage* CarUIController::PreviewBar(int i) const {
  switch (i) {
    case 0: return upgradetopSpeedBar.get();
    case 1: return upgradeaccelerationBar.get();
    case 2: return upgradehandlingBar.get();
    case 3: return upgradeoffRoadCapabilityBar.get();
    case 4: return upgradebrakingBar.get();
    default: return nullptr;
  }
}

Text* CarUIController::StatText(int i) const {
  switch (i) {
    case 0: return topSpeedText.get();
    case 1: return accelerationText.get();
    case 2: return handlingText.get();
    case 3: return offRoadCapabilityText.get();
    case 4: return brakingText.get();
    default: return nullptr;
  }
}

std::string CarUIController::FormatStat(float shown, float target) {
  // The target picks the format, not the moving value, so the number of decimals stays the same
  // for a whole animation: on the way to 240, a passing 8.3 shows as "8".
  return target > 9.99f ? Fixed(shown, 0) : Fixed(shown, 1);
}

std::string CarUIController::FormatPreview(float number, int tuningIndex) {
  if (number > 5.0f || tuningIndex == 0) return Fixed(number, 0);
  // Two decimals are printed and then trimmed: 0.30 becomes "0.3", and 2.00 loses its zeros and
  // then its point to become "2".
  std::string s = Fixed(number, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

float CarUIController::ReadNumber(const Text* label) {
  if (!label) return 0.0f;
  const std::string& t = label->plainText();
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  // strtof stops at the first character that does not fit, so "12 KM/H" reads as 12. Text with no
  // leading number leaves end at the start and counts as 0, as do infinity and NaN, which would
  // otherwise spread through the interpolation.
  return end == t.c_str() || !std::isfinite(v) ? 0.0f : v;
}

float CarUIController::ShownNumber(const CarData& d, int i) {
  const CarData::CarComponent* c = d.GetComponentByTuningIndex(i);
  if (!c) return 0.0f;
  return i == 1 ? d.GetCurrentValue(*c) - d.GetCurrentMinValue(*c) : d.GetCurrentValue(*c) + d.GetCurrentMinValue(*c);
}

// Maps the shown number to a fill where a fuller bar is the better car. A top speed of 175 fills
// 175 / 350 = 0.5, handling of 7 fills 0.7, and an acceleration time of 3 fills 1 - 0.3 = 0.7.
float CarUIController::BarFill(const CarData& d, int i) {
  const float n = ShownNumber(d, i);
  switch (i) {
    case 0: return n / kTopSpeedScale;
    case 1: return 1.0f - n / kStatScale;
    default: return n / kStatScale;
  }
}

void CarUIController::UpdateCarUI(const std::shared_ptr<CarData>& data) {
  // Null leaves the previous car on display and still current.
  if (!data) return;
  if (carNameImage) {
    carNameImage->SetSprite(data->carNameTexture);
    carNameImage->SetNativeSize();
  }
  SetLabel(carDetailsText.get(), data->carDetailText);
  currentDataToWorkOn = data;
}

void CarUIController::UpdateUnlockUI(bool isLocked, int unlockCost) {
  if (lockOverlay) lockOverlay->SetActive(isLocked);
  // The lock shows what the car costs, so the player knows before pressing unlock.
  if (isLocked && unlockCostText) {
    // The currency comes from the current car while the cost comes from the caller, so both must
    // belong to the same car. Without a current car the price reads as credits.
    const bool tokens = currentDataToWorkOn && currentDataToWorkOn->unlockedCurrency == CarData::unlockTypes::Tokens;
    unlockCostText->SetText("<color=#FFD700>" + std::to_string(unlockCost) + "</color> " +
                            (tokens ? "<color=#B58CFF>TOKENS</color>" : "<color=#FFD700>CREDITS</color>"));
  }
  if (SelectCarButton) SelectCarButton->SetActive(!isLocked);
}

void CarUIController::UpdateCarSelectionState(const std::string& state) {
  // A repeated state returns early so the button tween is not played again for a car that already
  // has that state.
  if (state == previousStateText || isGarageOnlyScene) return;
  const bool selected = state == "Selected";
  if (SelectCarButton) {
    Text* label = nullptr;
    // The label is expected on the button's first child; with no text there, only the sprite and
    // the tween change.
    if (!SelectCarButton->children().empty()) label = SelectCarButton->children().front()->GetComponent<Text>();
    if (label) {
      label->SetText(state);
      label->SetColor(selected ? kBlack : kWhite);
    }
    if (auto* img = SelectCarButton->GetComponent<UIImage>())
      img->SetSprite(selected ? ButtonselectedTextures : ButtonNonselectedTextures);
  }
  if (UpgradeButtonAnimation) {
    // Rewound first so that a tween still under way from the last change starts from its
    // beginning.
    UpgradeButtonAnimation->DORewind();
    UpgradeButtonAnimation->DOPlayById(selected ? "In" : "Out");
  }
  previousStateText = state;
}

void CarUIController::UpdateButtonBorder(int number) {
  // All borders go off before one goes on, which keeps at most one lit; a number outside the list
  // leaves none lit.
  for (auto& b : SelectedButtonBorder)
    if (b) b->SetActive(false);
  if (number >= 0 && number < static_cast<int>(SelectedButtonBorder.size()) && SelectedButtonBorder[number])
    SelectedButtonBorder[number]->SetActive(true);
}

void CarUIController::UpdateScrollToSelectedCar(int number) {
  if (!carSelectionScroll) return;
  // Cars 5 to 10 sit at a tenth of the row per index, so car 7 scrolls to 0.7. Lower numbers go to
  // the start and higher ones to the end, where the arrow pointing further that way is switched
  // off.
  if (number >= 5 && number <= 10) {
    carSelectionScroll->SetHorizontalNormalizedPosition(static_cast<float>(number) / 10.0f);
  } else if (number > 10) {
    carSelectionScroll->SetHorizontalNormalizedPosition(1.0f);
    if (NextScrollButton) NextScrollButton->SetInteractable(false);
  } else {
    carSelectionScroll->SetHorizontalNormalizedPosition(0.0f);
    if (PreviousScrollButton) PreviousScrollButton->SetInteractable(false);
  }
}

void CarUIController::moveScrollerToNextPosition() {
  PlayClick();
  if (!carSelectionScroll) return;
  // The position is read back from the scroll view each time, since it may have been moved by
  // other means than the arrows. It is snapped to a tenth before the step: 0.34 becomes 0.3 and
  // then moves to 0.4.
  currentPosition = carSelectionScroll->horizontalNormalizedPosition();
  if (currentPosition >= 1.0f) return;
  if (PreviousScrollButton) PreviousScrollButton->SetInteractable(true);
  // rint rounds halves to the even neighbour.
  const float next = std::min(std::rint(currentPosition * 10.0f) / 10.0f + 0.1f, 1.0f);
  carSelectionScroll->SetHorizontalNormalizedPosition(next);
  if (next > 0.9f && NextScrollButton) NextScrollButton->SetInteractable(false);
}

void CarUIController::moveScrollerToPreviousPosition() {
  PlayClick();
  if (!carSelectionScroll) return;
  currentPosition = carSelectionScroll->horizontalNormalizedPosition();
  if (currentPosition <= 0.0f) return;
  if (NextScrollButton) NextScrollButton->SetInteractable(true);
  // Same snap as the forward step: 0.67 rounds to 0.7 and moves to 0.6. A position of 0.04 rounds
  // to 0, and the max stops it from going to -0.1.
  const float next = std::max(std::rint(currentPosition * 10.0f) / 10.0f - 0.1f, 0.0f);
  carSelectionScroll->SetHorizontalNormalizedPosition(next);
  if (next < 0.1f && PreviousScrollButton) PreviousScrollButton->SetInteractable(false);
}

void CarUIController::ScrollValueCheck() {
  if (!carSelectionScroll) return;
  currentPosition = carSelectionScroll->horizontalNormalizedPosition();
  // Sets both arrows from the position alone, whatever the step methods left. The margin of 0.05
  // counts a row resting almost at an end as being there: at 0.03 the previous arrow is off and
  // the next one on.
  if (PreviousScrollButton) PreviousScrollButton->SetInteractable(currentPosition > 0.05f);
  if (NextScrollButton) NextScrollButton->SetInteractable(currentPosition < 0.95f);
}

void CarUIController::updateDetailContainer(int number) {
  PlayClick();
  // The car is handed over before updateText below picks the kit to show from it.
  if (upgradeDetailsTexts) upgradeDetailsTexts->AssignData(currentDataToWorkOn);
  // Stored even when it is out of range; PreviewAnimation reads it at its start and makes its own
  // range check.
  currentUpgradeWorkingOn = number;
  if (!currentDataToWorkOn || number < 0 || number >= CarData::kTuningCount) return;
  const CarData::CarComponent* c = currentDataToWorkOn->GetComponentByTuningIndex(number);
  // Levels count from 1 and kits from 0, so a component at level 3 opens on kit 2.
  if (upgradeDetailsTexts && c) upgradeDetailsTexts->updateText(c->currentLevel - 1, number);
}

void CarUIController::AnimateBarsAndValues(const std::shared_ptr<CarData>& data, bool animatewhiteBars) {
  canAnimateWhiteBars = animatewhiteBars;
  // Two running copies would write different values to the same bars each frame, so the old one is
  // stopped first. With null data it stays stopped and the bars remain where they were.
  if (statRoutine_) StopCoroutine(statRoutine_);
  statRoutine_ = {};
  if (!data) return;
  statRoutine_ = StartCoroutine(StatAnimation(data));
}

// Takes the car by value so the shared pointer keeps it alive across the frames the coroutine
// waits.
Routine CarUIController::StatAnimation(std::shared_ptr<CarData> data) {
  constexpr int n = CarData::kTuningCount;
  float startFill[n], targetFill[n], startNum[n], targetNum[n];
  for (int i = 0; i < n; ++i) {
    UIImage* bar = StatBar(i);
    startFill[i] = bar ? bar->fillAmount() : 0.0f;
    // Targets are worked out once, so a level changed during the animation does not move its end
    // point.
    targetFill[i] = BarFill(*data, i);
    startNum[i] = ReadNumber(StatText(i));
    targetNum[i] = ShownNumber(*data, i);
  }
  float elapsed = 0.0f;
  while (elapsed < kAnimationSeconds) {
    elapsed += engine().time().deltaTime;
    // The last step usually overshoots the duration, and the clamp keeps it from passing the
    // target. Halfway, at 0.25 s, a bar going from 0.2 to 0.6 stands at 0.4.
    const float p = Clamp01(elapsed / kAnimationSeconds);
    for (int i = 0; i < n; ++i) {
      const float fill = startFill[i] + (targetFill[i] - startFill[i]) * p;
      SetFill(StatBar(i), fill);
      // The flag is a member read every frame, so changing it mid-run takes effect on the next
      // frame.
      if (canAnimateWhiteBars) SetFill(PreviewBar(i), fill);
      SetLabel(StatText(i), FormatStat(startNum[i] + (targetNum[i] - startNum[i]) * p, targetNum[i]));
    }
    co_await NextFrame{};
  }
  // Writes the exact targets, free of interpolation rounding. The preview bars are set here
  // whatever the flag says, so they end level with the stat bars.
  for (int i = 0; i < n; ++i) {
    SetFill(StatBar(i), targetFill[i]);
    SetFill(PreviewBar(i), targetFill[i]);
    SetLabel(StatText(i), FormatStat(targetNum[i], targetNum[i]));
  }
  // Clears the handle so that the next AnimateBarsAndValues does not try to stop a routine that
  // has finished.
  statRoutine_ = {};
}

void CarUIController::UpgradeAnimateBarsAndTexts(int number, float difference, float difference2,
                                                 const std::string& typeText, const std::string& typeText2) {
  // The earlier preview is stopped before the car is checked, so a call without a current car
  // still ends it.
  if (previewRoutine_) StopCoroutine(previewRoutine_);
  previewRoutine_ = {};
  if (!currentDataToWorkOn) return;
  previewRoutine_ =
      StartCoroutine(PreviewAnimation(currentDataToWorkOn, number, difference, difference2, typeText, typeText2));
}

CarUIController::PreviewLine CarUIController::DescribeChange(float delta, int tuningIndex, const std::string& unit) {
  std::string size = FormatPreview(std::fabs(delta), tuningIndex);
  // Tests the rounded text, not the change itself, so a line never reads "+0": a change of 0.004
  // prints as "0" and becomes "No change", and so does 0.4 for top speed.
  if (std::strtof(size.c_str(), nullptr) == 0.0f) return {"No change", PreviewLine::Tone::Same};
  // Acceleration is a time: less of it is the better car.
  const bool better = (delta > 0.0f) != (tuningIndex == 1);
  // The size was formatted without its sign, so the sign is put back here. An acceleration change
  // of -0.3 reads "-0.3" with its unit and counts as better.
  std::string text = (delta > 0.0f ? "+" : "-") + size;
  if (!unit.empty()) text += " " + unit;
  return {text, better ? PreviewLine::Tone::Better : PreviewLine::Tone::Worse};
}

Color CarUIController::ToneColor(PreviewLine::Tone tone) {
  switch (tone) {
    case PreviewLine::Tone::Better: return kBetter;
    case PreviewLine::Tone::Worse: return kWorse;
    case PreviewLine::Tone::Same: break;
  }
  return kSame;
}

void CarUIController::ShowPreviewTexts(int w, int pair, float first, float second, bool withPair,
                                       const std::string& typeText, const std::string& typeText2) {
  // One label gets the bare number, the other the signed line with its unit and colour; the second
  // may be absent.
  auto show = [](Text* number, Text* shown, float change, int index, const std::string& unit) {
    SetLabel(number, FormatPreview(change, index));
    if (!shown) return;
    const PreviewLine line = DescribeChange(change, index, unit);
    shown->SetText(line.text);
    shown->SetColor(ToneColor(line.tone));
  };
  // The first figure arrives as its own change; the partner's acceleration arrives as the
  // time it takes off.
  show(amountToUpgradeTunningText.get(), shownAmountToUpgradeTunningText.get(), first, w, typeText);
  if (!withPair) return;
  show(secondAmountToUpgradeTunningText.get(), secondShownAmountToUpgradeTunningText.get(),
       pair == 1 ? -second : second, pair, typeText2);
}

Routine CarUIController::PreviewAnimation(std::shared_ptr<CarData> data, int n, float difference, float difference2,
                                          std::string typeText, std::string typeText2) {
  // Copied once so that opening another component mid-run does not send this run's values to other
  // bars.
  const int w = currentUpgradeWorkingOn;
  if (w == 4 && secondUpgradeTextsObject) secondUpgradeTextsObject->SetActive(false);
  if (w < 0 || w >= CarData::kTuningCount) {
    previewRoutine_ = {};
    co_return;
  }
  const int pair = kPair[w];
  // Starts from the fuller of the two bars, so a preview bar that lags behind its stat bar does
  // not begin below the installed figure.
  auto startOf = [this](int i) {
    UIImage* preview = PreviewBar(i);
    UIImage* stat = StatBar(i);
    return std::max(preview ? preview->fillAmount() : 0.0f, stat ? stat->fillAmount() : 0.0f);
  };
  const float startOwn = startOf(w);
  const float startPair = pair >= 0 ? startOf(pair) : 0.0f;
  const float start1 = ReadNumber(amountToUpgradeTunningText.get());
  const float start2 = ReadNumber(secondAmountToUpgradeTunningText.get());

  // Keeps the kit index inside the per-level tables; a negative number previews the first kit.
  const int k = std::clamp(n, 0, CarData::kMaxLevel - 1);
  const CarData& d = *data;
  auto valueAt = [&](const CarData::CarComponent& c) { return c.valuesPerLevel[k]; };
  auto bonusAt = [&](const CarData::CarComponent& c) { return c.minValuesPerLevelToAdd[k]; };
  auto valueNow = [&](const CarData::CarComponent& c) { return d.GetCurrentValue(c); };
  auto bonusNow = [&](const CarData::CarComponent& c) { return d.GetCurrentMinValue(c); };
  float targetOwn = 0.0f, targetPair = 0.0f;
  // A kit changes its own component's value and its partner's bonus, so the own target takes the
  // value at the kit with the current bonus, and the partner the reverse. For a top speed kit with
  // value 240 and a current bonus of 12, the own bar goes to 252 / 350 = 0.72. A current
  // acceleration of 4 with a kit bonus of 0.5 puts the partner at 1 - 3.5 / 10 = 0.65.
  switch (w) {
    case 0:
      targetOwn = (valueAt(d.topSpeed) + bonusNow(d.topSpeed)) / kTopSpeedScale;
      targetPair = 1.0f - (valueNow(d.acceleration) - bonusAt(d.acceleration)) / kStatScale;
      break;
    case 1:
      targetOwn = 1.0f - (valueAt(d.acceleration) - bonusNow(d.acceleration)) / kStatScale;
      targetPair = (valueNow(d.topSpeed) + bonusAt(d.topSpeed)) / kTopSpeedScale;
      break;
    case 2:
      targetOwn = (valueAt(d.handling) + bonusNow(d.handling)) / kStatScale;
      targetPair = (valueNow(d.offRoadCapability) + bonusAt(d.offRoadCapability)) / kStatScale;
      break;
    case 3:
      targetOwn = (valueAt(d.offRoadCapability) + bonusNow(d.offRoadCapability)) / kStatScale;
      targetPair = (valueNow(d.handling) + bonusAt(d.handling)) / kStatScale;
      break;
    default: targetOwn = valueAt(d.braking) / kStatScale; break;
  }
  // Brakes have no partner; the flag keeps the second bar and texts out of the loop, and
  // targetPair stays unused at 0.
  const bool withPair = pair >= 0;

  float elapsed = 0.0f;
  while (elapsed < kAnimationSeconds) {
    elapsed += engine().time().deltaTime;
    const float p = Clamp01(elapsed / kAnimationSeconds);
    ShowPreviewTexts(w, pair, start1 + (difference - start1) * p, start2 + (difference2 - start2) * p, withPair,
                     typeText, typeText2);
    SetFill(PreviewBar(w), startOwn + (targetOwn - startOwn) * p);
    if (withPair) SetFill(PreviewBar(pair), startPair + (targetPair - startPair) * p);
    co_await NextFrame{};
  }
  // Settles on the exact targets, as the stat animation does.
  SetFill(PreviewBar(w), targetOwn);
  if (withPair) SetFill(PreviewBar(pair), targetPair);
  ShowPreviewTexts(w, pair, difference, difference2, withPair, typeText, typeText2);
  previewRoutine_ = {};
}

void CarUIController::resetUpgradeBars() {
  // Copies the fill straight away with no animation; an index without a stat bar leaves its
  // preview bar alone.
  for (int i = 0; i < CarData::kTuningCount; ++i)
    if (UIImage* stat = StatBar(i)) SetFill(PreviewBar(i), stat->fillAmount());
}

}  // namespace brim
