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
#include "platform/engine/SceneFile.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace brim {

// --- registry ---

namespace {
// A function-local static is built on the first call, so a component can register from another
// file's static initializer without depending on the order in which files are initialized.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> f;
  return f;
}
}  // namespace

// Adding a type name that is already registered replaces its factory.
void ComponentRegistry::Add(const std::string& type, Factory f) { Factories()[type] = std::move(f); }

// An unknown type gives null instead of an error; AddComponents turns that into a message with the
// file and pointer.
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  auto it = Factories().find(type);
  return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& type) { return Factories().count(type) > 0; }

// The names come out sorted, since the registry is a std::map.
std::vector<std::string> ComponentRegistry::Types() {
  std::vector<std::string> out;
  for (auto& [k, v] : Factories()) out.push_back(k);
  return out;
}

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Counted per build. Builder::Error lists this many, adds one closing note as the 201st entry and
// drops the rest.
constexpr size_t kMaxErrors = 200;

// Escapes one key for a JSON Pointer, where '/' separates steps and '~' starts an escape. The
// input is walked once into a new string, so a '~' written by an escape is not escaped again:
// "a/b~c" becomes "a~1b~0c".
std::string Escape(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

using SceneFile::ChildPointer;
using SceneFile::Got;

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (auto& s : items) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

// typeid names are mangled; errors should say "TransitionController".
std::string ReadableType(const char* mangled) {
  // When demangling fails, the mangled name is used as it is, so the caller still gets some text
  // for its message.
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : mangled;
  // __cxa_demangle returns a malloc'ed buffer that the caller must free; after a failure d is null
  // and free does nothing.
  std::free(d);
  // Authors know "Target", not "brim::(anonymous namespace)::Target".
  if (out.find('<') == std::string::npos) {
    // Template names are left out of this because the last "::" could lie inside the arguments:
    // "Box<ui::Label>" would be cut down to "Label>".
    size_t colon = out.rfind("::");
    if (colon != std::string::npos) out = out.substr(colon + 2);
  }
  return out;
}

// Works on the text alone, without touching the disk: "prefabs/ui/../a.json" becomes
// "prefabs/a.json". The cache key, Prefab::path and the include-cycle check all use this form, so
// two spellings of one path count as the same file.
std::string Normalize(const std::string& path) { return fs::path(path).lexically_normal().generic_string(); }

// With no content directory the path stays relative to the process's working directory. The result
// is the cache key, so the same relative path under two content directories gives two entries.
std::string FullPath(const std::string& contentDir, const std::string& path) {
  fs::path p(path);
  if (p.is_absolute() || contentDir.empty()) return p.generic_string();
  return (fs::path(contentDir) / p).generic_string();
}

// --- parsed-file cache ---

struct CacheState {
  // Guards files. ReadPrefabFile holds it for the lookup and again for the insert, but not while
  // it reads and parses, so a slow file does not hold up other threads.
  std::mutex mutex;
  std::unordered_map<std::string, PrefabRef> files;  // by full path
};
CacheState& Cache() {
  static CacheState c;
  return c;
}

// Missing also covers a file that exists but cannot be opened. Builder::Load tells it from BadJson
// because the two are reported at different places.
enum class ReadStatus { Ok, Missing, BadJson };

// prefab is set when status is Ok and null otherwise; reason is filled in the other two cases.
struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  std::string reason;
  PrefabRef prefab;
};

// Returns the parsed file from the cache, or reads, parses and caches it. Failures are not cached,
// so a file that was missing or malformed is tried again on the next call. A cached file is not
// compared with the disk; ClearCache is what makes an edit visible.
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
  // The error_code overload reports trouble as false instead of throwing, and a directory fails
  // the test too, so both end as a missing file.
  if (!fs::is_regular_file(full, ec)) {
    r.status = ReadStatus::Missing;
    r.reason = "missing file '" + rel + "' (looked for " + full + ")";
    return r;
  }
  std::ifstream in(full, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // This catches a failed open. An empty file does not set a fail state on the input stream; its
  // empty text goes on to the parser, which reports it as bad JSON.
  if (!in) {
    r.status = ReadStatus::Missing;
    r.reason = "cannot read file '" + rel + "' (" + full + ")";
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
    // The library's "[json.exception...] " tag means nothing to someone writing a scene, so the
    // text after "] " is kept. If the tag is not there, the whole message is used.
    size_t at = what.find("] ");
    r.status = ReadStatus::BadJson;
    r.reason = "bad JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    return r;
  }
  r.prefab = p;
  std::lock_guard lock(Cache().mutex);
  // Another thread may have parsed the same file in the meantime. emplace then keeps the entry
  // already there, and this call returns its own parsed copy.
  Cache().files.emplace(full, p);
  return r;
}

// --- building ---

// Where a piece of text was written: its file, and the object "./" paths in it start from.
struct Origin {
  // Points at a string owned elsewhere, in builds a Prefab::path, so that prefab has to stay alive
  // as long as readers and queued pieces use this origin.
  const std::string* file = nullptr;
  GameObject* root = nullptr;  // null in a scene file
};

// A reference or event binding noted while fields are read and settled later by ResolveAll. It may
// name an object further down the file that does not exist yet, so it carries all that is needed
// to find the target, set it and report a failure at the place it was written.
struct Pending {
  enum Kind { Reference, Binding } kind = Reference;
  Component* owner = nullptr;
  std::string field;  // "/targets/0": where inside the owner, so an override can drop it
  std::string file;
  std::string pointer;
  GameObject* root = nullptr;
  std::string path;
  // Reference
  std::function<bool(GameObject*)> assign;
  // Used in the error text alone, and left empty when the field takes a game object rather than a
  // component.
  std::string typeName;
  // Binding
  EventBinding* binding = nullptr;
  // The optional "component" of a binding. When empty, the first component of the target that has
  // the method is taken.
  std::string component;
};

