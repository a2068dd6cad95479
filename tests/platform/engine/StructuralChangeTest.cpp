// Structural changes (create, add component, destroy, reparent, survive loads, load a
// scene) made from every hook: no fault under the sanitizers, and every component still gets
// its calls exactly once and in order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

struct Calls {
  int awake = 0, enable = 0, start = 0, disable = 0, destroy = 0;
  long startFrame = -1, disableFrame = -1;
  long destroyAsked = -1;  // frame in which Destroy was called on its object or an ancestor
  std::vector<long> updates;  // frame numbers
};

std::map<std::string, Calls>* g_calls = nullptr;

// Records what the engine delivers; outlives the engine through the fixture's map.
class Counter : public Component {
 public:
  explicit Counter(std::string id) : id_(std::move(id)) {}
  void Awake() override { c().awake++; }
  void OnEnable() override { c().enable++; }
  void Start() override {
    c().start++;
    c().startFrame = engine().time().frameCount;
  }
  void Update() override { c().updates.push_back(engine().time().frameCount); }
  void OnDisable() override {
    c().disable++;
    c().disableFrame = engine().time().frameCount;
  }
  void OnDestroy() override { c().destroy++; }
  Calls& c() { return (*g_calls)[id_]; }

 private:
  std::string id_;
};

// Engine::Destroy, noting the frame for every counter that goes with the object.
void DestroyNoted(Engine& e, GameObject* o) {
  for (Counter* k : o->GetComponentsInChildren<Counter>(true))
    if (k->c().destroyAsked < 0) k->c().destroyAsked = e.time().frameCount;
  e.Destroy(o);
}

enum class Hook { Awake, Start, Update, OnDisable, OnDestroy, Routine, EventListener };
enum class Action {
  Create,
  AddComponent,
  DestroySelf,
  DestroyOther,
  ReparentToSurvivor,
  DontDestroyOnLoad,
  LoadSceneNow,
  LoadScene
};
enum class Ending { DestroyActor, LoadNextScene };

const char* Name(Hook h) {
  static const char* n[] = {"Awake", "Start", "Update", "OnDisable", "OnDestroy", "Routine", "EventListener"};
  return n[static_cast<int>(h)];
}
const char* Name(Action a) {
  static const char* n[] = {"Create",       "AddComponent",       "DestroySelf",  "DestroyOther",
                            "ReparentToSurvivor", "DontDestroyOnLoad", "LoadSceneNow", "LoadScene"};
  return n[static_cast<int>(a)];
}

// Does one structural change from one hook, once.
class Actor : public Component {
 public:
  Actor(Hook h, Action a) : hook_(h), action_(a) {}
  void Awake() override { At(Hook::Awake); }
  void Start() override {
    At(Hook::Start);
    if (hook_ == Hook::Routine) StartCoroutine(Step());
    if (hook_ == Hook::EventListener) poked.AddListener([this] { At(Hook::EventListener); });
  }
  void Update() override {
    At(Hook::Update);
    // A listener runs inside the raiser's call, here from the second Update on.
    if (++updates_ >= 2) poked.Invoke();
  }
  Event poked;
  void OnDisable() override { At(Hook::OnDisable); }
  void OnDestroy() override { At(Hook::OnDestroy); }
  bool done = false;

 private:
  Routine Step() {
    co_await NextFrame{};
    At(Hook::Routine);
    co_await Wait{100.0f};
  }
  void At(Hook h) {
    if (h != hook_ || done) return;
    done = true;
    Engine& e = engine();
    switch (action_) {
      case Action::Create: {
        e.CreateObject("Spawned")->AddComponent<Counter>("spawned");
        e.CreateObject("SpawnedChild", gameObject())->AddComponent<Counter>("spawnedChild");
        break;
      }
      case Action::AddComponent: gameObject()->AddComponent<Counter>("added"); break;
      case Action::DestroySelf: DestroyNoted(e, gameObject()); break;
      case Action::DestroyOther:
        if (GameObject* o = e.Find("Bystander")) DestroyNoted(e, o);
        break;
      case Action::ReparentToSurvivor:
        if (GameObject* k = e.Find("Keeper")) gameObject()->SetParent(k);
        break;
      case Action::DontDestroyOnLoad: e.DontDestroyOnLoad(gameObject()); break;
      case Action::LoadSceneNow: e.LoadSceneNow("B"); break;
      case Action::LoadScene: e.LoadScene("B"); break;
    }
  }
  Hook hook_;
  Action action_;
  int updates_ = 0;
};

using Case = std::tuple<Hook, Action, Ending>;

class StructuralChangeTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::map<std::string, Calls> calls;  // declared first: outlives the engine
  std::unique_ptr<TestWorld> w = std::make_unique<TestWorld>();
};

TEST_P(StructuralChangeTest, HookActionIsSafeAndCallsStayExact) {
  // Plain variables, not a structured binding: the scene builder below captures them.
  const Hook hook = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  const Ending ending = std::get<2>(GetParam());
  Engine& e = w->engine();
  GameObject* keeper = e.CreateObject("Keeper");
  keeper->AddComponent<Counter>("keeper");
  e.DontDestroyOnLoad(keeper);
  Ref<GameObject> actor;
  e.RegisterScene({1, "A", "", [&](Scene& s) {
                     GameObject* a = s.CreateObject("Actor");
                     a->AddComponent<Actor>(hook, action);
                     a->AddComponent<Counter>("actor");  // two components on the acting object
                     s.CreateObject("Bystander")->AddComponent<Counter>("bystander");
                     actor = a;
                   }});
  e.RegisterScene({2, "B", "", [&](Scene& s) {
                     // Each load of B makes a new one.
                     s.CreateObject("InB")->AddComponent<Counter>("inB" + std::to_string(e.sceneLoadCount()));
                   }});
  ASSERT_TRUE(e.LoadSceneNow("A"));
  w->Frames(3);
  if (ending == Ending::DestroyActor) {
    if (actor) DestroyNoted(e, actor.get());
    w->Frames(1);
  } else {
    e.LoadSceneNow("B");
  }
  w->Frames(2);
  // A load asked for inside a frame, a load or a teardown happens at the end of a frame.
  if (action == Action::LoadSceneNow || action == Action::LoadScene) {
    EXPECT_EQ(e.activeScene().name(), "B");
  }
  if (action == Action::ReparentToSurvivor && ending == Ending::LoadNextScene &&
      (hook == Hook::Awake || hook == Hook::Start || hook == Hook::Update || hook == Hook::Routine ||
       hook == Hook::EventListener)) {
    // The child went with its surviving parent.
    ASSERT_TRUE(actor);
    EXPECT_EQ(&actor->scene(), &e.persistentScene());
    EXPECT_EQ(actor->parent(), keeper);
  }
  if (action == Action::DontDestroyOnLoad && ending == Ending::LoadNextScene &&
      (hook == Hook::Awake || hook == Hook::Start || hook == Hook::Update || hook == Hook::Routine ||
       hook == Hook::EventListener)) {
    ASSERT_TRUE(actor);
    EXPECT_EQ(&actor->scene(), &e.persistentScene());
  }
  for (GameObject* ch : keeper->children()) EXPECT_FALSE(ch->destroyed()) << ch->name;
  w.reset();  // tear everything down: every woken component must get its OnDestroy
  for (auto& [id, c] : calls) {
    SCOPED_TRACE(id);
    EXPECT_LE(c.awake, 1);
    EXPECT_EQ(c.destroy, c.awake);
    EXPECT_EQ(c.disable, c.enable);
    EXPECT_EQ(c.enable, c.awake);  // always enabled and active
    EXPECT_LE(c.start, 1);
    if (c.start == 0) {
      EXPECT_TRUE(c.updates.empty());
      continue;
    }
    // One Update per frame, from the frame of Start to the frame it went (destroys, loads
    // and the teardown all come after that frame's Update), with no frame missed. An object
    // queued for destroy gets no more calls: its last Update is in the frame Destroy was
    // called, or the one before when that came ahead of its Update.
    if (c.destroyAsked >= 0) {
      if (c.updates.empty()) continue;
      EXPECT_GE(c.updates.back(), c.destroyAsked - 1);
      EXPECT_LE(c.updates.back(), c.destroyAsked);
    } else {
      ASSERT_FALSE(c.updates.empty());
      EXPECT_EQ(c.updates.back(), c.disableFrame);
    }
    EXPECT_EQ(c.updates.front(), c.startFrame);
    for (size_t i = 1; i < c.updates.size(); ++i) EXPECT_EQ(c.updates[i], c.updates[i - 1] + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HooksTimesActions, StructuralChangeTest,
    ::testing::Combine(::testing::Values(Hook::Awake, Hook::Start, Hook::Update, Hook::OnDisable,
                                         Hook::OnDestroy, Hook::Routine, Hook::EventListener),
                       ::testing::Values(Action::Create, Action::AddComponent, Action::DestroySelf,
                                         Action::DestroyOther, Action::ReparentToSurvivor,
                                         Action::DontDestroyOnLoad, Action::LoadSceneNow,
                                         Action::LoadScene),
                       ::testing::Values(Ending::DestroyActor, Ending::LoadNextScene)),
    [](const ::testing::TestParamInfo<Case>& i) {
      return std::string(Name(std::get<0>(i.param))) + "_" + Name(std::get<1>(i.param)) + "_" +
             (std::get<2>(i.param) == Ending::DestroyActor ? "Destroyed" : "SceneLoad");
    });

// The cases found in the field, each in the smallest form that showed it.

TEST(StructuralChange, DontDestroyOnLoadFromUpdateKeepsTheNextObjectsUpdate) {
  std::map<std::string, Calls> calls;
  g_calls = &calls;
  {
    TestWorld w;
    auto* a = w.Create("A");
    a->AddComponent<Actor>(Hook::Update, Action::DontDestroyOnLoad);
    w.Create("B")->AddComponent<Counter>("b");
    w.Frames(2);
    EXPECT_EQ(calls["b"].updates, (std::vector<long>{1, 2}));
    EXPECT_EQ(&a->scene(), &w.engine().persistentScene());
  }
  g_calls = nullptr;
}

TEST(StructuralChange, LoadSceneNowFromUpdateLoadsAtTheEndOfTheFrameAndSaysSoOnce) {
  std::map<std::string, Calls> calls;
  g_calls = &calls;
  {
    TestWorld w;
    w.engine().RegisterScene({2, "B", "", [](Scene& s) { s.CreateObject("InB"); }});
    w.Create("A")->AddComponent<Actor>(Hook::Update, Action::LoadSceneNow);
    w.Create("After")->AddComponent<Counter>("after");
    w.Frames(1);
    EXPECT_EQ(w.engine().activeScene().name(), "B");
    EXPECT_EQ(calls["after"].updates.size(), 1u);  // the pass finished on the old scene
    EXPECT_EQ(w.log().Count("LoadSceneNow called during a frame"), 1);
  }
  g_calls = nullptr;
}

TEST(StructuralChange, SetParentUnderSurvivorMovesTheWholeSubtree) {
  TestWorld w;
  Engine& e = w.engine();
  e.RegisterScene({1, "Next", "", [](Scene&) {}});
  auto* keeper = w.Create("Keeper");
  e.DontDestroyOnLoad(keeper);
  auto* child = w.Create("Child");
  auto* grandchild = w.Create("Grandchild", child);
  child->SetParent(keeper);
  EXPECT_EQ(&grandchild->scene(), &e.persistentScene());
  ASSERT_TRUE(e.LoadSceneNow("Next"));
  ASSERT_EQ(keeper->children().size(), 1u);
  EXPECT_EQ(keeper->children()[0], child);
  EXPECT_EQ(child->children()[0], grandchild);
  // And back: a survivor placed under a scene object goes down with that scene.
  auto* local = w.Create("Local");
  child->SetParent(local);
  EXPECT_EQ(&grandchild->scene(), &e.activeScene());
  Ref<GameObject> gone(grandchild);
  ASSERT_TRUE(e.LoadSceneNow("Next"));
  EXPECT_FALSE(gone);
  EXPECT_TRUE(keeper->children().empty());
}

}  // namespace
}  // namespace brim

