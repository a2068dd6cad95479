/*
 * Tells the engine what this game is made of: the component types that scene files may name, the
 * files that must exist, a checker for each kind of content, and the scene table. The checkers
 * receive a path relative to the content directory and return a list of errors, where an empty
 * list means the file passed. The prefab checker goes deepest: after the general scene validation
 * it runs CheckLevelLayout on a level and then reads the level's fields again to check its track
 * and grid. Problems are reported as data for the caller to show, not thrown or logged here.
 */
#include "app/App.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/ContentCheck.h"
#include "garage/CarCatalogue.h"
#include "garage/CarUIController.h"
#include "garage/CarUpgradeManager.h"
#include "garage/RotateOnDrag.h"
#include "garage/ShowroomBackdrop.h"
#include "garage/ShowroomModel.h"
#include "garage/UpgradeTextDetails.h"
#include "platform/vehicle/TrackGeometry.h"

#include "platform/audio/AudioComponents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/services/LoadingScreen.h"
#include "platform/ui/UIComponents.h"
#include "presentation/SoundManager.h"
#include "presentation/TransitionController.h"
#include "platform/ui/TweenAnimation.h"
#include "presentation/ContinuousRotation.h"
#include "presentation/DialogueManager.h"
#include "presentation/ShownEvent.h"
#include "presentation/TutorialController.h"
#include "presentation/EnhancedVibrationController.h"
#include "presentation/VibrationController.h"
#include "presentation/EngineSound.h"
#include "race/RaceDashboard.h"
#include "presentation/Player.h"
#include "presentation/TextureOffsetChanger.h"
#include "platform/services/HouseAds.h"
#include "platform/services/SandboxStore.h"
#include "race/miniCameraScript.h"
#include "services/AdsManager.h"
#include "services/DailyRewards.h"
#include "services/DailyRewardsPanel.h"
#include "services/IAPManager.h"
#include "services/NotificationController.h"
#include "services/PopUpController.h"
#include "services/ScrollManager.h"
#include "services/ShopManager.h"
#include "platform/physics/BoxArrayCollider.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshData.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/AIDriver.h"
#include "platform/vehicle/CarBody.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ControllerButton.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/RacingLine.h"
#include "platform/vehicle/TrackBuilder.h"
#include "race/ChangedStartPointToFinishPoint.h"
#include "race/CheckPoint.h"
#include "race/FinishLineSprint.h"
#include "race/FinishLineTT.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LapSystem.h"
#include "race/LevelBuilder.h"
#include "race/LevelController.h"
#include "race/PersonalBest.h"
#include "race/RaceRules.h"
#include "race/LevelModel.h"
#include "race/PositionManager.h"
#include "race/RaceWeather.h"
#include "race/UIPositionManager.h"
#include "race/VehiclePosition.h"
#include "menu/UIManager.h"
#include "presentation/LoadingScreenExample.h"
#include "menu/AchievementsBoard.h"
#include "menu/AchivementsController.h"
#include "race/SettingsScript.h"
#include "race/AutoSpeedController.h"
#include "race/CarRescue.h"
#include "race/PauseManager.h"
#include "race/TouchControlsAutoHide.h"

