// The race fixture's bodies, compiled once for every test that builds a race scene.
#include "support/RaceFixture.h"

#include <array>

#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "presentation/DialogueManager.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/PositionManager.h"
#include "race/VehiclePosition.h"

namespace brim::racetest {

// Stands in for the story dialogue component (plays nothing); the driver only switches it off.
class DialogueStandIn : public DialogueManager {
  BRIM_COMPONENT(DialogueStandIn)
 public:
  // Empty overrides keep the base class's own Start and Update from running when the engine calls
  // them.
  void Start() override {}
  void Update() override {}
};

// Registers the component types that the level and car documents name in their "type" fields. The
// static flag makes later calls return at once, so every fixture in a process can call it.
void RegisterRaceTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterGameComponents();
  ComponentRegistry::Register<GamePlayModel>();
  ComponentRegistry::Register<GamePlayController>();
  ComponentRegistry::Register<LevelModel>();
  ComponentRegistry::Register<LevelController>();
  ComponentRegistry::Register<LevelController::FloatHolder>();
  ComponentRegistry::Register<PositionManager>();
  ComponentRegistry::Register<VehiclePosition>();
  ComponentRegistry::Register<CarController>();
  ComponentRegistry::Register<AIDriver>();
  ComponentRegistry::Register<CarCamera>();
}

// Wraps a document built in memory as a prefab. Nothing is read from disk here, so the path need
// not name a real file.
PrefabRef MakePrefab(const std::string& path, json doc) {
  auto p = std::make_shared<Prefab>();
  p->path = path;
  p->doc = std::move(doc);
  return p;
}

// Builds a player car's document. Without `withPosition` the car has a controller but no
// VehiclePosition.
json CarJson(const std::string& name, float maxSpeed, bool withPosition) {
  json comps = json::array({{{"type", "CarController"}, {"isPlayer", true}, {"maxSpeed", maxSpeed}}});
  if (withPosition) comps.push_back({{"type", "VehiclePosition"}, {"carType", "Player"}});
  return {{"name", name}, {"tag", "Player"}, {"components", comps}};
}

// Builds a level's document. Its components point at objects by path relative to the level root,
// such as "./Counter", so a child renamed below must be renamed in the matching ref too.
json LevelJson(const LevelSpec& s) {
  json opponents = json::array();
  json aiRefs = json::array();
  // The position manager's list opens with an empty slot, so opponent i sits at index i + 1:
  // opponents A and B give [null, A, B]. The model's `aiCars` has no such slot and keeps index i.
  json pmCars = json::array({nullptr});
  for (size_t i = 0; i < s.opponents.size(); ++i) {
    json comps = json::array({{{"type", "CarController"}, {"maxSpeed", 400.0f}}});
    json driver = {{"type", "AIDriver"}, {"maxSpeed", s.opponentSpeed}};
    json children = json::array();
    // The driver goes either on a child named "Brain" or on the car itself, never on both.
    if (s.driverOnChild)
      children.push_back({{"name", "Brain"}, {"components", json::array({driver})}});
    else
      comps.push_back(driver);
    if (s.vehiclePositions) comps.push_back({{"type", "VehiclePosition"}, {"carType", "AI"}});
    // Opponents stand in a row 3 units apart along x: the first at x = 3, the second at 6, all at
    // z = -5.
    opponents.push_back({{"name", s.opponents[i]},
                         {"transform", {{"position", {3.0 * (i + 1), 0, -5}}}},
                         {"components", comps},
                         {"children", children}});
    // The ref is made from the opponent's name, so two opponents with one name would get the same
    // path.
    aiRefs.push_back({{"ref", "./Opponents/" + s.opponents[i]}});
    pmCars.push_back({{"ref", "./Opponents/" + s.opponents[i]}});
  }
  json model = {{"type", "LevelModel"},
                {"leveltype", LevelModel::LevelTypeName(s.type)},
                {"playerSpawnPoint", {{"ref", "./Spawn"}}},
                {"racecouter", {{"ref", "./Counter"}}},
                {"redLight", {{"ref", "./RedLight"}}},
                {"greenLight", {{"ref", "./GreenLight"}}},
                {"finishLineCam", {{"ref", "./FinishCam"}}},
                {"aiCars", aiRefs},
                {"aiName", json::array({"Ace", "Blaze"})},
                {"aiVehicleName", json::array({"Comet", "Viper"})},
                {"aiPoints", json::array({"1200", "900"})}};
  // Applied after the defaults, so a test's field replaces the default of that key whole: giving
  // `aiName` drops both "Ace" and "Blaze".
  for (auto& [k, v] : s.modelFields.items()) model[k] = v;
  // The controller's ref "." is the level root itself, where the model also sits.
  json comps = json::array({model, {{"type", "LevelController"}, {"levelModel", {{"ref", "."}}}}});
  if (s.positionManager) comps.push_back({{"type", "PositionManager"}, {"cars", pmCars}});
  for (auto& c : s.extraComponents) comps.push_back(c);
  // These names are the targets of the model's refs. The green light and the finish camera start
  // inactive, while the red light starts active.
  json children = json::array({
      {{"name", "Spawn"}, {"transform", {{"position", {5, 0, 10}}, {"rotation", {0, 90, 0}}}}},
      {{"name", "Counter"}, {"components", json::array({{{"type", "Text"}}})}},
      {{"name", "RedLight"}},
      {{"name", "GreenLight"}, {"active", false}},
      {{"name", "FinishCam"}, {"active", false}},
      {{"name", "Opponents"}, {"children", opponents}},
  });
  for (auto& c : s.extraChildren) children.push_back(c);
  return {{"name", "Level"}, {"components", comps}, {"children", children}};
}

