// The loading-screen kit: the bar follows the share built, the switch waits for the build
// and the minimum time, and exact frame counts.
#include "platform/services/LoadingScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brim-loading-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
    e().SetContentDir(dir.string());
    SceneFile::ClearCache();
    // 30 objects: ten roots of three.
    std::string objects;
    for (int i = 0; i < 10; ++i)
      objects += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
                 R"(", "children": [{"name": "A"}, {"name": "B"}]})";
    std::ofstream(dir / "scenes/next.json") << R"({"objects": [)" + objects + "]}";
    e().RegisterScene({3, "Next", "scenes/next.json", nullptr});

    GameObject* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    screen = w.Create("Loading", canvas);
    screen->SetActive(false);
    bar = w.Create("Bar", screen)->AddComponent<UIImage>();
    bar->type = UIImage::Type::Filled;
    label = w.Create("Percent", screen)->AddComponent<Text>();
    kit = w.Create("Kit")->AddComponent<LoadingScreen>();
    kit->screen = screen;
    kit->progressBar = bar;
    kit->progressText = label;
    kit->objectsPerFrame = 10;
    kit->minimumSeconds = 0.5f;
    w.Frames(1);
  }
  void TearDown() override { fs::remove_all(dir); }
  Engine& e() { return w.engine(); }
  bool Switched() { return e().activeScene().name() == "Next"; }

  TestWorld w;
  fs::path dir;
  GameObject* screen;
  UIImage* bar;
  Text* label;
  LoadingScreen* kit;
};

TEST_F(LoadingScreenTest, TheBarShowsTheShareBuiltAndTheSwitchWaitsForTheMinimumTime) {
  ASSERT_TRUE(kit->LoadScene("Next"));
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_EQ(label->plainText(), "0%");
  const float want[] = {10.0f / 30, 20.0f / 30, 1.0f};
  for (float share : want) {
    w.Frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), share);
  }
  EXPECT_EQ(label->plainText(), "100%");
  EXPECT_EQ(kit->buildFrames(), 3);
  // Built after 3 frames, but up for 0.5 s: the switch comes at the end of frame 30.
  w.Frames(26);
  EXPECT_FALSE(Switched());
  w.Frames(1);
  EXPECT_TRUE(Switched());
  EXPECT_EQ(e().activeScene().objects().size(), 30u);
}

TEST_F(LoadingScreenTest, ASlowBuildSwitchesTheFrameItIsDoneEvenWhilePaused) {
  kit->objectsPerFrame = 1;
  kit->minimumSeconds = 0.1f;
  e().time().timeScale = 0.0f;  // a paused game does not hold the switch
  kit->LoadScene("Next");
  w.Frames(29);
  EXPECT_FALSE(Switched());
  EXPECT_LT(kit->progress(), 1.0f);
  w.Frames(1);
  EXPECT_TRUE(Switched());
}

TEST_F(LoadingScreenTest, AStalledFrameCountsInFullTowardsTheMinimumTime) {
  kit->LoadScene("Next");
  w.Frames(3);  // built
  // One draw takes half a second: game time advances at most maximumDeltaTime, the wall clock does not wait.
  e().Step(0.5f);
  EXPECT_TRUE(Switched());
}

TEST_F(LoadingScreenTest, ASecondLoadIsIgnoredAndAnUnknownSceneChangesNothing) {
  EXPECT_FALSE(kit->LoadScene("Elsewhere"));
  EXPECT_FALSE(kit->loading());
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_TRUE(kit->LoadScene("Next"));
  EXPECT_FALSE(kit->LoadScene("Next"));
  EXPECT_TRUE(w.log().Contains("already loading 'Next'"));
  w.Run(1.0f);
  EXPECT_TRUE(Switched());
  EXPECT_EQ(e().sceneLoadCount(), 1);
}

// Built ahead unseen: the load asked for after the build switches at the end of its own frame
// with no screen; asked for halfway, the screen shows the rest and its minimum time counts.
TEST_F(LoadingScreenTest, APreparedSceneSwitchesAtOnceOnceBuilt) {
  EXPECT_FALSE(kit->Prepare("Nowhere"));
  ASSERT_TRUE(kit->Prepare("Next"));
  EXPECT_FALSE(kit->loading());
  w.Frames(10);
  EXPECT_FALSE(Switched()) << "prepared only";
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_FALSE(kit->Prepare("Next"));
  EXPECT_FALSE(kit->Prepare("Elsewhere"));
  ASSERT_TRUE(kit->LoadScene("Next"));
  EXPECT_FALSE(screen->activeSelf());
  w.Frames(1);
  EXPECT_TRUE(Switched());
  EXPECT_EQ(e().activeScene().objects().size(), 30u);
  EXPECT_EQ(e().sceneLoadCount(), 1);
}

TEST_F(LoadingScreenTest, APreparedSceneAskedForHalfwayShowsTheScreenForTheRest) {
  ASSERT_TRUE(kit->Prepare("Next"));
  w.Frames(3);  // two frames left alone, then one step of ten objects
  ASSERT_TRUE(kit->LoadScene("Next"));
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_FLOAT_EQ(bar->fillAmount(), 10.0f / 30);
  w.Frames(2);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_FALSE(Switched()) << "the screen stays up its minimum time";
  w.Run(0.5f);
  EXPECT_TRUE(Switched());
}

}  // namespace
}  // namespace brim
