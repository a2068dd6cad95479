/*
 * Builds a display-only copy of the car prefab under this object when it wakes.
 */
#include "garage/ShowroomModel.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"

namespace brim {

void ShowroomModel::Describe(Fields& f) { f.Field("car", car); }

void ShowroomModel::Awake() {
  if (!car) {
    Log::Warning("[ShowroomModel] {} has no car prefab; the turntable stays empty", gameObject()->name);
    return;
  }
  // The edits go into a new Prefab, so the one the race uses keeps its components, name and tag.
  auto look = std::make_shared<Prefab>();
  look->path = car->path;
  look->doc = car->doc;
  nlohmann::json kept = nlohmann::json::array();
  // Only the root's component list is filtered; components on nested objects stay as the prefab
  // has them.
  if (auto it = car->doc.find("components"); it != car->doc.end() && it->is_array())
    for (const nlohmann::json& c : *it)
      if (c.is_object() && c.value("type", "") == "BoxCollider") kept.push_back(c);
  kept.push_back({{"type", "Rigidbody"}, {"bodyType", "Kinematic"}, {"useGravity", false}});
  look->doc["components"] = kept;
  look->doc["name"] = "Model";
  look->doc["tag"] = "Untagged";
  model_ = engine().Instantiate(look, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gameObject());
  if (!model_) {
    Log::Error("[ShowroomModel] {} could not be built from {}", gameObject()->name, car->path);
    return;
  }
  // Puts the model exactly on the turntable's origin, so it turns with its parent.
  model_->transform().localPosition = glm::vec3(0.0f);
  model_->transform().localRotation = glm::quat(1, 0, 0, 0);
}

}  // namespace brim
