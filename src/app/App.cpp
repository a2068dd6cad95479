#include "app/App.h"

#include "app/ContentCheck.h"
#include "garage/CarCatalogue.h"
#include "platform/vehicle/TrackGeometry.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/UIComponents.h"
#include "presentation/TransitionController.h"

namespace brim {

void RegisterGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<ColorLookup>();
  ComponentRegistry::Register<Light>();
  UIComponents::Register();
  ComponentRegistry::Register<TransitionController>();

  RegisterContentChecker("cars", [](Engine& e, const std::string& rel) {
    return CarCatalogue::Validate(e.contentDir(), rel);
  });
  RegisterContentChecker("tracks", [](Engine& e, const std::string& rel) {
    std::vector<LoadError> errors;
    TrackDesc desc;
    TrackError err;
    if (!LoadTrackFile(e.contentDir() + "/" + rel, desc, err) || !TrackGeometry::Build(desc, &err))
      errors.push_back({rel, "/" + err.field, err.reason});
    return errors;
  });
}

void RegisterGameScenes(Engine& engine) {
  engine.RegisterScene({0, "Boot", "scenes/boot.json", nullptr});
  engine.RegisterScene({1, "UI", "scenes/menu.json", nullptr});
  engine.RegisterScene({2, "Race", "scenes/race.json", nullptr});
  engine.RegisterScene({3, "UI Garage Only", "scenes/menu_garage.json", nullptr});
}

}  // namespace brim
