// Scene and prefab files.
//
// A scene file lists its root objects; a prefab file is one object at the root:
//
//   scene:   {"objects": [ <object>, ... ]}
//   prefab:  <object>
//
//   <object> = {
//     "name": "Car", "tag": "Player", "active": true, "layer": 0,
//     "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": 2},
//     "components": [{"type": "TransitionController", "yellowMoveSpeed": 5000,
//                     "yellowImage1": {"ref": "Canvas/Curtain/Yellow1"}}],
//     "children": [ <object>, ... ]
//   }
//
// rotation is pitch, yaw, roll in degrees (Transform::SetLocalEulerAngles); scale is a number
// or [x, y, z]. Every key is optional; name defaults to "GameObject". A component's keys are
// "type", "enabled" and the fields its Describe lists.
//
// Field values: numbers, booleans, strings; vec2/vec3 as [x, y(, z)]; colours as "#RRGGBB",
// "#RRGGBBAA" or [r, g, b(, a)] in 0..1; enums by name; arrays (a fixed-size table takes
// exactly its number of entries); nested records as objects;
// references as {"ref": "path"} or null; templates as {"prefab": "prefabs/cars/car0.json"} or
// null; event bindings as [{"target": "path", "method": "StartBtn", "arg": 3}] (optional
// "component": "Type" when several components of the target list the method).
//
// Paths: "Canvas/Lobby/Title" starts at the roots of the scene being loaded into. "./Body/Wheel"
// starts at the root object of the file the text is written in, "." is that root itself;
// neither is allowed in a scene file. References are resolved once every object of the file
// exists, before anything wakes, so Awake sees them set.
//
// Includes: an object {"include": "prefabs/ui/RaceButton.json", ...} is built from that prefab;
// its own name, tag, active, layer and transform keys then replace the prefab's, its
// "components" and "children" are added, and "overrides" sets fields further down:
//
//   {"include": "prefabs/ui/RaceButton.json", "name": "Race3",
//    "transform": {"position": [0, -120, 0]},
//    "overrides": {"Label": {"text": "Race 3"}, "#Button": {"onClick": [...]}}}
//
// An override key is a path inside the prefab ("" or "." for its root). Each field goes to the
// one component of that object that lists it; name, tag, active, layer and transform set the
// object itself. "path#Type" addresses component Type directly (needed when two components
// list the same field). Values in overrides replace the prefab's; references in them are
// written from the including file ("./" is that file's root).
//
// Errors name the file, the JSON pointer and the reason, and loading goes on to collect them
// all. A file with errors wakes nothing: what was built is destroyed unwoken.
#include "platform/engine/PrefabBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/engine/ContentJson.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace brim {
namespace scenefile {

namespace fs = std::filesystem;

// --- parsed-file cache ---

struct CacheState {
  std::mutex mutex;
  std::unordered_map<std::string, PrefabRef> files;  // by full path
};
CacheState& Cache() {
  static CacheState c;
  return c;
}

ReadResult ReadPrefabFile(const std::string& contentDir, const std::string& path) {
  ReadResult r;
  const std::string rel = Normalize(path);
  const std::string full = FullPath(contentDir, rel);
  {
    std::lock_guard lock(Cache().mutex);
    auto it = Cache().files.find(full);
    if (it != Cache().files.end()) {
      r.prefab = it->second;
      return r;
    }
  }
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) {
    r.status = ReadStatus::Missing;
    r.reason = "missing file '" + rel + "' (looked for " + full + ")";
    return r;
  }
  std::ifstream in(full, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    r.status = ReadStatus::Missing;
    r.reason = "cannot read file '" + rel + "' (" + full + ")";
    return r;
  }
  if (std::string deep; !JsonNestingWithin(text.str(), deep)) {
    r.status = ReadStatus::BadJson;
    r.reason = "bad JSON: " + deep;
    return r;
  }
  auto p = std::make_shared<Prefab>();
  p->path = rel;
  try {
    // Comments are allowed: authored files explain themselves.
    p->doc = json::parse(text.str(), nullptr, true, true);
  } catch (const json::exception& e) {
    // Parse and range errors (a number too large for a double). what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    std::string what = e.what();
    size_t at = what.find("] ");
    r.status = ReadStatus::BadJson;
    r.reason = "bad JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    return r;
  }
  r.prefab = p;
  std::lock_guard lock(Cache().mutex);
  Cache().files.emplace(full, p);
  return r;
}

