#pragma once
// The engine: scenes and scene loading, object lookup, the frame loop, time, routines,
// input, the preference store, resources and device facts. Headless by default; the app
// adds a window by setting a render hook and feeding input from SDL.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace brim {

class Engine;

// Engine-wide service with hooks in the frame (UI events, tweens, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void EarlyUpdate() {}      // after input, before physics (UI pointer events)
  virtual void AfterRoutines() {}    // tweens advance here
  virtual void AfterLateUpdate() {}  // before render
  virtual void OnSceneUnloading(Scene&) {}
};

struct DeviceInfo {
  std::string platform = "Linux";
  int systemMemoryMB = 0;
  static DeviceInfo Detect();
};

// Stand-ins for the platform's display settings: they record what the game asked for.
struct QualitySettings {
  int level = 2;
  std::vector<int> history;
  void SetQualityLevel(int l) {
    level = l;
    history.push_back(l);
  }
};
struct ScreenSettings {
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  int sleepTimeout = kSystemSetting;
  int width = 1920, height = 1080;
};

using SceneBuilder = std::function<void(Scene&)>;
struct SceneEntry {
  int buildIndex;
  std::string name;
  std::string file;     // content-relative scene file, or
  SceneBuilder build;   // code that populates the scene (tests)
};

namespace SceneFile {
class SteppedLoad;
}

// A registered scene built beside the running one a share at a time (loading screens). Its
// objects stay asleep (no Awake, no Update, not found by Find) until Engine::ActivateBuilt
// makes it the active scene; then they wake in creation order, as after LoadScene. A scene
// made by code is built whole on the first step. Dropping the build drops what it built.
class SceneBuild {
 public:
  ~SceneBuild();
  const std::string& name() const { return entry_.name; }
  // Builds about `objects` more objects (at least one piece); true once all is built.
  bool Step(int objects);
  bool done() const { return done_; }
  // Share of the scene's objects built so far, 0..1; 1 only once done.
  float progress() const;

 private:
  friend class Engine;
  SceneBuild(Engine& engine, SceneEntry entry);
  Engine& engine_;
  SceneEntry entry_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SceneFile::SteppedLoad> load_;
  bool done_ = false;
};

class Engine {
 public:
  explicit Engine(std::unique_ptr<Prefs> prefs = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine running now on this thread (inside its frame, scene load or shutdown), else
  // the most recently created engine still alive, else null. Class-wide instances and
  // process-wide lists read through it; components reach their engine through their object.
  static Engine* Current();
  // While it lives, Current() is `e` (the engine's own entry points set it).
  class Scope {
   public:
    explicit Scope(Engine& e);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Engine* previous_;
  };

  Time& time() { return time_; }
  Input& input() { return input_; }
  Prefs& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<Prefs> p);
  RoutineScheduler& routines() { return routines_; }
  DeviceInfo& device() { return device_; }
  QualitySettings& quality() { return quality_; }
  ScreenSettings& screen() { return screen_; }
  const std::string& contentDir() const { return contentDir_; }
  void SetContentDir(std::string dir) { contentDir_ = std::move(dir); }
  bool headless() const { return headless_; }
  void SetHeadless(bool h) { headless_ = h; }

  // --- scenes ---
  void RegisterScene(SceneEntry e);
  const std::vector<SceneEntry>& sceneTable() const { return sceneTable_; }
  // Replaces the active scene at the end of the frame. Returns false (and logs) when the
  // scene is not in the table.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  // Loads at once (start-up, tests); false when the scene is unknown or its file is missing
  // or broken. Asked for from inside a frame (a hook, routine or callback), the load happens
  // at the end of the frame instead.
  bool LoadSceneNow(int buildIndex);
  bool LoadSceneNow(std::string_view name);
  // False when the last load's scene file was missing or broken (the errors are logged).
  bool lastSceneLoadOk() const { return lastLoadOk_; }
  bool sceneLoadPending() const { return pendingLoad_.has_value(); }
  // Starts building a registered scene in steps; null (logged) when it is not in the table.
  std::unique_ptr<SceneBuild> BuildSceneInSteps(std::string_view name);
  // Replaces the active scene with a finished build at the end of the frame, like LoadScene
  // (a later LoadScene in the same frame wins). False (logged) when it is not done.
  bool ActivateBuilt(std::unique_ptr<SceneBuild> build);
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  void DontDestroyOnLoad(GameObject* o);
  long sceneLoadCount() const { return sceneLoads_; }

  // --- objects ---
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds the template's objects under `parent` (or at the root) at the given pose and wakes
  // them. Returns null (and logs the load error) when the template is broken.
  GameObject* Instantiate(const PrefabRef& prefab, glm::vec3 pos = glm::vec3(0.0f),
                          glm::quat rot = glm::quat(1, 0, 0, 0), GameObject* parent = nullptr);
  // Templates shipped with the game, by name ("DefaultCar" → content/resources/DefaultCar.json).
  PrefabRef LoadResource(std::string_view name);
  void Destroy(GameObject* o);
  void Destroy(Component* c);

