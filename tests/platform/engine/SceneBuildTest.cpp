// Scenes built over several frames: the same objects, order and references as a load in one
// go, nothing awake before the switch, errors at the switch, and the running scene unharmed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

// Filled by the Wakers themselves in the order they wake, since a scene read from a file hands the
// test no pointers to them. Clear it just before the load being measured, or the fixture's own
// Waker shows up in the list.
std::vector<std::string> g_woken;

// Notes its Awake and the object it refers to (resolved before any Awake).
class Waker : public Component {
  BRIM_COMPONENT(Waker)
 public:
  Ref<GameObject> other;
  Event onPoke;
  // The names here are the keys the scene files use, so renaming one means changing the JSON in
  // SetUp as well.
  void Describe(Fields& f) override {
    f.Field("other", other);
    f.Field("onPoke", onPoke);
  }
  void Methods(MethodTable& m) override { m.Add("Poke", [this] { ++pokes; }); }
  // An entry is the object's path, plus ">" and the target's name when the reference is set:
  // "Camera>Popup". A reference still unset at this point would lose the second half and so show
  // up in the comparison.
  void Awake() override { g_woken.push_back(gameObject()->Path() + (other ? ">" + other->name : "")); }
  void Update() override { ++updates; }
  int pokes = 0;
  int updates = 0;
};

class SceneBuildTest : public ::testing::Test {
 protected:
  // Each test gets a content directory of its own, named after the process and the test, so
  // parallel runs don't overwrite each other's files.
  void SetUp() override {
    ComponentRegistry::Register<Waker>();
    dir = fs::temp_directory_path() / ("brim-scenebuild-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "prefabs");
    fs::create_directories(dir / "scenes");
    e().SetContentDir(dir.string());
    // The tests use the same relative paths under different directories, so a file cached by an
    // earlier test must not be served here.
    SceneFile::ClearCache();
    g_woken.clear();
    // 2 + (1 + 4) + 1 + (include: 2 + 1 extra child) = 11 objects; the first root refers to
    // the last, and the include's override reaches a child it brings.
    Write("prefabs/card.json", R"({"name": "Card", "components": [{"type": "Waker"}],
                                   "children": [{"name": "Face", "components": [{"type": "Waker"}]}]})");
    Write("scenes/menu.json", R"({"objects": [
      {"name": "Camera", "components": [{"type": "Waker", "other": {"ref": "Popup"},
                                          "onPoke": [{"target": "Popup", "method": "Poke"}]}],
       "children": [{"name": "Lens"}]},
      {"name": "Canvas", "children": [
        {"name": "Title", "components": [{"type": "Waker"}]},
        {"name": "Row", "children": [{"name": "A"}, {"name": "B"}]}]},
      {"name": "Popup", "components": [{"type": "Waker"}]},
      {"include": "prefabs/card.json", "name": "Card1", "children": [{"name": "Badge"}],
       "overrides": {"Face": {"other": {"ref": "Canvas/Title"}}}}
    ]})");
    e().RegisterScene({7, "Menu", "scenes/menu.json", nullptr});
    e().RegisterScene({8, "Broken", "scenes/broken.json", nullptr});
    // X is valid and stands before the faulty Y, so the error appears only after part of the scene
    // could be built.
    Write("scenes/broken.json", R"({"objects": [{"name": "X"}, {"name": "Y", "components": [{"type": "Nope"}]}]})");
    old = w.Create("Old")->AddComponent<Waker>();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  Engine& e() { return w.engine(); }
  // Full paths in the scene's own order, so comparing two lists checks names, nesting and order at
  // once.
  std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (auto& o : e().activeScene().objects()) out.push_back(o->Path());
    return out;
  }

  TestWorld w;
  fs::path dir;
  // Points into the scene that was active when it was created. After a scene switch it must be set
  // again before it is read.
  Waker* old = nullptr;
};

