#pragma once
// The race scene's configuration: level lists, player cars, the chosen race, and every
// piece of race interface (lobby, head-up display, results).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class Text;
class CarData;
class DialogueManager;

class GamePlayModel : public Component {
  BRIM_COMPONENT(GamePlayModel)
 public:
  enum class Chapters { chapter1 = 0, chapter2 = 1, chapter3 = 2, chapter4 = 3, chapter5 = 4 };

  Ref<GameObject> audiolistnerTemp;
  Ref<DialogueManager> dialogueSystem;  // the race's story dialogues, when the scene has them
  Chapters chapter = Chapters::chapter1;
  int chapterIndex = 1;
  int levelIndex = 0;
  Ref<GameObject> CurrentPlayerCar;
  // Index of allCars that the spawn actually used (-1 before the spawn); the speed lookup
  // falls back to it when the stored index lies outside cardata.
  int spawnedCarIndex = -1;
  std::vector<PrefabRef> chapter1Levels, chapter2Levels, chapter3Levels, chapter4Levels, chapter5Levels;
  std::vector<PrefabRef> allCars;
  // Catalogue entries, shared with the garage; authored as car ids of the catalogue.
  std::vector<std::shared_ptr<CarData>> cardata;
  std::vector<std::string> cardataIds;
  Ref<GameObject> raceLobbyUI, raceLobbyUIAI;
  Ref<Text> mapNameTxt;
  std::vector<std::string> MapNames;
  std::vector<Ref<Text>> aiPlayerNameTxts, aiPlayerVehicleTxts, aiPlayerPoints;
  Ref<Text> lapText, weatherText, cashText, tokenText;
  Ref<Text> loadingText;
  std::vector<Ref<GameObject>> aiPlayerLobbyDetailObj, aiPlayerLobbyResultDetailObj;
  int loadingTimeCounter = 0;
  Ref<GameObject> raceLobbyUITT;
  Ref<Text> timeTextTT, weatherTextTT, cashTextTT, tokenTextTT;
  Ref<Text> positionText, lapRaceText;
  Ref<GameObject> positionTextObj, lapRaceTextObj;
  Ref<GameObject> raceCamera;
  Ref<GameObject> raceCanvas;
  Ref<GameObject> miniMap;
  Ref<Text> eliminationText;
  Ref<GameObject> raceFinishedUi, racefinishedUiAi, successHeadingAi, loseHeadingAi;
  std::vector<Ref<Text>> finishedPlayerNameTxts, finishedPlayerVehicleTxts, finishedPlayerStatusTxts,
      finishedaiPlayerPoints;
  Ref<Text> finishedlapText, finishedweatherText, finishedcashText, finishedtokenText;
  Ref<GameObject> racefinishedUiTT, successHeadingTT, loseHeadingTT;
  Ref<Text> finishedtimeTextTT, finishedweatherTextTT, finishedcashTextTT, finishedtokenTextTT;
  Ref<GameObject> timeTrailTimerText;
  Ref<GameObject> SpeedoMeter, SpeedoMeter2, LapTimer, MiniMap, PositionIndicator;
  // The race kind's rule: a line in the lobby, on the HUD and in the results; the player's
  // best in the lobby (the time to beat) and in the results (with the gap to it).
  Ref<Text> ruleLobbyText, ruleHudText, ruleResultText, bestLobbyText, bestResultText;

  void Describe(Fields& f) override;
  void Awake() override;

  int GetSelectedCarIndex();
  void updateUiElements();
  void UpdateCarSpeed();
  // The level list selected by a one-based chapter, or null outside 1..5.
  const std::vector<PrefabRef>* LevelList(int oneBasedChapter) const;
};

}  // namespace brim
