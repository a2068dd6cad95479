// The race scene on screen: after the lobby's start button and the countdown, a frame shows the
// road, the cars and the head-up display. Each is checked where it must be on screen, and by
// hiding it and seeing those pixels change, so the check needs no golden image.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "RenderFixture.h"
#include "app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/physics/MeshData.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiDrawer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIPath.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"
#include "presentation/EngineSound.h"
#include "race/RaceDashboard.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "support/TestWorld.h"

namespace brim::test {
namespace {

constexpr int kW = 640;
constexpr int kH = 360;

// The window and renderers are static and serve the whole suite, while gtest makes a new fixture
// object, and so a new world, for each test.
class RaceScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    o.hidden = true;
    window_ = Window::Create(o, &error);
    if (!window_) {
      // A missing window skips the tests, whereas a renderer that fails to build on a working
      // window is kept in setupError_ and fails them.
      skip_ = error;
      return;
    }
    // Has to follow window creation, since it pins only libraries that are already loaded.
    PinLoadedLibraries();
    scene_ = SceneRenderer::Create(&error);
    if (scene_) ui_ = UiDrawer::Create(&error);
    if (!scene_ || !ui_) setupError_ = error;
  }
  static void TearDownTestSuite() {
    // The renderers go before the window because their GL objects belong to its context.
    ui_.reset();
    scene_.reset();
    window_.reset();
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "No GL window here: " << skip_;
    ASSERT_TRUE(setupError_.empty()) << setupError_;
    RegisterGameComponents();
    RegisterGameScenes(w.engine());
    setInititialValue(w.prefs());
    // The engine's screen must have the size of the captured image, as the test uses UI rectangles
    // directly as pixel coordinates.
    w.engine().screen().width = kW;
    w.engine().screen().height = kH;
  }

  brim::Image Draw() {
    // The scene goes first so that the UI lies over it. No engine step runs here, so two calls in
    // a row differ by what the test changed in between. The lookup lets canvases show the scene
    // renderer's textures by name.
    scene_->Render(w.engine(), kW, kH);
    ui_->Begin(kW, kH);
    ui_->DrawCanvases(w.engine(), 1.0f, [](std::string_view n) { return scene_->FindTexture(n); });
    ui_->End();
    return FrameCapture::ReadBackBuffer(kW, kH);
  }

  // Where a world point lands on screen through the main view, as the renderer projects it.
  static bool Project(Engine& e, glm::vec3 world, glm::ivec2* out) {
    auto v = SceneRenderer::MainView(e);
    if (!v) return false;
    // The camera looks along its rotated +z axis, so the target is one unit that way; lookAt then
    // turns it into GL's view down -z.
    const glm::mat4 view = glm::lookAt(v->position, v->position + v->rotation * glm::vec3(0, 0, 1),
                                       v->rotation * glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspective(glm::radians(v->fieldOfView), float(kW) / float(kH), v->nearClip, v->farClip);
    const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
    // A point level with or behind the camera has no valid projection; dividing by a negative w
    // would mirror it onto the screen.
    if (clip.w <= 0) return false;
    // Image rows count from the top while NDC y points up, hence the flip below: NDC (0, 0.5)
    // lands on pixel (320, 90). The pixel is stored before the bounds check, so it is meaningful
    // only when the result is true.
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    *out = {static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH)};
    return out->x >= 0 && out->y >= 0 && out->x < kW && out->y < kH;
  }

  // Pixels that differ clearly between two frames inside a rect.
  static int Changed(const brim::Image& a, const brim::Image& b, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH) {
    // The rectangle is half open and is not clamped here. A pixel counts when its channel
    // differences add up to more than 30, so a change of 10 in each of the three channels is still
    // ignored. Alpha plays no part.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const glm::ivec4 p(a.At(x, y)), q(b.At(x, y));
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++n;
      }
    return n;
  }

  TestWorld w;
  static inline std::unique_ptr<Window> window_;
  static inline std::unique_ptr<SceneRenderer> scene_;
  static inline std::unique_ptr<UiDrawer> ui_;
  static inline std::string skip_, setupError_;
};

