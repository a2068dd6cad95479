// The world drawn from scene-view data: which camera is the main one, primitives and generated
// meshes (uploaded again when they change), the track builder's meshes, the black-and-white
// filter on the camera and a camera drawing into a named target.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "RenderFixture.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/MeshData.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"
#include "platform/vehicle/CarCamera.h"
#include "support/TestWorld.h"

namespace brim::test {
namespace {

struct ViewCase {
  const char* name;
  // Builds cameras; returns the object whose camera should be the main view (null: none).
  std::function<GameObject*(TestWorld&)> build;
};

Camera* CameraAt(TestWorld& w, const char* name, int depth, glm::vec3 pos) {
  GameObject* o = w.Create(name);
  o->transform().localPosition = pos;
  auto* c = o->AddComponent<Camera>();
  c->depth = depth;
  return c;
}

TEST(SceneRendererViewTest, TheMainViewIsTheDeepestActiveScreenCamera) {
  const ViewCase cases[] = {
      {"no camera", [](TestWorld&) -> GameObject* { return nullptr; }},
      {"higher depth wins",
       [](TestWorld& w) {
         CameraAt(w, "Race", 0, {0, 0, 0});
         GameObject* finish = CameraAt(w, "Finish", 5, {1, 2, 3})->gameObject();
         CameraAt(w, "Low", -3, {0, 0, 0});
         return finish;
       }},
      {"a camera drawing into a texture is never the main view",
       [](TestWorld& w) {
         GameObject* race = CameraAt(w, "Race", 0, {1, 2, 3})->gameObject();
         CameraAt(w, "Map", 9, {0, 100, 0})->targetTexture = "minimap";
         return race;
       }},
      {"inactive and disabled cameras do not count",
       [](TestWorld& w) {
         GameObject* race = CameraAt(w, "Race", 0, {1, 2, 3})->gameObject();
         CameraAt(w, "Hidden", 5, {0, 0, 0})->gameObject()->SetActive(false);
         CameraAt(w, "Off", 6, {0, 0, 0})->SetEnabled(false);
         return race;
       }},
      {"equal depth: the later one",
       [](TestWorld& w) {
         CameraAt(w, "First", 1, {0, 0, 0});
         return CameraAt(w, "Second", 1, {1, 2, 3})->gameObject();
       }},
      {"a car camera with no car leaves the camera's own pose",
       [](TestWorld& w) {
         GameObject* race = CameraAt(w, "Race", 0, {1, 2, 3})->gameObject();
         race->AddComponent<CarCamera>();
         return race;
       }},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    GameObject* expected = c.build(w);
    w.Frames(1);
    std::optional<SceneRenderer::View> v = SceneRenderer::MainView(w.engine());
    if (!expected) {
      EXPECT_FALSE(v.has_value());
      continue;
    }
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->object, expected);
    EXPECT_EQ(v->position, glm::vec3(1, 2, 3));
  }
}

class SceneRendererTest : public RenderTest {
 public:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    if (!window_) return;
    std::string error;
    scene_ = SceneRenderer::Create(&error);
    if (!scene_) setupError_ = error;
  }
  static void TearDownTestSuite() {
    scene_.reset();
    RenderTest::TearDownTestSuite();
  }
  void SetUp() override {
    RenderTest::SetUp();
    // Five metres in front of the origin, looking along +Z at it.
    camera_ = CameraAt(w, "Camera", 0, {0, 0, -5});
    camera_->clearColor = {0, 0, 0, 1};
  }
  MeshRenderer* Shape(const char* primitive, glm::vec3 pos, glm::vec4 colour) {
    GameObject* o = w.Create(primitive);
    o->transform().localPosition = pos;
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->primitive = primitive;
    mr->material.color = {colour.r, colour.g, colour.b, colour.a};
    mr->material.unlit = true;  // exact colours, whatever the light
    return mr;
  }
  brim::Image Draw() {
    w.Frames(1);
    scene_->Render(w.engine(), kWidth, kHeight);
    return Frame();
  }

  TestWorld w;
  Camera* camera_ = nullptr;
  static inline std::unique_ptr<SceneRenderer> scene_;
};

constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kBlack{0, 0, 0, 1};

