// Structural changes made from every hook of the engine (the matrix is in
// support/StructuralChange.h; the tween and physics tests add their callbacks to it), and the
// cases found in the field.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/StructuralChange.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

using namespace structural;

class StructuralChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(StructuralChangeTest, HookActionIsSafeAndCallsStayExact) {
  RunCase(GetParam().hook, GetParam().action, GetParam().ending);
}

INSTANTIATE_TEST_SUITE_P(HooksTimesActions, StructuralChangeTest,
                         ::testing::ValuesIn(CasesFor({Hook::Awake, Hook::Start, Hook::Update, Hook::OnDisable,
                                                       Hook::OnDestroy, Hook::Routine, Hook::EventListener})),
                         NameCase{});

// The cases found in the field, each in the smallest form that showed it.

TEST(StructuralChange, DontDestroyOnLoadFromUpdateKeepsTheNextObjectsUpdate) {
  CallLog log;
  auto& calls = log.calls;
  {
    TestWorld w;
    auto* a = w.Create("A");
    a->AddComponent<Actor>(Hook::Update, Action::DontDestroyOnLoad);
    w.Create("B")->AddComponent<Counter>("b");
    w.Frames(2);
    EXPECT_EQ(calls["b"].updates, (std::vector<long>{1, 2}));
    EXPECT_EQ(&a->scene(), &w.engine().persistentScene());
  }
}

TEST(StructuralChange, LoadSceneNowFromUpdateLoadsAtTheEndOfTheFrameAndSaysSoOnce) {
  CallLog log;
  auto& calls = log.calls;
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