// Types are registered before a test can build or load any document that names them.
RaceFixture::RaceFixture() { RegisterRaceTypes(); }

PrefabRef RaceFixture::Level(const LevelSpec& s, const std::string& path) { return MakePrefab(path, LevelJson(s)); }

PrefabRef RaceFixture::Car(const std::string& name, float maxSpeed, bool withPosition) {
  return MakePrefab("test/" + name + ".json", CarJson(name, maxSpeed, withPosition));
}

GameObject* RaceFixture::Obj(const std::string& name, GameObject* parent, bool active) {
  GameObject* o = w.Create(name, parent);
  o->SetActive(active);
  return o;
}

Text* RaceFixture::Label(const std::string& name, GameObject* parent, bool active) {
  // The text component is added after the active flag is set, so an inactive label gets it while
  // already inactive.
  return Obj(name, parent, active)->AddComponent<Text>();
}

// Builds the scene around the driver and fills the model's references by hand. A test that wants
// its own cars, levels or map names sets them before this call, as only empty lists get defaults.
void RaceFixture::Build() {
  // Five cars with top speeds from 100 to 140 in steps of 10, so each can be told apart by its
  // speed.
  if (cars.empty())
    for (int i = 0; i < 5; ++i) cars.push_back(Car("Car" + std::to_string(i), 100.0f + 10.0f * i));
  if (levels.empty()) levels.push_back(Level({}));
  // Must follow the default level above, since it makes one name per level: three levels give "Map
  // 0" to "Map 2".
  if (mapNames.empty())
    for (size_t i = 0; i < levels.size(); ++i) mapNames.push_back("Map " + std::to_string(i));

  // The batch spans the whole build and closes after the driver has its model. An early return
  // added in between would leave it open.
  w.engine().BeginBatch();
  GameObject* root = Obj("GamePlay");
  model = root->AddComponent<GamePlayModel>();
  GamePlayModel& m = *model;
  m.allCars = cars;
  m.chapter1Levels = levels;
  m.MapNames = mapNames;

  m.audiolistnerTemp = Obj("AudioListenerTemp");
  auto* stand = Obj("Dialogue")->AddComponent<DialogueStandIn>();
  dialogue = stand;
  m.dialogueSystem = Ref<DialogueManager>(stand);

  GameObject* cam = Obj("RaceCamera");
  camera = cam->AddComponent<CarCamera>();
  filterA = cam->AddComponent<ColorLookup>();
  filterB = Obj("Post", cam)->AddComponent<ColorLookup>();
  m.raceCamera = cam;

  GameObject* canvas = Obj("Canvas");
  GameObject* rc = Obj("RaceCanvas", canvas);
  controls = rc->AddComponent<CanvasGroup>();
  // The controls start invisible and not interactable, so a test can tell when something has
  // switched them on.
  controls->alpha = 0.0f;
  controls->interactable = false;
  m.raceCanvas = rc;
  // `miniMap` and `MiniMap` are separate fields that differ only in case; this one is an inactive
  // object on the canvas, the other an active one in the HUD.
  m.miniMap = Obj("MiniMapRoot", canvas, false);

  GameObject* hud = Obj("HUD", canvas);
  m.SpeedoMeter = Obj("SpeedoMeter", hud);
  m.SpeedoMeter2 = Obj("SpeedoMeter2", hud);
  m.LapTimer = Obj("LapTimer", hud);
  m.MiniMap = Obj("MiniMap", hud);
  m.PositionIndicator = Obj("PositionIndicator", hud);
  m.positionTextObj = Obj("Position", hud);
  m.positionText = Label("Text", m.positionTextObj.get());
  m.lapRaceTextObj = Obj("Lap", hud);
  m.lapRaceText = Label("Text", m.lapRaceTextObj.get());
  // The model keeps this clock as an object rather than a label, so Clock() has to fetch its Text
  // component.
  m.timeTrailTimerText = Label("TimeTrialClock", hud, false)->gameObject();
  m.eliminationText = Label("EliminationText", hud, false);

  // The four facts a lobby or results panel tells: the laps (or the time), the weather and
  // the pay in cash and tokens.
  auto facts = [&](GameObject* panel, const char* first, std::array<Ref<Text>*, 4> labels) {
    const char* names[] = {first, "Weather", "Cash", "Tokens"};
    // Pairs names and targets by position, writing each new label through the pointer to the
    // model's field. Callers must therefore pass the fields in the order first, weather, cash,
    // tokens.
    for (size_t i = 0; i < labels.size(); ++i) *labels[i] = Label(names[i], panel);
  };
  GameObject* lobby = Obj("Lobby", canvas);
  m.raceLobbyUI = lobby;
  m.mapNameTxt = Label("MapName", lobby);
  m.loadingText = Label("Loading", lobby);
  GameObject* ai = Obj("AI", lobby, false);
  m.raceLobbyUIAI = ai;
  // The lists grow together, so index i in each of them belongs to the same row.
  for (int i = 0; i < 3; ++i) {
    GameObject* row = Obj("Row" + std::to_string(i), ai);
    m.aiPlayerLobbyDetailObj.emplace_back(row);
    m.aiPlayerNameTxts.emplace_back(Label("Name", row));
    m.aiPlayerVehicleTxts.emplace_back(Label("Vehicle", row));
    m.aiPlayerPoints.emplace_back(Label("Points", row));
  }
  facts(ai, "Laps", {&m.lapText, &m.weatherText, &m.cashText, &m.tokenText});
  GameObject* tt = Obj("TT", lobby, false);
  m.raceLobbyUITT = tt;
  facts(tt, "Time", {&m.timeTextTT, &m.weatherTextTT, &m.cashTextTT, &m.tokenTextTT});

  // The results panel, its two variants and their win and lose headings all start inactive;
  // showing a heading takes activating its parents too.
  GameObject* results = Obj("Results", canvas, false);
  m.raceFinishedUi = results;
  GameObject* rai = Obj("AI", results, false);
  m.racefinishedUiAi = rai;
  m.successHeadingAi = Obj("Win", rai, false);
  m.loseHeadingAi = Obj("Lose", rai, false);
  for (int i = 0; i < resultRows; ++i) {
    GameObject* row = Obj("Row" + std::to_string(i), rai);
    m.aiPlayerLobbyResultDetailObj.emplace_back(row);
    m.finishedPlayerNameTxts.emplace_back(Label("Name", row));
    m.finishedPlayerVehicleTxts.emplace_back(Label("Vehicle", row));
    m.finishedPlayerStatusTxts.emplace_back(Label("Status", row));
    m.finishedaiPlayerPoints.emplace_back(Label("Points", row));
  }
  facts(rai, "Laps", {&m.finishedlapText, &m.finishedweatherText, &m.finishedcashText, &m.finishedtokenText});
  GameObject* rtt = Obj("TT", results, false);
  m.racefinishedUiTT = rtt;
  m.successHeadingTT = Obj("Win", rtt, false);
  m.loseHeadingTT = Obj("Lose", rtt, false);
  facts(rtt, "Time", {&m.finishedtimeTextTT, &m.finishedweatherTextTT, &m.finishedcashTextTT,
                      &m.finishedtokenTextTT});

  // The driver comes last, when every reference in the model has been filled, and gets the model
  // before the batch ends.
  driver = Obj("Driver")->AddComponent<GamePlayController>();
  driver->gamePlayModel = model;
  w.engine().EndBatch();
}

