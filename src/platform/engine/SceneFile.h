#pragma once
// Scene and prefab files: JSON objects with name, tag, active, transform, children and
// components. Every error names the file, the JSON pointer and the reason.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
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
// Builds a scene file into `scene` a few objects at a time (loading screens), with the same
// checks, errors and creation order as LoadScene. The objects are not woken here: the scene
// is one the engine keeps asleep until it activates it. References are resolved once all is
// built; a file with errors has its objects discarded, as LoadScene does.
class SteppedLoad {
 public:
  SteppedLoad(Engine& engine, Scene& scene, const std::string& path);
  ~SteppedLoad();
  // Builds until about `objects` more objects exist (an included prefab is built whole);
  // true once the file is done.
  bool Step(int objects);
  bool done() const;
  bool ok() const;
  const std::vector<LoadError>& errors() const;
  // Objects made so far, and how many the file makes in all (counted ahead).
  size_t built() const;
  size_t expected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
// Checks a file without keeping what it builds.
std::vector<LoadError> Validate(Engine& engine, const std::string& path);
// How ReadFields treats what the field list does not cover.
struct ReadOptions {
  // Names the object in "unknown field 'x' on <what> (fields: ...)".
  std::string what = "this record";
  // Keys of the object itself that no field lists are left to the caller instead of being
  // errors. Nested records are checked either way.
  bool allowExtraKeys = false;
};
// Reads a JSON object of a data file (no scene around it) into the members `describe` lists,
// with the same value rules and error wording as scene files: values, enums, arrays (a
// fixed-size table must get exactly its entries), nested records. Scene references,
// templates and event bindings are refused. `pointer` is where the object sits in `file`
// ("" for the root). Returns false when it added errors; with null `errors` they are logged.
// Members whose keys are absent keep their values.
bool ReadFields(const nlohmann::json& object, const std::function<void(Fields&)>& describe, const std::string& file,
                const std::string& pointer, std::vector<LoadError>* errors, const ReadOptions& options = {});
// The JSON pointer of `key` (escaped) or `index` under `base`: ChildPointer("/cars", 0) is "/cars/0".
std::string ChildPointer(const std::string& base, std::string_view key);
std::string ChildPointer(const std::string& base, size_t index);
// How an error names a value it did not expect: "null", "an object", "string \"abc\"",
// "number 2.5"; for "expected X, got Y".
std::string Got(const nlohmann::json& value);
// Writes the fields of a component as JSON (debug dump), through the same field list.
nlohmann::json Dump(Component& c);
void ClearCache();
}  // namespace SceneFile

}  // namespace brim
