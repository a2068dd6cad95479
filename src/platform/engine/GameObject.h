#pragma once
// A node of a scene: name, tag, active flag, transform, parent and children, components.
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace brim {

class Scene;
class Engine;

namespace detail {
// A component class that names its own kind bit (`static constexpr std::uint32_t kKind` and
// `using KindClass = itself`, the bit set by its constructor): lookups test the bit instead
// of a dynamic_cast. A subclass without a bit of its own falls back to the cast.
template <class T>
concept KindTagged = requires {
  { T::kKind } -> std::convertible_to<std::uint32_t>;
  typename T::KindClass;
} && std::is_same_v<typename T::KindClass, T>;

template <class T>
T* CastComponent(Component* c) {
  if (!c) return nullptr;
  if constexpr (KindTagged<T>) return c->HasKind(T::kKind) ? static_cast<T*>(c) : nullptr;
  else return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // True from the moment destruction is queued, while the object still exists.
  bool destroyed() const { return destroyQueued_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Moves this object under `p` (null = scene root). Keeps the world pose when asked.
  void SetParent(GameObject* p, bool worldPositionStays = false);
  // Child by path of names, "Panel/Title".
  GameObject* Find(std::string_view path) const;
  // "Root/Child/Leaf" from the scene root.
  std::string Path() const;

  // The returned pointer is not owning. On an active object Awake and OnEnable may already have
  // run, so values set afterwards come too late for them.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyQueued_)
        if (auto* t = detail::CastComponent<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyQueued_)
        if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  // These classes work directly on the private flags and lists below, so a change to their meaning
  // reaches beyond this class.
  friend class Scene;
  friend class Engine;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* ch : children_) ch->CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy();

  Scene* scene_;
  Transform transform_;
  // Neither link owns anything. SetParent changes both sides together: an object with a parent
  // appears in that parent's children_.
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  // Attach order, which is also the order in which callbacks run and lookups search.
  std::vector<std::unique_ptr<Component>> components_;
  // The object's own switch. It keeps its value while a parent is inactive, so the object returns
  // to its former state when the parent does.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins the scene
  // Makes the next activity update treat the object as inactive, whatever activeSelf_ says.
  bool destroyQueued_ = false;
  bool pendingAwake_ = false;  // created inside a load batch; woken when the batch ends
  long serial_ = 0;            // creation order
};

namespace detail {
// A null object clears the reference and counts as success. If the object lacks the component, the
// result is false and the old reference stays.
template <class T>
bool AssignRef(Ref<T>& r, GameObject* o) {
  if constexpr (std::is_same_v<T, GameObject>) {
    r = Ref<GameObject>(o);
    return true;
  } else {
    if (!o) {
      r.reset();
      return true;
    }
    T* c = o->GetComponent<T>();
    if (!c) return false;
    r = Ref<T>(c);
    return true;
  }
}
// An empty component reference gives null instead of being followed.
template <class T>
GameObject* RefOwner(const Ref<T>& r) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return r.get();
  } else {
    return r ? r->gameObject() : nullptr;
  }
}
}  // namespace detail

}  // namespace brim