// --- Builder ---

void Builder::ApplyTransform(GameObject* o, const json& j, const std::string& file, const std::string& ptr) {
  if (!j.is_object()) {
    Error(file, ptr, "expected {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": ...}, got " + Got(j));
    return;
  }
  auto vec3 = [&](const json& v, const std::string& p, glm::vec3& out, bool allowNumber) {
    if (allowNumber && v.is_number()) {
      out = glm::vec3(v.get<float>());
      return true;
    }
    if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); })) {
      Error(file, p, std::string("expected [x, y, z]") + (allowNumber ? " or a number" : "") + ", got " + Got(v));
      return false;
    }
    out = glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    return true;
  };
  Transform& t = o->transform();
  for (auto& [k, v] : j.items()) {
    glm::vec3 x;
    if (k == "position") {
      if (vec3(v, ChildPointer(ptr, k), x, false)) t.localPosition = x;
    } else if (k == "rotation") {
      if (vec3(v, ChildPointer(ptr, k), x, false)) t.SetLocalEulerAngles(x);
    } else if (k == "scale") {
      if (vec3(v, ChildPointer(ptr, k), x, true)) t.localScale = x;
    } else {
      Error(file, ChildPointer(ptr, k), "unknown transform key '" + k + "' (keys: position, rotation, scale)");
    }
  }
}

// name, tag, active, layer, transform: the keys an object, an include and an override share.
void Builder::ApplyObjectKeys(GameObject* o, const json& j, const std::string& file, const std::string& ptr) {
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string())
      Error(file, ChildPointer(ptr, "name"), "expected a string, got " + Got(*it));
    else if (it->get_ref<const std::string&>().find('/') != std::string::npos)
      Error(file, ChildPointer(ptr, "name"), "a name cannot contain '/' (paths use it)");
    else
      o->name = it->get<std::string>();
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (it->is_string())
      o->tag = it->get<std::string>();
    else
      Error(file, ChildPointer(ptr, "tag"), "expected a string, got " + Got(*it));
  }
  if (auto it = j.find("layer"); it != j.end()) {
    if (it->is_number_integer())
      o->layer = it->get<int>();
    else
      Error(file, ChildPointer(ptr, "layer"), "expected an integer, got " + Got(*it));
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (it->is_boolean())
      o->SetActive(it->get<bool>());
    else
      Error(file, ChildPointer(ptr, "active"), "expected true or false, got " + Got(*it));
  }
  if (auto it = j.find("transform"); it != j.end()) ApplyTransform(o, *it, file, ChildPointer(ptr, "transform"));
}

// "components" and "children": what an object and an include both add.
void Builder::AddContents(GameObject* o, const json& j, const std::string& file, const std::string& ptr,
                          Origin origin) {
  if (auto it = j.find("components"); it != j.end())
    AddComponents(o, *it, file, ChildPointer(ptr, "components"), origin);
  if (auto it = j.find("children"); it != j.end()) {
    const std::string cp = ChildPointer(ptr, "children");
    if (!it->is_array()) {
      Error(file, cp, "expected an array of objects, got " + Got(*it));
    } else if (defer_ && &j == deferFor_) {
      for (size_t i = it->size(); i-- > 0;) defer_->push_back({&(*it)[i], file, ChildPointer(cp, i), o, origin});
    } else {
      for (size_t i = 0; i < it->size(); ++i) BuildObject((*it)[i], file, ChildPointer(cp, i), o, origin, false);
    }
  }
}

