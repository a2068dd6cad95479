/*
 * Fills the five tuning screens and sells the kit shown. The Update methods each describe their
 * screen to Show, which checks the kit, fills the labels, marks the kit's border and previews the
 * change. AssignData has to come first, since without a car Show stops early, and updateText has
 * to set currentMaxLevel before kits can be compared with the installed one. Show records the open
 * screen and kit, and UpgradeButton later buys from that record.
 */
#include "garage/UpgradeTextDetails.h"

#include "garage/CarDataManager.h"
#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpriteSizes.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr const char* kPopUpMissing = "PopUpController reference is missing in UpgradeTextDetails!";

// Labels that are not set in the scene are skipped, so a screen can leave some out.
void SetLabel(const Ref<Text>& label, const std::string& s) {
  if (label) label->SetText(s);
}
}  // namespace

void UpgradeTextDetails::Describe(Fields& f) {
  f.Field("carUIController", carUIController);
  f.Field("carUpgradeManager", carUpgradeManager);
  f.Field("popUpController", popUpController);
  f.Field("UpgradeTtile", UpgradeTtile);
  f.Field("DescriptionTtile", DescriptionTtile);
  f.Field("creditsRequiredToUnlock", creditsRequiredToUnlock);
  f.Field("installStatusText", installStatusText);
  f.Field("installStatusImage", installStatusImage);
  f.Field("installStatusBG", installStatusBG);
  f.Field("uninstallStatusBG", uninstallStatusBG);
  f.Field("titleOfUpgradeText", titleOfUpgradeText);
  f.Field("secondTitleOfUpgradeText", secondTitleOfUpgradeText);
  f.Field("engineBorders", engineBorders);
  f.Field("nitroBorders", nitroBorders);
  f.Field("tiresBorders", tiresBorders);
  f.Field("offRoadBorders", offRoadBorders);
  f.Field("breakBorders", breakBorders);
  f.Field("currencyImage", currencyImage);
  f.Field("creditsTextures", creditsTextures);
  f.Field("tokensTextures", tokensTextures);
  f.Field("objectsToDisableIfUpgradeUnlocked", objectsToDisableIfUpgradeUnlocked);
  f.Field("installButton", installButton);
  f.Field("EngineUpgradeTitles", EngineUpgradeTitles);
  f.Field("NitroUpgradeTitles", NitroUpgradeTitles);
  f.Field("TiresUpgradeTitles", TiresUpgradeTitles);
  f.Field("SuspensionUpgradeTitles", SuspensionUpgradeTitles);
  f.Field("BrakesUpgradeTitles", BrakesUpgradeTitles);
  f.Field("EngineUpgradeDescriptions", EngineUpgradeDescriptions);
  f.Field("NitroUpgradeDescriptions", NitroUpgradeDescriptions);
  f.Field("TiresUpgradeDescriptions", TiresUpgradeDescriptions);
  f.Field("SuspensionUpgradeDescriptions", SuspensionUpgradeDescriptions);
  f.Field("BrakeUpgradeDescriptions", BrakeUpgradeDescriptions);
}

// The integer passed to the Update methods is a kit index counted from 0; Show rejects one outside
// the ladder.
void UpgradeTextDetails::Methods(MethodTable& m) {
  m.AddInt("UpdateEngine", [this](int n) { UpdateEngine(n); });
  m.AddInt("UpdateNitro", [this](int n) { UpdateNitro(n); });
  m.AddInt("UpdateTires", [this](int n) { UpdateTires(n); });
  m.AddInt("UpdateSuspension", [this](int n) { UpdateSuspension(n); });
  m.AddInt("UpdateBrakes", [this](int n) { UpdateBrakes(n); });
  m.Add("UpgradeButton", [this] { UpgradeButton(); });
}

void UpgradeTextDetails::Awake() {
  // The currency icons beside the price are small badges, not full-size sprites.
  for (const std::string* icon : {&creditsTextures, &tokensTextures})
    if (!icon->empty()) SpriteSizes::Set(*icon, kCurrencyIconSize);
}

