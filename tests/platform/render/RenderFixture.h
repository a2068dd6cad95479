#pragma once
// One offscreen window and the renderers, shared by a test suite (a GL context is slow to make).
// Tests skip, saying why, where the machine offers no GL 3.3.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/ColorLookupFilter.h"
#include "platform/render/Font.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/UIRenderer.h"
#include "platform/render/Window.h"

namespace brim::test {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Sets (or with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// SDL unloads EGL, and Mesa its driver, when video shuts down; the driver's globals then look
// like leaks to the address sanitizer. Keeping every library loaded so far in memory until
// exit lets leak checking see through them and still catch ours.
inline void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

inline int Distance(glm::u8vec4 a, glm::vec4 expected) {
  int worst = 0;
  for (int i = 0; i < 3; ++i) {
    const int e = static_cast<int>(expected[i] * 255.0f + 0.5f);
    worst = std::max(worst, std::abs(static_cast<int>(a[i]) - e));
  }
  return worst;
}

inline std::string Describe(glm::u8vec4 p) { return fmt::format("({}, {}, {})", p.r, p.g, p.b); }

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // ctest sets it; running the binary by hand may not
    std::string error;
    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    o.hidden = true;
    window_ = Window::Create(o, &error);
    if (!window_) {
      skipReason_ = error;
      return;
    }
    PinLoadedLibraries();
    renderer_ = Renderer3D::Create(&error);
    ui_ = UIRenderer::Create(&error);
    filter_ = ColorLookupFilter::Create(&error);
    regular_ = Font::Load(Font::kRegularPath, &error);
    bold_ = Font::Load(Font::kBoldPath, &error);
    boxData_ = MeshBuilder::Box(glm::vec3(1.0f));
    box_ = Mesh::Create(boxData_, &error);
    if (!renderer_ || !ui_ || !filter_ || !regular_ || !bold_ || !box_) setupError_ = error;
  }
  static void TearDownTestSuite() {
    box_.reset();
    bold_.reset();
    regular_.reset();
    filter_.reset();
    ui_.reset();
    renderer_.reset();
    window_.reset();
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "No GL window here: " << skipReason_;
    ASSERT_TRUE(setupError_.empty()) << setupError_;
  }

  // Camera at z = 3 looking down -z: a unit box at the origin covers about 100 px around the
  // centre. Black background, light travelling into the screen (so front faces are fully lit).
  static FrameParams Params() {
    FrameParams p;
    p.view = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    p.projection = glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 0.1f, 100.0f);
    p.clearColour = {0, 0, 0, 1};
    p.fogDensity = 0;
    p.lightDirection = {0, 0, -1};
    p.lightColour = glm::vec3(0.6f);
    p.ambientColour = glm::vec3(0.2f);
    return p;
  }
  static MeshMaterial Unlit(glm::vec4 colour) {
    MeshMaterial m;
    m.colour = colour;
    m.unlit = true;
    return m;
  }
  // A UI-only frame over black.
  void BeginUI() {
    FrameParams p = Params();
    renderer_->BeginFrame(p, kWidth, kHeight);
    renderer_->EndFrame();
    ui_->BeginFrame(kWidth, kHeight);
  }
  static Image Frame() { return FrameCapture::ReadBackBuffer(kWidth, kHeight); }

  static inline std::unique_ptr<Window> window_;
  static inline std::unique_ptr<Renderer3D> renderer_;
  static inline std::unique_ptr<UIRenderer> ui_;
  static inline std::unique_ptr<ColorLookupFilter> filter_;
  static inline std::unique_ptr<Font> regular_;
  static inline std::unique_ptr<Font> bold_;
  static inline MeshGeometry boxData_;
  static inline std::unique_ptr<Mesh> box_;
  static inline std::string skipReason_;
  static inline std::string setupError_;
};

#define EXPECT_PIXEL_NEAR(image, x, y, colour, tolerance)                                            \
  EXPECT_LE(::brim::test::Distance((image).At(x, y), colour), tolerance)                             \
      << "pixel (" << (x) << ", " << (y) << ") is " << ::brim::test::Describe((image).At(x, y))

}  // namespace brim::test