TEST_F(SceneRendererTest, PrimitivesAreSizedByTheirTransform) {
  const char* names[] = {"box", "cylinder", "sphere"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    MeshRenderer* mr = Shape(n, {0, 0, 0}, kRed);
    brim::Image img = Draw();
    EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, kRed, 4);
    // A unit shape 5 m away spans about 46 px: 50 px off the centre is background...
    EXPECT_PIXEL_NEAR(img, kWidth / 2 + 50, kHeight / 2, kBlack, 4);
    // ...until the transform makes it three times as wide.
    mr->transform().localScale = {3, 1, 1};
    img = Draw();
    EXPECT_PIXEL_NEAR(img, kWidth / 2 + 50, kHeight / 2, kRed, 4);
    w.engine().Destroy(mr->gameObject());
  }
  // A disabled renderer or an inactive object draws nothing.
  MeshRenderer* off = Shape("box", {0, 0, 0}, kRed);
  off->SetEnabled(false);
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kBlack, 4);
  off->SetEnabled(true);
  off->gameObject()->SetActive(false);
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kBlack, 4);
}

TEST_F(SceneRendererTest, GeneratedMeshesUploadAgainWhenTheirRevisionChanges) {
  MeshRenderer* mr = Shape("box", {0, 0, 0}, glm::vec4(1));
  auto mesh = std::make_shared<SceneMesh>();
  mesh->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->colours.assign(4, kRed);
  mesh->indices = {0, 2, 1, 0, 3, 2};  // facing -Z, towards the camera
  mr->mesh = mesh;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kRed, 4);

  mesh->colours.assign(4, kGreen);
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kRed, 4) << "same revision: the upload stands";
  ++mesh->revision;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kGreen, 4);

  // A broken mesh is skipped with a warning, not drawn or crashed on.
  mesh->indices = {0, 1, 9};
  ++mesh->revision;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kBlack, 4);
  EXPECT_TRUE(w.log().Contains("cannot be drawn"));
}

TEST_F(SceneRendererTest, TrackMeshesDrawInTheirColourAndFollowTheirVersion) {
  GameObject* road = w.Create("Road");
  auto* md = road->AddComponent<MeshData>();
  md->positions = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};  // no normals: worked out
  md->indices = {0, 2, 1, 0, 3, 2};
  md->color = {0.2f, 0.2f, 0.8f, 1};
  md->Changed();
  // Lit from behind the camera, so the face is fully lit: ambient + light = 1.
  auto* light = w.Create("Sun")->AddComponent<Light>();
  light->color = {0.6f, 0.6f, 0.6f, 1};
  light->ambient = {0.4f, 0.4f, 0.4f, 1};
  light->fogDensity = 0;
  const brim::Image img = Draw();
  EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, glm::vec4(0.2f, 0.2f, 0.8f, 1), 6);

  md->visible = false;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kBlack, 4);
  md->visible = true;
  md->positions = {{-2, -2, 0}, {-1, -2, 0}, {-1, 2, 0}, {-2, 2, 0}};  // moved off the centre
  md->Changed();
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kBlack, 4);
}

TEST_F(SceneRendererTest, TheCameraFilterTurnsTheWorldGreyByItsBlend) {
  Shape("box", {0, 0, 0}, kRed);
  auto* first = camera_->gameObject()->AddComponent<ColorLookup>();
  auto* second = camera_->gameObject()->AddComponent<ColorLookup>();
  first->lookupTexture = "bw";
  first->blend = 1.0f;
  second->lookupTexture = "";  // an empty one after it does not undo the first
  second->blend = 1.0f;
  const float grey = 0.2126f;  // luminance of pure red
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, glm::vec4(grey, grey, grey, 1), 6);
  first->blend = 0.5f;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, glm::vec4(0.5f + grey / 2, grey / 2, grey / 2, 1), 8);
  first->blend = 0.0f;
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kRed, 4);
  first->blend = 1.0f;
  first->lookupTexture = "sepia-from-nowhere";
  EXPECT_PIXEL_NEAR(Draw(), kWidth / 2, kHeight / 2, kRed, 4);
  EXPECT_TRUE(w.log().Contains("sepia-from-nowhere"));
}