TEST_F(RaceScreenTest, AfterTheCountdownTheFrameShowsRoadCarsAndHud) {
  w.prefs().SetInt(PrefKeys::PrefLevel, 2);
  // The pre-race story exchange would sit over the frame until tapped through.
  w.prefs().SetString(PrefKeys::PrefSettingsInGameDialogues, "Off");
  ASSERT_TRUE(w.engine().LoadSceneNow(2));
  Engine& e = w.engine();
  ASSERT_TRUE(e.RunUntil([&] { return UIPath::Find(e, "Canvas/Lobby/StartButton") != nullptr; }, 10.0f));
  ASSERT_NE(UIPath::Tap(e, "Canvas/Lobby/StartButton"), nullptr) << "the start button did not take the tap";
  LevelController* lc = LevelController::Instance;
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(e.RunUntil([&] { return lc->levelModel->racecouter && lc->levelModel->racecouter->text() == "GO"; }, 60.0f));
  w.Run(3.0f);  // the cars are off and the head-up display has faded in
  GamePlayModel* m = GamePlayController::Instance->gamePlayModel.get();
  GameObject* player = m->CurrentPlayerCar.get();
  ASSERT_NE(player, nullptr);

  const brim::Image frame = Draw();
  if (const char* dir = std::getenv("BRIM_TEST_SHOTS")) frame.WritePng(std::string(dir) + "/race_screen.png", nullptr);

  // The player's car: its body sits where the camera says, and hiding the car uncovers road.
  GameObject* body = player->Find("Body");
  const glm::vec3 bodyCentre = body ? body->transform().position() : player->transform().TransformPoint({0, 0.5f, 0});
  glm::ivec2 car;
  ASSERT_TRUE(Project(e, bodyCentre, &car));
  player->SetActive(false);
  const brim::Image noPlayer = Draw();
  player->SetActive(true);
  // A third of a box round it at least: the dark cabin may sit over road in shade.
  EXPECT_GT(Changed(frame, noPlayer, car.x - 20, car.y - 20, car.x + 20, car.y + 20), 1600 / 3)
      << "car at " << car.x << "," << car.y;

  // The opponents ahead are on screen too.
  std::vector<GameObject*> rivals;
  for (CarController* c : e.FindObjectsOfType<CarController>())
    if (c->gameObject() != player) rivals.push_back(c->gameObject());
  ASSERT_EQ(rivals.size(), 4u);
  for (GameObject* r : rivals) r->SetActive(false);
  const brim::Image noRivals = Draw();
  for (GameObject* r : rivals) r->SetActive(true);
  EXPECT_GT(Changed(frame, noRivals), 500);

  // The road: a point on it beside the player's car is dark grey asphalt, and repainting the
  // road shows how much of the lower half it fills.
  RacingLine* line = e.FindObjectOfType<RacingLine>();
  ASSERT_NE(line, nullptr);
  GameObject* road = line->gameObject()->Find("Road");
  ASSERT_NE(road, nullptr);
  glm::ivec2 asphalt;
  ASSERT_TRUE(Project(e, player->transform().TransformPoint({-2.2f, 0.0f, 1.0f}), &asphalt));
  const glm::u8vec4 a = frame.At(asphalt.x, asphalt.y);
  EXPECT_LT(std::max({a.r, a.g, a.b}) - std::min({a.r, a.g, a.b}), 30) << "asphalt is grey: " << Describe(a);
  EXPECT_LT(a.r, 110) << Describe(a);
  auto* surface = road->GetComponent<MeshData>();
  ASSERT_NE(surface, nullptr);
  const Color asphaltColour = surface->color;
  surface->color = {1, 0, 0, 1};
  const brim::Image redRoad = Draw();
  surface->color = asphaltColour;
  EXPECT_GT(Changed(frame, redRoad, 0, kH / 2, kW, kH), kW * kH / 8);
  EXPECT_GT(Changed(frame, redRoad, asphalt.x - 2, asphalt.y - 2, asphalt.x + 3, asphalt.y + 3), 20);

  // The head-up display: the position label is white text on its panel, and the mini map shows.
  Text* position = m->positionText.get();
  ASSERT_NE(position, nullptr);
  ASSERT_TRUE(position->gameObject()->activeInHierarchy());
  const Rect r = position->gameObject()->GetComponent<RectTransform>()->screenRect();
  int white = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      const glm::u8vec4 p = frame.At(x, y);
      if (p.r > 225 && p.g > 225 && p.b > 225) ++white;
    }
  EXPECT_GT(white, 20) << "position label '" << position->plainText() << "' in " << r.x << "," << r.y << " " << r.w
                       << "x" << r.h;
  ASSERT_TRUE(m->miniMap && m->miniMap->activeInHierarchy());
  EXPECT_NE(scene_->FindTarget("minimap"), nullptr);
  m->raceCanvas->SetActive(false);
  const brim::Image noHud = Draw();
  m->raceCanvas->SetActive(true);
  EXPECT_GT(Changed(frame, noHud, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.w),
                    static_cast<int>(r.y + r.h)),
            50);
}

