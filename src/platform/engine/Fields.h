#pragma once
// One list of fields per component class. The scene loader, the content validator and the
// debug dump all walk the same list, so a field is declared once.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace brim {

class GameObject;
class Component;
class Prefab;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// A reference to an authored template (a prefab file); instantiate it through the engine.
using PrefabRef = std::shared_ptr<const Prefab>;

struct EnumName {
  const char* name;
  int value;
};

// Type-erased access to a reference field, so the loader can resolve "Canvas/Title" to the
// object, or to a component of the field's type on that object.
struct RefAccess {
  bool toObject = true;  // Ref<GameObject> when true, else a component type
  // Given the resolved object, assigns the field; returns false when the object lacks the
  // component type.
  std::function<bool(GameObject*)> assign;
  std::function<GameObject*()> current;  // for dumps
  const char* typeName = "";
};

struct ArrayAccess {
  std::function<size_t()> size;
  std::function<void(size_t)> resize;
  // Describes element i under the name "" (a single value) to the visitor.
  std::function<void(size_t, class Fields&)> element;
};

class Fields {
 public:
  virtual ~Fields() = default;

  virtual void Value(const char* name, int& v) = 0;
  virtual void Value(const char* name, float& v) = 0;
  virtual void Value(const char* name, bool& v) = 0;
  virtual void Value(const char* name, std::string& v) = 0;
  virtual void Value(const char* name, glm::vec2& v) = 0;
  virtual void Value(const char* name, glm::vec3& v) = 0;
  virtual void Value(const char* name, Color& v) = 0;
  virtual void Value(const char* name, PrefabRef& v) = 0;
  virtual void EnumValue(const char* name, int& v, const std::vector<EnumName>& names) = 0;
  virtual void Reference(const char* name, const RefAccess& access) = 0;
  virtual void Array(const char* name, const ArrayAccess& access) = 0;
  virtual void Record(const char* name, const std::function<void(Fields&)>& describe) = 0;
  // Authored bindings of an event: [{"target": "path", "method": "Name", "arg": 1}].
  virtual void Bindings(const char* name, std::vector<EventBinding>& bindings) = 0;

  // Convenience front end: f.Field("speed", speed) for any supported member type.
  template <class T>
  void Field(const char* name, T& v);

  template <class E>
  void Enum(const char* name, E& v, const std::vector<EnumName>& names) {
    int i = static_cast<int>(v);
    EnumValue(name, i, names);
    v = static_cast<E>(i);
  }
  template <class E>
  void Enums(const char* name, std::vector<E>& v, const std::vector<EnumName>& names);
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using type = T;
};
template <class T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

// Defined in GameObject.h, which knows how to look a component up by type.
template <class T>
bool AssignRef(Ref<T>& r, GameObject* o);
GameObject* RefObject(const Ref<GameObject>& r);
template <class T>
GameObject* RefOwner(const Ref<T>& r);
}  // namespace detail

template <class T>
void Fields::Field(const char* name, T& v) {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, glm::vec2> ||
                std::is_same_v<T, glm::vec3> || std::is_same_v<T, Color> ||
                std::is_same_v<T, PrefabRef>) {
    Value(name, v);
  } else if constexpr (requires { v.bindings; }) {
    Bindings(name, v.bindings);
  } else if constexpr (detail::IsRef<T>::value) {
    using U = typename detail::IsRef<T>::type;
    RefAccess a;
    a.toObject = std::is_same_v<U, GameObject>;
    a.assign = [&v](GameObject* o) { return detail::AssignRef<U>(v, o); };
    a.current = [&v]() { return detail::RefOwner<U>(v); };
    a.typeName = typeid(U).name();
    Reference(name, a);
  } else if constexpr (detail::IsVector<T>::value) {
    using E = typename detail::IsVector<T>::type;
    ArrayAccess a;
    a.size = [&v]() { return v.size(); };
    a.resize = [&v](size_t n) { v.resize(n); };
    a.element = [&v](size_t i, Fields& f) {
      if constexpr (std::is_same_v<E, bool>) {
        bool b = v[i];
        f.Field("", b);
        v[i] = b;
      } else {
        f.Field("", v[i]);
      }
    };
    Array(name, a);
  } else if constexpr (detail::Describable<T>) {
    Record(name, [&v](Fields& f) { v.Describe(f); });
  } else {
    static_assert(sizeof(T) == 0, "unsupported field type");
  }
}

template <class E>
void Fields::Enums(const char* name, std::vector<E>& v, const std::vector<EnumName>& names) {
  ArrayAccess a;
  a.size = [&v]() { return v.size(); };
  a.resize = [&v](size_t n) { v.resize(n); };
  a.element = [&v, &names](size_t i, Fields& f) { f.Enum("", v[i], names); };
  Array(name, a);
}

}  // namespace brim
