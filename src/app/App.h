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

// What is wrong with the grid and checkpoints of the level prefab `rel` on its track (a grid
// wider than the road, a spawn off it, checkpoints out of order or too far apart).
std::vector<std::string> CheckLevelLayout(const std::string& contentDir, const std::string& rel);

struct AutomationHooks;
// Fills the automation hooks that need the interface layer (widget points, label texts).
void InstallUiHooks(AutomationHooks& hooks);

}  // namespace brim
