/*
 * Takes the race scene from its first frame to a running race. Start reads chapter and race from
 * the prefs into GamePlayModel, spawns the car, builds the level, and then shows a level error,
 * opens the lobby or, for the first race of chapter 1, goes straight into the loading wait. That
 * wait is a coroutine which swaps the lobby for the race view and hands over to LevelController.
 * The steps share their state through GamePlayModel, so their order counts: the level needs the
 * indices from the prefs, and the lobby needs both the spawned car and the level.
 */
#include "race/GamePlayController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Overlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerSettings.h"
#include "presentation/DialogueManager.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/LevelBuilder.h"
#include "race/LevelController.h"
#include "race/PersonalBest.h"
#include "race/RacePayout.h"
#include "race/RaceRules.h"
#include "race/LevelModel.h"
#include "race/PositionManager.h"

namespace brim {

ClassInstance<GamePlayController> GamePlayController::Instance;

namespace {

// An unset reference is passed over, so a scene may leave out panels it does not use.
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(const Ref<Text>& t, std::string s) {
  if (t) t->SetText(std::move(s));
}

// Writes `values` into the texts of the same index; a missing text skips its row.
void FillTexts(const std::vector<Ref<Text>>& texts, const std::vector<std::string>& values) {
  // With 3 texts and 5 values, rows 0 to 2 are written and i = 3 logs one warning and ends the
  // loop. Texts beyond the last value are not cleared; they keep what they showed.
  for (size_t i = 0; i < values.size(); ++i) {
    if (i < texts.size()) {
      SetText(texts[i], values[i]);
    } else {
      Log::Warning("[GamePlayController] Lobby has {} text rows, the level gives {} values; the rest are not shown",
                   texts.size(), values.size());
      return;
    }
  }
}

}  // namespace

// The distance between rows is the smaller of the full one, 68 + 8 = 76, and the one at which all
// rows just fill the band. The last row needs no gap below it, so one gap is added to the band:
// (352 + 8) / count. Four rows could have 90 and get 76, each 68 high. Six rows get 60, each 52
// high, and the last runs from 660 to 712, the bottom of the band.
std::vector<GamePlayController::RowSlot> GamePlayController::LobbyRowSlots(size_t count) {
  std::vector<RowSlot> out;
  // An empty field would otherwise divide by zero below.
  if (count == 0) return out;
  const float band = kLobbyListBottom - kLobbyListTop;
  const float step = std::min(kLobbyRowHeight + kLobbyRowGap, (band + kLobbyRowGap) / static_cast<float>(count));
  for (size_t i = 0; i < count; ++i) out.push_back({kLobbyListTop + step * static_cast<float>(i), step - kLobbyRowGap});
  return out;
}

// Needs gamePlayModel to be set; ShowRaceLooby, which calls it, has already returned when it is
// not.
void GamePlayController::LayOutLobbyRows(size_t field) {
  GamePlayModel* model = gamePlayModel.get();
  const auto& rows = model->aiPlayerLobbyDetailObj;
  const size_t shown = std::min(field, rows.size());
  if (field > rows.size())
    Log::Warning("[GamePlayController] The lobby has {} driver rows for a field of {}", rows.size(), field);
  const std::vector<RowSlot> slots = LobbyRowSlots(shown);
  // Goes through all rows, not just the shown ones, so that spare rows are switched off. Slots
  // exist only for the first `shown` rows, which is why the test on k comes before slots[k] is
  // read.
  for (size_t k = 0; k < rows.size(); ++k) {
    Show(rows[k], k < shown);
    if (k >= shown || !rows[k]) continue;
    if (auto* rt = rows[k]->GetComponent<RectTransform>()) {
      rt->anchoredPosition.y = slots[k].y;
      rt->sizeDelta.y = slots[k].height;
    }
  }
}

void GamePlayController::Describe(Fields& f) {
  f.Field("gamePlayModel", gamePlayModel);
  f.Field("transitionController", transitionController);
}

void GamePlayController::Methods(MethodTable& m) {
  m.Add("StartBtn", [this] { StartBtn(); });
  m.Add("HomeBtn", [this] { HomeBtn(); });
  m.Add("ResetControllerSettings", [this] { ResetControllerSettings(); });
  m.Add("SetControllerTypeFromPrefs", [this] { SetControllerTypeFromPrefs(); });
  m.Add("TimeTrailText", [this] { TimeTrailText(); });
  m.Add("ShowRaceFinishedUI", [this] { ShowRaceFinishedUI(); });
}

void GamePlayController::Awake() { Instance = this; }


void GamePlayController::Start() {
  GamePlayModel* model = gamePlayModel.get();
  if (SoundManager::Instance) {
    SoundManager::Instance->FadeInMusic();
  } else {
    Log::Warning("[GamePlayController] No sound manager in this run; the race plays without music");
  }
  // Car, level and lobby all live in the model, so nothing below can run without it.
  if (!model) {
    Log::Error("[GamePlayController] gamePlayModel is not assigned; the race scene cannot start");
    return;
  }
  model->updateUiElements();
  // The chosen chapter's list; a stored chapter outside the career reads as the first.
  {
    const int chapter = engine().prefs().GetInt(PrefKeys::PrefChapter, 0);
    // The prefs count chapters from 0 and the model from 1: a stored 2 becomes chapter 3, while -1
    // or kChapterCount becomes chapter 1.
    model->chapterIndex = chapter >= 0 && chapter < kChapterCount ? chapter + 1 : 1;
  }
  // Not bounded here, because the length of the chapter's list is not looked up yet;
  // InitializeLevel brings it into range.
  model->levelIndex = engine().prefs().GetInt(PrefKeys::PrefLevel, 0);

  Log::Info("[GamePlayController] Selected car index: {}", GetSelectedCarIndex());
  // Only reported here; InitializeCar has its own fallback for an empty list.
  if (model->allCars.empty()) {
    Log::Error("[GamePlayController] allCars array is missing or empty! Assign the car templates in the race scene.");
  } else {
    Log::Info("[GamePlayController] allCars array has {} cars", model->allCars.size());
  }

  // The car comes before the level because InitializeLevel ends by opening the lobby, which aims
  // the race camera at CurrentPlayerCar.
  InitializeCar();
  InitializeLevel(model->chapterIndex);
  if (transitionController) transitionController->TransitionForSceneExit();
  // Returning here keeps both the lobby and the loading wait from starting on a level that failed
  // to build.
  if (!levelError_.empty()) {
    ShowLevelError();
    return;
  }

  // Tested after InitializeLevel, which may have corrected levelIndex: a stored -3 in chapter 1
  // has become 0 by now and takes the tutorial branch.
  if (model->levelIndex != 0 || model->chapterIndex != 1) {
    ShowRaceLooby();
  } else {
    // The tutorial race: no lobby and no story dialogue, straight into the loading wait.
    Show(model->raceLobbyUI, false);
    if (model->dialogueSystem) model->dialogueSystem->SetEnabled(false);
    StartLoading();
  }
}

int GamePlayController::ReadSelectedCarIndex(const Prefs& prefs) {
  // HasKey is asked first so that a missing key moves on to the next source instead of giving
  // GetInt's default of 4.
  if (prefs.HasKey(PrefKeys::PrefSelectedCarKey)) return prefs.GetInt(PrefKeys::PrefSelectedCarKey, 4);
  if (prefs.HasKey(ControllerSettings::kSelectedVehicleKey))
    return prefs.GetInt(ControllerSettings::kSelectedVehicleKey, 4);
  return 0;
}

int GamePlayController::GetSelectedCarIndex() { return ReadSelectedCarIndex(engine().prefs()); }

// Fills CurrentPlayerCar when no real car can be built, so that later code still finds an object
// there. The model must be set, and spawnedCarIndex is left alone because no template was used.
GameObject* GamePlayController::EmptyPlayerCar() {
  GameObject* o = engine().CreateObject("Empty Player Car");
  gamePlayModel->CurrentPlayerCar = o;
  return o;
}

// Falls back step by step: the selected template, the first template when the index is out of
// range, the first one that is assigned, and at last an empty object. With no templates at all it
// tries the default car from the resources. A car built here stays inactive until the race starts.
void GamePlayController::InitializeCar() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) return;
  int i = GetSelectedCarIndex();
  const std::vector<PrefabRef>& cars = model->allCars;

  if (cars.empty()) {
    Log::Error("[GamePlayController] No car templates assigned in allCars! Loading the default car.");
    // The default car has no slot in allCars, so spawnedCarIndex is not set on this path.
    PrefabRef fallback = engine().LoadResource("DefaultCar");
    GameObject* car = fallback ? engine().Instantiate(fallback) : nullptr;
    if (car) {
      Log::Warning("[GamePlayController] Using the default car from resources");
      car->SetActive(false);
      model->CurrentPlayerCar = car;
    } else {
      Log::Error("No default car found! Player car will be missing.");
      EmptyPlayerCar();
    }
    return;
  }

  const int count = static_cast<int>(cars.size());
  // A stored index can exceed this scene's list: index 4 with three cars becomes 0.
  if (i < 0 || i >= count) {
    Log::Warning("Selected car index out of bounds! Defaulting to first car.");
    i = 0;
  }
  if (!cars[i]) {
    Log::Error("[GamePlayController] Car template at index {} is missing! Searching for a valid car...", i);
    // Stays 0 when the search finds nothing; the second test of cars[i] then catches that case.
    int found = 0;
    for (int k = 0; k < count; ++k) {
      if (cars[k]) {
        found = k;
        break;
      }
    }
    i = found;
    if (!cars[i]) {
      Log::Error("[GamePlayController] No valid car template found in allCars! The race runs without a car.");
      EmptyPlayerCar();
      return;
    }
  }

  GameObject* car = engine().Instantiate(cars[i]);
  if (!car) {
    Log::Error("[GamePlayController] Car template at index {} could not be built", i);
    EmptyPlayerCar();
    return;
  }
  car->SetActive(false);  // the race rules place and switch it on
  model->CurrentPlayerCar = car;
  // Records the slot really used after the fallbacks, not the stored choice.
  // GamePlayModel::UpdateCarSpeed reads it to pick the matching car data.
  model->spawnedCarIndex = i;
  SetControllerTypeFromPrefs();
}