// Top-level field names a component declares (to route override keys).
class NameCollector final : public Fields {
 public:
  std::vector<std::string> names;
  void Value(const char* n, int&) override { names.emplace_back(n); }
  void Value(const char* n, float&) override { names.emplace_back(n); }
  void Value(const char* n, bool&) override { names.emplace_back(n); }
  void Value(const char* n, std::string&) override { names.emplace_back(n); }
  void Value(const char* n, glm::vec2&) override { names.emplace_back(n); }
  void Value(const char* n, glm::vec3&) override { names.emplace_back(n); }
  void Value(const char* n, Color&) override { names.emplace_back(n); }
  void Value(const char* n, PrefabRef&) override { names.emplace_back(n); }
  void EnumValue(const char* n, int&, const std::vector<EnumName>&) override { names.emplace_back(n); }
  void Reference(const char* n, const RefAccess&) override { names.emplace_back(n); }
  // The entries are not visited, so just the array's own name is noted. An override key therefore
  // addresses an array as a whole, and the same goes for the record below.
  void Array(const char* n, const ArrayAccess&) override { names.emplace_back(n); }
  void Record(const char* n, const std::function<void(Fields&)>&) override { names.emplace_back(n); }
  void Bindings(const char* n, std::vector<EventBinding>&) override { names.emplace_back(n); }
  bool Has(std::string_view n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
};

// The name a component goes by in error texts, in "path#Type" override keys and in a binding's
// "component". The component's own TypeName wins; when that is null or empty, the C++ class name
// without its namespace is used.
std::string TypeOf(const Component& c) {
  const char* t = c.TypeName();
  return (t && *t) ? t : ReadableType(typeid(c).name());
}

class Builder;

// Reads JSON into the members a Describe lists. In record mode it reads the keys of an
// object; in element mode (arrays) the single value named "". Inside a scene build `b` takes
// the errors, references, bindings and templates; without one (a data file) errors go to
// `loose` and scene-only values are refused.
class Reader final : public Fields {
 public:
  Reader(Builder* b, std::vector<LoadError>* loose, const json& value, std::string pointer, Origin origin,
         Component* owner, std::string field, bool overriding, bool element)
      : b_(b),
        loose_(loose),
        value_(value),
        pointer_(std::move(pointer)),
        origin_(origin),
        owner_(owner),
        field_(std::move(field)),
        overriding_(overriding),
        element_(element) {}

  // Reports the keys of the object that no field took.
  void Finish(const std::string& what, std::initializer_list<std::string_view> reserved = {});

  void Value(const char* n, int& v) override;
  void Value(const char* n, float& v) override;
  void Value(const char* n, bool& v) override;
  void Value(const char* n, std::string& v) override;
  void Value(const char* n, glm::vec2& v) override;
  void Value(const char* n, glm::vec3& v) override;
  void Value(const char* n, Color& v) override;
  void Value(const char* n, PrefabRef& v) override;
  void EnumValue(const char* n, int& v, const std::vector<EnumName>& names) override;
  void Reference(const char* n, const RefAccess& access) override;
  void Array(const char* n, const ArrayAccess& access) override;
  void Record(const char* n, const std::function<void(Fields&)>& describe) override;
  void Bindings(const char* n, std::vector<EventBinding>& bindings) override;

 private:
  // Looks up one field and notes that the component knows it, even when the file leaves it out,
  // since Finish lists the declared names in its message. In element mode there is no object to
  // search: the value itself answers to the name "", and any other name gets null. Null tells the
  // caller to leave the member as it is.
  const json* Take(const char* n) {
    declared_.push_back(n);
    if (element_) return *n == '\0' ? &value_ : nullptr;
    auto it = value_.find(std::string_view(n));
    if (it == value_.end()) return nullptr;
    ++taken_;
    return &*it;
  }
  // Where the value stands in the file, for error messages. FieldPath below is where it goes
  // inside the component: the first entry of "targets" may be "/objects/0/components/1/targets/0"
  // here and "/targets/0" there.
  std::string Ptr(const char* n) const { return element_ ? pointer_ : ChildPointer(pointer_, n); }
  std::string FieldPath(const char* n) const { return element_ ? field_ : field_ + "/" + n; }
  void Error(std::string pointer, std::string reason);
  void Wrong(const char* n, const char* expected, const json& got);
  // A value only a scene build can resolve; reports it when the key is present.
  bool Refused(const char* n, const char* what);
  bool Number(const char* n, const json& j, const char* expected, float& out);
  template <int N>
  bool Vector(const char* n, const json& j, float (&out)[N]);
  void DropPending(const std::string& field, bool prefix);

  Builder* b_;
  std::vector<LoadError>* loose_;
  // A reference, not a copy: the json handed in must outlive this reader. Builds satisfy that by
  // holding the parsed file, or the gathered override values, while they read.
  const json& value_;
  std::string pointer_;
  Origin origin_;
  Component* owner_;
  std::string field_;
  // True for values from an "overrides" block, whose component may already have pending references
  // from the prefab; see DropPending.
  bool overriding_;
  bool element_;
  // Counts keys found, so Finish can tell that nothing is left over without comparing names.
  size_t taken_ = 0;
  // Keeps the pointers Describe passed, so the names must stay valid until Finish has run.
  std::vector<const char*> declared_;
};

class Builder {
 public:
  Builder(Engine& engine, Scene& scene, std::vector<LoadError>& errors, GameObject* holder)
      : engine_(engine), scene_(scene), errors_(errors), holder_(holder) {}

  Engine& engine() { return engine_; }
  const std::string& contentDir() const { return engine_.contentDir(); }
  // The error list can belong to the caller and hold entries from before this build, so success is
  // judged by growth, not by the list being empty.
  bool failed() const { return errors_.size() > errorsAtStart_; }
  // Standalone prefab checks cannot see the scene it will go into.
  bool lenientAbsolute = false;

  void Error(const std::string& file, std::string pointer, std::string reason) {
    // With 200 errors listed, the next one is replaced by the closing note, which brings the count
    // to 201; anything after that returns on the test below. failed() stays true throughout, so
    // the cap affects the listing and not the outcome.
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
      // Bad JSON is reported twice: once against the broken file with the parser's reason, and
      // once at the include or field that named it, so that both places can be found.
      Error(Normalize(path), "", r.reason);
      Error(file, pointer, "cannot use '" + Normalize(path) + "': it is not valid JSON");
    } else {
      // Origins and queued data point into the prefab, and ClearCache could drop the cache's share
      // of it in the middle of a build. This share keeps it alive as long as the builder.
      keep_.push_back(r.prefab);
    }
    return r.prefab;
  }

