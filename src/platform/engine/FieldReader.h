#pragma once
// Inside the scene-file loader: the reader that turns JSON into the members a component's
// Describe lists (values, enums, arrays, records, references, templates, bindings), and the
// small helpers every part of the loader shares. Not for use outside the loader.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/SceneFile.h"

namespace brim {

class Component;
class GameObject;

namespace scenefile {

using json = nlohmann::json;
using SceneFile::ChildPointer;
using SceneFile::Got;

// A broken file stops being listed after this many errors.
inline constexpr size_t kMaxErrors = 200;

// JSON pointer escaping of one key ("~" and "/").
std::string Escape(std::string_view key);
std::string Join(const std::vector<std::string>& items);
// A C++ type name as authors know it ("TransitionController").
std::string ReadableType(const char* mangled);
std::string Normalize(const std::string& path);
std::string FullPath(const std::string& contentDir, const std::string& path);
// The scene-file name of a component's type.
std::string TypeOf(const Component& c);

// Where a piece of text was written: its file, and the object "./" paths in it start from.
struct Origin {
  const std::string* file = nullptr;
  GameObject* root = nullptr;  // null in a scene file
};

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
  std::string typeName;
  // Binding
  EventBinding* binding = nullptr;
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
  void Array(const char* n, const ArrayAccess&) override { names.emplace_back(n); }
  void Record(const char* n, const std::function<void(Fields&)>&) override { names.emplace_back(n); }
  void Bindings(const char* n, std::vector<EventBinding>&) override { names.emplace_back(n); }
  bool Has(std::string_view n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
};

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
  const json* Take(const char* n) {
    declared_.push_back(n);
    if (element_) return *n == '\0' ? &value_ : nullptr;
    auto it = value_.find(std::string_view(n));
    if (it == value_.end()) return nullptr;
    ++taken_;
    return &*it;
  }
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
  const json& value_;
  std::string pointer_;
  Origin origin_;
  Component* owner_;
  std::string field_;
  bool overriding_;
  bool element_;
  size_t taken_ = 0;
  std::vector<const char*> declared_;
};

}  // namespace scenefile
}  // namespace brim
