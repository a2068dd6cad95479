#pragma once
// The menu's screens by name, as stored in scene files and reported by UIManager.
#include <cstdint>
#include <vector>

#include "platform/engine/Fields.h"

namespace brim {

// The screen in view. Stored values; never renumber.
enum class SceneState : int32_t {
  Landing = 0,
  Career = 1,
  LevelSelection = 2,
  Settings = 3,
  Garage = 4,
  Shop = 5,
  tunning = 6,
  engine = 7,
  nitro = 8,
  tires = 9,
  suspension = 10,
  brakes = 11,
  achievements = 12,
};
// The state the last back operation left: the same values, so the same enum.
using PreviousSceneState = SceneState;

const char* SceneStateName(SceneState s);
// The names scene files use for the values.
const std::vector<EnumName>& SceneStateNames();

}  // namespace brim