  // Builds a file's root object; the file joins the include chain while it builds.
  GameObject* BuildFileRoot(const Prefab& p, GameObject* parent) {
    // On the chain while its objects are built, so that an include of this file from anywhere
    // below is recognised as a cycle.
    chain_.push_back(p.path);
    // The root object does not exist yet, so the origin starts with a null root. The final true
    // makes BuildObject or BuildInclude fill it in once the object has been created, before its
    // components are read.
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
    // An unknown key is an error, yet the objects are still built, so that their own mistakes turn
    // up in the same run.
    for (auto& [k, v] : doc.items())
      if (k != "objects") Error(p.path, ChildPointer("", k), "unknown key '" + k + "' (a scene file has \"objects\")");
    auto it = doc.find("objects");
    if (it == doc.end()) {
      Error(p.path, "", "a scene file needs \"objects\": [...]");
    } else if (!it->is_array()) {
      Error(p.path, "/objects", "expected an array of objects, got " + Got(*it));
    } else {
      // Objects go under holder_, which is null in a normal load and makes them scene roots. The
      // null origin root is what later makes ResolvePath refuse "./" paths written in a scene
      // file.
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

  // The top-level objects this build made; DiscardBuilt destroys these when the build fails.
  std::vector<GameObject*> roots_;
  // Entries hold pointers into component members and binding lists, so between reading and
  // ResolveAll those lists must not be resized unless DropPending has removed their entries first.
  std::vector<Pending> pending_;
  // Callers that pass an error list with entries in it set this to the list's size before
  // building.
  size_t errorsAtStart_ = 0;

  // Building in steps: one piece of work is an object of the file with its parent. The
  // children of a plain object built by BuildPiece come back as more work (pushed so the
  // first child comes next: the same creation order as a build in one go); an include is
  // always built whole, since its overrides need its tree.
  struct Piece {
    // Points into the parsed file, which must be held until the piece is built; SteppedLoad does
    // that through its file member.
    const json* j;
    std::string file;
    std::string pointer;
    GameObject* parent;
    Origin origin;
  };
  void BuildPiece(const Piece& w, std::vector<Piece>& more) {
    // Just this object's children are put off. AddContents compares addresses with deferFor_, so
    // for an include, where it is null, the whole tree is built in this one call.
    defer_ = &more;
    deferFor_ = w.j->is_object() && !w.j->contains("include") ? w.j : nullptr;
    GameObject* o = BuildObject(*w.j, w.file, w.pointer, w.parent, w.origin, false);
    defer_ = nullptr;
    deferFor_ = nullptr;
    // An object with a parent goes when its root is discarded, so roots alone are noted.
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
  // A stack: a name is taken off again when its file is done, so one prefab may be included many
  // times side by side and just nesting inside itself is refused.
  std::vector<std::string> chain_;  // files being built, outermost first (include cycles)
  std::vector<PrefabRef> keep_;     // keeps file names alive for Origin
  // Set by BuildPiece for the length of its call and null otherwise, which makes AddContents build
  // children at once.
  std::vector<Piece>* defer_ = nullptr;
  const json* deferFor_ = nullptr;
};

// --- Reader ---

void Reader::Finish(const std::string& what, std::initializer_list<std::string_view> reserved) {
  // An element is a single value with no keys that could be left over.
  if (element_) return;
  size_t reservedPresent = 0;
  for (auto r : reserved)
    if (value_.contains(r)) ++reservedPresent;
  // The usual case ends here without building any strings. For {"type": "Mover", "speed": 5} with
  // a known field "speed", one key was taken and one reserved key is present, 1 + 1 = 2, the size
  // of the object. If "speed" were misspelt, the sum would be 1 and the loop below would name the
  // key.
  if (taken_ + reservedPresent >= value_.size()) return;
  std::vector<std::string> known;
  for (const char* d : declared_) known.emplace_back(d);
  for (auto& [k, v] : value_.items()) {
    if (std::find(reserved.begin(), reserved.end(), k) != reserved.end()) continue;
    if (std::find(known.begin(), known.end(), k) != known.end()) continue;
    std::string reason = "unknown field '" + k + "' on " + what;
    reason += known.empty() ? " (it has no fields)" : " (fields: " + Join(known) + ")";
    Error(ChildPointer(pointer_, k), reason);
  }
}

// With a builder the error goes through its cap; for a data file it is appended directly to the
// caller's list.
void Reader::Error(std::string pointer, std::string reason) {
  if (b_)
    b_->Error(*origin_.file, std::move(pointer), std::move(reason));
  else
    loose_->push_back({*origin_.file, std::move(pointer), std::move(reason)});
}

bool Reader::Refused(const char* n, const char* what) {
  // False means there is a builder and the caller may go on to use b_. Without one the answer is
  // true even when the key is absent, so the caller returns before it reaches b_. Take still runs
  // in that case, which keeps the name known to Finish and avoids a second "unknown field" error.
  if (b_) return false;
  if (Take(n)) Error(Ptr(n), std::string(what) + " cannot be read from a data file");
  return true;
}

void Reader::Wrong(const char* n, const char* expected, const json& got) {
  Error(Ptr(n), std::string("expected ") + expected + ", got " + Got(got));
}

bool Reader::Number(const char* n, const json& j, const char* expected, float& out) {
  if (!j.is_number()) {
    Wrong(n, expected, j);
    return false;
  }
  // 1e39 would land as infinity and poison every sum it reaches.
  const double d = j.get<double>();
  // The test is on the converted value, since a number such as 1e39 is finite as a double and
  // becomes infinite when narrowed.
  if (!std::isfinite(static_cast<float>(d))) {
    Wrong(n, "a number in float range", j);
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Fills a plain array, possibly just part of it before a bad entry is met. The callers copy it
// into the member when this returns true, so a vector is taken whole or left as it was.
template <int N>
bool Reader::Vector(const char* n, const json& j, float (&out)[N]) {
  const char* expected = N == 2 ? "[x, y]" : "[x, y, z]";
  if (!j.is_array() || j.size() != N) {
    Wrong(n, expected, j);
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) {
      Error(ChildPointer(Ptr(n), static_cast<size_t>(i)), "expected a number, got " + Got(j[i]));
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

void Reader::DropPending(const std::string& field, bool prefix) {
  // A first read has nothing of its own to drop: pending entries for this component can exist
  // beforehand just when an override runs over a finished prefab.
  if (!overriding_ || !b_) return;
  // An override replaces the prefab's value; its pending references would either point into
  // a vector about to be resized or overwrite the new value, so they go.
  std::string withSlash = field + "/";
  // The slash keeps similar names apart. Overriding "targets" drops "/targets" and "/targets/0",
  // but not "/targetsLeft/0", which begins with the same letters. With prefix false, the exact
  // field alone is dropped.
  std::erase_if(b_->pending_, [&](const Pending& p) {
    if (p.owner != owner_) return false;
    if (p.field == field) return true;
    return prefix && p.field.compare(0, withSlash.size(), withSlash) == 0;
  });
}

void Reader::Value(const char* n, int& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_number()) {
    double d = j->get<double>();
    // The value is judged, not its spelling: 3, 3.0 and 3e2 are accepted, while 2.5 and 3000000000
    // are refused. A double holds any 32-bit int exactly, so the detour loses nothing, and the
    // range test has to come before the cast.
    if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
      v = static_cast<int>(d);
      return;
    }
  }
  Wrong(n, "an integer", *j);
}

void Reader::Value(const char* n, float& v) {
  const json* j = Take(n);
  if (!j) return;
  float f;
  if (Number(n, *j, "a number", f)) v = f;
}

void Reader::Value(const char* n, bool& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_boolean())
    v = j->get<bool>();
  else
    Wrong(n, "true or false", *j);
}

void Reader::Value(const char* n, std::string& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_string())
    v = j->get<std::string>();
  else
    Wrong(n, "a string", *j);
}

void Reader::Value(const char* n, glm::vec2& v) {
  const json* j = Take(n);
  if (!j) return;
  float f[2];
  if (Vector(n, *j, f)) v = glm::vec2(f[0], f[1]);
}

void Reader::Value(const char* n, glm::vec3& v) {
  const json* j = Take(n);
  if (!j) return;
  float f[3];
  if (Vector(n, *j, f)) v = glm::vec3(f[0], f[1], f[2]);
}

void Reader::Value(const char* n, Color& v) {
  const json* j = Take(n);
  if (!j) return;
  const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    // Every character after '#' is checked here because the stoi below would throw on text that is
    // not hex.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) return Wrong(n, expected, *j);
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    // The pairs start at 1, 3, 5 and 7. "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0,
    // with alpha 1 because the string has 7 characters and no fourth pair.
    v = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  if (j->is_array() && (j->size() == 3 || j->size() == 4) &&
      std::all_of(j->begin(), j->end(), [](const json& x) { return x.is_number(); })) {
    v = Color{(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
              j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
    return;
  }
  Wrong(n, expected, *j);
}

void Reader::Value(const char* n, PrefabRef& v) {
  // Has to come first: a data file is read without a builder, and the load below goes through b_.
  if (Refused(n, "a template")) return;
  const json* j = Take(n);
  if (!j) return;
  if (j->is_null()) {
    // A written null clears the template, which lets an override remove the one its prefab set.
    // Leaving the key out keeps it.
    v.reset();
    return;
  }
  // The object must have "prefab" as its sole key, so an extra or misspelt key is reported here
  // instead of being passed over.
  auto it = j->is_object() && j->size() == 1 ? j->find("prefab") : j->end();
  if (it == j->end() || !it->is_string()) return Wrong(n, "{\"prefab\": \"path\"} or null", *j);
  // A failed load gives null, so the member ends up empty; Load has already reported why.
  v = b_->Load(it->get<std::string>(), *origin_.file, Ptr(n));
}

void Reader::EnumValue(const char* n, int& v, const std::vector<EnumName>& names) {
  const json* j = Take(n);
  if (!j) return;
  // The list of names is used in both messages. Numbers are refused even when they match a value,
  // so files do not depend on how the enum is numbered.
  std::vector<std::string> allowed;
  for (auto& e : names) allowed.emplace_back(e.name);
  if (!j->is_string()) {
    Error(Ptr(n), "expected one of " + Join(allowed) + ", got " + Got(*j));
    return;
  }
  const std::string& s = j->get_ref<const std::string&>();
  for (auto& e : names)
    if (s == e.name) {
      v = e.value;
      return;
    }
  Error(Ptr(n), "unknown value '" + s + "' (allowed: " + Join(allowed) + ")");
}

void Reader::Reference(const char* n, const RefAccess& access) {
  if (Refused(n, "a scene reference")) return;
  const json* j = Take(n);
  if (!j) return;
  // Done before the null case as well. Otherwise the prefab's own pending reference would be
  // resolved later and overwrite the null written here.
  DropPending(FieldPath(n), false);
  if (j->is_null()) {
    access.assign(nullptr);
    return;
  }
  auto it = j->is_object() && j->size() == 1 ? j->find("ref") : j->end();
  if (it == j->end() || !it->is_string()) return Wrong(n, "{\"ref\": \"path\"} or null", *j);
  // The target is not looked up now, because it may be built after this component. The pending
  // entry takes a copy of the setter and ResolveAll calls it with the object it finds.
  Pending p;
  p.kind = Pending::Reference;
  p.owner = owner_;
  p.field = FieldPath(n);
  p.file = *origin_.file;
  p.pointer = Ptr(n);
  p.root = origin_.root;
  p.path = it->get<std::string>();
  p.assign = access.assign;
  // A field that takes the object itself has toObject set and needs no type name. For the others,
  // ResolveAll names the type when the object found lacks such a component.
  if (!access.toObject) p.typeName = ReadableType(access.typeName);
  b_->pending_.push_back(std::move(p));
}

void Reader::Array(const char* n, const ArrayAccess& access) {
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_array()) return Wrong(n, "an array", *j);
  // Has to come before the resize, which can move or remove the entries that older pending
  // references would write to.
  DropPending(FieldPath(n), true);
  access.resize(j->size());
  const std::string ptr = Ptr(n);
  const std::string field = FieldPath(n);
  // A fixed-size table keeps its size whatever it is asked to take; only its own entries
  // are read.
  const size_t size = access.size();
  // A table of 3 that is given 5 entries reports the mismatch and reads the first 3; given 2, it
  // reports it, reads those 2 and leaves the third as it was. A growable list has taken the new
  // size and passes this test.
  if (size != j->size())
    Error(ptr, "expected an array of " + std::to_string(size) + (size == 1 ? " entry" : " entries") + ", got " +
                   std::to_string(j->size()));
  for (size_t i = 0; i < std::min(size, j->size()); ++i) {
    // The entry's reader is in element mode: a plain value is read under the name "", and a record
    // under that name opens an object reader in turn. Pending references in entry 2 of "targets"
    // are filed under "/targets/2".
    Reader elem(b_, loose_, (*j)[i], ChildPointer(ptr, i), origin_, owner_, field + "/" + std::to_string(i),
                overriding_, true);
    access.element(i, elem);
  }
}

void Reader::Record(const char* n, const std::function<void(Fields&)>& describe) {
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_object()) return Wrong(n, "an object", *j);
  Reader sub(b_, loose_, *j, Ptr(n), origin_, owner_, FieldPath(n), overriding_, false);
  describe(sub);
  // A record reports its own leftover keys, since the outer Finish sees just the record's name.
  // Records inside arrays have an empty name and are called "this record".
  sub.Finish(*n ? std::string("'") + n + "'" : std::string("this record"));
}

void Reader::Bindings(const char* n, std::vector<EventBinding>& bindings) {
  if (Refused(n, "event bindings")) return;
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_array()) return Wrong(n, "an array of {\"target\": \"path\", \"method\": \"Name\"}", *j);
  // Pending bindings point into this vector, so they go before it is cleared.
  DropPending(FieldPath(n), true);
  bindings.clear();
  // One slot for each entry in the file is the most that can be pushed, so the vector does not
  // reallocate while pending entries hold addresses into it.
  bindings.reserve(j->size());
  const std::string ptr = Ptr(n);
  for (size_t i = 0; i < j->size(); ++i) {
    const json& e = (*j)[i];
    const std::string ep = ChildPointer(ptr, i);
    if (!e.is_object()) {
      Error(ep, "expected {\"target\": \"path\", \"method\": \"Name\"}, got " + Got(e));
      continue;
    }
    Pending p;
    p.kind = Pending::Binding;
    EventBinding b;
    // Cleared on a mistake instead of leaving at once, so that a single pass reports all that is
    // wrong with this binding.
    bool ok = true;
    for (auto& [k, v] : e.items()) {
      if (k == "target" || k == "method" || k == "component") {
        if (!v.is_string()) {
          Error(ChildPointer(ep, k), "expected a string, got " + Got(v));
          ok = false;
        } else if (k == "target") {
          p.path = v.get<std::string>();
        } else if (k == "method") {
          b.method = v.get<std::string>();
        } else {
          p.component = v.get<std::string>();
        }
      } else if (k == "arg") {
        // The JSON type picks the argument's type: 3 is passed as an int, 3.0 as a float. A whole
        // number outside int range, such as 3000000000, fails the second test and falls through to
        // float.
        if (v.is_null())
          b.arg = std::monostate{};
        else if (v.is_boolean())
          b.arg = v.get<bool>();
        else if (v.is_number_integer() && v.get<double>() >= std::numeric_limits<int>::min() &&
                 v.get<double>() <= std::numeric_limits<int>::max())
          b.arg = v.get<int>();
        else if (v.is_number())
          b.arg = v.get<float>();
        else if (v.is_string())
          b.arg = v.get<std::string>();
        else {
          Error(ChildPointer(ep, k), "expected a number, boolean or string, got " + Got(v));
          ok = false;
        }
      } else {
        Error(ChildPointer(ep, k),
                 "unknown key '" + k + "' in a binding (keys: target, method, arg, component)");
        ok = false;
      }
    }
    if (!e.contains("target")) {
      Error(ep, "binding needs a \"target\" path");
      ok = false;
    }
    if (!e.contains("method")) {
      Error(ep, "binding needs a \"method\" name");
      ok = false;
    }
    // A faulty binding is left out of the list, while the entries after it are still read.
    if (!ok) continue;
    bindings.push_back(std::move(b));
    p.owner = owner_;
    // Uses the entry's index in the file, which can be higher than its index in bindings when
    // earlier entries were skipped. DropPending goes by the prefix, so that difference does not
    // matter to it.
    p.field = FieldPath(n) + "/" + std::to_string(i);
    p.file = *origin_.file;
    p.pointer = ep;
    p.root = origin_.root;
    p.binding = &bindings.back();  // stable: reserved above
    b_->pending_.push_back(std::move(p));
  }
}

// --- Builder ---

void Builder::ApplyTransform(GameObject* o, const json& j, const std::string& file, const std::string& ptr) {
  if (!j.is_object()) {
    Error(file, ptr, "expected {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": ...}, got " + Got(j));
    return;
  }
  auto vec3 = [&](const json& v, const std::string& p, glm::vec3& out, bool allowNumber) {
    if (allowNumber && v.is_number()) {
      // A single number scales evenly: "scale": 2 becomes (2, 2, 2). Just the scale key passes
      // allowNumber as true.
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
  // Keys that are absent leave their part of the transform alone, so an include that gives a
  // position keeps the prefab's rotation and scale. A faulty value is reported and likewise
  // changes nothing.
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
  // A missing key changes nothing, which is what lets this one method serve new objects, where the
  // defaults stay, and includes and overrides, where the prefab's values stay.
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
      // Pushed last to first, because SteppedLoad::Step takes work from the back. With children A
      // and B, the list ends in B, A; A is built next and its own children go on top of B. That is
      // the depth-first order of the direct build below, so serials and references come out the
      // same.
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
  // A component that cannot be made is reported and skipped, and the rest of the list is still
  // read, so one run shows all the mistakes.
  for (size_t i = 0; i < list.size(); ++i) {
    const json& cj = list[i];
    const std::string cp = ChildPointer(ptr, i);
    if (!cj.is_object()) {
      Error(file, cp, "expected a component {\"type\": \"Name\", ...}, got " + Got(cj));
      continue;
    }
    auto t = cj.find("type");
    if (t == cj.end() || !t->is_string()) {
      // A missing type is reported at the component, since there is no key to point to; a type
      // that is not a string is reported at the key.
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
    // The object takes ownership first and the fields are read through the raw pointer. Describe
    // therefore runs on a component that already belongs to its object.
    Component* raw = o->AddComponent(std::move(c));
    if (auto e = cj.find("enabled"); e != cj.end()) {
      if (e->is_boolean())
        raw->SetEnabled(e->get<bool>());
      else
        Error(file, ChildPointer(cp, "enabled"), "expected true or false, got " + Got(*e));
    }
    Reader r(this, nullptr, cj, cp, origin, raw, "", false, false);
    raw->Describe(r);
    // "type" and "enabled" were read above and are not listed by Describe, so they are named here
    // to keep them from being reported as unknown.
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
  // Misspelt keys are errors, but the object is still built, so that mistakes inside it are found
  // too.
  for (auto& [k, v] : j.items())
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* x) { return k == x; }) == std::end(kKeys))
      Error(file, ChildPointer(ptr, k),
            "unknown key '" + k + "' (keys: name, tag, active, layer, transform, components, children, include, "
                                  "overrides)");
  if (j.contains("include")) return BuildInclude(j, file, ptr, parent, origin, fileRoot);
  if (j.contains("overrides")) Error(file, ChildPointer(ptr, "overrides"), "\"overrides\" needs an \"include\"");

  // "GameObject" is the name kept when the file gives none; ApplyObjectKeys below replaces it
  // otherwise.
  GameObject* o = scene_.CreateObject("GameObject", parent);
  // Set before the components are read, because their pending references copy origin.root. origin
  // is passed by value, so the change reaches this object's children and not the caller.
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
  // Normalized before the comparison with chain_, which holds normalized paths; otherwise
  // "prefabs/./a.json" would slip past the cycle check.
  const std::string path = Normalize(inc.get<std::string>());
  if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
    std::string cycle;
    // Starts at the first occurrence, so files that merely lead into the cycle are left out: with
    // a chain of main, a, b and an include of a, the message reads "a -> b -> a".
    for (auto it = std::find(chain_.begin(), chain_.end(), path); it != chain_.end(); ++it) cycle += *it + " -> ";
    Error(file, ip, "include cycle: " + cycle + path);
    return nullptr;
  }
  PrefabRef p = Load(path, file, ip);
  if (!p) return nullptr;
  // The prefab is built complete with its own values first. The keys, additions and overrides of
  // the including object then go on top, in that order, so the including file has the last word.
  GameObject* o = BuildFileRoot(*p, parent);
  if (!o) return nullptr;
  // A prefab whose root is itself an include (a variant): "./" in it means this object.
  if (fileRoot) origin.root = o;
  ApplyObjectKeys(o, j, file, ptr);
  AddContents(o, j, file, ptr, origin);
  // Runs last, when the whole tree stands, so an override key can also reach children that this
  // include has just added.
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
    // Without a '#', hash is npos and the whole key is the path. "Label#Text" splits into path
    // "Label" and type "Text"; "#Button" has an empty path and means the prefab's root.
    size_t hash = key.find('#');
    std::string path = key.substr(0, hash);
    // ".", "./Label" and "Label" are all accepted; after these two lines the path is in the form
    // that Find takes, with an empty one for the root.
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
      // The reader is told it is overriding, so references and lists it meets first drop what the
      // prefab left pending. origin is that of the including file, so "./" in an override value
      // starts at that file's root and not at the prefab's.
      Reader r(this, nullptr, values, kp, origin, c, "", true, false);
      c->Describe(r);
      r.Finish(TypeOf(*c), {"enabled"});
    };

    if (hash != std::string::npos) {
      std::string type = key.substr(hash + 1);
      Component* c = nullptr;
      // The first component of that type is taken if the object has several.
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
    // One collector for each component. Describe runs here just to learn the names; the collectors
    // ignore the values they are shown.
    std::vector<NameCollector> names(target->components().size());
    for (size_t i = 0; i < names.size(); ++i) {
      target->components()[i]->Describe(names[i]);
      // Counted as a field of each component. On an object with one component a plain "enabled"
      // finds its owner; with two or more it is ambiguous and has to be written with "#Type".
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
      // Guessing an owner could set the wrong component, so the key is refused and the message
      // gives a form that works, built from the first candidate.
      if (owners.size() > 1) {
        std::vector<std::string> types;
        for (size_t i : owners) types.push_back(TypeOf(*target->components()[i]));
        Error(file, ChildPointer(kp, k), "field '" + k + "' is on several components (" + Join(types) + "); write '" +
                                       path + "#" + types.front() + "'");
        continue;
      }
      Component* c = target->components()[owners.front()].get();
      // Values for the same component are gathered into one object, so Describe and Finish run
      // once for it instead of once for each key.
      auto it = std::find_if(perComponent.begin(), perComponent.end(), [c](auto& e) { return e.first == c; });
      if (it == perComponent.end()) {
        perComponent.push_back({c, json::object()});
        it = perComponent.end() - 1;
      }
      it->second[k] = v;
    }
    // This may rename the target. Override keys handled after this one search the tree again and
    // find it under its new name.
    if (!objectKeys.empty()) ApplyObjectKeys(target, objectKeys, file, kp);
    for (auto& [c, values] : perComponent) apply(c, values);
  }
}

GameObject* Builder::ResolvePath(const std::string& path, GameObject* root, std::string& why) {
  std::string_view rest = path;
  GameObject* cur = nullptr;
  std::string walked;
  // Three spellings start at the file's own root: ".", "./" and "./" followed by more. A name such
  // as ".hidden" matches none of them and is looked up like any other name.
  if (rest == "." || rest == "./" || rest.rfind("./", 0) == 0) {
    if (!root) {
      why = "a path starting with '.' only works inside a prefab";
      return nullptr;
    }
    cur = root;
    // Removes "./", or the lone "." when that is all there is. An empty rest skips the loop and
    // the answer is the root itself.
    rest.remove_prefix(rest.size() >= 2 ? 2 : 1);
    walked = ".";
  } else {
    // One leading slash is allowed, so "/Canvas" and "Canvas" mean the same.
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) {
      why = "empty path";
      return nullptr;
    }
  }
  // Goes one name at a time, so a failure can say which part is missing and where: "./Body/Wheel"
  // without a Wheel gives "no object 'Wheel' under './Body'".
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    // While cur is null the part is a root name. In validation the objects were built under
    // holder_, so its children stand in for the scene's roots.
    GameObject* next = nullptr;
    if (!cur)
      next = holder_ ? holder_->Find(part) : scene_.FindRoot(part);
    else
      next = cur->Find(part);
    // An empty part comes from a doubled slash, as in "Body//Wheel", and is an error. A single
    // trailing slash leaves nothing to look up, so "Body/" still means Body.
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
  // Runs once all objects exist and before they wake. A failure is reported and the loop goes on,
  // so a build lists all its broken references together.
  for (Pending& p : pending_) {
    std::string why;
    GameObject* o = ResolvePath(p.path, p.root, why);
    if (!o) {
      // In a standalone prefab check, a path from the scene roots cannot be judged and its failure
      // is passed over. A path that begins with '.' stays inside the file and is still reported.
      bool absolute = p.path.rfind(".", 0) != 0;
      if (!(lenientAbsolute && absolute)) Error(p.file, p.pointer, "unresolved reference '" + p.path + "': " + why);
      continue;
    }
    if (p.kind == Pending::Reference) {
      // The setter answers false when the object lacks a component of the field's type.
      if (!p.assign(o))
        Error(p.file, p.pointer, "object '" + p.path + "' has no " + p.typeName + " component");
      continue;
    }
    Component* found = nullptr;
    bool typeSeen = false;
    for (auto& c : o->components()) {
      if (!p.component.empty() && TypeOf(*c) != p.component) continue;
      // Records that a component passed the type filter, so the messages below can tell "no such
      // component" from "the component has no such method".
      typeSeen = true;
      // Each component fills a fresh table, and the first one whose table has the method gets the
      // binding. When several list it, the order on the object decides, unless "component" narrows
      // the search.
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
  // The entries hold setters and pointers into components that are now done with, so none may
  // remain to be applied a second time.
  pending_.clear();
}

// --- Dump ---

class Writer final : public Fields {
 public:
  explicit Writer(json& out, bool element) : out_(out), element_(element) {}

  void Value(const char* n, int& v) override { Put(n, v); }
  void Value(const char* n, float& v) override { Put(n, v); }
  void Value(const char* n, bool& v) override { Put(n, v); }
  void Value(const char* n, std::string& v) override { Put(n, v); }
  void Value(const char* n, glm::vec2& v) override { Put(n, json::array({v.x, v.y})); }
  void Value(const char* n, glm::vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
  void Value(const char* n, Color& v) override { Put(n, json::array({v.r, v.g, v.b, v.a})); }
  void Value(const char* n, PrefabRef& v) override {
    Put(n, v ? json{{"prefab", v->path}} : json(nullptr));
  }
  void EnumValue(const char* n, int& v, const std::vector<EnumName>& names) override {
    for (auto& e : names)
      if (e.value == v) return Put(n, e.name);
    // Falls back to the bare number when no name matches, so an odd value stays visible in the
    // dump.
    Put(n, v);
  }
  void Reference(const char* n, const RefAccess& access) override {
    // The access may come without a getter; that and an empty reference are both written as null.
    GameObject* o = access.current ? access.current() : nullptr;
    Put(n, o ? json{{"ref", o->Path()}} : json(nullptr));
  }
  void Array(const char* n, const ArrayAccess& access) override {
    json arr = json::array();
    for (size_t i = 0; i < access.size(); ++i) {
      json e;
      // An element Writer has no key to write under, so whatever the entry describes becomes e
      // itself; the entries of a list of numbers end up as plain numbers.
      Writer w(e, true);
      access.element(i, w);
      arr.push_back(std::move(e));
    }
    Put(n, std::move(arr));
  }
  void Record(const char* n, const std::function<void(Fields&)>& describe) override {
    json obj = json::object();
    Writer w(obj, false);
    describe(w);
    Put(n, std::move(obj));
  }
  void Bindings(const char* n, std::vector<EventBinding>& bindings) override {
    json arr = json::array();
    for (auto& b : bindings) {
      json e;
      // The target is a weak handle, so a destroyed component reads as null here and is written as
      // a null target instead of being followed.
      Component* c = b.target.get();
      e["target"] = c && c->gameObject() ? json(c->gameObject()->Path()) : json(nullptr);
      e["method"] = b.method;
      std::visit(
          [&](const auto& a) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) e["arg"] = a;
          },
          b.arg);
      arr.push_back(std::move(e));
    }
    Put(n, std::move(arr));
  }

 private:
  void Put(const char* n, json v) {
    if (element_)
      out_ = std::move(v);
    else
      out_[n] = std::move(v);
  }
  json& out_;
  bool element_;
};

}  // namespace

