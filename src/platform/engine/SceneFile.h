#pragma once
// Scene and prefab files: JSON objects with name, tag, active, transform, children and
// components. Every error names the file, the JSON pointer and the reason.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"

namespace brim {

class Engine;
class Scene;
class GameObject;
class Component;

struct LoadError {
  std::string file;
  std::string pointer;  // JSON pointer, "/objects/0/components/1/speed"
  std::string reason;
  std::string message() const { return file + ":" + pointer + ": " + reason; }
};

// A parsed template file. Shared, immutable; instantiate through Engine::Instantiate.
class Prefab {
 public:
  std::string path;      // content-relative path, "prefabs/cars/car0.json"
  nlohmann::json doc;
};

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <class T>
  static void Register() {
    Add(T::kTypeName, [] { return std::make_unique<T>(); });
  }
  static void Add(const std::string& type, Factory f);
  static std::unique_ptr<Component> Create(const std::string& type);
  static bool Has(const std::string& type);
  static std::vector<std::string> Types();
};

namespace SceneFile {
// Loads (and caches) a template by content-relative path. Null with errors filled when the
// file is missing or is not valid JSON.
PrefabRef LoadPrefab(const std::string& contentDir, const std::string& path,
                     std::vector<LoadError>* errors);
// Builds the template's root object (and its tree) in `scene` under `parent`. Objects are
// created inside an engine batch, references resolved, then woken. Null on error.
GameObject* Instantiate(Engine& engine, Scene& scene, const Prefab& prefab, GameObject* parent,
                        std::vector<LoadError>* errors);
// Fills `scene` from a scene file. Returns false with errors on failure (the scene may then
// hold what was built before the error).
bool LoadScene(Engine& engine, Scene& scene, const std::string& path, std::vector<LoadError>* errors);
// Checks a file without keeping what it builds.
std::vector<LoadError> Validate(Engine& engine, const std::string& path);
// Writes the fields of a component as JSON (debug dump), through the same field list.
nlohmann::json Dump(Component& c);
void ClearCache();
}  // namespace SceneFile

}  // namespace brim
