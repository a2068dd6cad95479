// Call order, activation, deferred destroy, weak references and scene replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Points at the running fixture's list, since recorders are created by the engine's objects and
// have no other way to reach it. While it is null, calls are dropped.
std::vector<std::string>* g_calls = nullptr;

// Writes each callback as its id and the callback's name, such as "a:Awake". All recorders share
// one list, so the order between objects can be checked too.
class Recorder : public Component {
 public:
  explicit Recorder(std::string id = "r") : id_(std::move(id)) {}
  void Awake() override { Rec("Awake"); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void Update() override { Rec("Update"); }
  void LateUpdate() override { Rec("LateUpdate"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
  void OnApplicationFocus(bool f) override { Rec(f ? "Focus" : "Unfocus"); }

 private:
  void Rec(const char* what) {
    if (g_calls) g_calls->push_back(id_ + ":" + what);
  }
  std::string id_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  // Cleared before the members are destroyed, so callbacks made while the world is torn down are
  // not written to the list.
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  TestWorld w;
};

TEST_F(LifecycleTest, ActiveObjectCallOrderOverTwoFrames) {
  auto* o = w.Create("A");
  o->AddComponent<Recorder>("a");
  w.Frames(2);
  // Awake and OnEnable come once when the component is added, and Start once before the first
  // Update. The second frame adds only Update and LateUpdate.
  std::vector<std::string> want{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate",
                                "a:Update", "a:LateUpdate"};
  EXPECT_EQ(calls, want);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  auto* o = w.Create("A");
  o->SetActive(false);
  o->AddComponent<Recorder>("a");
  w.Frames(1);
  EXPECT_TRUE(calls.empty());
  o->SetActive(true);
  // Both calls happen inside SetActive, without a frame. Start is still to come, as it waits for
  // the next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  o->SetActive(false);
  o->SetActive(true);
  // Awake only once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:Awake"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a:OnDisable"), 1);
}

TEST_F(LifecycleTest, ChildOfInactiveParentIsInactiveInHierarchy) {
  auto* p = w.Create("P");
  auto* c = w.Create("C", p);
  c->AddComponent<Recorder>("c");
  // The child's own flag stays on; it is inactive only through its parent, and comes back with it.
  p->SetActive(false);
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  // Drops the child's Awake, OnEnable and OnDisable from the setup, leaving only what follows.
  calls.clear();
  w.Frames(1);
  EXPECT_TRUE(calls.empty());
  p->SetActive(true);
  w.Frames(1);
  // There is no second Awake, but Start appears here because no frame had run while the child was
  // active.
  EXPECT_EQ(calls, (std::vector<std::string>{"c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdate) {
  auto* o = w.Create("A");
  auto* r = o->AddComponent<Recorder>("a");
  w.Frames(1);
  r->SetEnabled(false);
  calls.clear();
  w.Frames(3);
  EXPECT_TRUE(calls.empty());
  r->SetEnabled(true);
  w.Frames(1);
  // Start does not come again, since it already ran in the first frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:OnEnable", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadNullAfterIt) {
  auto* p = w.Create("P");
  auto* c = w.Create("C", p);
  auto* r = c->AddComponent<Recorder>("c");
  Ref<GameObject> rp(p), rc(c);
  Ref<Recorder> rr(r);
  w.Frames(1);
  calls.clear();
  // Destroying the parent takes the child and its component with it, which is why all three
  // references read null later.
  w.engine().Destroy(p);
  EXPECT_TRUE(rp);  // still there until the frame ends
  EXPECT_TRUE(rr);
  w.Frames(1);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rr);
  // Queued for destruction: no more updates in that frame's passes.
  EXPECT_EQ(calls, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyComponentOnly) {
  auto* o = w.Create("A");
  auto* r = o->AddComponent<Recorder>("a");
  Ref<Recorder> rr(r);
  w.engine().Destroy(r);
  w.Frames(1);
  EXPECT_FALSE(rr);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  // Only the component goes; the object that held it stays.
  EXPECT_NE(w.engine().Find("A"), nullptr);
}

TEST_F(LifecycleTest, FindByNameTagAndType) {
  auto* a = w.Create("Car");
  a->tag = "Checkpoint";
  auto* b = w.Create("Car2");
  b->tag = "Checkpoint";
  auto* hidden = w.Create("Hidden");
  hidden->tag = "Checkpoint";
  hidden->SetActive(false);
  auto* child = w.Create("Wheel", a);
  child->AddComponent<Recorder>();
  EXPECT_EQ(w.engine().Find("Car"), a);
  EXPECT_EQ(w.engine().Find("Car/Wheel"), child);
  // An inactive object cannot be found by name, and the tag search below leaves it out too, giving
  // two results in creation order instead of three.
  EXPECT_EQ(w.engine().Find("Hidden"), nullptr);
  auto tagged = w.engine().FindGameObjectsWithTag("Checkpoint");
  ASSERT_EQ(tagged.size(), 2u);
  EXPECT_EQ(tagged[0], a);
  EXPECT_EQ(tagged[1], b);
  EXPECT_EQ(w.engine().FindObjectOfType<Recorder>()->gameObject(), child);
  EXPECT_EQ(a->GetComponentInChildren<Recorder>()->gameObject(), child);
  // The search upwards begins at the object itself, so the child finds its own component.
  EXPECT_EQ(child->GetComponentInParent<Recorder>()->gameObject(), child);
}

TEST_F(LifecycleTest, SceneReplacementKeepsSurvivors) {
  auto& e = w.engine();
  e.RegisterScene({1, "One", "", [](Scene& s) { s.CreateObject("FromOne")->AddComponent<Recorder>("one"); }});
  e.RegisterScene({2, "Two", "", [](Scene& s) { s.CreateObject("FromTwo"); }});
  ASSERT_TRUE(e.LoadSceneNow(1));
  auto* keeper = e.CreateObject("Keeper");
  auto* kchild = e.CreateObject("KeeperChild", keeper);
  // Only the child is marked, yet its root is kept as well.
  e.DontDestroyOnLoad(kchild);  // the whole tree survives
  Ref<GameObject> one(e.Find("FromOne"));
  ASSERT_TRUE(one);
  // LoadScene only asks for the change and reports whether the scene is known, unlike LoadSceneNow
  // above, which has built its objects by the time it returns.
  ASSERT_TRUE(e.LoadScene("Two"));
  EXPECT_TRUE(one);  // replaced at the end of the frame
  w.Frames(1);
  EXPECT_FALSE(one);
  EXPECT_EQ(e.activeScene().name(), "Two");
  EXPECT_NE(e.Find("FromTwo"), nullptr);
  // The same object as before, not a rebuilt one, so pointers to survivors stay good across the
  // change.
  EXPECT_EQ(e.Find("Keeper"), keeper);
  EXPECT_EQ(e.Find("Keeper/KeeperChild"), kchild);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "one:OnDestroy"), calls.end());
  EXPECT_FALSE(e.LoadScene(7));
}

TEST_F(LifecycleTest, FocusReachesComponentsAndLossSaves) {
  w.Create("A")->AddComponent<Recorder>("a");
  w.prefs().SetInt("x", 1);
  w.engine().NotifyFocus(false);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "a:Unfocus"), calls.end());
  // Losing focus writes the preferences at once, without waiting for a frame.
  EXPECT_EQ(w.prefs().pendingWrites(), 0u);
}

TEST_F(LifecycleTest, BatchDefersAwakeUntilEnd) {
  auto& e = w.engine();
  e.BeginBatch();
  auto* o = e.CreateObject("A");
  o->AddComponent<Recorder>("a");
  // Outside a batch, adding to an active object would already have called Awake.
  EXPECT_TRUE(calls.empty());
  e.EndBatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
}

TEST(TimeTest, DeltaIsCappedAndScaled) {
  TestWorld w;
  auto& t = w.engine().time();
  t.timeScale = 0.5f;
  // The step of 1 s is capped at 0.1 s and then halved by the scale to 0.05 s. Only the real time
  // since start-up keeps the full second.
  w.engine().Step(1.0f);  // a stall
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
  EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
  EXPECT_DOUBLE_EQ(t.realtimeSinceStartup, 1.0);
  t.timeScale = 0.0f;
  w.engine().Step(1.0f / 60);
  // With the scale at 0 the second step adds nothing to scaled time, while unscaled time grows by
  // its 1/60 s.
  EXPECT_NEAR(t.time, 0.05, 1e-6);
  EXPECT_NEAR(t.unscaledTime, 0.1 + 1.0 / 60, 1e-6);
}

class FixedCounter : public Component {
 public:
  int n = 0;
  void FixedUpdate() override { ++n; }
};

TEST(TimeTest, FixedStepsFollowScaledTime) {
  struct Case {
    float scale;
    int frames;
    int expectSteps;
  };
    // The first frame's steps run before the component has started, so it misses them.
  for (Case c : {Case{1.0f, 60, 119}, Case{0.0f, 60, 0}, Case{0.5f, 60, 59}, Case{0.05f, 600, 59}}) {
    TestWorld w;
    auto* f = w.Create("F")->AddComponent<FixedCounter>();
    w.engine().time().timeScale = c.scale;
    w.Frames(c.frames);
    // A second of frames at full scale gives about 120 steps, so half scale gives about 60. At
    // 0.05, 600 frames are ten seconds but only half a second of scaled time, again about 60. One
    // step either way is allowed.
    EXPECT_NEAR(f->n, c.expectSteps, 1) << "scale " << c.scale;
  }
}

TEST(InputTest, AxesAndEdges) {
  Input in;
  in.SetKey(Key::A, true);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.0f);
  EXPECT_TRUE(in.GetKeyDown(Key::A));
  // Ends the key-down edge but not the hold, so the key still reads as pressed afterwards.
  in.EndFrame();
  EXPECT_FALSE(in.GetKeyDown(Key::A));
  EXPECT_TRUE(in.GetKey(Key::A));
  in.SetKey(Key::Right, true);
  // A is still held, so left and right cancel out.
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f);
  // The stick reads -1 when pushed up, and the axis turns that into +1.
  in.SetPadAxis(PadAxis::LeftY, -1.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);
  in.SetPointerButton(true);
  EXPECT_TRUE(in.GetMouseButtonDown());
  // A pressed pointer also counts as one touch.
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_EQ(KeyFromName("space"), Key::Space);
  EXPECT_EQ(KeyFromName("F12"), Key::F12);
  EXPECT_EQ(KeyFromName("nope"), Key::Unknown);
}

}  // namespace
}  // namespace brim