namespace brim {

// Can be called repeatedly: the static flag lets only the first call register, so types, required
// files and checkers are not entered twice. A new component type needs its own line here before
// scene files can use it.
void RegisterGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<ColorLookup>();
  ComponentRegistry::Register<Light>();
  // Registers a whole group of interface components in one call; AudioComponents::Register below
  // does the same for audio.
  UIComponents::Register();
  ComponentRegistry::Register<LoadingScreen>();
  ComponentRegistry::Register<TransitionController>();
  AudioComponents::Register();
  ComponentRegistry::Register<SoundManager>();
  ComponentRegistry::Register<TweenAnimation>();
  ComponentRegistry::Register<PopUpController>();
  ComponentRegistry::Register<IAPManager>();
  ComponentRegistry::Register<ShopManager>();
  ComponentRegistry::Register<ScrollManager>();
  ComponentRegistry::Register<DailyRewards>();
  ComponentRegistry::Register<DailyRewardsPanel>();
  ComponentRegistry::Register<NotificationController>();
  ComponentRegistry::Register<AdsManager>();
  ComponentRegistry::Register<ContinuousRotation>();
  ComponentRegistry::Register<TextureOffsetChanger>();
  ComponentRegistry::Register<miniCameraScript>();
  ComponentRegistry::Register<Player>();
  ComponentRegistry::Register<EngineSound>();
  ComponentRegistry::Register<RaceDashboard>();
  ComponentRegistry::Register<DialogueManager>();
  ComponentRegistry::Register<ShownEvent>();
  ComponentRegistry::Register<TutorialController>();
  ComponentRegistry::Register<EnhancedVibrationController>();
  ComponentRegistry::Register<VibrationController>();
  // Physics and the vehicle kit.
  ComponentRegistry::Register<Rigidbody>();
  ComponentRegistry::Register<BoxCollider>();
  ComponentRegistry::Register<BoxArrayCollider>();
  ComponentRegistry::Register<ConvexCollider>();
  ComponentRegistry::Register<MeshCollider>();
  ComponentRegistry::Register<MeshData>();
  ComponentRegistry::Register<CarController>();
  ComponentRegistry::Register<AIDriver>();
  ComponentRegistry::Register<CarBody>();
  ComponentRegistry::Register<CarCamera>();
  ComponentRegistry::Register<ControllerButton>();
  ComponentRegistry::Register<DashboardButton>();
  ComponentRegistry::Register<RacingLine>();
  ComponentRegistry::Register<TrackBuilder>();
  // The race scene and its levels.
  ComponentRegistry::Register<GamePlayModel>();
  ComponentRegistry::Register<GamePlayController>();
  ComponentRegistry::Register<LevelModel>();
  ComponentRegistry::Register<LevelController>();
  // A type nested in LevelController, registered in its own right because registering the outer
  // class covers only that class.
  ComponentRegistry::Register<LevelController::FloatHolder>();
  ComponentRegistry::Register<RaceRules>();
  ComponentRegistry::Register<GhostCar>();
  ComponentRegistry::Register<LevelBuilder>();
  ComponentRegistry::Register<CheckPoint>();
  ComponentRegistry::Register<VehiclePosition>();
  ComponentRegistry::Register<PositionManager>();
  ComponentRegistry::Register<RaceWeather>();
  ComponentRegistry::Register<UIPositionManager>();
  ComponentRegistry::Register<LapSystem>();
  ComponentRegistry::Register<ChangedStartPointToFinishPoint>();
  ComponentRegistry::Register<FinishLineSprint>();
  ComponentRegistry::Register<FinishLineTT>();
  // The garage.
  ComponentRegistry::Register<CarUpgradeManager>();
  ComponentRegistry::Register<CarUIController>();
  ComponentRegistry::Register<UpgradeTextDetails>();
  ComponentRegistry::Register<RotateOnDrag>();
  ComponentRegistry::Register<ShowroomModel>();
  ComponentRegistry::Register<ShowroomBackdrop>();
  // The menu.
  ComponentRegistry::Register<UIManager>();
  ComponentRegistry::Register<LoadingScreenExample>();
  // Pause, settings, the driving assist and achievements.
  ComponentRegistry::Register<PauseManager>();
  ComponentRegistry::Register<SettingsScript>();
  ComponentRegistry::Register<AutoSpeedController>();
  ComponentRegistry::Register<CarRescue>();
  ComponentRegistry::Register<TouchControlsAutoHide>();
  ComponentRegistry::Register<AchivementsController>();
  ComponentRegistry::Register<AchievementsBoard>();