// Calls the start handler directly, with no pointer or button event involved.
void RaceFixture::PressStart() { driver->StartBtn(); }

LevelController* RaceFixture::level() const { return LevelController::Instance; }
// Gives null when there is no level, which the lookups below rely on.
LevelModel* RaceFixture::levelModel() const { return level() ? level()->levelModel.get() : nullptr; }
GameObject* RaceFixture::playerCar() const { return model->CurrentPlayerCar.get(); }
CarController* RaceFixture::playerController() const { return LevelController::CarControllerOf(playerCar()); }
GameObject* RaceFixture::opponent(size_t i) const {
  LevelModel* l = levelModel();
  // Null both without a level and for an index past the end of the list, so tests may ask for an
  // opponent that does not exist.
  return l && i < l->aiCars.size() ? l->aiCars[i].get() : nullptr;
}
std::string RaceFixture::Txt(const Ref<Text>& t) const { return t ? t->text() : "<none>"; }
std::string RaceFixture::Clock() const {
  Text* t = model->timeTrailTimerText ? model->timeTrailTimerText->GetComponent<Text>() : nullptr;
  return t ? t->text() : "<none>";
}
Text* RaceFixture::counter() const { return levelModel() ? levelModel()->racecouter.get() : nullptr; }

bool RaceFixture::RunUntilCounter(const std::string& text, float maxSeconds) {
  // The counter is looked up afresh at each check, because the level that owns it may not exist
  // when waiting begins.
  return w.engine().RunUntil([&] { return counter() && counter()->text() == text; }, maxSeconds);
}

void RaceFixture::StartAndRelease() {
  PressStart();
  // A failed assertion leaves only this function, and the calling test goes on unless it checks
  // for the failure itself.
  ASSERT_TRUE(RunUntilCounter("GO", 15.0f));
  // Runs 1.1 seconds past "GO", about 66 frames at the default step, before handing the race to
  // the test.
  w.Run(1.1f);
}

}  // namespace brim::racetest
