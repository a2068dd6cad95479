/*
 * Runs the garage's car row: showing, switching, selecting and buying cars. Awake builds the id
 * and data lists, Start fills in stored defaults and shows the selected car, and later calls
 * arrive by name or from Update's keys. Two indexes are kept apart: currentCarIndex is the car on
 * display, selectedCarIndex the one chosen and stored. Switching changes only the first, while
 * loadSelectedCar sets both from the stored value. Ids, data, models, buttons and borders all
 * share one index, so their order has to agree.
 */
#include "garage/CarUpgradeManager.h"

#include <cctype>
#include <string_view>

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "garage/CarDataManager.h"
#include "garage/CarUIController.h"
#include "garage/RotateOnDrag.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SpriteSizes.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"
#include "services/PopUpController.h"

namespace brim {

namespace {
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

void PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

Text* FirstChildText(UIImage* tab) {
  // The label is expected on the tab's first child; a tab without children has no label, and
  // UpdateButtonUI then skips it.
  if (!tab || tab->gameObject()->children().empty()) return nullptr;
  return tab->gameObject()->children().front()->GetComponent<Text>();
}

template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
  // Scene lists can be shorter than the car list, so an index past their end gives null instead of
  // reading out of bounds.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}
}  // namespace

void CarUpgradeManager::Describe(Fields& f) {
  f.Field("rotationScript", rotationScript);
  f.Field("popUpController", popUpController);
  f.Field("uiController", uiController);
  f.Field("carIds", carIds);
  f.Field("carObjects", carObjects);
  f.Field("myCarsButtonImage", myCarsButtonImage);
  f.Field("allCarsButtonImage", allCarsButtonImage);
  f.Field("ButtonselectedTextures", ButtonselectedTextures);
  f.Field("ButtonNonselectedTextures", ButtonNonselectedTextures);
  f.Field("carsScrollRect", carsScrollRect);
  f.Field("scrollButtonLeft", scrollButtonLeft);
  f.Field("scrollButtonRight", scrollButtonRight);
  f.Field("carsHorizontalLayoutGroup", carsHorizontalLayoutGroup);
  f.Field("carsButtonObjects", carsButtonObjects);
}

void CarUpgradeManager::Methods(MethodTable& m) {
  m.AddInt("SwitchCar", [this](int i) { SwitchCar(i); });
  m.Add("SelectCurrentCar", [this] { SelectCurrentCar(); });
  m.Add("UnlockCurrentCar", [this] { UnlockCurrentCar(); });
  m.Add("ShowSelectiveCars", [this] { ShowSelectiveCars(); });
  m.Add("ShowAllCars", [this] { ShowAllCars(); });
  m.Add("loadSelectedCar", [this] { loadSelectedCar(); });
  m.Add("NextCar", [this] { SwitchToNeighbour(1); });
  m.Add("PreviousCar", [this] { SwitchToNeighbour(-1); });
}

void CarUpgradeManager::Awake() {
  myCarsButtonText = FirstChildText(myCarsButtonImage.get());
  allCarsButtonText = FirstChildText(allCarsButtonImage.get());

  // The entries are the run-wide catalogue's, shared with the race scene.
  CarCatalogue& catalogue = CarCatalogue::Shared(engine());
  // An empty list means the whole catalogue, in the catalogue's order.
  if (carIds.empty()) carIds = catalogue.carIds();
  std::vector<std::string> ids;
  carData.clear();
  for (const std::string& id : carIds) {
    const CarCatalogue::Car* car = catalogue.At(catalogue.IndexOf(id));
    if (!car || !car->data) {
      Log::Error("[CarUpgradeManager] Car id '{}' is not in the car catalogue; the garage leaves it out", id);
      // An unknown id is left out of both lists, so carIds[i] and carData[i] remain the same car:
      // with a, b and c listed and b unknown, c moves to index 1.
      continue;
    }
    ids.push_back(id);
    carData.push_back(car->data);
    // The name artwork is a generated plate; its native size is the garage's own.
    if (!car->data->carNameTexture.empty()) SpriteSizes::Set(car->data->carNameTexture, kNamePlateSize);
  }
  // Replaced only after the loop, which is still walking the old list.
  carIds = std::move(ids);
  if (carData.empty()) Log::Error("[CarUpgradeManager] The garage has no cars to show");
  // Having no models at all is accepted. A different count only warns, since ShowModel ignores an
  // index without a model.
  if (!carObjects.empty() && carObjects.size() != carData.size())
    Log::Warning("[CarUpgradeManager] {} car models for {} cars", carObjects.size(), carData.size());
}

void CarUpgradeManager::Start() {
  // Runs before loadSelectedCar below reads the stored selection and the car's saved state.
  CarDataManager::InitializeDefaults(engine().prefs(), carIds, carData);
  initialYPositions.clear();
  // Records each model's starting height for ShowModel to restore. A missing model still adds an
  // entry, so that the heights keep the models' indexes.
  for (auto& o : carObjects) initialYPositions.push_back(o ? o->transform().position().y : 0.0f);
  loadSelectedCar();
  UpdateButtonUI(true);
}

void CarUpgradeManager::Update() {
  // Keyboard and gamepad switch cars while the car row is on screen.
  if (!carsScrollRect || !carsScrollRect->gameObject()->activeInHierarchy()) return;
  const Input& in = engine().input();
  if (in.GetKeyDown(Key::E) || in.GetPadButtonDown(PadButton::RightShoulder)) SwitchToNeighbour(1);
  if (in.GetKeyDown(Key::Q) || in.GetPadButtonDown(PadButton::LeftShoulder)) SwitchToNeighbour(-1);
}

int CarUpgradeManager::FirstUnlockedIndex() const {
  for (int i = 0; i < carCount(); ++i)
    if (carData[i] && !carData[i]->isLocked) return i;
  // With no unlocked car the answer is 0, also for an empty list, so callers have to check the
  // count before using it.
  return 0;
}

int CarUpgradeManager::StoredSelectedIndex(int absentDefault) {
  const Prefs& prefs = engine().prefs();
  const int stored = prefs.GetInt(PrefKeys::PrefSelectedCarKey, absentDefault);
  // The default passes the same range check as a stored value. With 6 cars, a stored 9 falls back
  // to the first unlocked car.
  if (stored >= 0 && stored < carCount()) return stored;
  const int fallback = FirstUnlockedIndex();
  // Warns once per manager, and only when a value was really stored; this runs on each car shown
  // and would otherwise fill the log.
  if (!warnedBadIndex_ && prefs.HasKey(PrefKeys::PrefSelectedCarKey)) {
    Log::Warning("[CarUpgradeManager] Stored SelectedCarIndex {} is outside the {} cars; showing car {}", stored,
                 carCount(), fallback);
    warnedBadIndex_ = true;
  }
  return fallback;
}

void CarUpgradeManager::ShowModel(int index, bool on) {
  GameObject* model = At(carObjects, index);
  if (!model) return;
  model->SetActive(on);
  if (!on) return;
  if (index < static_cast<int>(initialYPositions.size())) {
    glm::vec3 p = model->transform().position();
    // Only the height is put back; x and z stay where the model is now.
    p.y = initialYPositions[index];
    model->transform().SetPosition(p);
  }
}

void CarUpgradeManager::loadSelectedCar() {
  if (rotationScript) rotationScript->ResetPosition();
  // Hides the model on display while currentCarIndex still points at it; after the index changes
  // it would stay visible beside the new one.
  ShowModel(currentCarIndex, false);
  if (carData.empty()) return;
  const int index = StoredSelectedIndex(FirstUnlockedIndex());
  currentCarIndex = index;
  selectedCarIndex = index;
  if (uiController) {
    uiController->UpdateButtonBorder(index);
    uiController->UpdateScrollToSelectedCar(index);
  }
  LoadAndShowCurrentCar();
}

void CarUpgradeManager::LoadAndShowCurrentCar() {
  const int i = currentCarIndex;
  if (i < 0 || i >= carCount() || !carData[i]) return;
  const std::shared_ptr<CarData>& data = carData[i];
  // Refreshes the entry from the saved values before any widget reads its levels or lock.
  CarDataManager::LoadCarData(engine().prefs(), carIds[i], *data);
  if (uiController) {
    // Goes first among the widget calls because UpdateUnlockUI takes the price's currency from the
    // car stored here.
    uiController->UpdateCarUI(data);
    uiController->AnimateBarsAndValues(data, true);
  }
  ShowModel(i, true);
  if (uiController) {
    uiController->UpdateUnlockUI(data->isLocked, data->unlockCost);
    // Compares with the stored selection, so browsing to another car offers "Select" and coming
    // back shows "Selected".
    uiController->UpdateCarSelectionState(i == StoredSelectedIndex(0) ? "Selected" : "Select");
  }
}

void CarUpgradeManager::SwitchCar(int newIndex) {
  // Picking the car already on display does nothing, not even the click sound.
  if (newIndex == currentCarIndex) return;
  if (newIndex < 0 || newIndex >= carCount()) {
    Log::Warning("[CarUpgradeManager] No car {} in the garage ({} cars)", newIndex, carCount());
    return;
  }
  PlayClick();
  // The old model has to be hidden before currentCarIndex moves on.
  ShowModel(currentCarIndex, false);
  if (uiController) uiController->UpdateButtonBorder(newIndex);
  if (rotationScript) rotationScript->ResetPosition();
  currentCarIndex = newIndex;
  LoadAndShowCurrentCar();
}

void CarUpgradeManager::SwitchToNeighbour(int step) {
  const int n = carCount();
  if (n == 0) return;
  int i = currentCarIndex;
  // At most n steps are tried. If no car qualifies, the last step lands on the starting car again
  // and the check below returns.
  for (int tries = 0; tries < n; ++tries) {
    // The remainder of a negative number is negative in C++, so n is added before a second
    // remainder: from car 0 of 5, a step of -1 gives -1, then 4.
    i = ((i + step) % n + n) % n;
    // The my-cars row holds only the player's own cars.
    if (isOnAllCars || (carData[i] && !carData[i]->isLocked)) break;
  }
  if (i == currentCarIndex) return;
  SwitchCar(i);
  if (uiController) uiController->UpdateScrollToSelectedCar(i);
}

void CarUpgradeManager::SelectCurrentCar() {
  if (currentCarIndex == selectedCarIndex) return;
  PlayClick();
  selectedCarIndex = currentCarIndex;
  Prefs& prefs = engine().prefs();
  // The position in carIds is stored, not the id, so reordering the list makes a saved selection
  // point at another car.
  prefs.SetInt(PrefKeys::PrefSelectedCarKey, selectedCarIndex);
  prefs.Save();
  Log::Info("Car {} selected!", GetCurrentCarId());
  if (uiController) uiController->UpdateCarSelectionState("Selected");
}

std::string CarUpgradeManager::ChapterNameAfterWord(const std::string& name) {
  // The message already says "Chapter"; a list entry such as "CHAPTER 1: HARBOR NIGHTS" would
  // read "Chapter CHAPTER 1: ...", so its own leading word is dropped.
  constexpr std::string_view word = "chapter";
  // A name that is just the word, or shorter, is kept whole, since nothing would be left after it.
  if (name.size() <= word.size()) return name;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != word[i]) return name;
  // Only a following space makes it a separate word, so "Chapters" stays as it is. "CHAPTER 1:
  // HARBOR NIGHTS" comes out as "1: HARBOR NIGHTS".
  if (name[word.size()] != ' ') return name;
  const size_t rest = name.find_first_not_of(' ', word.size());
  return rest == std::string::npos ? name : name.substr(rest);
}

