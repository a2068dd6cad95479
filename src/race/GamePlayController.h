#pragma once
// Runs the race scene from its first frame until the race starts: car spawn, level,
// lobby, loading wait, controller mode; and the results screen at the end.
#include <string>
#include <vector>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "race/GamePlayModel.h"

namespace brim {

class TransitionController;
class LevelController;
class LevelModel;
class Prefs;

class GamePlayController : public Component {
  BRIM_COMPONENT(GamePlayController)
 public:
  // Set at creation; reset when this instance goes, so a later scene never reaches a dead one.
  static ClassInstance<GamePlayController> Instance;  // owned by the engine; see ClassInstance.h

  Ref<GamePlayModel> gamePlayModel;
  Ref<TransitionController> transitionController;

  // The lobby's driver list fills the band between its header and the figures below it, one
  // row per driver of the field: rows kLobbyRowHeight high, closer and lower when more come.
  static constexpr float kLobbyListTop = 360.0f, kLobbyListBottom = 712.0f;
  static constexpr float kLobbyRowHeight = 68.0f, kLobbyRowGap = 8.0f;
  struct RowSlot {
    float y, height;
  };
  static std::vector<RowSlot> LobbyRowSlots(size_t count);

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int GetSelectedCarIndex();
  void InitializeCar();
  void InitializeLevel(int chapeterIndex);
  void ShowRaceLooby();
  void SetControllerTypeFromPrefs();
  void StartBtn();
  void HomeBtn();
  void ResetControllerSettings();
  void TimeTrailText();
  void ShowRaceFinishedUI();

  // The guarded reading of the selected car: "SelectedCarIndex" when stored, else the
  // vehicle kit's own key, else 0. Not bounded; callers bound it to their list.
  static int ReadSelectedCarIndex(const Prefs& prefs);
  // Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static long RoundHalfEven(double x);
  // Experience for a finishing place: 100, 75, 50, 25 for places 1 to 4, then 0.
  static int PointsForPosition(int position);
  // "Driver + Car" object names: the trimmed text before the first plus sign, and the
  // trimmed text between the first and a second plus sign (empty when there is none).
  static std::string DriverPart(const std::string& carObjectName);
  static std::string CarPart(const std::string& carObjectName);

  // The loading wait: 1 % ... 100 % in the lobby (0.1 s straight through for race 0),
  // then the race rules take over. Started once per scene.
  Routine WaitingTimeLoading();
  bool loadingStarted() const { return loadingStarted_; }

 private:
  // A level that could not be built (no track, a broken one, a grid too small): the player
  // is told and goes back to the menu instead of facing an empty race.
  void ShowLevelError();
  std::string levelError_;
  Ref<GameObject> errorOverlay_;

 public:
  static constexpr const char* kLevelErrorResource = "RaceError";

 private:
  // The results' line of the kind's rule and the player's best with the gap to it.
  void ShowRuleAndBest(GamePlayModel& model, LevelController& lc, LevelModel& level);
  void LayOutLobbyRows(size_t field);
  void StartLoading();
  // The race view as the lobby goes: the player's car placed on its spawn point and the race
  // camera shown behind it, so no frame is drawn without a camera or from the wrong place.
  void ShowRaceView();
  void SnapRaceCamera();
  GameObject* EmptyPlayerCar();
  bool loadingStarted_ = false;
};

}  // namespace brim