void Builder::AddComponents(GameObject* o, const json& list, const std::string& file, const std::string& ptr,
                            Origin origin) {
  if (!list.is_array()) {
    Error(file, ptr, "expected an array of components, got " + Got(list));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& cj = list[i];
    const std::string cp = ChildPointer(ptr, i);
    if (!cj.is_object()) {
      Error(file, cp, "expected a component {\"type\": \"Name\", ...}, got " + Got(cj));
      continue;
    }
    auto t = cj.find("type");
    if (t == cj.end() || !t->is_string()) {
      Error(file, t == cj.end() ? cp : ChildPointer(cp, "type"),
            t == cj.end() ? std::string("component needs a \"type\"") : "expected a type name, got " + Got(*t));
      continue;
    }
    const std::string& type = t->get_ref<const std::string&>();
    std::unique_ptr<Component> c = ComponentRegistry::Create(type);
    if (!c) {
      Error(file, ChildPointer(cp, "type"), "unknown component type '" + type + "'");
      continue;
    }
    Component* raw = o->AddComponent(std::move(c));
    if (auto e = cj.find("enabled"); e != cj.end()) {
      if (e->is_boolean())
        raw->SetEnabled(e->get<bool>());
      else
        Error(file, ChildPointer(cp, "enabled"), "expected true or false, got " + Got(*e));
    }
    Reader r(this, nullptr, cj, cp, origin, raw, "", false, false);
    raw->Describe(r);
    r.Finish(type, {"type", "enabled"});
  }
}

GameObject* Builder::BuildObject(const json& j, const std::string& file, const std::string& ptr, GameObject* parent,
                                 Origin origin, bool fileRoot) {
  if (!j.is_object()) {
    Error(file, ptr, "expected an object {\"name\": ..., \"components\": [...]}, got " + Got(j));
    return nullptr;
  }
  static const char* const kKeys[] = {"name",     "tag",      "active",  "layer",    "transform",
                                      "components", "children", "include", "overrides"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* x) { return k == x; }) == std::end(kKeys))
      Error(file, ChildPointer(ptr, k),
            "unknown key '" + k + "' (keys: name, tag, active, layer, transform, components, children, include, "
                                  "overrides)");
  }
  if (j.contains("include")) return BuildInclude(j, file, ptr, parent, origin, fileRoot);
  if (j.contains("overrides")) Error(file, ChildPointer(ptr, "overrides"), "\"overrides\" needs an \"include\"");

  GameObject* o = scene_.CreateObject("GameObject", parent);
  if (fileRoot) origin.root = o;
  ApplyObjectKeys(o, j, file, ptr);
  AddContents(o, j, file, ptr, origin);
  return o;
}

GameObject* Builder::BuildInclude(const json& j, const std::string& file, const std::string& ptr, GameObject* parent,
                                  Origin origin, bool fileRoot) {
  const json& inc = j["include"];
  const std::string ip = ChildPointer(ptr, "include");
  if (!inc.is_string()) {
    Error(file, ip, "expected a prefab path, got " + Got(inc));
    return nullptr;
  }
  const std::string path = Normalize(inc.get<std::string>());
  if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
    std::string cycle;
    for (auto it = std::find(chain_.begin(), chain_.end(), path); it != chain_.end(); ++it) cycle += *it + " -> ";
    Error(file, ip, "include cycle: " + cycle + path);
    return nullptr;
  }
  PrefabRef p = Load(path, file, ip);
  if (!p) return nullptr;
  GameObject* o = BuildFileRoot(*p, parent);
  if (!o) return nullptr;
  // A prefab whose root is itself an include (a variant): "./" in it means this object.
  if (fileRoot) origin.root = o;
  ApplyObjectKeys(o, j, file, ptr);
  AddContents(o, j, file, ptr, origin);
  if (auto it = j.find("overrides"); it != j.end())
    ApplyOverrides(o, *it, file, ChildPointer(ptr, "overrides"), origin, p->path);
  return o;
}