  // The second argument is a description in plain words of what the file is for. The paths below
  // are built from the constants of the classes that own the templates, so changing a constant
  // moves the requirement with it.
  RegisterRequiredContent(CarCatalogue::kFile, "the car catalogue");
  // Templates the code loads by name: without them the store's panel, the house ad and the
  // race's fallback car fail only when they are needed.
  RegisterRequiredContent(std::string("resources/") + SandboxStore::kOverlayResource + ".json", "the store's purchase panel");
  RegisterRequiredContent(std::string("resources/") + HouseAds::kOverlayResource + ".json", "the house ad");
  RegisterRequiredContent("resources/DefaultCar.json", "the race's fallback car");
  RegisterRequiredContent(std::string("resources/") + GamePlayController::kLevelErrorResource + ".json",
                          "the message of a race that cannot start");
  // The first argument names the content folder, and `rel` still includes it: the prefab checker
  // below tests for "prefabs/levels/", and the others join `rel` straight to the content
  // directory.
  RegisterContentChecker("cars", [](Engine& e, const std::string& rel) {
    return CarCatalogue::Validate(e.contentDir(), rel);
  });
  // The services' data: the sandbox store's products and the house ads' cards.
  RegisterContentChecker("services", [](Engine& e, const std::string& rel) {
    std::vector<LoadError> errors;
    const std::string path = e.contentDir() + "/" + rel;
    std::string why;
    bool ok = true;
    // The path picks the reader. A file that matches neither constant is an error too, so a
    // misspelt file name is reported instead of being passed over.
    if (rel == SandboxStore::kCatalogueFile) {
      // Parsed only to find out whether it can be read; the list is dropped afterwards. The cards
      // below are handled the same way.
      std::vector<SandboxStore::CatalogueEntry> products;
      ok = SandboxStore::ReadCatalogue(path, products, why);
    } else if (rel == HouseAds::kCardsFile) {
      std::vector<HouseAds::Card> cards;
      ok = HouseAds::ReadCards(path, cards, why);
    } else {
      ok = false;
      why = "no service reads this file";
    }
    if (!ok) {
      // "/products/0: needs ..." carries its own pointer.
      std::string pointer;
      // Splits the message at the first ": ". "/products/0: needs a price" gives the pointer
      // "/products/0" (11 characters), and the text resumes at 13 with "needs a price". With no ":
      // " the whole message becomes the pointer, and std::min keeps substr from starting past the
      // end, which would throw.
      if (why.starts_with("/")) {
        pointer = why.substr(0, why.find(": "));
        why = why.substr(std::min(why.size(), pointer.size() + 2));
      }
      errors.push_back({rel, pointer, why});
    }
    return errors;
  });
  // Prefabs load as scene files; a level's grid and checkpoints must also fit its track.
  RegisterContentChecker("prefabs", [](Engine& e, const std::string& rel) {
    // The general check runs first, and the level checks below run only on a file it accepts, so
    // they can count on well-formed JSON.
    std::vector<LoadError> errors = SceneFile::Validate(e, rel);
    // (Validate also refuses what nests too deep to walk.)
    if (!errors.empty() || !rel.starts_with("prefabs/levels/")) return errors;
    // These problems concern the layout as a whole, so they carry an empty pointer instead of
    // naming a field.
    for (const std::string& problem : CheckLevelLayout(e.contentDir(), rel)) errors.push_back({rel, "", problem});
    // The track must load, as the race would load it, and the grid must hold the cars.
    std::vector<LoadError> readErrors;
    PrefabRef prefab = SceneFile::LoadPrefab(e.contentDir(), rel, &readErrors);
    if (!prefab) return errors;
    // The level's own fields, read as the scene loader would; the opponents' car templates
    // are left out (a data read takes no templates, and the grid does not need them).
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& v,
                                                                              const std::string& ptr) {
      // Visits objects and arrays depth first and extends the pointer on the way down, so a level
      // builder is found at whatever depth it sits in the prefab. Plain values end the descent. It
      // is held in a std::function because the lambda has to call itself.
      if (v.is_object()) {
        // Comparing the JSON value directly is harmless when "type" is not a string: the two are
        // simply unequal, with no conversion that could throw.
        if (auto t = v.find("type"); t != v.end() && *t == "LevelBuilder") {
          // A copy, because the keys erased below must stay in the loaded prefab document, which
          // `v` only refers to.
          nlohmann::json fields = v;
          fields.erase("type");
          if (auto o = fields.find("opponents"); o != fields.end() && o->is_array())
            for (auto& opponent : *o)
              if (opponent.is_object()) opponent.erase("car");
          // A temporary builder that belongs to no object or scene; it exists to receive the
          // fields and answer Check.
          LevelBuilder level;
          SceneFile::ReadOptions options;
          options.allowExtraKeys = true;
          std::vector<LoadError> fieldErrors;
          // Check runs only if the fields could be read. Its problems are filed under the
          // component's track field, so a builder at "/components/2" reports at
          // "/components/2/track".
          if (SceneFile::ReadFields(fields, [&](Fields& f) { level.Describe(f); }, rel, ptr, &fieldErrors, options))
            for (const std::string& problem : level.Check(e.contentDir()))
              errors.push_back({rel, SceneFile::ChildPointer(ptr, "track"), problem});
          // Stops at the builder: nothing nested inside it is searched for further builders.
          return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), SceneFile::ChildPointer(ptr, it.key()));
      } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) walk(v[i], SceneFile::ChildPointer(ptr, i));
      }
    };
    // The empty pointer stands for the document root, and ChildPointer adds to it from there.
    walk(prefab->doc, "");
    return errors;
  });
  RegisterContentChecker("tracks", [](Engine& e, const std::string& rel) {
    std::vector<LoadError> errors;
    TrackDesc desc;
    TrackError err;
    // Build is tried only after a successful load, and both fill the same `err`, so a track yields
    // at most one error: the first stage that failed. The leading "/" turns the field name into a
    // pointer like those of the other checkers.
    if (!LoadTrackFile(e.contentDir() + "/" + rel, desc, err) || !TrackGeometry::Build(desc, &err))
      errors.push_back({rel, "/" + err.field, err.reason});
    return errors;
  });
}

