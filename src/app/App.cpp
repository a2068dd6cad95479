#include "app/App.h"

#include "platform/engine/Engine.h"

namespace brim {

void RegisterGameComponents() {}

void RegisterGameScenes(Engine& engine) {
  engine.RegisterScene({0, "Boot", "scenes/boot.json", nullptr});
  engine.RegisterScene({1, "UI", "scenes/menu.json", nullptr});
  engine.RegisterScene({2, "Race", "scenes/race.json", nullptr});
  engine.RegisterScene({3, "UI Garage Only", "scenes/menu_garage.json", nullptr});
}

}  // namespace brim
