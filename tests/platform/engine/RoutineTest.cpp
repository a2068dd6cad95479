// Routines: scaled and real-time waits, frames, conditions, nesting and the stop rules.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Every routine here writes to the log as it passes a point, so the tests can check both whether
// it got there and in what order.
class Runner : public Component {
 public:
  std::vector<std::string> log;
  bool flag = false;
  Routine Scaled(float s) {
    co_await Wait{s};
    log.push_back("scaled");
  }
  Routine Real(float s) {
    co_await WaitRealtime{s};
    log.push_back("real");
  }
  Routine Frames() {
    // Logged before the first co_await, so it shows how far a routine runs inside StartCoroutine
    // itself.
    log.push_back("f0");
    co_await NextFrame{};
    log.push_back("f1");
    co_await NextFrame{};
    log.push_back("f2");
  }
  Routine WaitFlag() {
    co_await Until{[this] { return flag; }};
    log.push_back("flag");
  }
  Routine Child() {
    log.push_back("child-start");
    co_await Wait{0.5f};
    log.push_back("child-end");
  }
  Routine Parent() {
    log.push_back("parent-start");
    co_await Child();
    log.push_back("parent-end");
  }
  Routine Instant() {
    log.push_back("instant");
    co_return;
  }
  Routine ZeroWait() {
    co_await Wait{0.0f};
    log.push_back("zero");
  }
};

struct RoutineFixture : ::testing::Test {
  TestWorld w;
  Runner* r = nullptr;
  void SetUp() override { r = w.Create("R")->AddComponent<Runner>(); }
};

TEST_F(RoutineFixture, ScaledWaitEndsOnTheFrameItsTimeIsReached) {
  r->StartCoroutine(r->Scaled(1.0f));
  // 59 frames fall just short of the one-second wait and the 60th reaches it, so a frame of the
  // test world lasts a sixtieth of a second.
  w.Frames(59);
  EXPECT_TRUE(r->log.empty());
  w.Frames(1);
  EXPECT_EQ(r->log, std::vector<std::string>{"scaled"});
}

TEST_F(RoutineFixture, TimeScaleZeroFreezesScaledButNotRealtimeWaits) {
  w.engine().time().timeScale = 0.0f;
  r->StartCoroutine(r->Scaled(0.5f));
  r->StartCoroutine(r->Real(0.5f));
  // Two seconds of real time pass but no scaled time, so the scaled wait still has its full 0.5
  // seconds to go when the scale returns to 1.
  w.Run(2.0f);
  EXPECT_EQ(r->log, std::vector<std::string>{"real"});
  w.engine().time().timeScale = 1.0f;
  w.Run(0.5f);
  EXPECT_EQ(r->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineFixture, NoWaitEndsBeforeTheNextFrame) {
  r->StartCoroutine(r->ZeroWait());
  r->StartCoroutine(r->Frames());
  EXPECT_EQ(r->log, std::vector<std::string>{"f0"});
  w.Frames(1);
  // A wait of zero still lasts until the next frame. Routines due in the same frame resume in the
  // order they were started, hence "zero" before "f1".
  EXPECT_EQ(r->log, (std::vector<std::string>{"f0", "zero", "f1"}));
  w.Frames(1);
  EXPECT_EQ(r->log.back(), "f2");
}

TEST_F(RoutineFixture, UntilAndNestedRoutines) {
  r->StartCoroutine(r->WaitFlag());
  r->StartCoroutine(r->Parent());
  EXPECT_EQ(r->log, (std::vector<std::string>{"parent-start", "child-start"}));
  w.Run(0.5f);
  // One frame beyond the child's 0.5 seconds leaves room for the parent to resume after its child
  // has ended.
  w.Frames(1);
  EXPECT_EQ(r->log.back(), "parent-end");
  r->flag = true;
  w.Frames(1);
  EXPECT_EQ(r->log.back(), "flag");
  auto h = r->StartCoroutine(r->Instant());
  // The routine never waits, so it has finished by the time StartCoroutine returns its handle.
  EXPECT_FALSE(w.engine().routines().IsRunning(h));
}

// Disabling the component is the one act that lets the routine finish; the others end it for good.
TEST_F(RoutineFixture, StopRules) {
  struct Case {
    const char* name;
    void (*act)(TestWorld&, Runner*, RoutineHandle);
    bool expectRan;
  };
  const Case cases[] = {
      {"stop by handle", [](TestWorld&, Runner* r, RoutineHandle h) { r->StopCoroutine(h); }, false},
      {"stop all", [](TestWorld&, Runner* r, RoutineHandle) { r->StopAllCoroutines(); }, false},
      {"deactivate object", [](TestWorld&, Runner* r, RoutineHandle) { r->gameObject()->SetActive(false); }, false},
      {"deactivate parent", [](TestWorld&, Runner* r, RoutineHandle) { r->gameObject()->parent()->SetActive(false); }, false},
      {"disable component", [](TestWorld&, Runner* r, RoutineHandle) { r->SetEnabled(false); }, true},
      {"destroy object", [](TestWorld& w, Runner* r, RoutineHandle) { w.engine().Destroy(r->gameObject()); }, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto* parent = w.Create("P");
    auto* r = w.Create("R", parent)->AddComponent<Runner>();
    std::vector<std::string>* log = &r->log;
    // The reference turns false once the object is destroyed, so r itself must not be used after
    // the act.
    Ref<Runner> ref(r);
    auto h = r->StartCoroutine(r->Scaled(0.5f));
    c.act(w, r, h);
    if (!ref) log = nullptr;
    // Switches the objects back on before time runs, so a routine that was merely paused would now
    // finish and fail the case.
    if (ref && !ref->gameObject()->activeInHierarchy()) {
      ref->gameObject()->SetActive(true);
      if (ref->gameObject()->parent()) ref->gameObject()->parent()->SetActive(true);
    }
    w.Run(1.0f);
    bool ran = ref && !ref->log.empty();
    EXPECT_EQ(ran, c.expectRan) << c.name;
    (void)log;
  }
}

// An inactive object yields an empty handle and a warning in the log, not a routine that begins
// later.
TEST_F(RoutineFixture, StartOnInactiveObjectIsRefused) {
  r->gameObject()->SetActive(false);
  auto h = r->StartCoroutine(r->Scaled(0.1f));
  EXPECT_FALSE(h);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Routine not started"));
}

}  // namespace
}  // namespace brim