// Takes the chapter counted from 1. A missing list, an empty list or a missing template is only
// logged, and the lobby still opens. Only a level whose LevelBuilder reports a failure sets
// levelError_, which Start then turns into a message.
void GamePlayController::InitializeLevel(int chapeterIndex) {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) return;
  const std::vector<PrefabRef>* list = model->LevelList(chapeterIndex);
  if (!list) {
    Log::Warning("[GamePlayController] Chapter {} has no level list; no level is loaded", chapeterIndex);
  } else if (list->empty()) {
    Log::Warning("[GamePlayController] Chapter {} has no level templates; no level is loaded", chapeterIndex);
  } else {
    const int count = static_cast<int>(list->size());
    if (model->levelIndex < 0 || model->levelIndex >= count) {
      // Only a damaged profile gets here (the menu and the command line store real races):
      // past the end plays the chapter's last race, a negative index its first.
      const int played = model->levelIndex < 0 ? 0 : count - 1;
      Log::Warning("[GamePlayController] Race index {} is outside the {} authored races; playing race {}",
                   model->levelIndex, count, played);
      // The lobby looks up the map name and the personal best by this index, so it must match the
      // level that is built.
      model->levelIndex = played;
      // The career advance, a restart and the race report all read the race that is played.
      engine().prefs().SetInt(PrefKeys::PrefLevel, played);
    }
    const PrefabRef& level = (*list)[model->levelIndex];
    if (!level) {
      Log::Error("[GamePlayController] Level template {} of chapter {} is missing", model->levelIndex, chapeterIndex);
    } else if (GameObject* o = engine().Instantiate(level)) {
      o->SetActive(true);
      // A level without a LevelBuilder is accepted as it is. A failed builder that gives no reason
      // gets a general text, because Start recognises the failure by levelError_ not being empty.
      if (LevelBuilder* b = o->GetComponentInChildren<LevelBuilder>(true); b && !b->built())
        levelError_ = b->buildError().empty() ? "the level could not be built" : b->buildError();
    }
  }
  // Also runs after a failed build; ShowLevelError hides the lobby again.
  ShowRaceLooby();
}

