// The brimvolt executable with its window: screenshots from the command line and from scripts,
// F12 and Escape, the window size options, resizing and F11, and a clear refusal where there
// is no display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

namespace brim {
namespace {
namespace fs = std::filesystem;

struct GameRun {
  int code = -1;
  std::string out;
};

// Runs the game from `dir` with the environment prefix `env` ("A=1 B=2", or "env -u X").
GameRun Game(const fs::path& dir, const std::string& env, const std::string& args) {
  GameRun r;
  const std::string cmd = "cd '" + dir.string() + "' && " + env + " '" + BRIM_BINARY + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int rc = pclose(p);
  r.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!in || !std::equal(sig, sig + 8, h)) return {0, 0};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

// LeakSanitizer's stop-the-world pass at exit can crash against llvmpipe's worker threads when the
// machine is loaded, so the child processes skip the leak pass (the in-process render tests keep it).
constexpr const char* kOffscreen =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

class WindowedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brimvolt-windowed-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(WindowedRunTest, ScreenshotAfterTheLastFrameHasTheWindowSize) {
  struct Case {
    const char* size;
    int w, h;
  };
  // The offscreen display is 1024x768: the default 1280x720 window is made to fit it, in its
  // shape and with room for a frame; a size asked for is kept.
  for (Case c : {Case{"", 1008, 567}, Case{"--width 640 --height 360", 640, 360}, Case{"--width 1280 --height 720", 1280, 720}}) {
    SCOPED_TRACE(c.size);
    fs::remove(dir / "race.png");
    const GameRun r = Game(dir, kOffscreen, std::string("--race 2 --frames 20 --screenshot race.png --data-dir :memory: ") + c.size);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(PngSize(dir / "race.png"), std::make_pair(c.w, c.h)) << r.out;
    EXPECT_NE(r.out.find("First frame presented"), std::string::npos) << r.out;
  }
}

TEST_F(WindowedRunTest, ScriptsTakeScreenshotsAndTheFrontEndKeysWork) {
  std::ofstream(dir / "play.txt") << "wait 0.3\n"
                                     "screenshot lobby.png\n"
                                     "hold F12 0.1\n"
                                     "hold F3 0.1\n"
                                     "hold Escape 0.1\n"
                                     "wait-scene UI\n"
                                     "quit\n";
  const GameRun r = Game(dir, kOffscreen, "--race 2 --script play.txt --data-dir data --width 1280 --height 720");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(PngSize(dir / "lobby.png"), std::make_pair(1280, 720));
  // F12 saved a timestamped picture in the data directory's screenshots folder (the working
  // directory may not be writable), and said where. Escape in the lobby goes back to the menu,
  // as its home button does; it never ends the game.
  auto timestamped = [](const fs::path& in) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(in, ec))
      if (e.path().filename().string().starts_with("brimvolt-") && PngSize(e.path()).first == 1280) ++n;
    return n;
  };
  EXPECT_EQ(timestamped(dir / "data" / "screenshots"), 1) << r.out;
  EXPECT_EQ(timestamped(dir), 0) << r.out;
  EXPECT_NE(r.out.find("Screenshot saved to data/screenshots/brimvolt-"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Escape: quitting"), std::string::npos) << r.out;
}

// Whatever the window's size, the picture and the interface fill it: after a resize, into
// fullscreen and back (to the size it had), the frame is the window's size and the buttons are
// where a press finds them.
TEST_F(WindowedRunTest, ResizesAndFullscreenKeepTheLayoutOnTheWindow) {
  std::ofstream(dir / "play.txt") << "wait 0.3\n"
                                     "window 1000 600\n"
                                     "wait 0.2\n"
                                     "screenshot resized.png\n"
                                     "hold F11 0.1\n"
                                     "wait 0.3\n"
                                     "screenshot full.png\n"
                                     "hold F11 0.1\n"
                                     "wait 0.3\n"
                                     "screenshot back.png\n"
                                     "window 300 200\n"
                                     "wait 0.2\n"
                                     "screenshot tiny.png\n"
                                     "tap Canvas/Lobby/StartButton\n"
                                     "wait 0.5\n"
                                     "quit\n";
  const GameRun r = Game(dir, kOffscreen, "--race 2 --script play.txt --data-dir :memory:");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(PngSize(dir / "resized.png"), std::make_pair(1000, 600)) << r.out;
  const auto full = PngSize(dir / "full.png");
  EXPECT_NE(full, std::make_pair(1000, 600)) << r.out;
  EXPECT_NE(r.out.find(fmt::format("Window {}x{}, drawable {}x{}", full.first, full.second, full.first, full.second)),
            std::string::npos)
      << r.out;
  EXPECT_EQ(PngSize(dir / "back.png"), std::make_pair(1000, 600)) << r.out;
  // Below its smallest size the window stops shrinking: the panels keep their room.
  EXPECT_EQ(PngSize(dir / "tiny.png"), std::make_pair(800, 450)) << r.out;
  // The start button took the press: the race set up its controls.
  EXPECT_NE(r.out.find("Setting mobile controller to"), std::string::npos) << r.out;
}

TEST_F(WindowedRunTest, WithoutADisplayItSaysWhatToDoInsteadOfCrashing) {
  const GameRun r = Game(dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
                     "--race 2 --frames 5 --data-dir :memory:");
  if (r.code == 0) GTEST_SKIP() << "this machine has a display after all";
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("xvfb-run"), std::string::npos) << r.out;
}

TEST_F(WindowedRunTest, AnUnwritableScreenshotIsAnErrorNotACrash) {
  const GameRun r = Game(dir, kOffscreen, "--race 2 --frames 3 --screenshot /nonexistent/dir/x.png --data-dir :memory:");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("/nonexistent/dir/x.png"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace brim