namespace SceneFile {

// Keys are escaped so that a name containing a slash stays one step: "/overrides" and "Body/Wheel"
// give "/overrides/Body~1Wheel". The overload for indexes needs no escaping.
std::string ChildPointer(const std::string& base, std::string_view key) { return base + "/" + Escape(key); }
std::string ChildPointer(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

std::string Got(const json& v) {
  if (v.is_null()) return "null";
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  std::string text = v.dump();
  // Longer text is cut to 37 characters plus "...", 40 in total, so that a long value does not
  // flood the message. For strings the count includes the quotes that dump adds.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  if (v.is_string()) return "string " + text;
  if (v.is_boolean()) return "boolean " + text;
  return "number " + text;
}

// Reads a plain data object through the same Describe interface, without an engine or scene.
// Having no builder, the reader refuses templates, scene references and event bindings. Fields are
// set as they are read, so on a false return the good ones have already been stored.
bool ReadFields(const json& object, const std::function<void(Fields&)>& describe, const std::string& file,
                const std::string& pointer, std::vector<LoadError>* errors, const ReadOptions& options) {
  std::vector<LoadError> local;
  std::vector<LoadError>& errs = errors ? *errors : local;
  const size_t before = errs.size();
  if (!object.is_object()) {
    errs.push_back({file, pointer, "expected an object, got " + Got(object)});
  } else {
    Reader r(nullptr, &errs, object, pointer, Origin{&file, nullptr}, nullptr, "", false, false);
    describe(r);
    if (!options.allowExtraKeys) r.Finish(options.what);
  }
  // Without a list from the caller the errors would be lost, so they are logged. Instantiate and
  // LoadScene follow the same rule.
  if (!errors)
    for (auto& e : local) Log::Error("{}", e.message());
  // Compared with the count at the start, because the caller's list may already hold errors from
  // other reads.
  return errs.size() == before;
}

// Returns null on failure. With a null errors pointer the reason is dropped, and the null result
// is all the caller learns.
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
  // The batch holds back waking until EndBatch. Building, resolving and, after errors, discarding
  // all have to happen inside it, so that Awake finds its references set and a faulty object does
  // not wake at all.
  engine.BeginBatch();
  GameObject* root = b.BuildFileRoot(prefab, parent);
  if (root) b.roots_.push_back(root);
  b.ResolveAll();
  // A root can exist although something inside it was faulty, so both are checked. A single error
  // anywhere in the tree discards the whole instance and returns null.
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
  // The result is not needed: where BuildScene returns false it has also added an error, and
  // failed() below sees it.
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
  // Declared before builder, which keeps a reference to it, and so is constructed first and
  // destroyed last.
  std::vector<LoadError> errors;
  Builder builder;
  // Keeps the parsed scene alive between steps; the queued pieces and their origins point into it.
  PrefabRef file;
  std::vector<Builder::Piece> work;
  size_t expected = 0;
  bool done = false;

  // Objects a piece of a file will make, counted ahead for the progress share: includes
  // are opened (they are cached for the build), anything odd counts as one.
  size_t Count(const json& j, int depth) {
    // Counting does not keep an include chain, so the depth limit is what ends it when prefabs
    // include each other in a cycle. The build itself reports the cycle.
    if (!j.is_object() || depth > 64) return 1;
    size_t n = 1;
    if (auto inc = j.find("include"); inc != j.end() && inc->is_string()) {
      ReadResult r = ReadPrefabFile(engine.contentDir(), inc->get<std::string>());
      // Replaces the 1 instead of adding to it, because an include and its prefab's root are the
      // same object. A prefab of 3 objects, included with one extra child, counts as 3 + 1 = 4.
      n = r.prefab ? Count(r.prefab->doc, depth + 1) : 1;
    }
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
      for (const json& c : *ch) n += Count(c, depth + 1);
    return n;
  }
};

// Parses and checks the file and queues its root objects; no object is made before the first Step.
// If the file cannot be loaded, the work is done at once and ok() is false.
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
      // Queued last to first, so that taking from the back builds the roots in file order.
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
  // The limit is a target size for the scene, with at least one object of progress even for 0 or a
  // negative number. Step(10) on a scene of 40 runs until it holds 50 or more. It can overshoot,
  // since a piece is not split: an include of 25 objects begun at 49 ends at 74.
  const size_t stop = m.scene.objects().size() + static_cast<size_t>(std::max(objects, 1));
  while (!m.work.empty() && m.scene.objects().size() < stop) {
    // Moved out and popped first, because BuildPiece pushes children onto the same vector, which
    // could move or overwrite the piece while it is being read.
    Builder::Piece w = std::move(m.work.back());
    m.work.pop_back();
    m.builder.BuildPiece(w, m.work);
  }
  if (!m.work.empty()) return false;
  // The call that empties the queue also does the closing work: references can be resolved now
  // that all objects exist, and a build with errors is discarded here. This part is not divided
  // into steps.
  m.builder.LeaveFile();
  m.builder.ResolveAll();
  if (m.builder.failed()) m.builder.DiscardBuilt();
  m.done = true;
  // True means there is nothing left to do, not that the load succeeded; ok() tells that.
  return true;
}

