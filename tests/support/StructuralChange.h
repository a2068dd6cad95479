#pragma once
// The structural-change matrix: one structural change (create, add a component, destroy,
// reparent, survive loads, load a scene) made once from one hook, then the scene ended; no
// fault under the sanitizers, and every component still gets its calls exactly once and in
// order. The engine's own hooks are armed here; a kit's callback (a tween's, a contact's) is
// armed by its own tests through `Arming`, so this file needs nothing but the engine.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace brim::structural {

struct Calls {
  int awake = 0, enable = 0, start = 0, disable = 0, destroy = 0;
  long startFrame = -1, disableFrame = -1;
  long destroyAsked = -1;     // frame in which Destroy was called on its object or an ancestor
  std::vector<long> updates;  // frame numbers
};

// What the counters write to while it lives (one at a time).
struct CallLog {
  CallLog();
  ~CallLog();
  std::map<std::string, Calls> calls;
  bool fired = false;  // the acting hook ran
};

// Records what the engine delivers; its records outlive the engine in the CallLog.
class Counter : public Component {
 public:
  explicit Counter(std::string id) : id_(std::move(id)) {}
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  Calls& c();

 private:
  std::string id_;
};

enum class Hook { Awake, Start, Update, OnDisable, OnDestroy, Routine, EventListener, TweenCallback, ContactCallback };
enum class Action { Create, AddComponent, DestroySelf, DestroyOther, ReparentToSurvivor, DontDestroyOnLoad, LoadSceneNow, LoadScene };
enum class Ending { DestroyActor, LoadNextScene };
const char* Name(Hook h);
const char* Name(Action a);

// Does one structural change from one hook, once.
class Actor : public Component {
 public:
  Actor(Hook h, Action a, std::function<void(Actor&)> atStart = {})
      : hook_(h), action_(a), atStart_(std::move(atStart)) {}
  void Awake() override { At(Hook::Awake); }
  void Start() override;
  void Update() override;
  void OnDisable() override { At(Hook::OnDisable); }
  void OnDestroy() override { At(Hook::OnDestroy); }
  void OnTriggerEnter(Collider*) override { At(Hook::ContactCallback); }
  // The hook `h` has come: acts when it is this actor's.
  void At(Hook h);
  Event poked;

 private:
  Routine Step();
  Hook hook_;
  Action action_;
  std::function<void(Actor&)> atStart_;
  bool done_ = false;
  int updates_ = 0;
};

// How a kit's hook is set up: `build` adds what the callback needs to the actor's scene,
// `atStart` asks for the callback from the actor's Start.
struct Arming {
  std::function<void(Scene&, GameObject* actor)> build;
  std::function<void(Actor&)> atStart;
};

// One cell of the matrix, with the expectations.
void RunCase(Hook hook, Action action, Ending ending, const Arming& arming = {});

// Every action with either ending, for one hook.
struct Case {
  Hook hook;
  Action action;
  Ending ending;
};
std::vector<Case> CasesFor(std::vector<Hook> hooks);
std::string CaseName(const Case& c);
// Names a parameterised cell after its case ("Update_DestroySelf_SceneLoad").
struct NameCase {
  std::string operator()(const ::testing::TestParamInfo<Case>& i) const { return CaseName(i.param); }
};

}  // namespace brim::structural