// Clears the race's own screens, then shows the reason with a button back to the menu. The race
// scene stays loaded behind the message until the player leaves it.
void GamePlayController::ShowLevelError() {
  GamePlayModel* model = gamePlayModel.get();
  Log::Error("[GamePlayController] Race {} cannot start: {}; back to the menu", model ? model->levelIndex : -1,
             levelError_);
  if (model) {
    Show(model->raceLobbyUI, false);
    Show(model->raceCanvas, false);
    // No story over the message, and no standings of a race that has no road.
    if (model->dialogueSystem) model->dialogueSystem->SetEnabled(false);
  }
  if (PositionManager::instance) PositionManager::instance->SetEnabled(false);
  // Shared by the overlay, its menu button and the case without an overlay. It resets
  // errorOverlay_ before the scene changes, so OnDestroy does not destroy the message a second
  // time.
  auto back = [this] {
    if (errorOverlay_) engine().Destroy(errorOverlay_.get());
    errorOverlay_.reset();
    engine().LoadScene(1);
  };
  GameObject* overlay = Overlay::Spawn(engine(), kLevelErrorResource, back);
  if (!overlay) {
    // With every race screen hidden and no message to show, the player would be stuck here, so the
    // menu loads at once.
    back();
    return;
  }
  errorOverlay_ = overlay;
  if (Text* t = Overlay::TextAt(overlay, "Panel/Message"))
    t->SetText("This race could not be loaded: " + levelError_ + ".");
  if (Button* menu = Overlay::ButtonAt(overlay, "Panel/Menu")) {
    menu->onClick.AddListener(back);
    // The one way on: Enter, Space or pad A press it at once.
    engine().System<UIEventSystem>().SetSelected(menu);
  }
}