void Builder::ApplyOverrides(GameObject* root, const json& ov, const std::string& file, const std::string& ptr,
                             Origin origin, const std::string& prefabPath) {
  if (!ov.is_object()) {
    Error(file, ptr, "expected {\"path\": {field: value}}, got " + Got(ov));
    return;
  }
  for (auto& [key, fields] : ov.items()) {
    const std::string kp = ChildPointer(ptr, key);
    if (!fields.is_object()) {
      Error(file, kp, "expected an object of field values, got " + Got(fields));
      continue;
    }
    size_t hash = key.find('#');
    std::string path = key.substr(0, hash);
    if (path == ".") path.clear();
    if (path.rfind("./", 0) == 0) path = path.substr(2);
    GameObject* target = path.empty() ? root : root->Find(path);
    if (!target) {
      Error(file, kp, "no object '" + path + "' in prefab '" + prefabPath + "'");
      continue;
    }
    auto componentList = [&] {
      std::vector<std::string> types;
      for (auto& c : target->components()) types.push_back(TypeOf(*c));
      return types.empty() ? std::string("none") : Join(types);
    };

    auto apply = [&](Component* c, const json& values) {
      if (auto e = values.find("enabled"); e != values.end()) {
        if (e->is_boolean())
          c->SetEnabled(e->get<bool>());
        else
          Error(file, ChildPointer(kp, "enabled"), "expected true or false, got " + Got(*e));
      }
      Reader r(this, nullptr, values, kp, origin, c, "", true, false);
      c->Describe(r);
      r.Finish(TypeOf(*c), {"enabled"});
    };

    if (hash != std::string::npos) {
      std::string type = key.substr(hash + 1);
      Component* c = nullptr;
      for (auto& x : target->components())
        if (TypeOf(*x) == type) {
          c = x.get();
          break;
        }
      if (!c) {
        Error(file, kp, "object '" + (path.empty() ? root->name : path) + "' has no component '" + type +
                            "' (components: " + componentList() + ")");
        continue;
      }
      apply(c, fields);
      continue;
    }

    // Route each key to the object itself or to the one component that lists it.
    json objectKeys = json::object();
    std::vector<std::pair<Component*, json>> perComponent;
    std::vector<NameCollector> names(target->components().size());
    for (size_t i = 0; i < names.size(); ++i) {
      target->components()[i]->Describe(names[i]);
      names[i].names.emplace_back("enabled");
    }
    for (auto& [k, v] : fields.items()) {
      if (k == "name" || k == "tag" || k == "active" || k == "layer" || k == "transform") {
        objectKeys[k] = v;
        continue;
      }
      std::vector<size_t> owners;
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i].Has(k)) owners.push_back(i);
      if (owners.empty()) {
        Error(file, ChildPointer(kp, k), "unknown field '" + k + "': no component of '" +
                                       (path.empty() ? root->name : path) + "' has it (components: " +
                                       componentList() + ")");
        continue;
      }
      if (owners.size() > 1) {
        std::vector<std::string> types;
        for (size_t i : owners) types.push_back(TypeOf(*target->components()[i]));
        Error(file, ChildPointer(kp, k), "field '" + k + "' is on several components (" + Join(types) + "); write '" +
                                       path + "#" + types.front() + "'");
        continue;
      }
      Component* c = target->components()[owners.front()].get();
      auto it = std::find_if(perComponent.begin(), perComponent.end(), [c](auto& e) { return e.first == c; });
      if (it == perComponent.end()) {
        perComponent.push_back({c, json::object()});
        it = perComponent.end() - 1;
      }
      it->second[k] = v;
    }
    if (!objectKeys.empty()) ApplyObjectKeys(target, objectKeys, file, kp);
    for (auto& [c, values] : perComponent) apply(c, values);
  }
}

GameObject* Builder::ResolvePath(const std::string& path, GameObject* root, std::string& why) {
  std::string_view rest = path;
  GameObject* cur = nullptr;
  std::string walked;
  if (rest == "." || rest == "./" || rest.rfind("./", 0) == 0) {
    if (!root) {
      why = "a path starting with '.' only works inside a prefab";
      return nullptr;
    }
    cur = root;
    rest.remove_prefix(rest.size() >= 2 ? 2 : 1);
    walked = ".";
  } else {
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) {
      why = "empty path";
      return nullptr;
    }
  }
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    GameObject* next = nullptr;
    if (!cur)
      next = holder_ ? holder_->Find(part) : scene_.FindRoot(part);
    else
      next = cur->Find(part);
    if (!next || part.empty()) {
      why = "no object '" + std::string(part) + "' " + (cur ? "under '" + walked + "'" : std::string("at the scene root"));
      return nullptr;
    }
    if (!walked.empty()) walked += '/';
    walked.append(part);
    cur = next;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return cur;
}

