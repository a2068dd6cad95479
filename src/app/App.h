#pragma once
// The game application without its window: command line, scene table, component registry,
// headless runs and automation scripts.
#include <memory>
#include <string>
#include <vector>

namespace brim {

class Engine;

// Registers every game component type for scene files.
void RegisterGameComponents();
// Fills the engine's scene table with the game's scenes.
void RegisterGameScenes(Engine& engine);

struct AutomationHooks;
// Fills the automation hooks that need the interface layer (widget points, label texts).
void InstallUiHooks(AutomationHooks& hooks);

}  // namespace brim