// Both Show and UpgradeButton call this before their checks, so a press that is then refused still
// clicks.
void UpgradeTextDetails::PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

CarData::CarComponent* UpgradeTextDetails::GetUpgradeComponent(int tuningIndex) {
  if (!data) {
    Log::Error("Car data is not initialized.");
    return nullptr;
  }
  CarData::CarComponent* c = data->GetComponentByTuningIndex(tuningIndex);
  if (!c) Log::Error("Invalid tuning index: {}", tuningIndex);
  return c;
}

// The index order here (0 engine, 1 nitro, 2 tires, 3 suspension, 4 brakes) is shared with
// GetUpgradeDescriptions, Borders, updateText and the Screen values below. A change to one must be
// made in all of them.
const UpgradeTextDetails::Kits* UpgradeTextDetails::GetUpgradeTitles(int tuningIndex) const {
  switch (tuningIndex) {
    case 0: return &EngineUpgradeTitles;
    case 1: return &NitroUpgradeTitles;
    case 2: return &TiresUpgradeTitles;
    case 3: return &SuspensionUpgradeTitles;
    case 4: return &BrakesUpgradeTitles;
    default: return nullptr;
  }
}

const UpgradeTextDetails::Kits* UpgradeTextDetails::GetUpgradeDescriptions(int tuningIndex) const {
  switch (tuningIndex) {
    case 0: return &EngineUpgradeDescriptions;
    case 1: return &NitroUpgradeDescriptions;
    case 2: return &TiresUpgradeDescriptions;
    case 3: return &SuspensionUpgradeDescriptions;
    case 4: return &BrakeUpgradeDescriptions;
    default: return nullptr;
  }
}

// Suspension uses offRoadBorders and brakes use breakBorders. Show dereferences the result for
// every index below kTuningCount, so a new tuning needs its own case here.
std::vector<Ref<GameObject>>* UpgradeTextDetails::Borders(int tuningIndex) {
  switch (tuningIndex) {
    case 0: return &engineBorders;
    case 1: return &nitroBorders;
    case 2: return &tiresBorders;
    case 3: return &offRoadBorders;
    case 4: return &breakBorders;
    default: return nullptr;
  }
}

void UpgradeTextDetails::updateText(int number, int updateType) {
  // Set before the screen opens, because Show decides between installed and purchasable by
  // comparing the kit with this value.
  currentMaxLevel = number;
  if (auto* borders = Borders(updateType))
    if (number >= 0 && number < static_cast<int>(borders->size()) && (*borders)[number])
      (*borders)[number]->SetActive(true);
  switch (updateType) {
    case 0: UpdateEngine(number); break;
    case 1: UpdateNitro(number); break;
    case 2: UpdateTires(number); break;
    case 3: UpdateSuspension(number); break;
    case 4: UpdateBrakes(number); break;
    default: Log::Error("Invalid tuning index: {}", updateType); break;
  }
}

// The first number is the screen's own component and the later one the component behind the second
// stat. Engine and nitro point at each other, as do tires and suspension, while brakes names
// itself, so both of its figures come from the brakes component.
void UpgradeTextDetails::UpdateEngine(int n) { Show({0, "Top Speed", "Acceleration", 1, "KM/H", "M/S ²"}, n); }
void UpgradeTextDetails::UpdateNitro(int n) { Show({1, "Acceleration", "Top Speed", 0, "M/S ²", "KM/H"}, n); }
void UpgradeTextDetails::UpdateTires(int n) { Show({2, "Handling", "Stability", 3, "", ""}, n); }
void UpgradeTextDetails::UpdateSuspension(int n) { Show({3, "Stability", "Handling", 2, "", ""}, n); }
void UpgradeTextDetails::UpdateBrakes(int n) { Show({4, "Brakes", "Stability", 4, "", ""}, n); }