void Builder::ResolveAll() {
  for (Pending& p : pending_) {
    std::string why;
    GameObject* o = ResolvePath(p.path, p.root, why);
    if (!o) {
      bool absolute = p.path.rfind(".", 0) != 0;
      if (!(lenientAbsolute && absolute)) Error(p.file, p.pointer, "unresolved reference '" + p.path + "': " + why);
      continue;
    }
    if (p.kind == Pending::Reference) {
      if (!p.assign(o))
        Error(p.file, p.pointer, "object '" + p.path + "' has no " + p.typeName + " component");
      continue;
    }
    Component* found = nullptr;
    bool typeSeen = false;
    for (auto& c : o->components()) {
      if (!p.component.empty() && TypeOf(*c) != p.component) continue;
      typeSeen = true;
      MethodTable t;
      c->Methods(t);
      if (t.Get(p.binding->method)) {
        found = c.get();
        break;
      }
    }
    if (found) {
      p.binding->target = Ref<Component>(found);
    } else if (!p.component.empty() && !typeSeen) {
      Error(p.file, p.pointer, "object '" + p.path + "' has no component '" + p.component + "'");
    } else {
      Error(p.file, ChildPointer(p.pointer, "method"),
            "unknown method '" + p.binding->method + "' on '" + p.path + "'" +
                (p.component.empty() ? std::string() : " (" + p.component + ")"));
    }
  }
  pending_.clear();
}

}  // namespace scenefile

namespace SceneFile {

using scenefile::json;
using scenefile::Builder;
using scenefile::Cache;
using scenefile::Normalize;
using scenefile::Origin;
using scenefile::ReadPrefabFile;
using scenefile::ReadResult;
using scenefile::ReadStatus;

PrefabRef LoadPrefab(const std::string& contentDir, const std::string& path, std::vector<LoadError>* errors) {
  ReadResult r = ReadPrefabFile(contentDir, path);
  if (r.status != ReadStatus::Ok && errors) errors->push_back({Normalize(path), "", r.reason});
  return r.prefab;
}

GameObject* Instantiate(Engine& engine, Scene& scene, const Prefab& prefab, GameObject* parent,
                        std::vector<LoadError>* errors) {
  std::vector<LoadError> local;
  std::vector<LoadError>& errs = errors ? *errors : local;
  Builder b(engine, scene, errs, nullptr);
  b.errorsAtStart_ = errs.size();
  engine.BeginBatch();
  GameObject* root = b.BuildFileRoot(prefab, parent);
  if (root) b.roots_.push_back(root);
  b.ResolveAll();
  bool ok = root && !b.failed();
  if (!ok) b.DiscardBuilt();
  engine.EndBatch();
  if (!errors)
    for (auto& e : local) Log::Error("{}", e.message());
  return ok ? root : nullptr;
}

bool LoadScene(Engine& engine, Scene& scene, const std::string& path, std::vector<LoadError>* errors) {
  std::vector<LoadError> local;
  std::vector<LoadError>& errs = errors ? *errors : local;
  const size_t start = errs.size();
  PrefabRef file = LoadPrefab(engine.contentDir(), path, &errs);
  if (!file) {
    if (!errors)
      for (auto& e : local) Log::Error("{}", e.message());
    return false;
  }
  Builder b(engine, scene, errs, nullptr);
  b.errorsAtStart_ = start;
  engine.BeginBatch();
  b.BuildScene(*file);
  b.ResolveAll();
  bool ok = !b.failed();
  if (!ok) b.DiscardBuilt();
  engine.EndBatch();
  if (!errors)
    for (auto& e : local) Log::Error("{}", e.message());
  return ok;
}

// --- building in steps ---

struct SteppedLoad::Impl {
  Impl(Engine& e, Scene& s) : engine(e), scene(s), builder(e, s, errors, nullptr) {}
  Engine& engine;
  Scene& scene;
  std::vector<LoadError> errors;
  Builder builder;
  PrefabRef file;
  std::vector<Builder::Piece> work;
  size_t expected = 0;
  bool done = false;