void GamePlayController::OnDestroy() {
  // Clears the pointer only if it is still this object's; a newer controller may have put itself
  // there in Awake.
  if (Instance == this) Instance = nullptr;
  // The message lives above the scenes; it goes with the race it belongs to.
  if (errorOverlay_) engine().Destroy(errorOverlay_.get());
}

// Fills the lobby from the model and the current level. It only sets states and texts, so it can
// run more than once, as it does when Start follows InitializeLevel. Camera target and map name
// are set even without a level; the rule, purse and driver rows need a LevelModel.
void GamePlayController::ShowRaceLooby() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) return;

  if (model->raceCamera) {
    CarCamera* cam = model->raceCamera->GetComponent<CarCamera>();
    if (!cam) cam = model->raceCamera->GetComponentInChildren<CarCamera>(true);
    GameObject* car = model->CurrentPlayerCar.get();
    CarController* controller = car ? car->GetComponent<CarController>() : nullptr;
    if (car && !controller) controller = car->GetComponentInChildren<CarController>(true);
    // The controller may be null here, when there is no car or the car carries none, and is passed
    // on as null.
    if (cam) cam->SetTarget(controller);
  }

  // Canvas and camera stay off behind the lobby; WaitingTimeLoading switches them on when the
  // lobby goes.
  Show(model->raceCanvas, false);
  Show(model->raceCamera, false);
  Show(model->raceLobbyUI, true);
  if (model->mapNameTxt) {
    // One name per race of the career, in the order races open.
    const int n = static_cast<int>(model->MapNames.size());
    // Turns chapter and race into one running number: race 2 of chapter 3 is 2 + 2 *
    // kRacesPerChapter. levelIndex is also tested alone below, since a negative one in a later
    // chapter would land on a race of the chapter before.
    const int race = model->levelIndex + (model->chapterIndex - 1) * kRacesPerChapter;
    if (model->levelIndex >= 0 && race >= 0 && race < n) {
      model->mapNameTxt->SetText(model->MapNames[race]);
    } else if (n > 0) {
      Log::Warning("[GamePlayController] No map name for race {}; showing the last one", race);
      model->mapNameTxt->SetText(model->MapNames.back());
    } else {
      Log::Warning("[GamePlayController] MapNames is empty; the lobby shows no map name");
    }
  }

  LevelController* lc = LevelController::Instance;
  LevelModel* level = lc ? lc->levelModel.get() : nullptr;
  if (!level) return;

  // The kind's rule, and the time to beat.
  if (RaceRules* r = lc->rules()) SetText(model->ruleLobbyText, r->LobbyLine());
  {
    // Personal bests are looked up with the chapter counted from 1 and the race counted from 0, as
    // the model holds them.
    const float best = PersonalBest::BestTime(engine().prefs(), model->chapterIndex, model->levelIndex);
    const int score = PersonalBest::BestScore(engine().prefs(), model->chapterIndex, model->levelIndex);
    std::string line;
    if (level->leveltype == LevelModel::LevelType::DriftChallenge && score > 0)
      line = "BEST SCORE " + std::to_string(score);
    else if (best > 0.0f)
      line = "TIME TO BEAT " + PersonalBest::Seconds(best);
    // Written even when empty, so a race without a best shows no leftover text.
    SetText(model->bestLobbyText, line);
  }
  // The purse a win pays at the difficulty set now (the results pay by the place).
  const RacePay purse = RacePayout::ForPlace(
      level->cash, level->tokens, 1, engine().prefs().GetString(PrefKeys::PrefSettingsDifficultyLevel, "Medium"));
  if (level->leveltype == LevelModel::LevelType::Timetrial) {
    Show(model->raceLobbyUITT, true);
    SetText(model->cashTextTT, std::to_string(purse.credits));
    SetText(model->tokenTextTT, std::to_string(purse.tokens));
    // Shown in whole seconds, halves to the even number: 62.5 reads 62 and 63.5 reads 64.
    const long secs = RoundHalfEven(lc->CalculateAdjustedTimeForDifficulty());
    SetText(model->timeTextTT, std::to_string(secs) + " Sec");
    SetText(model->weatherTextTT, level->weather);
  } else {
    // Every kind against opponents shows its field and purse.
    if (level->isonlyOneAiCar) {
      // With one opponent the lobby keeps only row 0. The results keep rows 0 and 1, because the
      // player is listed there too.
      for (size_t k = 1; k < model->aiPlayerLobbyDetailObj.size(); ++k) Show(model->aiPlayerLobbyDetailObj[k], false);
      for (size_t k = 2; k < model->aiPlayerLobbyResultDetailObj.size(); ++k)
        Show(model->aiPlayerLobbyResultDetailObj[k], false);
    } else {
      // The number of names decides how many rows are shown, so a driver without an entry in
      // aiName gets no row.
      LayOutLobbyRows(level->aiName.size());
    }
    Show(model->raceLobbyUIAI, true);
    FillTexts(model->aiPlayerNameTxts, level->aiName);
    FillTexts(model->aiPlayerVehicleTxts, level->aiVehicleName);
    FillTexts(model->aiPlayerPoints, level->aiPoints);
    SetText(model->cashText, std::to_string(purse.credits));
    SetText(model->tokenText, std::to_string(purse.tokens));
    SetText(model->lapText, std::to_string(level->totalLaps));
    SetText(model->weatherText, level->weather);
  }
}

