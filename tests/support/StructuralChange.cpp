#include "support/StructuralChange.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/TestWorld.h"

namespace brim::structural {

namespace {
CallLog* g_log = nullptr;

// Engine::Destroy, noting the frame for every counter that goes with the object.
void DestroyNoted(Engine& e, GameObject* o) {
  for (Counter* k : o->GetComponentsInChildren<Counter>(true))
    if (k->c().destroyAsked < 0) k->c().destroyAsked = e.time().frameCount;
  e.Destroy(o);
}
}  // namespace

CallLog::CallLog() { g_log = this; }
CallLog::~CallLog() { g_log = nullptr; }

void Counter::Awake() { c().awake++; }
void Counter::OnEnable() { c().enable++; }
void Counter::Start() {
  c().start++;
  c().startFrame = engine().time().frameCount;
}
void Counter::Update() { c().updates.push_back(engine().time().frameCount); }
void Counter::OnDisable() {
  c().disable++;
  c().disableFrame = engine().time().frameCount;
}
void Counter::OnDestroy() { c().destroy++; }
Calls& Counter::c() { return g_log->calls[id_]; }

const char* Name(Hook h) {
  static const char* n[] = {"Awake",    "Start",         "Update",        "OnDisable",      "OnDestroy",
                            "Routine", "EventListener", "TweenCallback", "ContactCallback"};
  return n[static_cast<int>(h)];
}

const char* Name(Action a) {
  static const char* n[] = {"Create",       "AddComponent",       "DestroySelf",  "DestroyOther",
                            "ReparentToSurvivor", "DontDestroyOnLoad", "LoadSceneNow", "LoadScene"};
  return n[static_cast<int>(a)];
}

void Actor::Start() {
  At(Hook::Start);
  if (hook_ == Hook::Routine) StartCoroutine(Step());
  if (hook_ == Hook::EventListener) poked.AddListener([this] { At(Hook::EventListener); });
  if (atStart_) atStart_(*this);
}

void Actor::Update() {
  At(Hook::Update);
  // A listener runs inside the raiser's call, here from the second Update on.
  if (++updates_ >= 2) poked.Invoke();
}

Routine Actor::Step() {
  co_await NextFrame{};
  At(Hook::Routine);
  co_await Wait{100.0f};
}

void Actor::At(Hook h) {
  if (h != hook_ || done_) return;
  done_ = true;
  if (g_log) g_log->fired = true;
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

void RunCase(Hook hook, Action action, Ending ending, const Arming& arming) {
  CallLog log;  // made first: outlives the engine
  auto w = std::make_unique<TestWorld>();
  Engine& e = w->engine();
  GameObject* keeper = e.CreateObject("Keeper");
  keeper->AddComponent<Counter>("keeper");
  e.DontDestroyOnLoad(keeper);
  Ref<GameObject> actor;
  e.RegisterScene({1, "A", "", [&](Scene& s) {
                     GameObject* a = s.CreateObject("Actor");
                     a->AddComponent<Actor>(hook, action, arming.atStart);
                     a->AddComponent<Counter>("actor");  // two components on the acting object
                     s.CreateObject("Bystander")->AddComponent<Counter>("bystander");
                     if (arming.build) arming.build(s, a);
                     actor = a;
                   }});
  e.RegisterScene({2, "B", "", [&](Scene& s) {
                     // Each load of B makes a new one.
                     s.CreateObject("InB")->AddComponent<Counter>("inB" + std::to_string(e.sceneLoadCount()));
                   }});
  ASSERT_TRUE(e.LoadSceneNow("A"));
  w->Frames(3);
  // Every hook but the two of the ending has come by now: the cell tests what it names.
  const bool actedInFrames = hook != Hook::OnDisable && hook != Hook::OnDestroy;
  if (actedInFrames) {
    EXPECT_TRUE(log.fired) << "the hook never ran";
  }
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
  if ((action == Action::ReparentToSurvivor || action == Action::DontDestroyOnLoad) &&
      ending == Ending::LoadNextScene && actedInFrames) {
    // The actor survived the load (a reparented one with its surviving parent).
    ASSERT_TRUE(actor);
    EXPECT_EQ(&actor->scene(), &e.persistentScene());
    if (action == Action::ReparentToSurvivor) {
      EXPECT_EQ(actor->parent(), keeper);
    }
  }
  for (GameObject* ch : keeper->children()) EXPECT_FALSE(ch->destroyed()) << ch->name;
  w.reset();  // tear everything down: every woken component must get its OnDestroy
  EXPECT_TRUE(log.fired) << "the hook never ran";
  for (auto& [id, c] : log.calls) {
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

std::vector<Case> CasesFor(std::vector<Hook> hooks) {
  std::vector<Case> out;
  for (Hook h : hooks)
    for (int a = 0; a <= static_cast<int>(Action::LoadScene); ++a)
      for (Ending end : {Ending::DestroyActor, Ending::LoadNextScene}) out.push_back({h, static_cast<Action>(a), end});
  return out;
}

std::string CaseName(const Case& c) {
  return std::string(Name(c.hook)) + "_" + Name(c.action) + "_" +
         (c.ending == Ending::DestroyActor ? "Destroyed" : "SceneLoad");
}

}  // namespace brim::structural