  // Objects a piece of a file will make, counted ahead for the progress share: includes
  // are opened (they are cached for the build), anything odd counts as one.
  size_t Count(const json& j, int depth) {
    if (!j.is_object() || depth > 64) return 1;
    size_t n = 1;
    if (auto inc = j.find("include"); inc != j.end() && inc->is_string()) {
      ReadResult r = ReadPrefabFile(engine.contentDir(), inc->get<std::string>());
      n = r.prefab ? Count(r.prefab->doc, depth + 1) : 1;
    }
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
      for (const json& c : *ch) n += Count(c, depth + 1);
    return n;
  }
};

SteppedLoad::SteppedLoad(Engine& engine, Scene& scene, const std::string& path)
    : impl_(std::make_unique<Impl>(engine, scene)) {
  Impl& m = *impl_;
  m.file = LoadPrefab(engine.contentDir(), path, &m.errors);
  if (!m.file) {
    m.done = true;
    return;
  }
  const json& doc = m.file->doc;
  m.builder.EnterFile(m.file->path);
  if (!doc.is_object()) {
    m.builder.Error(m.file->path, "", "expected a scene object {\"objects\": [...]}, got " + Got(doc));
  } else {
    for (auto& [k, v] : doc.items())
      if (k != "objects")
        m.builder.Error(m.file->path, ChildPointer("", k), "unknown key '" + k + "' (a scene file has \"objects\")");
    auto it = doc.find("objects");
    if (it == doc.end()) {
      m.builder.Error(m.file->path, "", "a scene file needs \"objects\": [...]");
    } else if (!it->is_array()) {
      m.builder.Error(m.file->path, "/objects", "expected an array of objects, got " + Got(*it));
    } else {
      for (size_t i = it->size(); i-- > 0;)
        m.work.push_back({&(*it)[i], m.file->path, ChildPointer("/objects", i), nullptr, Origin{&m.file->path, nullptr}});
      for (const json& o : *it) m.expected += m.Count(o, 0);
    }
  }
}

SteppedLoad::~SteppedLoad() = default;

bool SteppedLoad::Step(int objects) {
  Impl& m = *impl_;
  if (m.done) return true;
  const size_t stop = m.scene.objects().size() + static_cast<size_t>(std::max(objects, 1));
  while (!m.work.empty() && m.scene.objects().size() < stop) {
    Builder::Piece w = std::move(m.work.back());
    m.work.pop_back();
    m.builder.BuildPiece(w, m.work);
  }
  if (!m.work.empty()) return false;
  m.builder.LeaveFile();
  m.builder.ResolveAll();
  if (m.builder.failed()) m.builder.DiscardBuilt();
  m.done = true;
  return true;
}

bool SteppedLoad::done() const { return impl_->done; }
bool SteppedLoad::ok() const { return impl_->errors.empty(); }
const std::vector<LoadError>& SteppedLoad::errors() const { return impl_->errors; }
size_t SteppedLoad::built() const { return impl_->scene.objects().size(); }
size_t SteppedLoad::expected() const { return std::max(impl_->expected, built()); }

std::vector<LoadError> Validate(Engine& engine, const std::string& path) {
  std::vector<LoadError> errs;
  PrefabRef file = LoadPrefab(engine.contentDir(), path, &errs);
  if (!file) return errs;
  if (engine.inBatch()) {
    // Objects made now would join the open batch and be woken when it ends.
    errs.push_back({file->path, "", "cannot validate while a scene or prefab is being built"});
    return errs;
  }
  // Everything is built under one inactive object in a scene the engine does not know:
  // no Awake, OnEnable or routine runs, and it all goes when the scene does.
  Scene scratch(engine, "validate", -1);
  GameObject* holder = scratch.CreateObject("validate");
  holder->SetActive(false);
  Builder b(engine, scratch, errs, holder);
  const bool isScene = file->doc.is_object() && file->doc.contains("objects");
  if (isScene) {
    b.BuildScene(*file);
  } else {
    b.lenientAbsolute = true;
    b.BuildFileRoot(*file, holder);
  }
  b.ResolveAll();
  return errs;
}

void ClearCache() {
  std::lock_guard lock(Cache().mutex);
  Cache().files.clear();
}

}  // namespace SceneFile

}  // namespace brim
