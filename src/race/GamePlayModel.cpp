/*
 * Holds what the race scene refers to and turns the chosen car's data into the handling and top
 * speed of the car on the road. Awake resolves the scene's car ids to shared catalogue entries,
 * and UpdateCarSpeed later applies the one that belongs to the spawned car. For that the ids, the
 * entries and the car templates must keep the same order, since one index reads them all.
 * GamePlayController writes the spawned car and its index here, so UpdateCarSpeed has an effect
 * only after the spawn.
 */
#include "race/GamePlayModel.h"

#include "garage/CarCatalogue.h"
#include "garage/CarData.h"
#include "garage/CarPerformance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "presentation/DialogueManager.h"
#include "profile/PrefKeys.h"
#include "race/GamePlayController.h"

namespace brim {

// Binds each field to a name. Some names differ only in case and are separate fields: the results
// screen hides miniMap, while the player's setting hides MiniMap. cardata and spawnedCarIndex are
// not bound, because Awake and the car spawn fill them.
void GamePlayModel::Describe(Fields& f) {
  f.Field("audiolistnerTemp", audiolistnerTemp);
  f.Field("dialogueSystem", dialogueSystem);
  f.Enum("chapter", chapter,
         {{"chapter1", 0}, {"chapter2", 1}, {"chapter3", 2}, {"chapter4", 3}, {"chapter5", 4}});
  f.Field("chapterIndex", chapterIndex);
  f.Field("levelIndex", levelIndex);
  f.Field("CurrentPlayerCar", CurrentPlayerCar);
  f.Field("chapter1Levels", chapter1Levels);
  f.Field("chapter2Levels", chapter2Levels);
  f.Field("chapter3Levels", chapter3Levels);
  f.Field("chapter4Levels", chapter4Levels);
  f.Field("chapter5Levels", chapter5Levels);
  f.Field("allCars", allCars);
  f.Field("cardataIds", cardataIds);
  f.Field("raceLobbyUI", raceLobbyUI);
  f.Field("raceLobbyUIAI", raceLobbyUIAI);
  f.Field("mapNameTxt", mapNameTxt);
  f.Field("MapNames", MapNames);
  f.Field("aiPlayerNameTxts", aiPlayerNameTxts);
  f.Field("aiPlayerVehicleTxts", aiPlayerVehicleTxts);
  f.Field("aiPlayerPoints", aiPlayerPoints);
  f.Field("lapText", lapText);
  f.Field("weatherText", weatherText);
  f.Field("cashText", cashText);
  f.Field("tokenText", tokenText);
  f.Field("loadingText", loadingText);
  f.Field("aiPlayerLobbyDetailObj", aiPlayerLobbyDetailObj);
  f.Field("aiPlayerLobbyResultDetailObj", aiPlayerLobbyResultDetailObj);
  f.Field("loadingTimeCounter", loadingTimeCounter);
  f.Field("raceLobbyUITT", raceLobbyUITT);
  f.Field("timeTextTT", timeTextTT);
  f.Field("weatherTextTT", weatherTextTT);
  f.Field("cashTextTT", cashTextTT);
  f.Field("tokenTextTT", tokenTextTT);
  f.Field("positionText", positionText);
  f.Field("lapRaceText", lapRaceText);
  f.Field("positionTextObj", positionTextObj);
  f.Field("lapRaceTextObj", lapRaceTextObj);
  f.Field("raceCamera", raceCamera);
  f.Field("raceCanvas", raceCanvas);
  f.Field("miniMap", miniMap);
  f.Field("eliminationText", eliminationText);
  f.Field("raceFinishedUi", raceFinishedUi);
  f.Field("racefinishedUiAi", racefinishedUiAi);
  f.Field("successHeadingAi", successHeadingAi);
  f.Field("loseHeadingAi", loseHeadingAi);
  f.Field("finishedPlayerNameTxts", finishedPlayerNameTxts);
  f.Field("finishedPlayerVehicleTxts", finishedPlayerVehicleTxts);
  f.Field("finishedPlayerStatusTxts", finishedPlayerStatusTxts);
  f.Field("finishedaiPlayerPoints", finishedaiPlayerPoints);
  f.Field("finishedlapText", finishedlapText);
  f.Field("finishedweatherText", finishedweatherText);
  f.Field("finishedcashText", finishedcashText);
  f.Field("finishedtokenText", finishedtokenText);
  f.Field("racefinishedUiTT", racefinishedUiTT);
  f.Field("successHeadingTT", successHeadingTT);
  f.Field("loseHeadingTT", loseHeadingTT);
  f.Field("finishedtimeTextTT", finishedtimeTextTT);
  f.Field("finishedweatherTextTT", finishedweatherTextTT);
  f.Field("finishedcashTextTT", finishedcashTextTT);
  f.Field("finishedtokenTextTT", finishedtokenTextTT);
  f.Field("timeTrailTimerText", timeTrailTimerText);
  f.Field("SpeedoMeter", SpeedoMeter);
  f.Field("SpeedoMeter2", SpeedoMeter2);
  f.Field("LapTimer", LapTimer);
  f.Field("MiniMap", MiniMap);
  f.Field("PositionIndicator", PositionIndicator);
  f.Field("ruleLobbyText", ruleLobbyText);
  f.Field("ruleHudText", ruleHudText);
  f.Field("ruleResultText", ruleResultText);
  f.Field("bestLobbyText", bestLobbyText);
  f.Field("bestResultText", bestResultText);
}

// Builds cardata with exactly one entry per id, in the order of the ids. Without ids it leaves
// cardata as it is, and UpdateCarSpeed does nothing while that list is empty.
void GamePlayModel::Awake() {
  // The scene names its cars by catalogue id; the entries themselves are the run-wide ones,
  // so upgrades bought in the garage are the ones raced with.
  if (cardataIds.empty()) return;
  CarCatalogue& catalogue = CarCatalogue::Shared(engine());
  // Copies the list but not the cars: the pointers still lead to the catalogue's own CarData
  // objects.
  const std::vector<std::shared_ptr<CarData>> entries = catalogue.carData();
  cardata.clear();
  for (const std::string& id : cardataIds) {
    const int i = catalogue.IndexOf(id);
    if (i < 0 || i >= static_cast<int>(entries.size())) {
      Log::Warning("[GamePlayModel] Car id '{}' is not in the car catalogue; its car keeps its template speed", id);
      // The null keeps the lists in step: if id 1 is unknown, the data for id 2 still sits at
      // index 2.
      cardata.push_back(nullptr);
    } else {
      cardata.push_back(entries[i]);
    }
  }
}

// The plain stored value, neither bounded nor falling back to the vehicle kit's key.
// UpdateCarSpeed uses the controller's guarded reading instead.
int GamePlayModel::GetSelectedCarIndex() { return engine().prefs().GetInt(PrefKeys::PrefSelectedCarKey, 4); }

// Only ever hides. A missing setting counts as "On", and any text other than exactly "Off" leaves
// the object as the scene set it.
void GamePlayModel::updateUiElements() {
  Prefs& p = engine().prefs();
  auto off = [&](const char* key) { return p.GetString(key, "On") == "Off"; };
  auto hide = [](const Ref<GameObject>& o) {
    if (o) o->SetActive(false);
  };
  if (off(PrefKeys::PrefSettingsSpeedoMeter)) {
    hide(SpeedoMeter);
    hide(SpeedoMeter2);
  }
  if (off(PrefKeys::PrefSettingsLapTimer)) hide(LapTimer);
  if (off(PrefKeys::PrefSettingsminiMap)) hide(MiniMap);
  if (off(PrefKeys::PrefSettingsPositionIndicator)) hide(PositionIndicator);
}

// Gives the spawned car the figures of its catalogue entry with the current upgrades. Without a
// car, car data or a CarController it returns and changes nothing.
void GamePlayModel::UpdateCarSpeed() {
  GameObject* car = CurrentPlayerCar.get();
  if (!car || cardata.empty()) return;
  CarController* controller = car->GetComponent<CarController>();
  if (!controller) controller = car->GetComponentInChildren<CarController>(true);
  if (!controller) return;
  const int count = static_cast<int>(cardata.size());
  // The car the spawn settled on, so the speed belongs to the car on the road (the plain
  // reading defaults to 4 where the spawn falls back to car 0).
  int i = spawnedCarIndex;
  // A negative index means no template slot was recorded, as with the default car, so the stored
  // selection decides.
  if (i < 0) i = GamePlayController::ReadSelectedCarIndex(engine().prefs());
  // There may be fewer entries than car templates: index 6 with 5 entries uses entry 0.
  if (i < 0 || i >= count) {
    Log::Warning("[GamePlayModel] Selected car index {} is outside the car data ({} entries); using entry 0", i,
                 count);
    i = 0;
  }
  const std::shared_ptr<CarData>& entry = cardata[i];
  // A null entry stands for an id Awake did not find; that car keeps the speed of its template.
  if (!entry) return;
  // All five figures shape the car; the top speed is its maximum speed.
  CarCatalogue& catalogue = CarCatalogue::Shared(engine());
  const CarCatalogue::Car* model =
      i < static_cast<int>(cardataIds.size()) ? catalogue.At(catalogue.IndexOf(cardataIds[i])) : nullptr;
  // Without a catalogue model this step is skipped, but the top speed below is still set from the
  // entry.
  if (model) ApplyCar(*controller, *model, CurrentFigures(*entry));
  // Set after ApplyCar so that this value stands whatever was applied before. It is the sum of the
  // two parts: a current value of 60 over a minimum of 140 gives 200.
  controller->maxSpeed = entry->GetCurrentValue(entry->topSpeed) + entry->GetCurrentMinValue(entry->topSpeed);
}

// Takes the chapter counted from 1, as chapterIndex holds it, while the bound `chapter` values
// count from 0. The pointer leads into this model and must not outlive it. Null means there is no
// such chapter, which InitializeLevel reports differently from a chapter whose list is empty.
const std::vector<PrefabRef>* GamePlayModel::LevelList(int oneBasedChapter) const {
  switch (oneBasedChapter) {
    case 1: return &chapter1Levels;
    case 2: return &chapter2Levels;
    case 3: return &chapter3Levels;
    case 4: return &chapter4Levels;
    case 5: return &chapter5Levels;
    default: return nullptr;
  }
}

}  // namespace brim