// What windowed play adds to the race screen, without drawing: the dashboard and the engine hum
// follow the player's car.
TEST(RaceDashboardTest, SpeedClockAndEngineToneFollowThePlayersCar) {
  TestWorld w;
  RegisterGameComponents();
  RegisterGameScenes(w.engine());
  setInititialValue(w.prefs());
  w.prefs().SetInt(PrefKeys::PrefLevel, 2);
  Engine& e = w.engine();
  ASSERT_TRUE(e.LoadSceneNow(2));
  EXPECT_EQ(EngineSound::AttachToPlayer(e), nullptr) << "no car before the start";
  ASSERT_TRUE(e.RunUntil([&] { return UIPath::Find(e, "Canvas/Lobby/StartButton") != nullptr; }, 10.0f));
  ASSERT_NE(UIPath::Tap(e, "Canvas/Lobby/StartButton"), nullptr);
  RaceDashboard* dash = nullptr;
  EngineSound* hum = nullptr;
  ASSERT_TRUE(e.RunUntil([&] {
    if (!dash) dash = RaceDashboard::AttachToRace(e);
    if (!hum) hum = EngineSound::AttachToPlayer(e);
    LevelController* lc = LevelController::Instance;
    return dash && hum && lc && lc->levelModel->racecouter && lc->levelModel->racecouter->text() == "GO";
  }, 60.0f));
  EXPECT_EQ(RaceDashboard::AttachToRace(e), dash) << "one dashboard per race";
  EXPECT_EQ(EngineSound::AttachToPlayer(e), hum);
  ASSERT_TRUE(dash->speedText && dash->speedDial && dash->speedBar && dash->clockText);
  w.Run(0.5f);  // "GO" shows a second before the cars are let go
  EXPECT_EQ(dash->clockText->text(), "00:00.00") << "the clock waits for the release";

  e.input().SetKey(Key::W, true);
  w.Run(4.0f);
  CarController* car = CarController::Player(e);
  ASSERT_NE(car, nullptr);
  const float speed = car->currentSpeed();
  EXPECT_GT(speed, 30.0f);
  EXPECT_EQ(dash->speedText->text(), std::to_string(static_cast<int>(std::lround(speed))));
  EXPECT_NEAR(dash->speedDial->fillAmount(), speed / car->maxSpeed, 0.02f);
  EXPECT_GT(dash->clock(), 2.0f);
  EXPECT_EQ(dash->clockText->text(), RaceDashboard::FormatClock(dash->clock()));

  AudioSource* src = hum->source();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->clipName(), "EngineTone");
  EXPECT_TRUE(src->loop());
  EXPECT_NEAR(src->pitch(), hum->PitchFor(speed / car->maxSpeed), 0.05f);
  EXPECT_GT(src->pitch(), hum->idlePitch);

  car->StopEngine();
  w.Frames(2);
  EXPECT_FALSE(src->isPlaying()) << "silent with the engine off";
}

TEST(RaceDashboardTest, ClockFormat) {
  // Negative times show as zero. Rounding to hundredths has to come before the split into minutes:
  // 59.999 becomes 60.00 and carries to 01:00.00, where splitting first would give 00:60.00.
  // Minutes do not roll over into hours, so 6000 seconds is 100 minutes.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "00:00.00"}, {-3.0f, "00:00.00"}, {61.234f, "01:01.23"}, {59.999f, "01:00.00"}, {6000.0f, "100:00.00"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(RaceDashboard::FormatClock(seconds), text) << seconds;
}

}  // namespace
}  // namespace brim::test