// Applies the stored control type: 0 to 3 pick a mobile mode, 4 turns mobile control off, and any
// other number, such as 7, counts as 0. It runs when a template car is spawned and again when
// Start is pressed, so a change made in the lobby still reaches the race.
void GamePlayController::SetControllerTypeFromPrefs() {
  ControllerSettings& s = engine().System<ControllerSettings>();
  const int t = engine().prefs().GetInt(PrefKeys::PrefSettingsControllerType, 0);
  switch (t) {
    case 0:
      s.SetMobileController(true);
      s.SetMode(MobileControllerMode::TouchScreen);
      Log::Info("Setting mobile controller to: TouchScreen");
      break;
    case 1:
      s.SetMobileController(true);
      s.SetMode(MobileControllerMode::Gyro);
      Log::Info("Setting mobile controller to: Gyro");
      break;
    case 2:
      s.SetMobileController(true);
      s.SetMode(MobileControllerMode::SteeringWheel);
      Log::Info("Setting mobile controller to: SteeringWheel");
      break;
    case 3:
      s.SetMobileController(true);
      s.SetMode(MobileControllerMode::Joystick);
      Log::Info("Setting mobile controller to: Joystick");
      break;
    case 4:
      // The mobile mode is not touched here; it keeps its last value while mobile control is off.
      s.SetMobileController(false);
      break;
    default:
      s.SetMobileController(true);
      s.SetMode(MobileControllerMode::TouchScreen);
      Log::Info("Invalid controller type, defaulting to: TouchScreen");
      break;
  }
}

