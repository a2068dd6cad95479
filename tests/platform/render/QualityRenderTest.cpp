// Each graphics quality level against the settings page's status labels: where a label says a
// feature is on, switching that one feature off changes the picture; where it says off, the
// level does not have it. The scene: a lit car on a checkered ground under a low sun, seen
// from behind and above, so edges, a cast shadow, paint, a slanted texture and smoke all show.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>

#include "RenderFixture.h"
#include "presentation/SettingsOptions.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Texture.h"
#include "platform/vehicle/CarController.h"
#include "support/TestWorld.h"

namespace brim::test {
namespace {

// Pixels whose colour moved by more than a rounding step.
int Differing(const brim::Image& a, const brim::Image& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const glm::u8vec4 p = a.At(x, y), q = b.At(x, y);
      for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(q[i])) > 6) {
          ++n;
          break;
        }
    }
  return n;
}

class QualityRenderTest : public RenderTest {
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
    GameObject* cam = w.Create("Camera");
    cam->transform().localPosition = {1.5f, 3.0f, -7.0f};
    cam->transform().localRotation = glm::angleAxis(glm::radians(18.0f), glm::vec3(1, 0, 0));
    auto* c = cam->AddComponent<Camera>();
    c->clearColor = {0.4f, 0.55f, 0.8f, 1};
    GameObject* sun = w.Create("Sun");
    // Low from behind the camera's left: the car's shadow falls ahead and to the right.
    sun->transform().localRotation = glm::angleAxis(glm::radians(-35.0f), glm::vec3(0, 1, 0)) *
                                     glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0));
    auto* light = sun->AddComponent<Light>();
    light->color = {0.8f, 0.8f, 0.8f, 1};
    light->ambient = {0.3f, 0.3f, 0.3f, 1};
    light->fogDensity = 0;

    GameObject* ground = w.Create("Ground");
    ground->transform().localScale = {60, 1, 60};
    auto* g = ground->AddComponent<MeshRenderer>();
    g->primitive = "plane";
    g->material.color = {0.7f, 0.7f, 0.7f, 1};
    g->material.texture = "checker";
    g->material.textureScale = {30, 30};

    GameObject* car = w.Create("Car");
    car->AddComponent<CarController>();
    GameObject* body = w.Create("Body", car);
    body->transform().localPosition = {0, 0.7f, 0};
    body->transform().localScale = {1.8f, 0.7f, 4.0f};
    auto* b = body->AddComponent<MeshRenderer>();
    b->primitive = "box";
    b->material.color = {0.75f, 0.12f, 0.1f, 1};
    w.Frames(1);
    // Held still: the pictures compared must differ only by their settings.
    car->GetComponent<Rigidbody>()->bodyType = BodyType::Kinematic;
    car->GetComponent<Rigidbody>()->ApplyProperties();
  }
  brim::Image Draw(const RenderQuality& q, bool smoke) {
    w.engine().quality().level = q.level;
    scene_->ApplyQuality(q);
    scene_->particles().Clear();
    if (smoke && q.particles)
      for (int i = 0; i < 40; ++i) scene_->particles().EmitSmoke({0.8f, 0.3f, -2.0f}, glm::vec3(0));
    scene_->Render(w.engine(), kWidth, kHeight);
    return Frame();
  }

  TestWorld w;
  static inline std::unique_ptr<SceneRenderer> scene_;
};

struct Feature {
  const char* name;
  bool settings::QualityFeatures::*label;
  std::function<void(RenderQuality&)> switchOff;
};