// Loads Menu in one go first and keeps its paths and wake order as the reference, then builds the
// same scene in steps beside another one and compares the two.
TEST_F(SceneBuildTest, StepsBuildWhatALoadInOneGoBuilds) {
  g_woken.clear();
  ASSERT_TRUE(e().LoadSceneNow("Menu"));
  const std::vector<std::string> paths = Paths(), woken = g_woken;
  ASSERT_EQ(paths.size(), 11u);
  e().RegisterScene({9, "Boot", "", nullptr});
  // Leaves Menu, so that finding no "Canvas" during the build really means the new one is hidden,
  // not that the old one is gone.
  e().LoadSceneNow("Boot");  // the scene the build runs beside
  old = w.Create("Old")->AddComponent<Waker>();
  g_woken.clear();

  auto build = e().BuildSceneInSteps("Menu");
  ASSERT_NE(build, nullptr);
  std::vector<float> shares;
  int steps = 0;
  // Step returns true once the build is finished, so the body runs only after unfinished steps: 4
  // of 11, then 8 of 11. The third call adds the include's three objects and ends the loop.
  while (!build->Step(4)) {
    shares.push_back(build->progress());
    ++steps;
    // A frame between steps lets the running scene update, and would expose a half-built object
    // that wakes early.
    w.Frames(1);
  }
  // Four objects a step, then the include comes whole: the share climbs, short of full.
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_FLOAT_EQ(shares[0], 4.0f / 11.0f);
  EXPECT_FLOAT_EQ(shares[1], 8.0f / 11.0f);
  EXPECT_FLOAT_EQ(build->progress(), 1.0f);
  EXPECT_TRUE(g_woken.empty()) << "nothing wakes before the switch";
  EXPECT_EQ(e().Find("Canvas"), nullptr) << "the built scene is not visible yet";
  EXPECT_GT(old->updates, 0) << "the running scene kept running";

  ASSERT_TRUE(e().ActivateBuilt(std::move(build)));
  w.Frames(1);
  EXPECT_EQ(e().activeScene().name(), "Menu");
  EXPECT_TRUE(e().lastSceneLoadOk());
  EXPECT_EQ(Paths(), paths);
  EXPECT_EQ(g_woken, woken);
  // Equal lists alone would also pass if both loads had lost the reference, so the expected entry
  // is spelled out.
  EXPECT_EQ(g_woken.front(), "Camera>Popup");
  auto* cam = e().Find("Camera")->GetComponent<Waker>();
  // Shows that the listener written in the JSON is bound to the Popup of the built scene, and
  // bound only once.
  cam->onPoke.Invoke();
  EXPECT_EQ(e().Find("Popup")->GetComponent<Waker>()->pokes, 1);
}

TEST_F(SceneBuildTest, ABrokenFileSwitchesToAnEmptySceneAndLogsItsErrors) {
  auto build = e().BuildSceneInSteps("Broken");
  while (!build->Step(1)) w.Frames(1);
  // The hand-over succeeds even though the file has errors. The failure shows afterwards, in
  // lastSceneLoadOk and the log.
  ASSERT_TRUE(e().ActivateBuilt(std::move(build)));
  w.Frames(1);
  EXPECT_EQ(e().activeScene().name(), "Broken");
  // Not even the valid X is kept.
  EXPECT_TRUE(e().activeScene().objects().empty());
  EXPECT_FALSE(e().lastSceneLoadOk());
  EXPECT_TRUE(w.log().Contains("unknown component type 'Nope'"));
}

TEST_F(SceneBuildTest, UnfinishedOrUnknownBuildsAreRefusedAndALaterLoadWins) {
  EXPECT_EQ(e().BuildSceneInSteps("Nowhere"), nullptr);
  EXPECT_TRUE(w.log().Contains("Scene 'Nowhere' is not in the scene table"));
  auto half = e().BuildSceneInSteps("Menu");
  // Two of eleven objects, so the build is far from finished when it is handed over.
  half->Step(2);
  EXPECT_FALSE(e().ActivateBuilt(std::move(half)));
  w.Frames(1);
  EXPECT_NE(e().activeScene().name(), "Menu");

  auto build = e().BuildSceneInSteps("Menu");
  // The allowance of 100 is larger than the whole scene, and no frame runs between the calls.
  while (!build->Step(100)) {
  }
  e().ActivateBuilt(std::move(build));
  // Requested after the finished build was handed over but before a frame has run, so both compete
  // for the same switch.
  e().LoadScene("Broken");
  w.Frames(1);
  EXPECT_EQ(e().activeScene().name(), "Broken");
}

}  // namespace
}  // namespace brim