// The control type is read again before loading begins. A repeated press does that and plays the
// sound, but StartLoading ignores it.
void GamePlayController::StartBtn() {
  SetControllerTypeFromPrefs();
  StartLoading();
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

void GamePlayController::HomeBtn() {
  engine().LoadScene(1);
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

// Resets nothing in the prefs; it applies the stored control type again.
void GamePlayController::ResetControllerSettings() { SetControllerTypeFromPrefs(); }

void GamePlayController::TimeTrailText() {
  if (GamePlayModel* model = gamePlayModel.get()) Show(model->timeTrailTimerText, true);
}

void GamePlayController::StartLoading() {
  // A second press while the race loads would start the race twice.
  if (loadingStarted_) return;
  // Set before the coroutine starts, so even a press during its first step is refused.
  loadingStarted_ = true;
  StartCoroutine(WaitingTimeLoading());
}

// The model can go away while the coroutine waits, so gamePlayModel is tested again after each
// wait. The local pointer is used only before the first one.
Routine GamePlayController::WaitingTimeLoading() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) co_return;
  // Looks at the race index alone, so the first race of each chapter skips the count, even where
  // its lobby was shown.
  if (model->levelIndex == 0) {
    Show(model->raceLobbyUI, false);
    Show(model->raceCanvas, true);
    ShowRaceView();
    co_await Wait{0.1f};
  } else {
    // The counter is kept in the model and starts from the value found there: from 0 it takes 100
    // steps of 0.01 s, about a second, and from 40 only 60 steps.
    while (gamePlayModel && gamePlayModel->loadingTimeCounter < 100) {
      ++gamePlayModel->loadingTimeCounter;
      SetText(gamePlayModel->loadingText, std::to_string(gamePlayModel->loadingTimeCounter) + "%");
      co_await Wait{0.01f};
    }
    if (!gamePlayModel) co_return;
    Show(gamePlayModel->raceLobbyUI, false);
    Show(gamePlayModel->raceCanvas, true);
    ShowRaceView();
    co_await Wait{0.2f};
  }
  if (!gamePlayModel) co_return;
  if (SoundManager::Instance) SoundManager::Instance->PrepareAudioSystem();
  Show(gamePlayModel->raceCamera, true);
  if (LevelController::Instance) {
    LevelController::Instance->StartLevel();
  } else {
    Log::Error("[GamePlayController] No LevelController in the race scene; the race cannot start");
  }
  // Snapped once more because StartLevel hands the car to the race rules, which may place it anew
  // after ShowRaceView did.
  SnapRaceCamera();
}

void GamePlayController::ShowRaceView() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) return;
  // Only placed: the race rules switch the car on when they start the race.
  LevelController* lc = LevelController::Instance;
  GameObject* car = model->CurrentPlayerCar.get();
  GameObject* spawn = lc && lc->levelModel ? lc->levelModel->playerSpawnPoint.get() : nullptr;
  // Without a spawn point the car stays where it was built, and the camera is shown all the same.
  if (car && spawn) car->transform().SetPositionAndRotation(spawn->transform().position(), spawn->transform().rotation());
  Show(model->raceCamera, true);
  SnapRaceCamera();
}

void GamePlayController::SnapRaceCamera() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model || !model->raceCamera) return;
  CarCamera* cam = model->raceCamera->GetComponent<CarCamera>();
  if (!cam) cam = model->raceCamera->GetComponentInChildren<CarCamera>(true);
  if (cam) cam->SnapNow();
}

// Splits x into its floor and a remainder from 0 up to 1, which also holds below zero: -2.5 has
// floor -3 and remainder 0.5. Only a remainder of exactly 0.5 reaches the last line.
long GamePlayController::RoundHalfEven(double x) {
  const double fl = std::floor(x);
  const double diff = x - fl;
  if (diff > 0.5) return static_cast<long>(fl) + 1;
  if (diff < 0.5) return static_cast<long>(fl);
  const long f = static_cast<long>(fl);
  // Compares with 0 because an odd negative number gives -1, not 1: for -2.5, f is -3 and the
  // result is -2.
  return (f % 2 == 0) ? f : f + 1;
}

}  // namespace brim