  // Active objects only, like a player would see them. Paths ("A/B") are allowed.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;  // creation order
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject([&](GameObject* o) {
      if (found || (!includeInactive && !o->activeInHierarchy())) return;
      found = o->GetComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject([&](GameObject* o) {
      if (!includeInactive && !o->activeInHierarchy()) return;
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  // Persistent scene first, then the active scene; each in creation order.
  void ForEachObject(const std::function<void(GameObject*)>& f) const;

  // Objects created inside a batch are woken (Awake, OnEnable) when the outermost batch
  // ends, after references between them have been resolved.
  void BeginBatch() { ++batch_; }
  void EndBatch();
  bool inBatch() const { return batch_ > 0; }

  // --- frame loop ---
  // One frame of `rawDelta` seconds. `realNow` is the wall clock since start when there is
  // one (windowed play); headless runs advance real time by the raw delta.
  void Step(float rawDelta, double realNow = -1.0);
  void RunFrames(int frames, float dt = 1.0f / 60.0f);
  // Steps until pred() holds or maxSeconds of unscaled time pass; returns pred().
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt = 1.0f / 60.0f);
  void NotifyFocus(bool focused);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Saves the store and tears every scene down (OnDisable, OnDestroy).
  void Shutdown();
  void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }

  template <class S>
  S& System() {
    if (S* s = FindSystem<S>()) return *s;
    auto u = std::make_unique<S>(*this);
    S* raw = u.get();
    systems_.emplace(typeid(S), std::move(u));
    systemOrder_.push_back(raw);
    return *raw;
  }
  template <class S>
  S* FindSystem() const {
    auto it = systems_.find(typeid(S));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  // --- class-wide instances (ClassInstance) ---
  void* InstanceSlot(const void* key) const {
    auto it = instances_.find(key);
    return it != instances_.end() && it->second.life && it->second.life->alive ? it->second.ptr : nullptr;
  }
  void SetInstanceSlot(const void* key, void* ptr, std::shared_ptr<LifeToken> life) {
    if (ptr) instances_[key] = {ptr, std::move(life)};
    else instances_.erase(key);
  }

  // Counts changes of the object tree that a user interface must look at again: objects made,
  // destroyed, moved or (de)activated, components added, destroyed or switched; the UI kit
  // adds its own (a rect moved or resized, an opacity or an interactable flag changed). Work
  // that depends only on the tree can skip a frame in which this stayed the same.
  long treeGeneration() const { return treeGeneration_; }
  void TouchTree() { ++treeGeneration_; }

  // --- used by GameObject / Component ---
  void WakeObject(GameObject* o);
  void OnObjectCreated(GameObject* o);
  long NextSerial() { return ++serial_; }

 private:
  void ProcessDestroys();
  void ProcessSceneLoad();
  bool ProcessSceneLoadNow();
  void DestroyNow(GameObject* o);
  void DestroyComponentNow(Component* c);
  void ReplaceScene(const SceneEntry& e);
  const SceneEntry* Lookup(int buildIndex) const;
  const SceneEntry* Lookup(std::string_view name) const;
  template <class F>
  void RunPass(F&& f);
  template <class F>
  void WalkObjects(Scene& s, size_t from, size_t j0, size_t m0, size_t end, bool resume, F& f);
  template <class F>
  void RunListedPass(std::vector<Component*> Scene::PassLists::*which, F&& f);
  void TeardownScene(Scene& s);
  // Structural changes that would shift a container being walked wait for the walk to end.
  struct Walk {
    Engine& e;
    explicit Walk(Engine& en) : e(en) { ++e.walking_; }
    ~Walk() {
      if (--e.walking_ == 0 && !e.pendingMoves_.empty()) e.ApplyMoves();
    }
  };
  struct Busy {
    Engine& e;
    explicit Busy(Engine& en) : e(en) { ++e.busy_; }
    ~Busy() { --e.busy_; }
  };
  void ApplyMoves();
  void MoveTree(GameObject* root, Scene& to);
  // Moves `o`'s subtree into its parent's scene (`survive`: into the persistent scene).
  void SettleScene(GameObject* o, bool survive);
  friend class GameObject;

  Time time_;
  Input input_;
  std::unique_ptr<Prefs> prefs_;
  RoutineScheduler routines_;
  DeviceInfo device_;
  QualitySettings quality_;
  ScreenSettings screen_;
  std::string contentDir_;
  bool headless_ = true;
  long treeGeneration_ = 0;

  std::vector<SceneEntry> sceneTable_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::optional<SceneEntry> pendingLoad_;
  std::unique_ptr<SceneBuild> pendingBuilt_;  // goes with pendingLoad_ when it is a built scene
  long sceneLoads_ = 0;
  bool lastLoadOk_ = true;

  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  struct PendingMove {
    Ref<GameObject> object;
    bool survive;  // DontDestroyOnLoad; otherwise follow the parent's scene
  };
  std::vector<PendingMove> pendingMoves_;
  int walking_ = 0;  // passes or teardowns walking the scenes' object lists
  int busy_ = 0;     // inside a frame, a scene load or a teardown: immediate loads wait
  bool deferLogged_ = false;
  Scene* tearingDown_ = nullptr;
  std::vector<GameObject*> batchObjects_;
  int batch_ = 0;
  long serial_ = 0;
  double fixedAccumulator_ = 0.0;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  std::function<void()> renderHook_;

  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  struct InstanceEntry {
    void* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
  };
  std::unordered_map<const void*, InstanceEntry> instances_;
};

}  // namespace brim
