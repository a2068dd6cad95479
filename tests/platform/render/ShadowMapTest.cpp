// The sun's shadow maps kept from frame to frame: what a renderer draws after many frames of
// scrolling, of moving casters and of still ones changing must be what a renderer drawing
// that frame from nothing shows, and it must redraw only what changed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"

namespace brim::test {
namespace {

constexpr int kMap = 256;          // texels a side
constexpr float kDistance = 20.0f;  // a 20 m square: 7.8 cm texels
constexpr long kWindow = static_cast<long>(kMap) * kMap;

// Pixels of `a` with no pixel of like colour in `b` within `reach` pixels. Maps drawn in other
// pieces round a shadow's edge by up to a texel either way (3 px here); a strip of the map
// drawn wrong or not at all is a band far wider.
int Unmatched(const brim::Image& a, const brim::Image& b, int reach) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) {
          const int bx = x + dx, by = y + dy;
          found = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() &&
                  Distance(a.At(x, y), glm::vec4(b.At(bx, by)) / 255.0f) <= 2;
        }
      if (!found) ++n;
    }
  return n;
}
int Differing(const brim::Image& a, const brim::Image& b, int reach = 0) {
  return std::max(Unmatched(a, b, reach), Unmatched(b, a, reach));
}
// Filtered edges rounded another way leave a few dozen pixels unmatched; a strip not drawn
// leaves thousands.
constexpr int kEdgeJitter = 150;

class ShadowMapTest : public RenderTest {
 protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    if (!window_) return;
    std::string error;
    fresh_ = Renderer3D::Create(&error);
    ground_ = Mesh::Create(MeshBuilder::Plane({400, 400}, 8), &error);
    if (!fresh_ || !ground_) setupError_ = error;
  }
  static void TearDownTestSuite() {
    ground_.reset();
    fresh_.reset();
    RenderTest::TearDownTestSuite();
  }
  void SetUp() override {
    RenderTest::SetUp();
    std::string error;
    ASSERT_TRUE(renderer_->SetShadowMap(kMap, 1, &error)) << error;
    ASSERT_TRUE(fresh_->SetShadowMap(kMap, 1, &error)) << error;
    for (int i = 0; i < 30; ++i)
      posts.push_back(glm::scale(glm::translate(glm::mat4(1.0f), {-30.0f + 3.0f * static_cast<float>(i), 1.0f, 1.0f}),
                                 {0.8f, 2.0f, 0.8f}));
  }
  void TearDown() override {
    if (window_) renderer_->SetShadowMap(0, 0, nullptr);
  }

  // Looking steeply down at x, so everything in view lies well inside the maps' window.
  static FrameParams Camera(float x, float shadows = kDistance) {
    FrameParams p = Params();
    p.view = glm::lookAt(glm::vec3(x, 12.0f, -4.0f), glm::vec3(x, 0.0f, 1.0f), glm::vec3(0, 1, 0));
    p.projection = glm::perspective(glm::radians(30.0f), float(kWidth) / float(kHeight), 0.5f, 100.0f);
    p.lightDirection = {-0.5f, -1.0f, -0.4f};
    p.shadowDistance = shadows;
    return p;
  }
  // Ground and posts stand still; the car (a box) moves when asked.
  void World(Renderer3D& r, const FrameParams& p, const glm::mat4* car) {
    r.BeginFrame(p, kWidth, kHeight);
    MeshMaterial still;
    still.colour = {0.8f, 0.8f, 0.8f, 1};
    still.stationary = true;
    r.Draw(*ground_, glm::mat4(1.0f), still);
    still.colour = {0.3f, 0.4f, 0.9f, 1};
    for (const glm::mat4& m : posts) r.Draw(*box_, m, still);
    if (car) {
      MeshMaterial paint;
      paint.colour = {0.9f, 0.2f, 0.1f, 1};
      r.Draw(*box_, *car, paint);
    }
    r.EndFrame();
  }
  // The same frame from a renderer whose maps start empty.
  brim::Image Fresh(const FrameParams& p, const glm::mat4* car) {
    fresh_->SetShadowMap(0, 0, nullptr);
    fresh_->SetShadowMap(kMap, 1, nullptr);
    World(*fresh_, p, car);
    return Frame();
  }

  std::vector<glm::mat4> posts;
  static inline std::unique_ptr<Renderer3D> fresh_;
  static inline std::unique_ptr<Mesh> ground_;
};