TEST_F(QualityRenderTest, EveryStatusLabelThatSaysOnShowsInThePicture) {
  const Feature features[] = {
      {"anti-aliasing", &settings::QualityFeatures::antiAliasing, [](RenderQuality& q) { q.msaaSamples = 0; }},
      {"shadows", &settings::QualityFeatures::shadows, [](RenderQuality& q) { q.shadowMapSize = 0; }},
      {"particles", &settings::QualityFeatures::particles, [](RenderQuality& q) { q.particles = false; }},
      {"anisotropic textures", &settings::QualityFeatures::anisotropicTextures,
       [](RenderQuality& q) { q.anisotropy = 1.0f; }},
      {"reflections", &settings::QualityFeatures::reflections, [](RenderQuality& q) { q.reflections = false; }},
  };
  const bool anisotropic = Texture::MaxAnisotropy() > 1.0f;
  for (int level = 0; level <= 3; ++level) {
    settings::QualityFeatures labels{};
    ASSERT_TRUE(settings::FeaturesFor(level, &labels));
    for (const Feature& f : features) {
      SCOPED_TRACE(fmt::format("level {}, {}", level, f.name));
      const RenderQuality full = RenderQuality::ForLevel(level);
      RenderQuality without = full;
      f.switchOff(without);
      const bool smoke = f.label == &settings::QualityFeatures::particles;
      const brim::Image on = Draw(full, smoke);
      const brim::Image off = Draw(without, smoke);
      const int changed = Differing(on, off);
      if (!(labels.*f.label)) {
        EXPECT_EQ(changed, 0) << "the label says Off, yet the level has it";
      } else if (f.label == &settings::QualityFeatures::anisotropicTextures && !anisotropic) {
        // The driver has no anisotropic filtering: nothing to see, nothing to check.
      } else {
        EXPECT_GT(changed, 30) << "the label says On, but the picture does not show it";
      }
    }
  }
}

TEST_F(QualityRenderTest, TheRendererFollowsTheEnginesLevel) {
  for (int level : {3, 0, 2, 1}) {
    w.engine().quality().SetQualityLevel(level);
    scene_->Render(w.engine(), kWidth, kHeight);
    EXPECT_EQ(scene_->quality().level, level);
    EXPECT_EQ(scene_->quality().shadowMapSize, RenderQuality::ForLevel(level).shadowMapSize);
  }
  // A level outside the table still draws, as the nearest one.
  w.engine().quality().SetQualityLevel(7);
  scene_->Render(w.engine(), kWidth, kHeight);
  EXPECT_EQ(scene_->quality().level, 3);
}

// A start-up screen draws only the sky behind its interface; a new renderer holds its big
// allocations back there for the first frames, which must look as every later frame does.
using EmptyWorldRenderTest = RenderTest;

TEST_F(EmptyWorldRenderTest, TheFirstFramesOfAnEmptyWorldLookAsLaterOnes) {
  std::string error;
  auto scene = SceneRenderer::Create(&error);
  ASSERT_TRUE(scene) << error;
  TestWorld w;
  w.engine().quality().SetQualityLevel(3);  // shadows and multisampling both on
  GameObject* cam = w.Create("Camera");
  cam->transform().localRotation = glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0));
  cam->AddComponent<Camera>()->clearColor = {0.4f, 0.55f, 0.8f, 1};
  std::vector<brim::Image> frames;
  for (int i = 0; i < 4; ++i) {
    scene->Render(w.engine(), kWidth, kHeight);
    frames.push_back(Frame());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Differing(frames[i], frames[3]), 0) << "frame " << i + 1;
  // Something to draw gets its shadow and smooth edges from the first frame on.
  GameObject* ground = w.Create("Ground");
  ground->transform().localPosition = {0, -1.5f, 8};
  ground->transform().localScale = {20, 1, 20};
  ground->AddComponent<MeshRenderer>()->primitive = "plane";
  GameObject* box = w.Create("Box");
  box->AddComponent<MeshRenderer>()->primitive = "box";
  box->transform().localPosition = {0, 0, 6};
  w.Create("Sun")->AddComponent<Light>();
  auto fresh = SceneRenderer::Create(&error);
  ASSERT_TRUE(fresh) << error;
  fresh->Render(w.engine(), kWidth, kHeight);
  const brim::Image first = Frame();
  fresh->Render(w.engine(), kWidth, kHeight);
  fresh->Render(w.engine(), kWidth, kHeight);
  fresh->Render(w.engine(), kWidth, kHeight);
  EXPECT_EQ(Differing(first, Frame()), 0);
}

}  // namespace
}  // namespace brim::test