void UpgradeTextDetails::SetPurchaseState(bool purchasable) {
  // These objects are switched before the focus moves below, so an install button among them is
  // already active when it is selected.
  for (auto& o : objectsToDisableIfUpgradeUnlocked)
    if (o) o->SetActive(purchasable);
  if (installStatusText) {
    installStatusText->SetText(purchasable ? "Not Installed" : "Installed");
    installStatusText->SetColor(purchasable ? kWhite : kBlack);
  }
  if (installStatusImage) installStatusImage->SetSprite(purchasable ? uninstallStatusBG : installStatusBG);
  UIEventSystem* events = engine().FindSystem<UIEventSystem>();
  // Focus moves only while it is visible, so choosing a kit with the mouse does not shift the
  // selection.
  if (purchasable && installButton && events && events->focusVisible()) events->SetSelected(installButton.get());
}

void UpgradeTextDetails::Show(const Screen& s, int n) {
  PlayClick();
  CarData::CarComponent* own = GetUpgradeComponent(s.tuning);
  // This check also covers a null data, which the lines below dereference without testing again.
  if (!own) return;
  if (n < 0 || n >= CarData::kMaxLevel) {
    Log::Error("Invalid upgrade kit index: {}", n);
    return;
  }
  const CarData::CarComponent& second = *data->GetComponentByTuningIndex(s.second);
  const Kits& titles = *GetUpgradeTitles(s.tuning);
  const Kits& descriptions = *GetUpgradeDescriptions(s.tuning);

  SetLabel(titleOfUpgradeText, s.firstName);
  SetLabel(secondTitleOfUpgradeText, s.secondName);
  // A list shorter than the ladder gives an empty label rather than leaving the previous kit's
  // text on screen.
  SetLabel(UpgradeTtile, n < static_cast<int>(titles.size()) ? titles[n] : std::string());
  SetLabel(DescriptionTtile, n < static_cast<int>(descriptions.size()) ? descriptions[n] : std::string());

  // Borders of all five components are cleared, not just this one's, so no mark survives from the
  // screen that was open before.
  for (int t = 0; t < CarData::kTuningCount; ++t)
    for (auto& b : *Borders(t))
      if (b) b->SetActive(false);
  if (auto& borders = *Borders(s.tuning); n < static_cast<int>(borders.size()) && borders[n])
    borders[n]->SetActive(true);

  // Stored only after the checks have passed, so a rejected index leaves the last valid choice in
  // place for UpgradeButton.
  currentOpenTuning = s.tuning;
  currentOpenUpgrade = n;

  CarUIController* ui = carUIController.get();
  auto preview = [&](float first, float secondDelta) {
    if (ui) ui->UpgradeAnimateBarsAndTexts(n, first, secondDelta, s.firstUnit, s.secondUnit);
  };
  if (n == currentMaxLevel) {
    SetPurchaseState(false);
    preview(0.0f, 0.0f);
  } else {
    // updateText stores its number unchecked, so it is brought into range before it indexes the
    // per-level table.
    const int installed = std::clamp(currentMaxLevel, 0, CarData::kMaxLevel - 1);
    const float valueDelta = own->valuesPerLevel[n] - data->GetCurrentValue(*own);
    // The table holds totals per level, so the gain is a difference: with entries 0, 2, 5, 9,
    // going from installed kit 1 to kit 3 adds 9 - 2 = 7.
    const float secondDelta = second.minValuesPerLevelToAdd[n] - second.minValuesPerLevelToAdd[installed];
    // Every kit above the installed one is offered here, even those further up the ladder;
    // UpgradeButton enforces the sequence. The price label is written only in this branch and
    // keeps its old text in the others.
    if (n > currentMaxLevel) {
      SetPurchaseState(true);
      preview(valueDelta, secondDelta);
      SetLabel(creditsRequiredToUnlock, std::to_string(own->upgradeCosts[n]));
    } else {
      SetPurchaseState(false);
      preview(0.0f, 0.0f);
    }
  }
  if (currencyImage) {
    // The last kit shows the tokens icon; the purchase itself always charges credits.
    currencyImage->SetSprite(n == CarData::kMaxLevel - 1 ? tokensTextures : creditsTextures);
    // Has to follow SetSprite, so that the size is taken from the icon just chosen.
    currencyImage->SetNativeSize();
  }
}