TEST_F(ShadowMapTest, ScrollingAndMovingLookAsDrawnFromNothing) {
  // The view drives 36 m along the posts, past where the map wraps around, with a car beside
  // it; now and then the picture is checked against one drawn from nothing.
  int shown = 0;
  for (int i = 0; i <= 120; ++i) {
    const float x = -18.0f + 0.3f * static_cast<float>(i);
    const glm::mat4 car = glm::scale(glm::translate(glm::mat4(1.0f), {x + 1.0f, 0.6f, 2.5f}), {1.8f, 1.2f, 4.0f});
    const FrameParams p = Camera(x);
    World(*renderer_, p, &car);
    if (i % 30 != 0) continue;
    SCOPED_TRACE("frame " + std::to_string(i));
    const brim::Image kept = Frame();
    EXPECT_LT(Differing(kept, Fresh(p, &car), 3), kEdgeJitter);
    World(*fresh_, Camera(x, 0.0f), &car);
    shown += Differing(kept, Frame());
  }
  EXPECT_GT(shown, 1000) << "the scene shows too little shadow for the check to mean anything";
}

TEST_F(ShadowMapTest, RedrawsOnlyWhatChanged) {
  struct Step {
    const char* what;
    float cameraX;
    bool movePost;
    bool withCar;
    long stillAtLeast, stillAtMost;
    bool carDrawn;
  };
  const Step steps[] = {
      {"the first frame draws the whole window", 0.0f, false, false, kWindow, kWindow, false},
      {"the same frame again draws nothing", 0.0f, false, false, 0, 0, false},
      {"a view moved by less than a step keeps the map", 0.3f, false, false, 0, 0, false},
      {"a view moved farther draws the strip it moved onto", 3.0f, false, false, 1, kWindow / 4, false},
      {"a car draws only into the moving map", 3.0f, false, true, 0, 0, true},
      {"a still thing that moved redraws the window", 3.0f, true, true, kWindow, kWindow, true},
      {"a jump farther than the window draws it anew", 60.0f, true, true, kWindow, kWindow, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.movePost) posts[10] = glm::translate(posts[10], {0.0f, 0.0f, 0.5f});
    const glm::mat4 car = glm::translate(glm::mat4(1.0f), {s.cameraX, 0.6f, 2.0f});
    World(*renderer_, Camera(s.cameraX), s.withCar ? &car : nullptr);
    const RenderStats& st = renderer_->stats();
    EXPECT_GE(st.stillShadowTexels, s.stillAtLeast);
    EXPECT_LE(st.stillShadowTexels, s.stillAtMost);
    if (s.carDrawn) {
      EXPECT_GT(st.movingShadowTexels, 0);
      EXPECT_LT(st.movingShadowTexels, kWindow / 8) << "a car needs only the box around it";
    } else {
      EXPECT_EQ(st.movingShadowTexels, 0);
    }
  }
}

TEST_F(ShadowMapTest, AMovingCasterLeavesNoShadowBehind) {
  // A car crosses the view and leaves it: its old shadows must go with it.
  const FrameParams p = Camera(0.0f);
  for (int i = 0; i < 20; ++i) {
    const glm::mat4 car = glm::translate(glm::mat4(1.0f), {-3.0f + 0.4f * static_cast<float>(i), 0.6f, 2.0f});
    World(*renderer_, p, &car);
  }
  World(*renderer_, p, nullptr);
  EXPECT_LT(Differing(Frame(), Fresh(p, nullptr), 3), kEdgeJitter);
}

}  // namespace
}  // namespace brim::test
