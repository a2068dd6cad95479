#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/TransitionController.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Panels of 1000 units sliding at 5000 units/s: each slide takes 0.2 s.
struct Curtain : ::testing::Test {
  TestWorld w;
  TransitionController* tc = nullptr;
  RectTransform *y1, *y2, *b1, *b2;
  GameObject* cover;
  int fired = 0;

  void SetUp() override {
    auto* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto panel = [&](const char* n) {
      auto* rt = w.Create(n, canvas)->AddComponent<RectTransform>();
      rt->anchoredPosition = {0.0f, 40.0f};
      return rt;
    };
    y1 = panel("Y1"), y2 = panel("Y2"), b1 = panel("B1"), b2 = panel("B2");
    cover = w.Create("Cover", canvas);
    w.engine().BeginBatch();
    auto* o = w.Create("Transition");
    tc = o->AddComponent<TransitionController>();
    tc->yellowImage1 = y1;
    tc->yellowImage2 = y2;
    tc->blueImage1 = b1;
    tc->blueImage2 = b2;
    tc->yellowMoveSpeed = tc->blueMoveSpeed = 5000.0f;
    tc->ForceCurtains = cover;
    w.engine().EndBatch();
    tc->OnTransitionComplete.AddListener([this] { ++fired; });
  }
  bool Closed(RectTransform* a, RectTransform* b) { return a->anchoredPosition.x == 0.0f && b->anchoredPosition.x == 0.0f; }
};

TEST_F(Curtain, PanelsRestAtTheirOffsetsKeepingHeight) {
  EXPECT_EQ(y1->anchoredPosition, glm::vec2(-1000.0f, 40.0f));
  EXPECT_EQ(y2->anchoredPosition, glm::vec2(1000.0f, 40.0f));
  EXPECT_EQ(tc->blue1StartPos, glm::vec2(-1000.0f, 40.0f));
}

TEST_F(Curtain, InSceneCurtainClosesPausesAndOpensOnce) {
  tc->Transition();
  EXPECT_TRUE(tc->isTransitioning);
  EXPECT_FLOAT_EQ(y1->anchoredPosition.x, -1000.0f);  // first frame placed at once
  w.Run(0.1f);
  EXPECT_NEAR(y1->anchoredPosition.x, -500.0f, 1.0f);
  EXPECT_NEAR(y2->anchoredPosition.x, 500.0f, 1.0f);
  tc->Transition();  // ignored: the running one is not restarted
  w.Run(0.15f);
  EXPECT_TRUE(Closed(y1, y2));
  EXPECT_FLOAT_EQ(b1->anchoredPosition.x, -1000.0f);  // blue still waiting its delay
  w.Run(1.2f);
  EXPECT_FALSE(tc->isTransitioning);
  EXPECT_EQ(y1->anchoredPosition, tc->yellow1StartPos);
  EXPECT_EQ(b2->anchoredPosition, tc->blue2StartPos);
  EXPECT_EQ(fired, 0);  // only the scene-load curtain announces
}

TEST_F(Curtain, SceneLoadFiresOnceWhenBluePairCloses) {
  tc->TransitionForSceneLoad();
  w.Run(0.25f);
  EXPECT_TRUE(Closed(y1, y2));
  EXPECT_EQ(fired, 0);
  w.Run(0.3f);  // blue: 0.3 s delay + 0.2 s slide + the closing frame
  EXPECT_TRUE(Closed(b1, b2));
  EXPECT_EQ(fired, 1);
  int late = 0;
  tc->OnTransitionComplete.AddListener([&] { ++late; });
  w.Run(2.0f);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(late, 0);
  EXPECT_TRUE(tc->isTransitioning);  // stays closed until the scene goes
  tc->Transition();
  w.Run(1.0f);
  EXPECT_TRUE(Closed(y1, y2));
}

TEST_F(Curtain, TimeScaleZeroFreezesTheCurtain) {
  tc->TransitionForSceneLoad();
  w.Run(0.1f);
  float x = y1->anchoredPosition.x;
  w.engine().time().timeScale = 0.0f;
  w.Run(3.0f);
  EXPECT_FLOAT_EQ(y1->anchoredPosition.x, x);
  EXPECT_EQ(fired, 0);
  w.engine().time().timeScale = 1.0f;
  w.Run(1.0f);
  EXPECT_EQ(fired, 1);
}

TEST_F(Curtain, OpeningCurtainStartsFromClosedAndHidesTheCover) {
  tc->TransitionForSceneExit();
  EXPECT_TRUE(w.log().Contains("TransitionForSceneExit"));
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_FLOAT_EQ(b1->anchoredPosition.x, 0.0f);       // blue jumps to the centre at once
  EXPECT_FLOAT_EQ(y1->anchoredPosition.x, -1000.0f);   // yellow waits its delay at rest
  w.Run(0.3f);
  w.Frames(1);
  // ...and then starts from the centre: at most one frame of sliding (83 units) from 0.
  EXPECT_NEAR(y1->anchoredPosition.x, 0.0f, 84.0f);
  w.Run(0.5f);
  EXPECT_FALSE(tc->isTransitioning);
  EXPECT_EQ(y1->anchoredPosition, tc->yellow1StartPos);
  tc->TransitionForSceneExit();
  EXPECT_EQ(w.log().Count("TransitionForSceneExit"), 2);  // every request logs its name
}

}  // namespace
}  // namespace brim
