/*
 * Turns a live component into JSON by passing its Describe a Writer, so that the field calls which
 * would fill members store their values instead. Arrays and records are written by a nested Writer
 * into a local json, which the outer Writer then stores through Put. References and prefabs come
 * out as the paths a scene file would use.
 */
#include "platform/engine/SceneDump.h"

#include "platform/engine/Component.h"
#include "platform/engine/FieldReader.h"
#include "platform/engine/GameObject.h"

namespace brim {
namespace scenefile {
namespace {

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
  // A value missing from the name table is written as its number, so the dump still shows it.
  void EnumValue(const char* n, int& v, const std::vector<EnumName>& names) override {
    for (auto& e : names)
      if (e.value == v) return Put(n, e.name);
    Put(n, v);
  }
  void Reference(const char* n, const RefAccess& access) override {
    GameObject* o = access.current ? access.current() : nullptr;
    Put(n, o ? json{{"ref", o->Path()}} : json(nullptr));
  }
  void Array(const char* n, const ArrayAccess& access) override {
    json arr = json::array();
    // The nested Writer is in element mode, where Put replaces e itself instead of adding a key to
    // it.
    for (size_t i = 0; i < access.size(); ++i) {
      json e;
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
      Component* c = b.target.get();
      e["target"] = c && c->gameObject() ? json(c->gameObject()->Path()) : json(nullptr);
      e["method"] = b.method;
      // A binding without an argument holds monostate and gets no "arg" key, rather than a null
      // one.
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

json DumpComponent(Component& c) {
  json out = json::object();
  out["type"] = TypeOf(c);
  // Enabled is the default when a file is read, so the key is written just for a disabled
  // component.
  if (!c.enabled()) out["enabled"] = false;
  Writer w(out, false);
  c.Describe(w);
  return out;
}

}  // namespace scenefile

namespace SceneFile {

nlohmann::json Dump(Component& c) { return scenefile::DumpComponent(c); }

}  // namespace SceneFile

}  // namespace brim
