#pragma once
// Inside the scene-file loader: writes a component's fields back as JSON through the same
// field list the reader uses (SceneFile::Dump, for debugging and tests).
#include <nlohmann/json.hpp>

namespace brim {

class Component;

namespace scenefile {

// {"type": ..., "enabled": false when disabled, then every listed field}.
nlohmann::json DumpComponent(Component& c);

}  // namespace scenefile
}  // namespace brim
