/*
 * Runs scenes, object and component lifecycles, and the frame loop. Step takes a frame through
 * systems, fixed steps, Start, Update, routines, LateUpdate and the render hook, and then carries
 * out queued destroys and the pending scene load. Destroy and LoadScene therefore only record a
 * request, and moves between scenes wait while a walk is on, so objects are not freed or shifted
 * under a running pass. Batches hold back Awake and OnEnable until a whole tree is built. The
 * flags awoken_ and enabledCalled_ record which hooks a component has had, so that teardown
 * delivers only the OnDisable and OnDestroy still owed.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace brim {
namespace {
// Engines alive on this thread, oldest first, and the one running now.
thread_local std::vector<Engine*> t_engines;
thread_local Engine* t_running = nullptr;
}  // namespace

// Scopes nest: each restores the engine that was running before it, so they must end in the
// reverse order of opening.
Engine::Scope::Scope(Engine& e) : previous_(t_running) { t_running = &e; }
Engine::Scope::~Scope() { t_running = previous_; }

#ifdef __EMSCRIPTEN__
// The browser tells the device's memory in steps (0.25 .. 8 GB) where it tells at all;
// 0 when it does not.
EM_JS(int, brim_device_memory_mb, (), {
  return (typeof navigator !== "undefined" && navigator.deviceMemory) ? Math.round(navigator.deviceMemory * 1024) : 0;
});
// A browser on a phone or tablet plays as that device does (touch controls, its settings);
// elsewhere it is a browser: 2 iPhone or iPad, 1 another touch device, 0 no touch screen.
EM_JS(int, brim_touch_device, (), {
  if (typeof navigator === "undefined" || !(navigator.maxTouchPoints > 0)) return 0;
  if (typeof matchMedia === "function" && !matchMedia("(pointer: coarse)").matches) return 0;
  return /iPhone|iPad|iPod|Macintosh/.test(navigator.userAgent || "") ? 2 : 1;
});
#endif

DeviceInfo DeviceInfo::Detect() {
  DeviceInfo d;
#ifdef __EMSCRIPTEN__
  const int touch = brim_touch_device();
  d.platform = touch == 2 ? "IPhonePlayer" : touch == 1 ? "Android" : "WebGL";
  // A browser that keeps it to itself gets the middle of the range.
  constexpr int kUnknownMemoryMb = 4096;
  d.systemMemoryMB = brim_device_memory_mb();
  if (d.systemMemoryMB <= 0) d.systemMemoryMB = kUnknownMemoryMb;
  return d;
#endif
  d.platform = "Linux";
  std::ifstream in("/proc/meminfo");
  std::string key;
  long kb = 0;
  // Takes the key and number of a line and drops the rest. "MemTotal: 16384000 kB" gives 16384000
  // / 1024 = 16000 MB. A line whose second field is not a number ends the loop and leaves the
  // default memory size.
  while (in >> key >> kb) {
    if (key == "MemTotal:") {
      d.systemMemoryMB = static_cast<int>(kb / 1024);
      break;
    }
    in.ignore(1 << 10, '\n');
  }
  return d;
}

// A null `prefs` is replaced by a default one, so the rest of the engine uses prefs_ unchecked.
// The engine joins the thread's list before its scenes are made, so Current() can already find it.
Engine::Engine(std::unique_ptr<Prefs> prefs)
    : prefs_(prefs ? std::move(prefs) : std::make_unique<Prefs>()), routines_(time_) {
  t_engines.push_back(this);
  device_ = DeviceInfo::Detect();
  const char* cd = std::getenv("BRIMVOLT_CONTENT_DIR");
  contentDir_ = (cd && *cd) ? cd : BRIM_CONTENT_DIR;
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
  active_ = std::make_unique<Scene>(*this, "Untitled", -1);
}

// The order matters: Shutdown delivers the last hooks while everything still exists, then the
// scenes are freed before the systems, so component destructors run while the systems are alive.
// The Scope makes Current() mean this engine throughout, even if another was created later.
Engine::~Engine() {
  Scope scope(*this);
  Shutdown();
  routines_.Clear();
  active_.reset();
  persistent_.reset();
  systemOrder_.clear();
  systems_.clear();
  instances_.clear();
  std::erase(t_engines, this);
  if (t_running == this) t_running = nullptr;
}

Engine* Engine::Current() {
  if (t_running) return t_running;
  // With no Scope open on this thread, the engine created last answers.
  return t_engines.empty() ? nullptr : t_engines.back();
}

void Engine::SetPrefs(std::unique_ptr<Prefs> p) { prefs_ = p ? std::move(p) : std::make_unique<Prefs>(); }

// --- scenes ---

void Engine::RegisterScene(SceneEntry e) {
  // Only an entry equal in both index and name is replaced. Entries sharing just one of the two
  // stay side by side, and Lookup returns whichever stands first in the table.
  std::erase_if(sceneTable_, [&](const SceneEntry& x) { return x.buildIndex == e.buildIndex && x.name == e.name; });
  sceneTable_.push_back(std::move(e));
}

const SceneEntry* Engine::Lookup(int buildIndex) const {
  for (auto& e : sceneTable_)
    if (e.buildIndex == buildIndex) return &e;
  return nullptr;
}
const SceneEntry* Engine::Lookup(std::string_view name) const {
  for (auto& e : sceneTable_)
    if (e.name == name) return &e;
  return nullptr;
}

bool Engine::LoadScene(int buildIndex) {
  const SceneEntry* e = Lookup(buildIndex);
  if (!e) {
    Log::Error("Scene with build index {} is not in the scene table", buildIndex);
    return false;
  }
  // The entry is copied, so the table may change before the load happens. There is one pending
  // slot: a later request replaces an earlier one, and a step-built scene waiting to be shown is
  // discarded.
  pendingLoad_ = *e;
  pendingBuilt_.reset();
  return true;
}

bool Engine::LoadScene(std::string_view name) {
  const SceneEntry* e = Lookup(name);
  if (!e) {
    Log::Error("Scene '{}' is not in the scene table", name);
    return false;
  }
  pendingLoad_ = *e;
  pendingBuilt_.reset();
  return true;
}

// --- scenes built in steps ---

SceneBuild::SceneBuild(Engine& engine, SceneEntry entry)
    : engine_(engine), entry_(std::move(entry)), scene_(std::make_unique<Scene>(engine, entry_.name, entry_.buildIndex)) {
  // While this is set, OnObjectCreated puts new objects on the scene's sleeping_ list, and they
  // get no Awake until ReplaceScene makes the scene active. It has to be set before the load below
  // can create anything.
  scene_->asleep_ = true;
  // A build function takes precedence over a file. With neither, the first Step completes an empty
  // scene.
  if (!entry_.build && !entry_.file.empty())
    load_ = std::make_unique<SceneFile::SteppedLoad>(engine, *scene_, entry_.file);
}

SceneBuild::~SceneBuild() {
  load_.reset();  // refers to the scene
  scene_.reset();
}

// `objects` limits only a file load. A build function cannot be divided, so it runs whole in the
// first call; done_ keeps it from running again.
bool SceneBuild::Step(int objects) {
  if (done_) return true;
  if (load_) done_ = load_->Step(objects);
  else {
    if (entry_.build) entry_.build(*scene_);
    done_ = true;
  }
  return done_;
}

// With 50 of 200 objects built this gives 0.25, and with 200 of 200 still 0.99 until Step reports
// completion. A build function, or a file that expects no objects, stays at 0 until done.
float SceneBuild::progress() const {
  if (done_) return 1.0f;
  if (!load_ || load_->expected() == 0) return 0.0f;
  // Held short of full until the last piece is in and references are resolved.
  return std::min(0.99f, static_cast<float>(load_->built()) / static_cast<float>(load_->expected()));
}

// The caller owns the result, calls Step until it returns true and then passes it to
// ActivateBuilt. The active scene stays in place meanwhile, and dropping the build frees its
// partly made scene.
std::unique_ptr<SceneBuild> Engine::BuildSceneInSteps(std::string_view name) {
  const SceneEntry* e = Lookup(name);
  if (!e) {
    Log::Error("Scene '{}' is not in the scene table", name);
    return nullptr;
  }
  return std::unique_ptr<SceneBuild>(new SceneBuild(*this, *e));
}

// Ownership passes in even when the call is refused, so an unfinished build is destroyed on
// return. On success the scene is not shown yet: that waits for ProcessSceneLoad.
bool Engine::ActivateBuilt(std::unique_ptr<SceneBuild> build) {
  if (!build || !build->done()) {
    Log::Error("Scene '{}' cannot be shown before it is built", build ? build->name() : std::string());
    return false;
  }
  // Copied before the next line moves the build away and leaves `build` null.
  pendingLoad_ = build->entry_;
  pendingBuilt_ = std::move(build);
  return true;
}

bool Engine::LoadSceneNow(int buildIndex) {
  Scope scope(*this);
  if (!LoadScene(buildIndex)) return false;
  return ProcessSceneLoadNow();
}

bool Engine::LoadSceneNow(std::string_view name) {
  Scope scope(*this);
  if (!LoadScene(name)) return false;
  return ProcessSceneLoadNow();
}

// Returns the real outcome only when the load runs here. With a Busy open, the request stays
// pending and true means just that it was accepted; errors in the scene then reach the log, not
// this caller.
bool Engine::ProcessSceneLoadNow() {
  if (busy_ == 0) {
    ProcessSceneLoad();
    return lastLoadOk_;
  }
  // Replacing the scene under a running pass, load or teardown would free what it walks.
  if (!deferLogged_) {
    deferLogged_ = true;
    Log::Warning("LoadSceneNow called during a frame: the scene loads at the end of the frame");
  }
  return true;
}

// `o` is replaced by the root of its tree, so keeping a child keeps its ancestors and siblings as
// well.
void Engine::DontDestroyOnLoad(GameObject* o) {
  if (!o || o->destroyQueued_) return;
  while (o->parent_) o = o->parent_;
  if (&o->scene() == persistent_.get()) return;
  // Moving now would alter the object lists a walk is indexing. The weak handle lets the request
  // lapse if the object dies first.
  if (walking_ > 0) {
    pendingMoves_.push_back({Ref<GameObject>(o), true});
    return;
  }
  MoveTree(o, *persistent_);
}

// Ownership passes from one scene's list to the other's, while the objects keep their addresses
// and their parent links. The stack takes the root first and then later siblings before earlier
// ones: children A, B move as root, B, A. Objects already in `to` are skipped, but their children
// are still visited.
void Engine::MoveTree(GameObject* root, Scene& to) {
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    for (GameObject* c : x->children_) stack.push_back(c);
    if (x->scene_ == &to) continue;
    auto taken = x->scene_->Take(x);
    if (taken) to.Adopt(std::move(taken));
  }
}

// Puts an object in the scene it belongs to: the persistent one, with its whole tree, when
// `survive` is set, otherwise its parent's. An object without a parent and without `survive` stays
// where it is.
void Engine::SettleScene(GameObject* o, bool survive) {
  if (survive) {
    while (o->parent_) o = o->parent_;
  }
  Scene* to = survive ? persistent_.get() : (o->parent_ ? o->parent_->scene_ : nullptr);
  if (!to) return;
  // Objects of a scene being torn down go with it; nothing moves into a dying scene.
  if (tearingDown_ && (o->scene_ == tearingDown_ || to == tearingDown_)) return;
  if (o->destroyQueued_ && survive) return;
  if (walking_ > 0) {
    pendingMoves_.push_back({Ref<GameObject>(o), survive});
    return;
  }
  MoveTree(o, *to);
}

// The queue is swapped out first because SettleScene may add to it again during a walk. Each
// destination is worked out anew, so a parent changed since the request counts.
void Engine::ApplyMoves() {
  std::vector<PendingMove> moves;
  moves.swap(pendingMoves_);
  for (auto& m : moves)
    if (GameObject* o = m.object.get()) SettleScene(o, m.survive);
}

// Works in phases over the whole scene: OnDisable for the components present, then OnDestroy, then
// routines, then links to other scenes. Objects stay allocated throughout, so a hook can still
// reach its neighbours; the caller frees the scene afterwards. The previous tearingDown_ is
// restored for the case of one teardown inside another.
void Engine::TeardownScene(Scene& s) {
  Busy busy(*this);
  Scene* outer = tearingDown_;
  tearingDown_ = &s;
  {
    Walk walk(*this);
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnSceneUnloading(s);
    // Index loops: hooks may create objects and add components while the scene goes.
    auto& objs = s.objects_;
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject* o = objs[i].get();
      // Makes a Destroy of this object from a hook return at once instead of queueing it.
      o->destroyQueued_ = true;
      for (size_t j = 0; j < o->components_.size(); ++j) {
        Component* c = o->components_[j].get();
        if (c->enabledCalled_) {
          // Cleared before the call, so the second loop does not deliver OnDisable again.
          c->enabledCalled_ = false;
          c->OnDisable();
        }
      }
    }
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject* o = objs[i].get();
      // Objects created by the OnDestroy hooks of this loop are marked here for the first time.
      o->destroyQueued_ = true;
      for (size_t j = 0; j < o->components_.size(); ++j) {
        Component* c = o->components_[j].get();
        if (c->enabledCalled_) {  // added during the teardown
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        if (c->awoken_) {
          c->awoken_ = false;
          c->OnDestroy();
        }
      }
    }
    // Comes after the last hook, so routines started by the hooks are stopped as well.
    for (size_t i = 0; i < objs.size(); ++i) routines_.StopOwnedBy(objs[i].get());
    // Links to objects of other scenes would dangle once this scene is freed.
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject* o = objs[i].get();
      if (o->parent_ && o->parent_->scene_ != &s) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
      }
      for (GameObject* ch : o->children_)
        if (ch->scene_ != &s) ch->parent_ = nullptr;
      std::erase_if(o->children_, [&](GameObject* ch) { return ch->scene_ != &s; });
    }
  }
  tearingDown_ = outer;
  // Objects of this scene have had their final hooks, so their queued destroys are dropped;
  // requests for other scenes remain. The test reads each object's scene, so this must happen
  // before the caller frees this one.
  std::erase_if(destroyQueue_, [&](const Ref<GameObject>& g) { return !g || &g->scene() == &s; });
  std::erase_if(componentDestroyQueue_,
                [&](const Ref<Component>& c) { return !c || &c->gameObject()->scene() == &s; });
}

void Engine::ReplaceScene(const SceneEntry& e) {
  Busy busy(*this);
  prefs_->Save();
  TeardownScene(*active_);
  active_.reset();
  std::unique_ptr<SceneBuild> built = std::move(pendingBuilt_);
  // This empty scene remains active when a stepped build turns out broken, or when the entry has
  // neither a function nor a file.
  active_ = std::make_unique<Scene>(*this, e.name, e.buildIndex);
  ++sceneLoads_;
  Log::Info("Loading scene {} ({})", e.name, e.buildIndex);
  lastLoadOk_ = true;
  if (built) {
    // Built over the last frames: it becomes the scene, and its objects wake in the order
    // they were made. A broken file leaves the scene empty, as a load in one go does.
    const bool ok = !built->load_ || built->load_->ok();
    if (ok) {
      active_ = std::move(built->scene_);
      // Switched off before waking, so objects that Awake hooks create are no longer parked on
      // sleeping_.
      active_->asleep_ = false;
      // The sleeping objects go through an ordinary batch. By the time EndBatch wakes them active_
      // is already the new scene, so Find and CreateObject in their hooks work on it.
      BeginBatch();
      for (GameObject* o : active_->sleeping_) batchObjects_.push_back(o);
      active_->sleeping_.clear();
      EndBatch();
    } else {
      lastLoadOk_ = false;
      for (auto& err : built->load_->errors()) Log::Error("{}", err.message());
    }
  } else if (e.build) {
    // The batch lets the function finish the whole scene before the first Awake runs, so a hook
    // can find objects made after its own.
    BeginBatch();
    e.build(*active_);
    EndBatch();
  } else if (!e.file.empty()) {
    std::vector<LoadError> errors;
    if (!SceneFile::LoadScene(*this, *active_, e.file, &errors)) {
      lastLoadOk_ = false;
      for (auto& err : errors) Log::Error("{}", err.message());
    }
  }
}

void Engine::ProcessSceneLoad() {
  if (!pendingLoad_) return;
  // Moved out and cleared first, so a LoadScene called by a hook during this load stays pending
  // for the next round instead of being wiped.
  SceneEntry e = std::move(*pendingLoad_);
  pendingLoad_.reset();
  ReplaceScene(e);
}

// --- objects ---

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  // A child is made in its parent's scene, which may be the persistent one; without a parent the
  // active scene is used.
  return (parent ? parent->scene() : *active_).CreateObject(std::move(name), parent);
}

// A sleeping scene takes precedence over an open batch: its objects must wait until the scene is
// shown, not until the batch ends. Outside both, pendingAwake_ is not set here.
void Engine::OnObjectCreated(GameObject* o) {
  TouchTree();
  o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
  if (o->scene().asleep_) {
    o->pendingAwake_ = true;
    o->scene().sleeping_.push_back(o);
  } else if (batch_ > 0) {
    o->pendingAwake_ = true;
    batchObjects_.push_back(o);
  }
}

void Engine::EndBatch() {
  // Only the outermost batch wakes anything: with two open, the first call goes from 2 to 1 and
  // returns. A call with no batch open does nothing.
  if (batch_ <= 0 || --batch_ > 0) return;
  Scope scope(*this);
  std::vector<GameObject*> objs;
  // Swapped out so that a batch opened by an Awake hook collects and wakes its own objects without
  // disturbing this loop.
  objs.swap(batchObjects_);
  for (GameObject* o : objs) WakeObject(o);
}

// Awake and OnEnable run back to back for each component, so a later component of the same object
// has not had Awake when an earlier one gets OnEnable. An inactive object only loses its pending
// mark and gets no hooks here.
void Engine::WakeObject(GameObject* o) {
  if (!o->pendingAwake_) return;
  o->pendingAwake_ = false;
  if (!o->activeInHierarchy_ || o->destroyQueued_) return;
  size_t n = o->components_.size();
  // Components that a hook adds lie beyond `n` and are not handled by this loop. The second bound
  // covers a list that has become shorter.
  for (size_t i = 0; i < n && i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyQueued_ || !o->activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    // Tested again after Awake, which may have disabled the component or deactivated the object.
    if (c->enabled_ && !c->enabledCalled_ && o->activeInHierarchy_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
  }
}

// The name "ui/shop" reads resources/ui/shop.json under the content folder. A missing file gives
// null without a log entry, so callers can probe for optional resources; problems inside an
// existing file are logged.
PrefabRef Engine::LoadResource(std::string_view name) {
  std::string rel = "resources/" + std::string(name) + ".json";
  std::ifstream probe(contentDir_ + "/" + rel);
  if (!probe) return nullptr;
  std::vector<LoadError> errors;
  PrefabRef p = SceneFile::LoadPrefab(contentDir_, rel, &errors);
  for (auto& err : errors) Log::Error("{}", err.message());
  return p;
}

GameObject* Engine::Instantiate(const PrefabRef& prefab, glm::vec3 pos, glm::quat rot, GameObject* parent) {
  Scope scope(*this);
  if (!prefab) {
    Log::Error("Instantiate called without a template");
    return nullptr;
  }
  std::vector<LoadError> errors;
  // The batch holds back the hooks until position and rotation are set, so Awake and OnEnable see
  // the object in its final place. Inside an outer batch they wait for that one to end.
  BeginBatch();
  GameObject* root = SceneFile::Instantiate(*this, parent ? parent->scene() : *active_, *prefab, parent, &errors);
  if (root) {
    root->transform().SetPosition(pos);
    root->transform().SetRotation(rot);
  }
  EndBatch();
  for (auto& err : errors) Log::Error("{}", err.message());
  return root;
}

// The whole subtree is marked at once, so passes skip it from here on, but only its top is queued
// because DestroyNow takes the children along. Pointers stay valid until ProcessDestroys runs.
void Engine::Destroy(GameObject* o) {
  if (!o || o->destroyQueued_) return;
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    x->destroyQueued_ = true;
    for (GameObject* c : x->children_) stack.push_back(c);
  }
  TouchTree();
  destroyQueue_.push_back(Ref<GameObject>(o));
}

// Passes skip the component from now on; its OnDisable and OnDestroy follow in ProcessDestroys.
void Engine::Destroy(Component* c) {
  if (!c || c->destroyQueued_) return;
  c->destroyQueued_ = true;
  TouchTree();
  componentDestroyQueue_.push_back(Ref<Component>(c));
}

// Children go first, the last one first, so an object's own hooks run after its children are gone.
// Each nested call removes its object from children_, which is what lets the loops end.
void Engine::DestroyNow(GameObject* o) {
  Ref<GameObject> self(o);
  while (!o->children_.empty()) DestroyNow(o->children_.back());
  // Index loops: hooks may add components to the object on its way out.
  for (size_t j = 0; j < o->components_.size(); ++j) {
    Component* c = o->components_[j].get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (size_t j = 0; j < o->components_.size(); ++j) {
    Component* c = o->components_[j].get();
    // Catches components added and enabled by the hooks of the loop above.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    if (c->awoken_) {
      c->awoken_ = false;
      c->OnDestroy();
    }
  }
  // Children created by those hooks go too.
  while (!o->children_.empty()) DestroyNow(o->children_.back());
  // Waits for the last hook, so routines started on the way out are stopped too.
  routines_.StopOwnedBy(o);
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->parent_ = nullptr;
  }
  o->activeInHierarchy_ = false;
  TouchTree();
  // The object is taken out of the scene's list before its destructors run, and freed on the next
  // line. Its parent link must be gone by now, and nothing may use `o` afterwards.
  auto owned = o->scene_->Take(o);
  owned.reset();
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* o = c->owner_;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) {
    c->awoken_ = false;
    c->OnDestroy();
  }
  routines_.StopOwnedBy(c);
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [c](auto& p) { return p.get() == c; });
  // Frees the component, so `c` must not be used below.
  if (it != o->components_.end()) o->components_.erase(it);
  // RunListedPass watches both counters: structure_ shows that its lists are out of date, and
  // removals_ makes a running pass stop before it reads a freed component.
  ++o->scene_->structure_;
  ++o->scene_->removals_;
  TouchTree();
}

void Engine::ProcessDestroys() {
  // OnDestroy may destroy more; keep going until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Entries are weak: a queued object may already have gone with a queued ancestor.
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    // A component whose object is queued as well is left to DestroyNow, which delivers its hooks
    // together with those of the rest of the object.
    for (auto& r : comps)
      if (Component* c = r.get())
        if (!c->owner_->destroyQueued_) DestroyComponentNow(c);
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyQueue_);
    for (auto& r : objs)
      if (GameObject* o = r.get()) DestroyNow(o);
  }
}

// A slash anywhere makes this a path lookup, and one leading slash is dropped: "/UI/Panel" and
// "UI/Panel" are the same. Both forms try the persistent scene first and ignore inactive objects.
// A path asks each scene for one object, so an inactive match hides others on the same path in
// that scene.
GameObject* Engine::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view p = nameOrPath;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    for (Scene* s : {persistent_.get(), active_.get()}) {
      GameObject* o = s->FindPath(p);
      if (o && o->activeInHierarchy() && !o->destroyed()) return o;
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject([&](GameObject* o) {
    if (!found && o->activeInHierarchy() && !o->destroyed() && o->name == nameOrPath) found = o;
  });
  return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject* o) {
    if (o->activeInHierarchy() && !o->destroyed() && o->tag == tag) out.push_back(o);
  });
  // The walk lists persistent objects first, and moves between scenes change list positions.
  // Sorting by serial_ makes the result, and so the one FindWithTag picks, independent of both.
  std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) { return a->serial_ < b->serial_; });
  return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// The count is read again on each turn, so objects that `f` creates in the scene being walked are
// visited too. The Walk makes moves between scenes wait; the cast is there because it needs a
// non-const engine.
void Engine::ForEachObject(const std::function<void(GameObject*)>& f) const {
  Walk walk(const_cast<Engine&>(*this));
  for (Scene* s : {persistent_.get(), active_.get()}) {
    const auto& objs = s->objects_;
    for (size_t i = 0; i < objs.size(); ++i) f(objs[i].get());
  }
}

// --- frame loop ---

template <class F>
void Engine::RunPass(F&& f) {
  Walk walk(*this);
  for (Scene* s : {persistent_.get(), active_.get()}) WalkObjects(*s, 0, 0, 0, s->objects_.size(), false, f);
}

// Every object from index `from` up to `end` (the count when the pass began: objects made
// during it wait for the next). Resuming at `from` carries on with its component `j0` of
// `m0`, the object's own checks already passed.
template <class F>
void Engine::WalkObjects(Scene& s, size_t from, size_t j0, size_t m0, size_t end, bool resume, F& f) {
  auto& objs = s.objects_;
  for (size_t i = from; i < end && i < objs.size(); ++i) {
    GameObject* o = objs[i].get();
    size_t j = 0, m = 0;
    if (resume && i == from) {
      j = j0;
      m = m0;
    } else {
      if (!o->activeInHierarchy_ || o->destroyQueued_ || o->pendingAwake_) continue;
      // Counted on reaching the object, so components a hook adds to its own object wait for the
      // next pass, while those added to an object further on are still reached in this one.
      m = o->components_.size();
    }
    for (; j < m && j < o->components_.size(); ++j) {
      Component* c = o->components_[j].get();
      if (c->enabled_ && c->awoken_ && !c->destroyQueued_ && o->activeInHierarchy_) f(c);
    }
  }
}

// The same pass as RunPass over the scene's list for it: the same calls in the same order.
// Should a call add or remove an object or a component, the rest of the pass is the full walk
// from that point on, as it would have gone.
template <class F>
void Engine::RunListedPass(std::vector<Component*> Scene::PassLists::*which, F&& f) {
  Walk walk(*this);
  for (Scene* s : {persistent_.get(), active_.get()}) {
    const size_t end = s->objects_.size();
    auto& lists = s->passes_;
    // An outer pass is still iterating these lists, so they cannot be rebuilt, and they no longer
    // match the scene. The full walk needs no list.
    if (lists.inUse > 0 && lists.builtAt != s->structure_) {  // a pass inside a pass
      WalkObjects(*s, 0, 0, 0, end, false, f);
      continue;
    }
    s->RefreshPassLists();
    ++lists.inUse;
    const std::vector<Component*>& list = lists.*which;
    const long removals = s->removals_;
    GameObject* last = nullptr;
    bool objectOk = false;
    bool changed = false;
    for (size_t k = 0; k < list.size(); ++k) {
      Component* c = list[k];
      GameObject* o = c->owner_;
      // The object's own checks are made once, at its first listed component, as WalkObjects does;
      // the component checks are repeated before each call because the previous one may have
      // changed them.
      if (o != last) {  // reached as the walk reaches it, after the objects before it
        last = o;
        objectOk = o->activeInHierarchy_ && !o->destroyQueued_ && !o->pendingAwake_;
      }
      if (!objectOk || !(c->enabled_ && c->awoken_ && !c->destroyQueued_ && o->activeInHierarchy_)) continue;
      const long shape = s->structure_;
      // Taken before the call. If an object has 3 components and the one at index 1 adds a fourth,
      // the walk resumes at index 2 and stops at 3, leaving the new one for the next pass.
      const size_t m = o->components_.size();
      f(c);
      if (s->structure_ == shape) continue;
      changed = true;
      if (s->removals_ != removals) break;  // nothing frees during a pass; if it did, stop here
      auto& objs = s->objects_;
      // The list stores no positions, so object and component are searched for again. This linear
      // cost arises only after a structural change.
      size_t i = 0;
      while (i < objs.size() && objs[i].get() != o) ++i;
      size_t j = 0;
      while (j < o->components_.size() && o->components_[j].get() != c) ++j;
      if (i < objs.size()) WalkObjects(*s, i, j + 1, m, end, true, f);
      break;
    }
    // Started components leave the list, so later frames do not visit them again. After a
    // structural change the list is out of date anyway and is left alone.
    if (!changed && which == &Scene::PassLists::unstarted)
      std::erase_if(lists.unstarted, [](Component* c) { return c->started_; });
    --lists.inUse;
  }
}

void Engine::Step(float rawDelta, double realNow) {
  if (shutDown_) return;
  Scope scope(*this);
  Busy busy(*this);
  time_.frameCount++;
  // A long stall counts as at most maximumDeltaTime and a negative delta as 0. timeScale affects
  // deltaTime and time but not the unscaled pair; realtimeSinceStartup follows `realNow`, or adds
  // the unclamped delta when that is negative.
  float unscaled = std::clamp(rawDelta, 0.0f, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaled;
  time_.realtimeSinceStartup = realNow >= 0.0 ? realNow : time_.realtimeSinceStartup + rawDelta;

  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->EarlyUpdate();

  // Unused time carries over: with a fixed step of 0.02 and a delta of 0.05, two steps run and
  // 0.01 is kept. The 1e-9 lets a sum that rounding left just short count as a full step. After 64
  // steps in one frame the rest waits.
  fixedAccumulator_ += time_.deltaTime;
  const double fixed = time_.fixedDeltaTime;
  int steps = 0;
  while (fixedAccumulator_ + 1e-9 >= fixed && steps < 64) {
    // This comes before the Start pass, so a new component gets its first FixedUpdate at the
    // earliest in the frame after its Start.
    RunListedPass(&Scene::PassLists::fixed, [](Component* c) {
      if (c->started_) c->FixedUpdate();
    });
    {
      Walk walk(*this);  // contact callbacks run inside the step
      for (Scene* s : {persistent_.get(), active_.get()})
        for (size_t i = 0; i < s->systemOrder_.size(); ++i)
          s->systemOrder_[i].second->FixedStep(static_cast<float>(fixed));
    }
    fixedAccumulator_ -= fixed;
    ++steps;
  }

  // Objects created during this pass are not started until the next frame, and the started_ tests
  // below keep them out of Update and LateUpdate until then.
  RunListedPass(&Scene::PassLists::unstarted, [](Component* c) {
    if (!c->started_) {
      c->started_ = true;
      c->Start();
    }
  });
  RunListedPass(&Scene::PassLists::update, [](Component* c) {
    if (c->started_) c->Update();
  });
  routines_.Tick();
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->AfterRoutines();
  RunListedPass(&Scene::PassLists::late, [](Component* c) {
    if (c->started_) c->LateUpdate();
  });
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->AfterLateUpdate();
  if (renderHook_) renderHook_();
  // Destroys run before the scene load, so objects queued this frame get their hooks while their
  // scene is still whole.
  ProcessDestroys();
  ProcessSceneLoad();
  input_.EndFrame();
}

void Engine::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

// The predicate is tested before the first step, so one that already holds costs no frame. The
// limit counts unscaled time and so still advances at a timeScale of 0; on reaching it, or on a
// quit request, the predicate has the last word.
bool Engine::RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt) {
  double end = time_.unscaledTime + maxSeconds;
  while (!pred()) {
    if (time_.unscaledTime >= end || quitRequested_) return pred();
    Step(dt);
  }
  return true;
}

void Engine::NotifyFocus(bool focused) {
  Scope scope(*this);
  Busy busy(*this);
  // Components whose Start has not run yet are called as well, since this pass does not test
  // started_.
  RunPass([focused](Component* c) { c->OnApplicationFocus(focused); });
  // Saved after the hooks, so preferences they set on losing focus are included.
  if (!focused) prefs_->Save();
}

// The flag is set first, so a second call, such as the destructor's, does nothing and Step no
// longer runs frames. The active scene goes before the persistent one, so its hooks can still use
// the long-lived objects. Both scenes are emptied of hooks here but freed only by the destructor.
void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  Scope scope(*this);
  Busy busy(*this);
  prefs_->Save();
  TeardownScene(*active_);
  TeardownScene(*persistent_);
  routines_.Clear();
}

}  // namespace brim