TEST_F(SceneRendererTest, ATargetCameraFillsItsNamedTexture) {
  Shape("box", {0, 0, 0}, kGreen);
  Camera* map = CameraAt(w, "Map", 0, {0, 50, 0});
  map->transform().SetLocalEulerAngles({90, 0, 0});  // straight down
  map->orthographic = true;
  map->orthographicSize = 2;
  map->targetTexture = "minimap";
  map->targetWidth = map->targetHeight = 64;
  map->clearColor = {0, 0, 1, 1};
  camera_->SetEnabled(false);
  Draw();
  ASSERT_NE(scene_->FindTexture("minimap"), nullptr);
  EXPECT_EQ(scene_->FindTexture("minimap")->width(), 64);
  const RenderTarget* target = scene_->FindTarget("minimap");
  ASSERT_NE(target, nullptr);
  // The box (1 m) fills the middle of a 4 m view; the rest is the map's clear colour.
  const brim::Image picture = FrameCapture::ReadTarget(*target);
  EXPECT_PIXEL_NEAR(picture, 32, 32, kGreen, 4);
  EXPECT_PIXEL_NEAR(picture, 3, 3, glm::vec4(0, 0, 1, 1), 4);
  EXPECT_PIXEL_NEAR(picture, 60, 60, glm::vec4(0, 0, 1, 1), 4);
  EXPECT_EQ(scene_->FindTexture("no-such-target"), nullptr);
  EXPECT_NE(scene_->FindTexture("checker"), nullptr) << "generated textures are there by name";
}

// A world without a track under a still camera (the garage's showroom) is kept between
// frames and drawn again only where something changed: each frame must still look as one
// drawn from scratch, a turning car's shadow on the wall and floor included.
TEST_F(SceneRendererTest, AKeptShowroomLooksAsIfDrawnAfresh) {
  camera_->transform().localPosition = {0, 2, -8};
  camera_->clearColor = {0.05f, 0.06f, 0.15f, 1};
  GameObject* sun = w.Create("Sun");
  // Low and from the left: the car's shadow reaches metres past the car's own bounds.
  sun->transform().localRotation = glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(glm::radians(16.0f), glm::vec3(1, 0, 0));
  auto* light = sun->AddComponent<Light>();
  light->fogDensity = 0;
  const auto lit = [&](const char* primitive, glm::vec3 pos, glm::vec3 scale, glm::vec4 colour) {
    MeshRenderer* mr = Shape(primitive, pos, colour);
    mr->material.unlit = false;
    mr->transform().localScale = scale;
    return mr;
  };
  lit("box", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.3f, 0.3f, 0.35f, 1});
  lit("box", {0, 3, 5}, {20, 6, 0.3f}, {0.25f, 0.3f, 0.45f, 1});
  MeshRenderer* stack = lit("cylinder", {-3, 0.5f, 2}, {1, 1, 1}, {0.1f, 0.1f, 0.1f, 1});
  MeshRenderer* car = lit("box", {-1, 1, 0}, {1.2f, 2.0f, 2.4f}, {0.1f, 0.4f, 0.9f, 1});
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"first frame", [] {}},
      {"the car turns", [&] { car->transform().localRotation = glm::angleAxis(0.4f, glm::vec3(0, 1, 0)); }},
      {"and turns on", [&] { car->transform().localRotation = glm::angleAxis(0.9f, glm::vec3(0, 1, 0)); }},
      {"nothing moves", [] {}},
      {"a still thing changes colour", [&] { stack->material.color = {0.9f, 0.5f, 0.1f, 1}; }},
      {"the car goes", [&] { car->gameObject()->SetActive(false); }},
      {"the camera moves", [&] { camera_->transform().localPosition = {0.5f, 2.2f, -8}; }},
  };
  for (int level : {1, 2}) {
    w.engine().quality().SetQualityLevel(level);
    car->gameObject()->SetActive(true);
    for (const Step& step : steps) {
      SCOPED_TRACE(fmt::format("level {}: {}", level, step.name));
      step.change();
      const brim::Image kept = Draw();
      std::string error;
      std::unique_ptr<SceneRenderer> fresh = SceneRenderer::Create(&error);
      ASSERT_TRUE(fresh) << error;
      fresh->Render(w.engine(), kWidth, kHeight);
      const brim::Image afresh = Frame();
      int differing = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < 3; ++c)
            if (std::abs(int(kept.At(x, y)[c]) - int(afresh.At(x, y)[c])) > 8) {
              ++differing;
              break;
            }
      EXPECT_LE(differing, 20);
    }
  }
}

}  // namespace
}  // namespace brim::test
