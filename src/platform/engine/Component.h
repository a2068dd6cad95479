#pragma once
// A behaviour attached to a game object. The engine calls the virtual hooks in the order
// documented in the architecture notes: Awake, OnEnable, Start, Update, LateUpdate, ...
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/Event.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace brim {

class GameObject;
class Transform;
class Engine;
class Scene;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Engine& engine() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Routines are owned by this component; deactivating or destroying its object stops
  // them, disabling the component does not.
  RoutineHandle StartCoroutine(Routine r);
  void StopCoroutine(RoutineHandle h);
  void StopAllCoroutines();

  // Name under which this type is registered for scene files ("" when not registered).
  virtual const char* TypeName() const { return ""; }
  virtual void Describe(Fields&) {}
  // Operations that scene files may bind to events (buttons, sliders, ...).
  virtual void Methods(MethodTable&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnApplicationFocus(bool) {}

  // Kind bits a kit gives its component classes (see platform/ui/UiKinds.h), so code that
  // runs every frame tells them apart by a bit test instead of a dynamic_cast.
  std::uint32_t kinds() const { return kinds_; }
  bool HasKind(std::uint32_t k) const { return (kinds_ & k) != 0; }
  // Tells the engine that something a user interface looks at changed here (treeGeneration).
  void TouchTree() const;

  // Which of FixedUpdate, Update and LateUpdate this class overrides (kFixedUpdatePass, ...),
  // so the engine's per-frame passes call only those. PassesClass names the class the answer
  // is for: a subclass that does not declare its own gets every pass.
  static constexpr std::uint8_t kFixedUpdatePass = 1, kUpdatePass = 2, kLateUpdatePass = 4, kAllPasses = 7;
  virtual std::uint8_t Passes() const { return kAllPasses; }
  virtual const std::type_info& PassesClass() const { return typeid(Component); }

 protected:
  void AddKinds(std::uint32_t k) { kinds_ |= k; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyQueued_ = false;
  std::uint32_t kinds_ = 0;
  std::uint8_t passes_ = kAllPasses;  // Passes(), read once when attached
};

namespace detail {
// A pointer to the hook as the class sees it: its type names the class that declared it last.
template <class P>
constexpr bool Overrides(P) {
  return !std::is_same_v<P, void (Component::*)()>;
}
}  // namespace detail

// Declares the scene-file type name of a component class.
#define BRIM_COMPONENT(Name)                                        \
 public:                                                            \
  static constexpr const char* kTypeName = #Name;                   \
  const char* TypeName() const override { return kTypeName; }       \
  std::uint8_t Passes() const override {                            \
    using Self = std::remove_cvref_t<decltype(*this)>;              \
    return (::brim::detail::Overrides(&Self::FixedUpdate) ? kFixedUpdatePass : 0) | \
           (::brim::detail::Overrides(&Self::Update) ? kUpdatePass : 0) |           \
           (::brim::detail::Overrides(&Self::LateUpdate) ? kLateUpdatePass : 0);    \
  }                                                                 \
  const std::type_info& PassesClass() const override {              \
    return typeid(std::remove_cvref_t<decltype(*this)>);            \
  }                                                                 \
                                                                    \
 private:

}  // namespace brim