// The stage's last digit is the race number: stage 23 names race 3, and the caller takes the
// chapter from 23 / 10 = 2.
std::string CarUpgradeManager::StageRequirementMessage(const std::string& chapterName, int s) {
  return "This beast isn’t ready to hit the streets yet! You can unlock it by completing <color=#FF5555> Chapter "
         "</color> <color=#FFD700>" +
         chapterName + "</color><color=#FF5555>  Race </color> <color=#FFD700>" + std::to_string(s % 10) +
         "</color>.  Keep pushing through the races and come back when you've reached its unlock stage. Stay in the "
         "fast lane.";
}

std::string CarUpgradeManager::InsufficientFundsMessage(int amount, const std::string& currencyWord) {
  return "You need <color=#FFD700>" + std::to_string(amount) + "</color> <color=#FF5555>" + currencyWord +
         "</color> to unlock this beast. Earn more by completing races, achievements, or purchasing from the shop.";
}

void CarUpgradeManager::ShowPopUp(const std::string& message, const std::string& title) {
  if (!popUpController) {
    Log::Error("[CarUpgradeManager] popUpController is not assigned; cannot show: {}", title);
    return;
  }
  popUpController->ShowPopUp(message, title);
}

void CarUpgradeManager::UnlockCurrentCar() {
  PlayClick();
  const int i = currentCarIndex;
  if (i < 0 || i >= carCount() || !carData[i] || !carData[i]->isLocked) return;
  const CarData& car = *carData[i];
  const Prefs& prefs = engine().prefs();
  const Wallet& wallet = Wallet::Of(engine());
  const int credits = wallet.credits();
  const int tokens = wallet.tokens();
  const int progress = prefs.GetInt(PrefKeys::PrefStoryProgress, 0);

  // Story progress is checked before money, so a player who can pay but is not far enough gets the
  // stage message and keeps the money.
  if (progress < car.preReqStageToUnlock) {
    const int s = car.preReqStageToUnlock;
    std::string chapter;
    // The chapter index counts from 0, so for stage 23 it is 2 and the fallback name below is "3".
    const int chapterIndex = s / 10;
    if (chapterIndex < static_cast<int>(chaptersNames.size())) {
      chapter = ChapterNameAfterWord(chaptersNames[chapterIndex]);
    } else {
      Log::Warning("[CarUpgradeManager] No chapter name for index {}; naming it by number", chapterIndex);
      chapter = std::to_string(chapterIndex + 1);
    }
    ShowPopUp(StageRequirementMessage(chapter, s), "Car Locked!");
    return;
  }
  if (car.unlockedCurrency == CarData::unlockTypes::Tokens) {
    // A balance equal to the cost is enough. The cost is passed as a negative change in one
    // currency, with 0 for the other.
    if (tokens >= car.unlockCost)
      Unlock(0, -car.unlockCost);
    else
      ShowPopUp(InsufficientFundsMessage(car.unlockCost, "Tokens"), "Not Enough Funds!");
  } else {
    if (credits >= car.unlockCost)
      Unlock(-car.unlockCost, 0);
    else
      ShowPopUp(InsufficientFundsMessage(car.unlockCost, "Credits"), "Not Enough Funds!");
  }
}