void UpgradeTextDetails::UpgradeButton() {
  PlayClick();
  const int t = currentOpenTuning;
  // The range and data tests come first, so a bad state is reported once by the error below.
  CarData::CarComponent* component = t >= 0 && t < CarData::kTuningCount && data ? GetUpgradeComponent(t) : nullptr;
  const Kits* titles = GetUpgradeTitles(t);
  if (!component || !titles) {
    Log::Error("Invalid component or titles for tuning index: {}", t);
    return;
  }
  // currentLevel counts the kits owned, which makes it the index of the next one. At level 2, kits
  // 0 and 1 are owned and only kit 2 passes; opening kit 3 leads to the locked message.
  if (currentOpenUpgrade != component->currentLevel) {
    ShowUpgradeLockedPopUp(currentOpenUpgrade, *titles);
    return;
  }
  if (component->currentLevel >= CarData::kMaxLevel) return;  // nothing above the top kit
  // The open kit equals currentLevel by now, so this is the same cost entry Show reads for the
  // price label.
  const int price = component->upgradeCosts[component->currentLevel];
  // Payment comes before the upgrade, so a refused payment leaves the car's level unchanged.
  if (!Wallet::Of(engine()).SpendCredits(price)) {
    ShowNotEnoughFundsPopUp(price);
    return;
  }
  // The upgrade has to be applied before the save and the UI refresh, since both work from data.
  data->UpgradeWithPair(t);
  const std::string id = carUpgradeManager ? carUpgradeManager->GetCurrentCarId() : std::string();
  if (id.empty())
    Log::Error("UpgradeTextDetails: no current car id; the upgrade is not saved");
  else
    CarDataManager::SaveCarData(engine().prefs(), id, *data);
  if (carUIController) {
    carUIController->updateDetailContainer(t);
    carUIController->AnimateBarsAndValues(data, false);
  }
  Log::Info("purchase completed");
}

void UpgradeTextDetails::ShowUpgradeLockedPopUp(int level, const Kits& titles) {
  if (!popUpController) {
    Log::Error(kPopUpMissing);
    return;
  }
  // Level 0 has no kit below it to name, and the upper bound protects titles[level]. For level 3
  // the message asks for titles[2] before titles[3], whichever kit is actually next.
  if (level < 1 || level >= static_cast<int>(titles.size())) {
    Log::Error("Invalid upgrade level for locked popup.");
    return;
  }
  popUpMsg = "You must install <color=#FFD700>" + titles[level - 1] + "</color> Kit before upgrading to <color=#FF5555>" +
             titles[level] + "</color> Kit. Upgrade in sequence to maximize performance!";
  popUpTitle = "Upgrade Locked!";
  popUpController->ShowPopUp(popUpMsg, popUpTitle);
  Log::Info("Showing Upgrade Locked popup");
}

void UpgradeTextDetails::ShowNotEnoughFundsPopUp(int price) {
  if (!popUpController) {
    Log::Error(kPopUpMissing);
    return;
  }
  // The figure is the kit's full price, not the shortfall: a kit costing 500 says 500 whatever the
  // wallet holds.
  popUpMsg = "You need <color=#FFD700>" + std::to_string(price) +
             "</color> <color=#FF5555>Credits</color> to unlock this upgrade." +
             " Earn more by completing races, achievements, or purchasing from the shop.";
  popUpTitle = "Not Enough Funds!";
  popUpController->ShowPopUp(popUpMsg, popUpTitle);
  Log::Info("Showing Not Enough Funds popup");
}

}  // namespace brim