// Reads the prefab's JSON directly and copies just the fields that place cars and checkpoints into
// a temporary LevelBuilder, whose LayoutProblems does the judging. Only the root object's
// "components" are looked at, not those of child objects. An empty result can also mean that
// nothing could be checked: a file that does not parse, no level builder, or a track that does not
// load or build. A new layout field on LevelBuilder must be copied here as well, or it is judged
// at its default.
std::vector<std::string> CheckLevelLayout(const std::string& contentDir, const std::string& rel) {
  std::vector<std::string> out;
  nlohmann::json doc;
  {
    std::ifstream in(contentDir + "/" + rel, std::ios::binary);
    // The last argument turns exceptions off. A missing or malformed file gives a discarded value,
    // which is not an object, so the test below returns an empty list.
    doc = nlohmann::json::parse(in, nullptr, false);
  }
  // contains() has to come before the index: operator[] on a non-const object would insert a null
  // "components".
  if (!doc.is_object() || !doc.contains("components") || !doc["components"].is_array()) return out;
  for (const nlohmann::json& c : doc["components"]) {
    if (!c.is_object() || c.value("type", "") != "LevelBuilder") continue;
    LevelBuilder lb;
    // The track is a path relative to the content directory, as the join before LoadTrackFile
    // below shows.
    lb.track = c.value("track", "");
    // The builder's own value serves as the fallback, so a key left out of the prefab keeps the
    // default of LevelBuilder. Only a missing key falls back; a value of the wrong type makes
    // value() throw, so the file should have passed SceneFile::Validate first, as it has in the
    // prefab checker.
    lb.checkpointCount = c.value("checkpointCount", lb.checkpointCount);
    lb.startDistance = c.value("startDistance", lb.startDistance);
    lb.gridSpacing = c.value("gridSpacing", lb.gridSpacing);
    lb.laneWidth = c.value("laneWidth", lb.laneWidth);
    lb.playerLane = c.value("playerLane", lb.playerLane);
    lb.playerRow = c.value("playerRow", lb.playerRow);
    lb.finishDistance = c.value("finishDistance", lb.finishDistance);
    if (c.contains("opponents") && c["opponents"].is_array())
      for (const nlohmann::json& o : c["opponents"]) {
        if (!o.is_object()) continue;
        // Only the name and the place on the grid are taken. An opponent without a lane or row is
        // put at lane 0, row 0.
        LevelBuilder::Opponent op;
        op.name = o.value("name", "");
        op.lane = o.value("lane", 0.0f);
        op.row = o.value("row", 0);
        lb.opponents.push_back(op);
      }
    TrackDesc desc;
    TrackError err;
    if (!LoadTrackFile(contentDir + "/" + lb.track, desc, err)) continue;  // the track's own check names it
    std::optional<TrackGeometry> g = TrackGeometry::Build(desc, &err);
    // Skipped for the same reason as a failed load: the tracks checker reports a track that does
    // not build.
    if (!g) continue;
    // The prefix names the track because the same grid can fit one road and not another.
    for (const std::string& p : lb.LayoutProblems(*g)) out.push_back("on '" + lb.track + "': " + p);
  }
  return out;
}

// Each entry gives an index, a name, the scene's file and a fourth value that is null for all
// four. Indices and names must stay distinct, so that a scene can be told apart by either.
void RegisterGameScenes(Engine& engine) {
  engine.RegisterScene({0, "Boot", "scenes/boot.json", nullptr});
  engine.RegisterScene({1, "UI", "scenes/menu.json", nullptr});
  engine.RegisterScene({2, "Race", "scenes/race.json", nullptr});
  engine.RegisterScene({3, "UI Garage Only", "scenes/menu_garage.json", nullptr});
}

}  // namespace brim