// Makes no checks of its own: UnlockCurrentCar has already tested the index, the lock, the
// progress and the balance.
void CarUpgradeManager::Unlock(int creditChange, int tokenChange) {
  Wallet::Of(engine()).Add(creditChange, tokenChange);
  CarData& car = *carData[currentCarIndex];
  // The entry is the catalogue's own, so its other users see the car unlocked at once; the save
  // below keeps it for later runs.
  car.isLocked = false;
  CarDataManager::SaveCarData(engine().prefs(), carIds[currentCarIndex], car);
  if (uiController) uiController->UpdateUnlockUI(false, car.unlockCost);
}

void CarUpgradeManager::ShowSelectiveCars() {
  // Pressing the tab that is already open does nothing.
  if (!isOnAllCars) return;
  PlayClick();
  if (uiController) uiController->UpdateScrollToSelectedCar(currentCarIndex);
  loadSelectedCar();
  // Comes after loadSelectedCar, which may scroll by the car's index in the full row; the shorter
  // row starts from its beginning.
  if (carsScrollRect) carsScrollRect->SetHorizontalNormalizedPosition(0.0f);
  totalUnlockedCars = 0;
  for (int i = 0; i < carCount(); ++i) {
    const bool unlocked = carData[i] && !carData[i]->isLocked;
    if (unlocked) ++totalUnlockedCars;
    if (GameObject* b = At(carsButtonObjects, i)) b->SetActive(unlocked);
  }
  const int u = totalUnlockedCars;
  // Four or five cars get a fixed row without scrolling or arrows and with a left padding of their
  // own; any other count keeps scrolling and leaves the padding alone.
  const bool fixedRow = u == 4 || u == 5;
  if (carsScrollRect) carsScrollRect->SetEnabled(!fixedRow);
  if (scrollButtonLeft) scrollButtonLeft->SetActive(!fixedRow);
  if (scrollButtonRight) scrollButtonRight->SetActive(!fixedRow);
  if (fixedRow && carsHorizontalLayoutGroup) carsHorizontalLayoutGroup->padding.left = u == 4 ? 275.0f : 147.0f;
  UpdateButtonUI(false);
  // SwitchToNeighbour reads this flag to pass over locked cars while the player's own row is open.
  isOnAllCars = false;
}

