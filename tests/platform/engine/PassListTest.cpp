// The per-frame passes walk lists of the components that have each hook: the calls and
// their order must be those of a walk over every object, also when a hook changes the scene
// in the middle of a pass, and a subclass that does not name itself still gets its hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// Logs its hooks with the frame; `act` runs once, in the hook named by `when`.
class Probe : public Component {
  BRIM_COMPONENT(Probe)
 public:
  Probe(std::string id, std::string when = "", std::function<void(Probe&)> act = {})
      : id_(std::move(id)), when_(std::move(when)), act_(std::move(act)) {}
  void Start() override { Hook("Start"); }
  void FixedUpdate() override { Hook("Fixed"); }
  void Update() override { Hook("Update"); }
  void LateUpdate() override { Hook("Late"); }

 private:
  void Hook(const char* h) {
    Note(std::to_string(engine().time().frameCount) + " " + id_ + " " + h);
    if (act_ && when_ == h) std::exchange(act_, {})(*this);
  }
  std::string id_, when_;
  std::function<void(Probe&)> act_;
};

// Only Update of its own: the other passes never call it.
class UpdateOnly : public Component {
  BRIM_COMPONENT(UpdateOnly)
 public:
  void Update() override { Note(std::to_string(engine().time().frameCount) + " u Update"); }
};

// A subclass without its own BRIM_COMPONENT that adds a hook the base does not have.
class LateToo : public UpdateOnly {
 public:
  void LateUpdate() override { Note(std::to_string(engine().time().frameCount) + " late LateUpdate"); }
};

TEST(PassListTest, HooksAClassHasAreTheOnesCalled) {
  UpdateOnly u;
  EXPECT_EQ(u.Passes(), Component::kUpdatePass);
  TestWorld w;
  std::vector<std::string> log;
  g_log = &log;
  w.Create("A")->AddComponent<LateToo>();
  w.Frames(1);
  g_log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"1 u Update", "1 late LateUpdate"}));
}

struct MidPassCase {
  const char* name;
  const char* when;                              // hook of probe "b" (second object) that acts
  std::function<void(Probe&, std::vector<GameObject*>&)> act;
  std::vector<std::string> want;                 // the first two frames' log, fixed steps off
};

class MidPassTest : public ::testing::TestWithParam<MidPassCase> {};

// Three objects a, b, c, one probe each; b's hook changes the scene.
TEST_P(MidPassTest, SameCallsAsAFullWalk) {
  const MidPassCase& p = GetParam();
  TestWorld w;
  w.engine().time().fixedDeltaTime = 10.0f;  // no fixed steps in these two frames
  std::vector<std::string> log;
  g_log = &log;
  std::vector<GameObject*> objs = {w.Create("a"), w.Create("b"), w.Create("c")};
  objs[0]->AddComponent<Probe>("a");
  objs[1]->AddComponent<Probe>("b", p.when, [&](Probe& self) { p.act(self, objs); });
  objs[2]->AddComponent<Probe>("c");
  w.Frames(2);
  g_log = nullptr;
  EXPECT_EQ(log, p.want);
}

const std::vector<std::string> kQuiet = {"1 a Start",  "1 b Start",  "1 c Start", "1 a Update", "1 b Update",
                                         "1 c Update", "1 a Late",   "1 b Late",  "1 c Late",   "2 a Update",
                                         "2 b Update", "2 c Update", "2 a Late",  "2 b Late",   "2 c Late"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MidPassTest,
    ::testing::Values(
        MidPassCase{"Nothing", "", [](Probe&, std::vector<GameObject*>&) {}, kQuiet},
        // A component added to a later object during the start pass starts in that pass.
        MidPassCase{"AddLaterInStart", "Start",
                    [](Probe&, std::vector<GameObject*>& o) { o[2]->AddComponent<Probe>("n"); },
                    {"1 a Start", "1 b Start", "1 c Start", "1 n Start", "1 a Update", "1 b Update", "1 c Update",
                     "1 n Update", "1 a Late", "1 b Late", "1 c Late", "1 n Late", "2 a Update", "2 b Update",
                     "2 c Update", "2 n Update", "2 a Late", "2 b Late", "2 c Late", "2 n Late"}},
        // Added to an earlier object: the start pass has gone past it.
        MidPassCase{"AddEarlierInStart", "Start",
                    [](Probe&, std::vector<GameObject*>& o) { o[0]->AddComponent<Probe>("n"); },
                    {"1 a Start", "1 b Start", "1 c Start", "1 a Update", "1 b Update", "1 c Update", "1 a Late",
                     "1 b Late", "1 c Late", "2 n Start", "2 a Update", "2 n Update", "2 b Update", "2 c Update",
                     "2 a Late", "2 n Late", "2 b Late", "2 c Late"}},
        // A new object during Update: nothing of it runs before the next frame's start pass.
        MidPassCase{"CreateInUpdate", "Update",
                    [](Probe& self, std::vector<GameObject*>&) {
                      self.engine().CreateObject("d")->AddComponent<Probe>("d");
                    },
                    {"1 a Start", "1 b Start", "1 c Start", "1 a Update", "1 b Update", "1 c Update", "1 a Late",
                     "1 b Late", "1 c Late", "2 d Start", "2 a Update", "2 b Update", "2 c Update", "2 d Update",
                     "2 a Late", "2 b Late", "2 c Late", "2 d Late"}},
        // Destroying the next object during Update: its Update is skipped, the walk goes on.
        MidPassCase{"DestroyNextInUpdate", "Update",
                    [](Probe& self, std::vector<GameObject*>& o) { self.engine().Destroy(o[2]); },
                    {"1 a Start", "1 b Start", "1 c Start", "1 a Update", "1 b Update", "1 a Late", "1 b Late",
                     "2 a Update", "2 b Update", "2 a Late", "2 b Late"}}),
    [](const ::testing::TestParamInfo<MidPassCase>& i) { return std::string(i.param.name); });

// A sibling after a component that destroys their object still gets that pass's call, as
// the object passed its checks when the walk reached it.
TEST(PassListTest, SiblingOfSelfDestroyKeepsItsUpdate) {
  TestWorld w;
  std::vector<std::string> log;
  g_log = &log;
  GameObject* o = w.Create("a");
  o->AddComponent<Probe>("x", "Update", [](Probe& self) { self.engine().Destroy(self.gameObject()); });
  o->AddComponent<Probe>("y");
  w.Frames(2);
  g_log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"1 x Start", "1 y Start", "1 x Update", "1 y Update"}));
}

}  // namespace
}  // namespace brim
