/*
 * Opens windows on SDL's offscreen driver to check their size, GL context, fullscreen switching
 * and clean-up, and tests the sizing arithmetic of FitWindow and LayoutSize without a window. The
 * driver is chosen through the environment, so it has to be set before Window::Create starts SDL's
 * video. Tests that need a window skip themselves when none can be made, while the no-display
 * cases require creation to fail with advice. SDL's video state belongs to the whole process, so a
 * window left open by one test would disturb the next.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/render/Window.h"
#include "RenderFixture.h"

// Under a real X server SDL talks to D-Bus, whose library keeps a buffer until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace brim::test {
namespace {

WindowOptions Small() {
  WindowOptions o;
  o.width = 200;
  o.height = 150;
  o.vsync = false;
  return o;
}

TEST(WindowTest, OffscreenDriverGivesACoreContextOfTheAskedSize) {
  // Declared before the window, so it outlives it: locals are destroyed in reverse order.
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  std::string error;
  auto w = Window::Create(Small(), &error);
  if (!w) GTEST_SKIP() << error;
  PinLoadedLibraries();
  EXPECT_EQ(w->width(), 200);
  EXPECT_EQ(w->height(), 150);
  EXPECT_EQ(w->drawableWidth(), 200);
  EXPECT_EQ(w->drawableHeight(), 150);
  EXPECT_TRUE(epoxy_is_desktop_gl());
  // epoxy reports ten times the major version plus the minor, so 33 means OpenGL 3.3.
  EXPECT_GE(epoxy_gl_version(), 33);
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_FALSE(w->fullscreen());
  EXPECT_NE(w->sdl(), nullptr);
  w->Swap();
}

TEST(WindowTest, FullscreenTogglesBothWays) {
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  std::string error;
  auto w = Window::Create(Small(), &error);
  if (!w) GTEST_SKIP() << error;
  PinLoadedLibraries();
  ASSERT_TRUE(w->SetFullscreen(true));
  EXPECT_TRUE(w->fullscreen());
  ASSERT_TRUE(w->SetFullscreen(false));
  EXPECT_FALSE(w->fullscreen());
}

TEST(WindowFit, TheFirstWindowFitsTheUsableAreaInItsShape) {
  struct Case {
    // The expected sizes leave 16 across and 48 down free, then keep 16:9 by the tighter side. For
    // 1366 x 728 that leaves 1350 x 680, and 680 * 16 / 9 gives 1209. For 1024 x 738 the width
    // decides: 1008 * 9 / 16 = 567.
    WindowSize wanted, usable, want;
  } cases[] = {
      {{1280, 720}, {1920, 1040}, {1280, 720}},  // room enough: as asked
      {{1280, 720}, {1024, 738}, {1008, 567}},   // 1024x768 less a task bar: the sides fit
      {{1280, 720}, {1366, 728}, {1209, 680}},   // a wide laptop: the height decides
      {{1280, 720}, {700, 500}, {684, 385}},
      {{1280, 720}, {300, 200}, {640, 360}},  // never below the smallest playable window
      {{1280, 720}, {0, 0}, {1280, 720}},     // no usable area known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height));
    // The last argument is the smallest size, and it wins over the usable area even when the
    // window then does not fit.
    const WindowSize got = FitWindow(c.wanted, c.usable, {640, 360});
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST(WindowFit, AFullscreenWindowIsLaidOutAtItsDisplaysSize) {
  // Without a window manager SDL may go on reporting the size asked for before F11.
  EXPECT_EQ(LayoutSize({1280, 720}, true, {1920, 1080}), (WindowSize{1920, 1080}));
  EXPECT_EQ(LayoutSize({1280, 720}, false, {1920, 1080}), (WindowSize{1280, 720}));
  EXPECT_EQ(LayoutSize({1280, 720}, true, {0, 0}), (WindowSize{1280, 720})) << "no display size known";
}

TEST(WindowTest, FullscreenIsLaidOutAtTheDisplaysSize) {
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  std::string error;
  auto w = Window::Create(Small(), &error);
  if (!w) GTEST_SKIP() << error;
  PinLoadedLibraries();
  ASSERT_TRUE(w->SetFullscreen(true));
  const WindowSize display = w->displaySize();
  // With no known display size the layout falls back to the window's own, and the next comparison
  // would mean nothing.
  ASSERT_GT(display.width, 0);
  EXPECT_EQ(w->layoutSize(), display);
  ASSERT_TRUE(w->SetFullscreen(false));
  EXPECT_EQ(w->layoutSize(), (WindowSize{w->width(), w->height()}));
}

TEST(WindowTest, ClosingTheWindowShutsDownTheVideoItStarted) {
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  // Video must be off beforehand, or the final check could not tell whether this window shut down
  // what it started.
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  std::string error;
  auto w = Window::Create(Small(), &error);
  if (!w) GTEST_SKIP() << error;
  PinLoadedLibraries();
  w.reset();
  // Otherwise a second window (after a failed one, or in the next test) would reuse stale state.
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

struct NoDisplayCase {
  const char* name;
  const char* driver;  // SDL_VIDEODRIVER; null = unset
  // Text the error must contain, so that it names the actual cause beside the general advice.
  const char* mention;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NoDisplayCase.
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class WindowNoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WindowNoDisplayTest, FailsWithAdviceInsteadOfCrashing) {
  const NoDisplayCase& c = GetParam();
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "another window is still open";
  ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
  // With both display variables gone, the case without a driver cannot reach an X or Wayland
  // server through them.
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  std::string error;
  auto w = Window::Create(Small(), &error);
  // Only the case with an unset driver may skip; a window made with the bogus driver name fails
  // the next assertion.
  if (w && !c.driver) GTEST_SKIP() << "SDL found a real screen without a display server here";
  ASSERT_EQ(w, nullptr);
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_NE(error.find("xvfb-run"), std::string::npos) << error;
  EXPECT_NE(error.find(c.mention), std::string::npos) << error;
  // A failed creation must also undo its video start-up, or later tests would inherit it.
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowNoDisplayTest,
                         ::testing::Values(NoDisplayCase{"BogusDriver", "nonexistent", "nonexistent"},
                                           NoDisplayCase{"NoDisplaySilentFallback", nullptr, "no display"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brim::test
