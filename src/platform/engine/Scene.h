#pragma once
// A scene owns its game objects (in creation order) and its per-scene systems (physics).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"

namespace brim {

class Engine;

// Per-scene service stepped by the engine, such as the physics world.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void FixedStep(float /*dt*/) {}
};

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return engine_; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;
  GameObject* FindRoot(std::string_view name) const;
  // Object by path from a root, "Canvas/Lobby/Title"; inactive objects included.
  GameObject* FindPath(std::string_view path) const;

  template <class S>
  S& System() {
    if (S* s = FindSystem<S>()) return *s;
    auto u = std::make_unique<S>(*this);
    S* raw = u.get();
    systems_.emplace(typeid(S), std::move(u));
    systemOrder_.push_back({typeid(S), raw});
    return *raw;
  }
  template <class S>
  S* FindSystem() const {
    auto it = systems_.find(typeid(S));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }
  void ForEachSystem(const std::function<void(SceneSystem&)>& f) {
    for (auto& [k, s] : systemOrder_) f(*s);
  }

 private:
  friend class Engine;
  friend class GameObject;
  friend class SceneBuild;
  std::unique_ptr<GameObject> Take(GameObject* o);
  void Adopt(std::unique_ptr<GameObject> o);

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  // Being built in steps: new objects wait here, asleep, until the scene is activated.
  bool asleep_ = false;
  std::vector<GameObject*> sleeping_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  struct SystemMap : std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> {};
  SystemMap systems_;
  std::vector<std::pair<std::type_index, SceneSystem*>> systemOrder_;

  // The engine's per-frame passes walk these instead of every object: the components whose
  // class has the hook, in object then component order. Any change to the object list or to
  // an object's components (structure_) rebuilds them before the next pass.
  struct PassLists {
    long builtAt = -1;
    std::vector<Component*> fixed, update, late;
    std::vector<Component*> unstarted;  // not started when built; pruned as they start
    int inUse = 0;                      // passes walking them: no rebuild under their feet
  };
  void RefreshPassLists();
  long structure_ = 0;
  long removals_ = 0;  // objects or components gone: a walked list may hold freed ones
  PassLists passes_;
};

}  // namespace brim