void CarUpgradeManager::ShowAllCars() {
  if (isOnAllCars) return;
  PlayClick();
  // Undoes what the my-cars row may have changed: scrolling, arrows, padding and hidden buttons.
  if (carsScrollRect) carsScrollRect->SetEnabled(true);
  if (scrollButtonLeft) scrollButtonLeft->SetActive(true);
  if (scrollButtonRight) scrollButtonRight->SetActive(true);
  if (carsHorizontalLayoutGroup) carsHorizontalLayoutGroup->padding.left = 4.0f;
  for (auto& b : carsButtonObjects)
    if (b) b->SetActive(true);
  if (uiController) uiController->UpdateScrollToSelectedCar(currentCarIndex);
  // Returns to the stored selection, so a car that was only being looked at is left.
  loadSelectedCar();
  UpdateButtonUI(true);
  isOnAllCars = true;
}

void CarUpgradeManager::UpdateButtonUI(bool allCars) {
  if (allCarsButtonImage) allCarsButtonImage->SetSprite(allCars ? ButtonselectedTextures : ButtonNonselectedTextures);
  if (myCarsButtonImage) myCarsButtonImage->SetSprite(allCars ? ButtonNonselectedTextures : ButtonselectedTextures);
  if (allCarsButtonText) allCarsButtonText->SetColor(allCars ? kBlack : kWhite);
  if (myCarsButtonText) myCarsButtonText->SetColor(allCars ? kWhite : kBlack);
}

std::string CarUpgradeManager::GetCurrentCarId() const {
  // Gives an empty string when no car is current, as in a garage without cars.
  return currentCarIndex >= 0 && currentCarIndex < static_cast<int>(carIds.size()) ? carIds[currentCarIndex]
                                                                                   : std::string();
}

}  // namespace brim