bool SteppedLoad::done() const { return impl_->done; }
// Before the load is done, this just says that no error has turned up so far; unresolved
// references are found in the last step.
bool SteppedLoad::ok() const { return impl_->errors.empty(); }
const std::vector<LoadError>& SteppedLoad::errors() const { return impl_->errors; }
// Counts all objects in the scene, including any that were there before the load began.
size_t SteppedLoad::built() const { return impl_->scene.objects().size(); }
// The count made ahead is an estimate, so it is raised to what has been built; built() /
// expected() then does not go above 1.
size_t SteppedLoad::expected() const { return std::max(impl_->expected, built()); }

// Builds the file for real in a throwaway scene and returns what went wrong; an empty list means
// no errors were found.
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
  // The "objects" key decides how the file is checked. Anything else is treated as a prefab,
  // including a scene file that lacks the key.
  const bool isScene = file->doc.is_object() && file->doc.contains("objects");
  if (isScene) {
    b.BuildScene(*file);
  } else {
    // A prefab may name objects of whatever scene it ends up in, such as "Canvas/Lobby", which
    // this scene does not have. Those are let through, while "./" paths are still checked.
    b.lenientAbsolute = true;
    b.BuildFileRoot(*file, holder);
  }
  b.ResolveAll();
  return errs;
}

// Describe takes a mutable component because readers fill members through the same calls; Writer
// just copies the values out.
json Dump(Component& c) {
  json out = json::object();
  out["type"] = TypeOf(c);
  if (!c.enabled()) out["enabled"] = false;
  Writer w(out, false);
  c.Describe(w);
  return out;
}

// Prefabs still held by components or by a running build stay alive through their own shared
// references. The next load of a path reads the disk again and gives a new Prefab.
void ClearCache() {
  std::lock_guard lock(Cache().mutex);
  Cache().files.clear();
}

}  // namespace SceneFile

}  // namespace brim