namespace brim {
namespace {

// Work that looks at the tree again only when it changed relies on every structural change
// counting, and on a frame without one leaving the count alone.
TEST(StructuralChange, EveryTreeChangeCountsAndAQuietFrameDoesNot) {
  Engine e;
  GameObject* a = e.CreateObject("A");
  GameObject* b = e.CreateObject("B");
  Component* c = a->AddComponent<Component>();
  e.RunFrames(1);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool counts;
  };
  const Case cases[] = {
      {"a quiet frame", [&] { e.RunFrames(1); }, false},
      {"create", [&] { e.CreateObject("C"); }, true},
      {"add a component", [&] { b->AddComponent<Component>(); }, true},
      {"deactivate", [&] { a->SetActive(false); }, true},
      {"deactivate again", [&] { a->SetActive(false); }, false},
      {"activate", [&] { a->SetActive(true); }, true},
      {"disable a component", [&] { c->SetEnabled(false); }, true},
      {"enable it", [&] { c->SetEnabled(true); }, true},
      {"reparent", [&] { b->SetParent(a); }, true},
      {"destroy a component", [&] { e.Destroy(c); }, true},
      {"destroy an object", [&] { e.Destroy(b); }, true},
      {"the frame that removes it", [&] { e.RunFrames(1); }, true},
  };
  for (const Case& k : cases) {
    const long before = e.treeGeneration();
    k.change();
    EXPECT_EQ(e.treeGeneration() != before, k.counts) << k.what;
  }
  e.Shutdown();
}

}  // namespace
}  // namespace brim
