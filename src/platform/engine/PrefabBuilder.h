#pragma once
// Inside the scene-file loader: builds objects from scene and prefab files, with includes,
// overrides, paths, references and event bindings resolved once every object exists. Not for
// use outside the loader; SceneFile.h is the way in.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FieldReader.h"

namespace brim {
namespace scenefile {

enum class ReadStatus { Ok, Missing, BadJson };

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  std::string reason;
  PrefabRef prefab;
};

// Reads and parses a file once; later reads of the same full path share the parse.
ReadResult ReadPrefabFile(const std::string& contentDir, const std::string& path);

class Builder {
 public:
  Builder(Engine& engine, Scene& scene, std::vector<LoadError>& errors, GameObject* holder)
      : engine_(engine), scene_(scene), errors_(errors), holder_(holder) {}

  Engine& engine() { return engine_; }
  const std::string& contentDir() const { return engine_.contentDir(); }
  bool failed() const { return errors_.size() > errorsAtStart_; }
  // Standalone prefab checks cannot see the scene it will go into.
  bool lenientAbsolute = false;

  void Error(const std::string& file, std::string pointer, std::string reason) {
    if (errors_.size() - errorsAtStart_ == kMaxErrors) {
      errors_.push_back({file, "", "too many errors; the rest are not listed"});
      return;
    }
    if (errors_.size() - errorsAtStart_ > kMaxErrors) return;
    errors_.push_back({file, std::move(pointer), std::move(reason)});
  }

  // Loads a file named by an include or a template field, reporting at the naming place.
  PrefabRef Load(const std::string& path, const std::string& file, const std::string& pointer) {
    ReadResult r = ReadPrefabFile(contentDir(), path);
    if (r.status == ReadStatus::Missing) {
      Error(file, pointer, r.reason);
    } else if (r.status == ReadStatus::BadJson) {
      Error(Normalize(path), "", r.reason);
      Error(file, pointer, "cannot use '" + Normalize(path) + "': it is not valid JSON");
    } else {
      keep_.push_back(r.prefab);
    }
    return r.prefab;
  }

  // Builds a file's root object; the file joins the include chain while it builds.
  GameObject* BuildFileRoot(const Prefab& p, GameObject* parent) {
    chain_.push_back(p.path);
    GameObject* o = BuildObject(p.doc, p.path, "", parent, Origin{&p.path, nullptr}, true);
    chain_.pop_back();
    return o;
  }

  bool BuildScene(const Prefab& p) {
    chain_.push_back(p.path);
    const json& doc = p.doc;
    if (!doc.is_object()) {
      Error(p.path, "", "expected a scene object {\"objects\": [...]}, got " + Got(doc));
      return false;
    }
    for (auto& [k, v] : doc.items())
      if (k != "objects") Error(p.path, ChildPointer("", k), "unknown key '" + k + "' (a scene file has \"objects\")");
    auto it = doc.find("objects");
    if (it == doc.end()) {
      Error(p.path, "", "a scene file needs \"objects\": [...]");
    } else if (!it->is_array()) {
      Error(p.path, "/objects", "expected an array of objects, got " + Got(*it));
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        GameObject* o =
            BuildObject((*it)[i], p.path, ChildPointer("/objects", i), holder_, Origin{&p.path, nullptr}, false);
        if (o) roots_.push_back(o);
      }
    }
    chain_.pop_back();
    return true;
  }

  void ResolveAll();

  // Objects with errors must never wake: destroyed inside the batch, they are skipped.
  void DiscardBuilt() {
    for (GameObject* o : roots_)
      if (o) engine_.Destroy(o);
  }

  std::vector<GameObject*> roots_;
  std::vector<Pending> pending_;
  size_t errorsAtStart_ = 0;

  // Building in steps: one piece of work is an object of the file with its parent. The
  // children of a plain object built by BuildPiece come back as more work (pushed so the
  // first child comes next: the same creation order as a build in one go); an include is
  // always built whole, since its overrides need its tree.
  struct Piece {
    const json* j;
    std::string file;
    std::string pointer;
    GameObject* parent;
    Origin origin;
  };
  void BuildPiece(const Piece& w, std::vector<Piece>& more) {
    defer_ = &more;
    deferFor_ = w.j->is_object() && !w.j->contains("include") ? w.j : nullptr;
    GameObject* o = BuildObject(*w.j, w.file, w.pointer, w.parent, w.origin, false);
    defer_ = nullptr;
    deferFor_ = nullptr;
    if (o && !w.parent) roots_.push_back(o);
  }
  void EnterFile(const std::string& path) { chain_.push_back(path); }
  void LeaveFile() { chain_.pop_back(); }

 private:
  GameObject* BuildObject(const json& j, const std::string& file, const std::string& ptr, GameObject* parent,
                          Origin origin, bool fileRoot);
  GameObject* BuildInclude(const json& j, const std::string& file, const std::string& ptr, GameObject* parent,
                           Origin origin, bool fileRoot);
  void ApplyObjectKeys(GameObject* o, const json& j, const std::string& file, const std::string& ptr);
  void ApplyTransform(GameObject* o, const json& j, const std::string& file, const std::string& ptr);
  void AddComponents(GameObject* o, const json& list, const std::string& file, const std::string& ptr,
                     Origin origin);
  void AddContents(GameObject* o, const json& j, const std::string& file, const std::string& ptr, Origin origin);
  void ApplyOverrides(GameObject* root, const json& ov, const std::string& file, const std::string& ptr,
                      Origin origin, const std::string& prefabPath);
  GameObject* ResolvePath(const std::string& path, GameObject* root, std::string& why);

  Engine& engine_;
  Scene& scene_;
  std::vector<LoadError>& errors_;
  GameObject* holder_;  // validation builds under this inactive object instead of the roots
  std::vector<std::string> chain_;  // files being built, outermost first (include cycles)
  std::vector<PrefabRef> keep_;     // keeps file names alive for Origin
  std::vector<Piece>* defer_ = nullptr;
  const json* deferFor_ = nullptr;
};

}  // namespace scenefile
}  // namespace brim
